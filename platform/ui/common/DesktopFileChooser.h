#pragma once
// The desktop's own file chooser on Linux: zenity (GNOME and most desktops) or kdialog (KDE),
// whichever is on the PATH, started as a child process with an argument vector (never a shell).
// Its output is checked before use: valid UTF-8, one absolute path per line, existing for an open,
// in an existing folder for a save; anything else is refused as a whole. Cancel and a missing
// chooser are clean answers (the missing one also shown as a message naming the packages). While it
// runs, the editor's windows are pumped; when the window goes away the chooser is ended.
// Thread contract: main thread only.

#include "gui/file/IFileChooser.h"

#include <functional>
#include <string>
#include <vector>

namespace PlatformUI
{

class DesktopFileChooser : public Pavo::IFileChooser
{
public:
    // pump handles the frame's window events; it is called every few milliseconds while waiting.
    explicit DesktopFileChooser(std::function<void(Pavo::CFrame*)> pump = {});

    Pavo::FileChooserAnswer choose(Pavo::CFrame* frame, const Pavo::FileChooserRequest& request) override;

    // The text shown when neither chooser is installed.
    static const char* missingChooserMessage();

    // The argument vectors (exposed so that their safety can be tested).
    static std::vector<std::string> zenityArguments(const std::string& program, const Pavo::FileChooserRequest& request);
    static std::vector<std::string> kdialogArguments(const std::string& program, const Pavo::FileChooserRequest& request);
    // The paths of a chooser's output, or none when any line is not acceptable.
    static std::vector<std::string> parseOutput(const std::string& output, Pavo::FileChooserMode mode);
    // An extension a filter can carry: "*" or letters, digits and "._-+" only.
    static bool isUsableExtension(const std::string& extension);

private:
    std::function<void(Pavo::CFrame*)> pump;
};

} // namespace PlatformUI
