#pragma once
// The platform's file chooser behind the file selector: shows the request modally (keeping the
// editor's windows alive meanwhile) and answers the chosen paths. The platform layer installs one
// for the bundle; without one no file can be chosen.
// Thread contract: main thread only.

#include <string>
#include <vector>

namespace Pavo
{

class CFrame;

enum class FileChooserMode
{
    kSave,
    kOpen,
    // An open panel that also takes folders.
    kOpenOrFolder
};

struct FileChooserRequest
{
    FileChooserMode mode = FileChooserMode::kOpen;
    std::string title;
    // Start folder ("" for the chooser's own) and the proposed name of a save.
    std::string folder;
    std::string defaultName;
    // One filter per file type: its name and its extensions ("*" for any file).
    struct Filter
    {
        std::string name;
        std::vector<std::string> extensions;
    };
    std::vector<Filter> filters;
    bool multiple = false;
};

struct FileChooserAnswer
{
    bool confirmed = false;
    std::vector<std::string> paths;
};

class IFileChooser
{
public:
    // frame may be null; the chooser keeps it drawing while it waits when it can.
    virtual FileChooserAnswer choose(CFrame* frame, const FileChooserRequest& request) = 0;

protected:
    ~IFileChooser() = default;
};

// The bundle's chooser (null: none). Main thread, before editors open.
void setFileChooser(IFileChooser* chooser);
IFileChooser* getFileChooser();

} // namespace Pavo
