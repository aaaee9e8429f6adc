/*
 * Connects the preset list to one effect: it loads and saves that effect's settings as files,
 * shows the preset name through a property, and unpacks factory presets from the bundled
 * resources. Loading goes from a list index to the entry's path, through file_ into the effect,
 * and then to the name property. Saving runs the other way, from the effect's data chunk to a
 * file, and updates file_ only after the write succeeded. The constructor sets the folder that
 * listing, saving and restoring build on, and an empty folder disables all three.
 */
#include "presets/SingleFXPresetInterface.h"

#include "core/alerts/MessageBox.h"
#include "core/files/FileIO.h"
#include "core/files/Paths.h"
#include "core/params/ParameterProperty.h"
#include "core/plugin/InsertFX.h"
#include "core/text/Format.h"
#include "graphics/resources/ResourceBlobs.h"
#include "gui/file/CPavoraFileType.h"
#include "graphics/resources/Resources.h"
#include "presets/ContentLocation.h"
#include "presets/PresetNames.h"

#include <cstring>
#include <strings.h>

namespace Pavo
{

namespace
{

constexpr const char* kFactoryPrefix = "presets/";
// Must equal the length of kFactoryPrefix, as it is both the comparison limit and the offset at
// which the relative path starts.
constexpr size_t kFactoryPrefixLength = 8;

} // namespace

CSingleFXPresetInterface::CSingleFXPresetInterface(CInsertFX* effect, Arvo::ParameterProperty* nameProperty)
    : effect_(effect), nameProperty_(nameProperty),
      fileType_(std::make_unique<CPavoraFileType>("Insert FX Preset", "fxPreset", "fxPreset"))
{
    file_.clear();
    Core::copyText(file_.presetName(), kPresetNameSize, "Default Preset");
    std::string folder =
        Presets::forwardSlashes(getContentLocationRoot(effect_ ? effect_->getEffectName() : ""));
    // No root (no application-support folder) leaves the store without a folder: "/" alone would
    // put the user's presets at the top of the file system.
    if (!folder.empty())
    {
        if (folder.back() != '/') folder += '/';
        mkDirRecursive(folder.c_str());
    }
    setPresetFolder(folder.c_str());
}

CSingleFXPresetInterface::~CSingleFXPresetInterface()
{
    cleanUp();
}

void CSingleFXPresetInterface::setPresetName(const char* name)
{
    if (!nameProperty_ || !name) return;
    // The property's storage may be the very field name points into.
    char copy[kPresetNameSize];
    // The copy is bounded by the 128-byte buffer, terminator included, the same size as the
    // header's name field.
    Core::copyText(copy, sizeof copy, name);
    nameProperty_->setValue(static_cast<const char*>(copy));
}

int CSingleFXPresetInterface::getInterfaceFlags() const
{
    // 8 | 16 gives 24, and 26 when the effect can restore its presets; the go-to-folder bit stays
    // clear.
    int flags = kFlagDeleteRename | kFlagDefaultSettings;
    if (effect_ && effect_->canRestorePresets()) flags |= kFlagRestoreFactory;
    return flags;
}

void CSingleFXPresetInterface::addPreset(const char* folder, const char* fileName, bool inCategory)
{
    if (!fileName) return;
    // Only the root is filtered: a file with the default preset's name inside a category is listed
    // like any other.
    if (!inCategory && effect_)
    {
        // The default preset in the folder's root is what "Default Settings" loads, not a list entry.
        const std::string name = fileName;
        const std::string ext = presetExtension();
        // For "Lead.fxPreset" and the extension ".fxPreset", 13 - 9 leaves the 4 characters
        // "Lead". The size test keeps the subtraction from wrapping on names shorter than the
        // extension.
        const std::string base = name.size() > ext.size() ? name.substr(0, name.size() - ext.size()) : name;
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0 &&
            strcasecmp(base.c_str(), effect_->getDefaultPresetName()) == 0)
            return;
    }
    CPresetInterface::addPreset(folder, fileName, inCategory);
}

