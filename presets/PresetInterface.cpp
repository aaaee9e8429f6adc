/*
 * Turns a folder on disk into a list of entries and carries out rename, delete and overwrite
 * questions on the files behind them. refresh_list walks the root and its category folders and
 * passes each file name to the virtual addPreset, which filters it and appends an entry;
 * setIndexToFile then finds the current entry again by its path. list_ owns the entries, and each
 * refresh frees them all, so an entry pointer or a text taken from one is valid only until the
 * next refresh. Indexes can shift at the same moment.
 */
#include "presets/PresetInterface.h"

#include "core/alerts/MessageBox.h"
#include "core/files/FileIO.h"
#include "core/files/FileIterator.h"
#include "core/files/Paths.h"
#include "gui/file/CPavoraFileType.h"
#include "gui/text/CTextEdit.h"
#include "presets/PresetNames.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace
{

// Allocates with new[] including the terminator, to match the delete[] calls in deleteEntry.
char* ownedCopy(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void deleteEntry(IPresetBrowserInterface::PRESET_INFO* entry)
{
    if (!entry) return;
    delete[] entry->path;
    delete[] entry->name;
    delete[] entry->unused;
    delete[] entry->category;
    delete entry;
}

// Moves from to to; an existing file at to is never replaced (the caller asked before it wants that).
bool renameNoReplace(const char* from, const char* to)
{
    // The check and the move are one step in the kernel, so a file that appears at the target
    // after the caller's fileExists test makes this fail instead of being overwritten.
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}

} // namespace

bool askForDelete(const char* path, bool showPath, Pavo::CFrame* frame)
{
    if (!path) return false;
    const std::string name = getFileName(path);
    const int answer =
        showPath ? bAudio::MessageBoxModal(frame, bAudio::kMessageBoxOkCancel, "Warning!",
                                           "Do you really want to delete \"%s\" ?\n(%s)", name.c_str(), path)
                 : bAudio::MessageBoxModal(frame, bAudio::kMessageBoxOkCancel, "Warning!",
                                           "Do you really want to delete \"%s\" ?", name.c_str());
    return answer == 1;
}

bool askForOverwrite(const char* path, bool showPath, Pavo::CFrame* frame)
{
    // A null path and a path with no file both mean there is nothing to lose, so the caller may go
    // ahead without a question.
    if (!path || !fileExists(path)) return true;
    const std::string name = getFileName(path);
    const int answer =
        showPath ? bAudio::MessageBoxModal(frame, bAudio::kMessageBoxOkCancel, "Preset Exists",
                                           "File \"%s\" alread Exists, overwrite ?\n(%s)", name.c_str(), path)
                 : bAudio::MessageBoxModal(frame, bAudio::kMessageBoxOkCancel, "Preset Exists",
                                           "Preset \"%s\" already exists, overwrite?", name.c_str());
    return answer == 1;
}

CPresetInterface::~CPresetInterface()
{
    // Within a destructor the virtual call runs this class's own cleanUp. A subclass that has
    // already called it leaves an empty list, so the second run frees nothing twice.
    cleanUp();
}

int CPresetInterface::getNumPresets() const
{
    return static_cast<int>(list_.size());
}

IPresetBrowserInterface::PRESET_INFO* CPresetInterface::getPresetInfo(int index)
{
    // An index of -1, as current_ has when no entry is current, gives null here, so callers can
    // pass current_ on without testing it first.
    return index >= 0 && index < getNumPresets() ? list_[static_cast<size_t>(index)] : nullptr;
}

const char* CPresetInterface::getPresetName(int index) const
{
    return index >= 0 && index < getNumPresets() ? list_[static_cast<size_t>(index)]->name : nullptr;
}

const char* CPresetInterface::getNameEditPresetName() const
{
    const char* text = nameField_ ? nameField_->getText() : nullptr;
    // The fallback stands in for a missing field or null text; an empty text is returned as it is.
    return text ? text : fallbackPresetName();
}

void CPresetInterface::setPresetFolder(const char* folder)
{
    // Stores the text as given. The folder needs a trailing '/', because addPreset and
    // completedPresetPath put the file name straight after it.
    folder_ = bAudio::String(std::string(folder ? folder : ""));
}

Pavo::CPavoraFileType* CPresetInterface::getPresetType()
{
    static Pavo::CPavoraFileType type("Brindle FX Preset", "brindleFX", "brindleFX");
    return &type;
}

std::string CPresetInterface::presetExtension()
{
    // getPresetType is virtual, so a subclass that returns another type changes the extension for
    // both listing and saving.
    return std::string(".") + getPresetType()->getExtension(0);
}

std::string CPresetInterface::completedPresetPath(const char* name, bool inFolder)
{
    std::string path =
        inFolder ? std::string(folder_.c_str()) + (name ? name : "") : std::string(name ? name : "");
    const std::string ext = presetExtension();
    // With the extension ".brindleFX", "Lead" becomes "Lead.brindleFX" and "Lead.wav" becomes
    // "Lead.wav.brindleFX", while "Lead.brindleFX" stays unchanged.
    if (getFileExt(path.c_str()) != ext) path += ext;
    return Presets::forwardSlashes(path);
}

void CPresetInterface::cleanUp()
{
    for (PRESET_INFO* entry : list_)
        deleteEntry(entry);
    list_.clear();
}

void CPresetInterface::addPreset(const char* folder, const char* fileName, bool inCategory)
{
    if (!folder || !fileName) return;
    const std::string name = fileName;
    if (name.find('/') != std::string::npos) return;
    // Only names that end with the extension at its first occurrence: not "Lead.fxPreset.bak", not
    // "Lead.fxPreset.fxPreset".
    const std::string ext = presetExtension();
    const size_t at = name.find(ext);
    // at == 0 is a file named by the extension alone, which would give an entry with an empty
    // name.
    if (at == std::string::npos || at + ext.size() != name.size() || at == 0) return;
    const std::string folderText = folder;
    const std::string path = folderText + (inCategory ? "/" : "") + name;
    // An entry that the path helpers could not hold whole would be saved or renamed somewhere else.
    if (path.size() > Presets::kMaxPresetPathLength) return;

    auto* entry = new PRESET_INFO;
    entry->path = ownedCopy(path);
    entry->name = ownedCopy(name.substr(0, at));
    // A category folder arrives without a trailing '/', so the text after its last slash is the
    // category: "/p/Bass" gives "Bass". Root entries keep the null set by PRESET_INFO.
    if (inCategory) entry->category = ownedCopy(folderText.substr(folderText.rfind('/') + 1));
    list_.push_back(entry);
}

void CPresetInterface::refresh_list()
{
    const std::string folder = folder_.c_str();
    // Without a folder there is nothing to list, and "/" must never stand in for it.
    if (folder.empty())
    {
        cleanUp();
        return;
    }
    mkDirRecursive(folder.c_str());
    CFileIterator root(folder.c_str(), false, 0);
    // The old entries go before the new ones are added; otherwise every preset would be listed
    // twice after a second refresh.
    cleanUp();
    char name[kFileIteratorNameSize];
    while (root.findNext(name))
    {
        const std::string found = Presets::forwardSlashes(name);
        if (found == "/." || found == "/..") continue;
        // The iterator marks folders with a leading '/', so a name without one is a file in the
        // root.
        if (found[0] != '/')
        {
            addPreset(folder.c_str(), found.c_str(), false);
            continue;
        }
        std::string categoryPath = folder;
        if (!categoryPath.empty() && categoryPath.back() != '/') categoryPath += '/';
        // substr(1) drops the iterator's slash: folder "/p/" and found "/Bass" give "/p/Bass", the
        // form without a trailing slash that addPreset expects for a category.
        categoryPath += found.substr(1);
        CFileIterator category(categoryPath.c_str(), false, 0);
        char inner[kFileIteratorNameSize];
        while (category.findNext(inner))
        {
            // Only one level of categories: folders inside a category are not read.
            if (std::strchr(inner, '/')) continue;
            addPreset(categoryPath.c_str(), inner, true);
        }
    }
}

void CPresetInterface::setIndexToFile(const char* path, bool inFolder)
{
    if (!path)
    {
        current_ = -1;
        return;
    }
    // Built before refresh_list, since path may point into an entry that the refresh frees. The
    // comparison below is exact, so the target must be spelt as addPreset spells its paths.
    const std::string target =
        Presets::forwardSlashes(inFolder ? std::string(folder_.c_str()) + path : std::string(path));
    refresh_list();
    for (size_t i = 0; i < list_.size(); ++i)
    {
        if (target == list_[i]->path)
        {
            current_ = static_cast<int>(i);
            return;
        }
    }
}

void CPresetInterface::renameCurrentPreset(const char* newName)
{
    PRESET_INFO* entry = getPresetInfo(current_);
    if (!entry || !newName) return;
    // A copy, because entry and its texts are gone after refresh_list, while newPath is still
    // compared and used around it.
    const std::string oldPath = entry->path;
    // The folder and extension come from the old path, so "/p/Bass/Lead.brindleFX" renamed to
    // "Pad" becomes "/p/Bass/Pad.brindleFX" and stays in its category.
    const std::string newPath = Presets::forwardSlashes(std::string(getFilePath(oldPath.c_str())) + newName +
                                                        getFileExt(oldPath.c_str()));
    bool renamed = false;
    if (Presets::isSafePresetName(newName) && Presets::isSafePresetPath(newPath) && newPath != oldPath)
    {
        if (!fileExists(newPath.c_str()))
            renamed = renameNoReplace(oldPath.c_str(), newPath.c_str());
        else if (askForOverwrite(newPath.c_str(), true, nullptr))
            renamed = std::rename(oldPath.c_str(), newPath.c_str()) == 0;
    }
    refresh_list();
    // Only a file that moved becomes current under its new name: a declined rename must not make
    // the other preset of that name current.
    if (renamed) setIndexToFile(newPath.c_str(), false);
}

void CPresetInterface::deletePreset(int index)
{
    PRESET_INFO* entry = getPresetInfo(index);
    if (!entry) return;
    if (askForDelete(entry->path, true, nullptr)) std::remove(entry->path);
    // entry dangles from here on, and index counted positions in the old list.
    refresh_list();
    current_ = -1;
}

bool CPresetInterface::doAskOverwriteFile(const char* name, bool inFolder)
{
    // The same completion as the save, so the question is about the very file the save writes.
    return askForOverwrite(completedPresetPath(name, inFolder).c_str(), true, nullptr);
}
