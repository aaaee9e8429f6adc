#pragma once
// What the preset browser sees of a preset store. Every operation runs on the window's (host main)
// thread; file operations block on disk I/O and questions block on the user.

namespace Pavo
{
class CPavoraFileType;
}

class IPresetBrowserInterface
{
public:
    // One list entry; every text is the entry's own, null where it has none.
    struct PRESET_INFO
    {
        char* path = nullptr;     // folder, file name and extension
        char* name = nullptr;     // file name without folder and extension, as users see it
        char* unused = nullptr;   // no operation fills it
        char* category = nullptr; // the first-level folder holding the file; null in the preset folder itself
    };

    // Capability bits of getInterfaceFlags, one per menu feature.
    enum
    {
        kFlagRestoreFactory = 2,
        kFlagGoToFolder = 4,
        kFlagDeleteRename = 8,
        kFlagDefaultSettings = 16
    };

    virtual int getNumPresets() const = 0;
    // Null outside the list.
    virtual PRESET_INFO* getPresetInfo(int index) = 0;
    virtual void setPresetName(const char* name) = 0;
    virtual const char* getPresetName(int index) const = 0;
    // The name proposed when saving under a new name.
    virtual const char* getNameEditPresetName() const = 0;
    virtual void renameCurrentPreset(const char* newName) = 0;
    // -1 when no entry is current.
    virtual int getCurrentIndex() const = 0;
    virtual const char* getPresetFolder() const = 0;
    virtual void loadPreset(int index) = 0;
    virtual void loadDefaultPreset() {}
    // True to go ahead; asks only when the file exists.
    virtual bool doAskOverwriteFile(const char* name, bool inFolder) = 0;
    // True when the preset was written.
    virtual bool savePreset(const char* name, bool inFolder) = 0;
    virtual void deletePreset(int index) = 0;
    virtual void setIndexToFile(const char* path, bool inFolder) = 0;
    virtual void refresh_list() = 0;
    // Owned by the store.
    virtual Pavo::CPavoraFileType* getPresetType() = 0;
    virtual int getInterfaceFlags() const = 0;
    virtual void restoreFactory() {}
    virtual ~IPresetBrowserInterface() = default;
};