void CSingleFXPresetInterface::loadPreset(int index)
{
    current_ = index;
    PRESET_INFO* entry = getPresetInfo(index);
    if (!entry) return;
    file_.clear();
    // True means only that the file opened. A preset of another effect therefore leaves the
    // settings alone, yet its header name is still shown.
    if (!file_.loadFromFile(effect_, entry->path)) return;
    setPresetName(file_.presetName());
}

void CSingleFXPresetInterface::loadDefaultPreset()
{
    if (!effect_) return;
    effect_->loadDefaultSettings();
    setPresetName(effect_->getDefaultPresetName());
    // The default preset has no list entry, since addPreset leaves it out, so no index can stand
    // for it.
    current_ = -1;
}

bool CSingleFXPresetInterface::savePreset(const char* name, bool inFolder)
{
    if (!effect_ || !name) return false;
    // Without a folder the name alone would be taken as the path.
    if (inFolder && folder_.empty()) return false;
    std::string path = (inFolder ? std::string(folder_.c_str()) : std::string()) + name;
    if (std::string(getFileExt(path.c_str())) != kPresetExtension) path += kPresetExtension;
    path = Presets::forwardSlashes(path);
    // A typed name may hold '/', "..", control characters or more than a header holds: such a save
    // would land outside the folder or under another name, so it is refused.
    const std::string presetName = getFileName(path.c_str());
    // Looks at the name as typed, so "Bass/Lead" cannot choose a category when saving into the
    // folder. With inFolder false, name is a full path and may hold slashes.
    if (inFolder && std::strpbrk(name, "/\\")) return false;
    if (!Presets::isSafePresetPath(path) || !Presets::isSafePresetName(presetName)) return false;

    char* chunk = nullptr;
    long length = 0;
    effect_->getDataChunk(&chunk, length);
    // The upper limit is the one classifyPreset applies, so no file is written that could not be
    // loaded again; it also makes the casts to int32_t below lossless.
    if (!chunk || length <= 0 || length > kPresetMaxBodyLength) return false;

    // Works on a copy so that a failed write leaves file_ describing the preset it held before.
    PresetHeader header = file_.header();
    fillPresetHeader(header, effect_->getEffectName(), presetName.c_str(), static_cast<int32_t>(length));
    if (!writePresetFile(path.c_str(), header, chunk, static_cast<int32_t>(length))) return false;
    file_.header() = header;
    return true;
}

void CSingleFXPresetInterface::restoreFactory()
{
    // Any answer other than 1 leaves the disk untouched.
    if (showMessageBox_OK_CANCEL("Warning", "%s",
                                 "This will overwrite all presets with the same name! Are you sure?") != 1)
        return;
    std::string folder = folder_.c_str();
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    // Opens the resource table that FreeResources closes after the loop; a return added in between
    // would skip that.
    SetResourcePtr(bundleResource(), bundleResourceSize());
    const int count = GetNumberOfResources();
    for (int i = 0; i < count; ++i)
    {
        const char* entryName = GetResourceName(i);
        if (!entryName || std::strncmp(entryName, kFactoryPrefix, kFactoryPrefixLength) != 0) continue;
        // "presets/Bass/Lead.fxPreset" becomes "Bass/Lead.fxPreset", which keeps the category
        // below the preset folder.
        const std::string relative = entryName + kFactoryPrefixLength;
        const std::string target = folder + relative;
        // The first check stops ".." and empty parts in the resource's name; the second also
        // bounds the length of the joined path. An entry that fails is skipped and the rest go on.
        if (!Presets::isSafeRelativePath(relative) || !Presets::isSafePresetPath(target)) continue;
        uint64_t length = 0;
        uint8_t* data = GetResource(entryName, length);
        if (!data) continue;
        // The result is not used, so one file that cannot be written does not stop the others.
        Core::File::replaceFileContents(target.c_str(), reinterpret_cast<const char*>(data), length);
        closeResource(data);
    }
    FreeResources();
}

} // namespace Pavo
