#pragma once
// Runs the platform's modal file panels for the rest of the system: save, open (one or several
// files) and open that may also take a folder. Built on the stack with the editor's frame, given the
// acceptable file types, a title, a start folder and a proposed name; run shows the panel, and the
// chosen paths are read afterwards. One panel at a time: a request while one is open is refused.
// Thread contract: main thread only; run blocks in the panel's loop.

#include "core/text/String.h"
#include "gui/file/CPavoraFileType.h"

#include <vector>

namespace Pavo
{

class CFrame;

class CFileSelector
{
public:
    // Modes of run.
    static constexpr long kSaveMode = 0;
    static constexpr long kOpenMode = 1;

    explicit CFileSelector(CFrame* frame);
    virtual ~CFileSelector() = default;

    void addFileType(const CPavoraFileType& type) { fileTypes.push_back(type); }
    void setTitle(const char* text) { title = bAudio::String(std::string(text ? text : "")); }
    void setDefaultFileName(const char* text) { defaultFileName = bAudio::String(std::string(text ? text : "")); }
    void setInitialPath(const char* path, bool override = true);
    void setAllowMultipleSelection(bool flag) { allowMultipleSelection = flag; }
    // True when the user confirmed the panel.
    bool run(long mode);
    bAudio::StringList getSelectedFiles() const { return selectedFiles; }

    size_t getFileTypeCount() const { return fileTypes.size(); }
    const char* getLastFolder() const { return lastFolder.c_str(); }
    // True while a panel of this bundle is open.
    static bool isRunning();

private:
    CFrame* frame;
    std::vector<CPavoraFileType> fileTypes;
    bAudio::StringList selectedFiles;
    bAudio::String lastFolder;
    bAudio::String defaultFileName;
    bAudio::String initialPath;
    bAudio::String title;
    bool initialPathOverrides = true;
    bool allowMultipleSelection = false;
};

} // namespace Pavo
