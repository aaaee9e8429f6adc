#pragma once
// The preset store of one effect instance: its ".fxPreset" files in the effect's content folder,
// the default preset and the factory presets of the bundle's resource store. Every operation runs on
// the window's (host main) thread and may block on disk I/O or on a question to the user; loading
// goes through the effect's own state load, which owns any hand-over to the audio thread.

#include "presets/PresetFile.h"
#include "presets/PresetInterface.h"

#include <memory>

class CInsertFX;
class CPresetBrowser;
namespace Arvo
{
class ParameterProperty;
}

namespace Pavo
{

class CSingleFXPresetInterface : public CPresetInterface
{
public:
    // effect is never null; nameProperty is the editor's text property whose storage is this store's
    // header name field (presetFile().presetName()), or null.
    CSingleFXPresetInterface(CInsertFX* effect, Arvo::ParameterProperty* nameProperty);
    ~CSingleFXPresetInterface() override;

    // Sets the preset-name property's text, cut to 127 characters; nothing without a property.
    void setPresetName(const char* name) override;
    // Makes index current and applies the file when it is this effect's complete preset; a damaged
    // file or another effect's applies nothing (the settings stay) but still sets the name it carries.
    void loadPreset(int index) override;
    void loadDefaultPreset() override;
    // Writes the effect's chunk as a preset through a temporary file; false, with nothing written and
    // the current name kept, for a name that is no safe file name, no chunk or a failed write.
    bool savePreset(const char* name, bool inFolder) override;
    CPavoraFileType* getPresetType() override { return fileType_.get(); }
    int getInterfaceFlags() const override;
    // After the user's Ok, writes every "presets/" entry of the bundle's resource store into the preset
    // folder, replacing files of the same name; creates no folders and skips what cannot be written.
    void restoreFactory() override;
    void addPreset(const char* folder, const char* fileName, bool inCategory) override;

    void setBrowser(CPresetBrowser* browser) { browser_ = browser; }
    CPresetBrowser* getBrowser() const { return browser_; }
    // The header record; its name field is the instance's current preset name.
    CSinglePresetFile& presetFile() { return file_; }

protected:
    const char* fallbackPresetName() const override { return "NewPreset"; }

private:
    CInsertFX* effect_;
    Arvo::ParameterProperty* nameProperty_;
    CPresetBrowser* browser_ = nullptr;
    CSinglePresetFile file_;
    std::unique_ptr<CPavoraFileType> fileType_;
};

} // namespace Pavo
