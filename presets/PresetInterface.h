#pragma once
// The preset list of one folder with one level of category folders, and the file operations that do
// not depend on the preset format. Every operation runs on the window's (host main) thread and may
// block on disk I/O or, where it asks, on the user; none takes a lock.

#include "core/text/String.h"
#include "presets/PresetBrowserInterface.h"

#include <vector>

namespace Pavo
{
class CFrame;
class CTextEdit;
} // namespace Pavo

// Ok/Cancel questions with the preset's name (and its path when showPath); true for Ok.
// askForOverwrite asks only when the path exists and is true at once otherwise.
bool askForDelete(const char* path, bool showPath, Pavo::CFrame* frame);
bool askForOverwrite(const char* path, bool showPath, Pavo::CFrame* frame);

class CPresetInterface : public IPresetBrowserInterface
{
public:
    CPresetInterface() = default;
    CPresetInterface(const CPresetInterface&) = delete;
    CPresetInterface& operator=(const CPresetInterface&) = delete;
    ~CPresetInterface() override;

    int getNumPresets() const override;
    PRESET_INFO* getPresetInfo(int index) override;
    void setPresetName(const char*) override {}
    const char* getPresetName(int index) const override;
    const char* getNameEditPresetName() const override;
    // Moves the current preset's file to newName in its folder. A name that is no safe file name is
    // refused; an existing file of that name is replaced only after askForOverwrite.
    void renameCurrentPreset(const char* newName) override;
    int getCurrentIndex() const override { return current_; }
    const char* getPresetFolder() const override { return folder_.c_str(); }
    void loadPreset(int) override {}
    bool doAskOverwriteFile(const char* name, bool inFolder) override;
    bool savePreset(const char*, bool) override { return false; }
    void deletePreset(int index) override;
    void setIndexToFile(const char* path, bool inFolder) override;
    // Reads the folder afresh (creating it when missing); the current index stays as it was.
    void refresh_list() override;
    Pavo::CPavoraFileType* getPresetType() override;
    int getInterfaceFlags() const override { return 0; }

    virtual void setPresetFolder(const char* folder);
    // Deletes every entry; the current index stays as it was.
    virtual void cleanUp();
    virtual void addPreset(const char* folder, const char* fileName, bool inCategory);

    // The window's preset-name field, not owned; set each time the editor shell builds a window.
    void setNameEditField(Pavo::CTextEdit* field) { nameField_ = field; }

protected:
    virtual const char* fallbackPresetName() const { return "NoName"; }
    // "." and extension number 0 of the preset type.
    std::string presetExtension();
    // The file a save of name would write: in the preset folder when inFolder, the extension
    // appended unless the name already ends in it exactly, '\\' turned into '/'.
    std::string completedPresetPath(const char* name, bool inFolder);

    bAudio::String folder_;
    std::vector<PRESET_INFO*> list_;
    int current_ = -1;
    Pavo::CTextEdit* nameField_ = nullptr;
};
