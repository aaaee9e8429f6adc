/*
 * Turns the settings collected in a selector into one request for the installed chooser, and keeps
 * the answer for the caller. A run is refused while another is in progress or when no chooser is
 * set. Each run leaves behind the folder from which a later run may start.
 */
#include "gui/file/CFileSelector.h"

#include "core/files/Paths.h"
#include "gui/file/IFileChooser.h"
#include "gui/frame/CFrame.h"

#include <algorithm>

namespace Pavo
{

namespace
{
IFileChooser* gChooser = nullptr;
// One panel per bundle at a time; the editor keeps running while it is open.
bool gRunning = false;

struct RunningFlag
{
    // Tied to a scope, so the flag also falls when choose leaves by an exception.
    RunningFlag() { gRunning = true; }
    ~RunningFlag() { gRunning = false; }
};
} // namespace

void setFileChooser(IFileChooser* chooser)
{
    gChooser = chooser;
}

IFileChooser* getFileChooser()
{
    return gChooser;
}

CFileSelector::CFileSelector(CFrame* f) : frame(f) {}

bool CFileSelector::isRunning()
{
    return gRunning;
}

void CFileSelector::setInitialPath(const char* path, bool override)
{
    std::string slashed(path ? path : "");
    // The path is kept with forward slashes only: a\b becomes a/b.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    initialPath = bAudio::String(slashed);
    initialPathOverrides = override;
}

bool CFileSelector::run(long mode)
{
    // Cleared before the refusal below, so a refused run does not show the files of an earlier
    // one.
    selectedFiles.clear();
    if (gRunning || !gChooser) return false;
    FileChooserRequest request;
    // Any mode other than the two named constants asks for files or folders.
    request.mode = mode == kSaveMode ? FileChooserMode::kSave
                   : mode == kOpenMode ? FileChooserMode::kOpen
                                       : FileChooserMode::kOpenOrFolder;
    // Without a type every file is offered, through a type that lives for this run only.
    const bool temporaryType = fileTypes.empty();
    if (temporaryType) fileTypes.emplace_back("All Files", "*", "*");
    for (const CPavoraFileType& type : fileTypes)
    {
        FileChooserRequest::Filter filter{type.getName(), {}};
        for (const bAudio::String& extension : type.getExtensionList()) filter.extensions.push_back(extension.str());
        request.filters.push_back(std::move(filter));
    }
    if (temporaryType) fileTypes.clear();
    request.title = title.str();
    // Without override the initial path serves only until a run has left a folder behind.
    if (initialPathOverrides || lastFolder.empty()) lastFolder = initialPath;
    request.folder = lastFolder.str();
    if (request.mode == FileChooserMode::kSave) request.defaultName = defaultFileName.str();
    // Multiple selection is passed on for plain open only, whatever the flag says.
    request.multiple = request.mode == FileChooserMode::kOpen && allowMultipleSelection;

    FileChooserAnswer answer;
    {
        RunningFlag running;
        answer = gChooser->choose(frame, request);
    }
    for (const std::string& path : answer.paths) selectedFiles.emplace_back(path);
    if (!selectedFiles.empty()) lastFolder = bAudio::String(std::string(getFilePath(selectedFiles.front().c_str())));
    return answer.confirmed;
}

} // namespace Pavo
