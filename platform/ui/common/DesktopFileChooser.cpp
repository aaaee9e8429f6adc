/*
 * Lets the user pick files by running zenity or kdialog as a child process and reading the chosen
 * paths from its standard output. choose builds the arguments, runs the child while the editor
 * keeps being pumped, and then checks exit status and output before confirming anything. Both
 * programs are told to print one path per line, so a single parser serves them. A cancelled,
 * failed or cut-off run, or one unacceptable path, yields an unconfirmed answer.
 */
#include "platform/ui/common/DesktopFileChooser.h"

#include "gui/frame/CFrame.h"
#include "gui/text/TypedText.h"
#include "platform/os/Alert.h"
#include "platform/os/Spawn.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PlatformUI
{

namespace
{
// The editor is pumped at its idle pace while the chooser runs.
constexpr int kPumpMs = 25;
// Far more than any list of chosen paths; output beyond it is a fault of the chooser.
constexpr size_t kMaxOutput = 256 * 1024;
// kdialog's exit codes; zenity uses the same two.
constexpr int kChooserConfirmed = 0;

// "wav" and "aif" become "*.wav *.aif". Unusable extensions are dropped; when none is left the
// result is empty and the callers leave out the whole filter.
std::string patterns(const Pavo::FileChooserRequest::Filter& filter)
{
    std::string out;
    for (const std::string& extension : filter.extensions)
    {
        if (!DesktopFileChooser::isUsableExtension(extension)) continue;
        if (!out.empty()) out += ' ';
        out += extension == "*" ? std::string("*") : "*." + extension;
    }
    return out;
}

// A filter's name as the choosers show it: one line, without the separator they read.
std::string filterName(const std::string& name)
{
    std::string clean = Pavo::cleanTypedText(name.data(), name.size(), name.size());
    // Both choosers split a filter at '|', so "A|B" is shown as "A/B".
    for (char& c : clean)
        if (c == '|') c = '/';
    return clean.empty() ? std::string("Files") : clean;
}

// Folder "/music" gives "/music/" for opening and "/music/a.wav" for saving with the default name
// "a.wav". The closing slash marks the path as a folder to start in, not an entry to select. An
// empty result means no preference, and each argument builder handles that itself.
std::string startPath(const Pavo::FileChooserRequest& request)
{
    std::string path = request.folder;
    if (!path.empty() && path.back() != '/') path += '/';
    if (request.mode == Pavo::FileChooserMode::kSave && !request.defaultName.empty())
    {
        // A default name needs a folder in front of it, so saving falls back to an absolute $HOME,
        // then to /tmp.
        if (path.empty())
        {
            const char* home = std::getenv("HOME");
            path = std::string(home && home[0] == '/' ? home : "/tmp") + "/";
        }
        path += request.defaultName;
    }
    return path;
}

// stat follows links, so a link to a regular file passes while devices, sockets and pipes do not.
bool existing(const std::string& path, bool folderAllowed)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) || (folderAllowed && S_ISDIR(st.st_mode));
}

// Used for a file about to be saved, which need not exist yet: its folder must exist and a name
// must follow the last slash. "/a.wav" checks "/", and "/tmp/" is refused.
bool folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st;
    return slash != std::string::npos && slash + 1 < path.size() && stat(folder.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

// No frame or no view counts as not lost, so the chooser can also run without an editor window.
bool windowLost(Pavo::CFrame* frame)
{
    const Pavo::IFrame* view = frame ? frame->getOSFrame() : nullptr;
    return view && view->isWindowLost();
}

// The installed chooser's argument vector; none (after telling the user) when neither is installed.
std::vector<std::string> chooserArguments(const Pavo::FileChooserRequest& request)
{
    std::string program = Platform::OS::findProgram("zenity");
    // The program is the first argument, so the result is not empty here; choose takes an empty
    // vector to mean that no chooser exists.
    if (!program.empty()) return DesktopFileChooser::zenityArguments(program, request);
    program = Platform::OS::findProgram("kdialog");
    if (!program.empty()) return DesktopFileChooser::kdialogArguments(program, request);
    Platform::OS::AlertRequest alert;
    alert.title = "Zuvo Holm";
    alert.message = DesktopFileChooser::missingChooserMessage();
    alert.buttons = {"OK"};
    alert.level = Platform::OS::AlertLevel::kCaution;
    Platform::OS::showAlert(alert);
    return {};
}

struct ChooserRun
{
    std::string output;
    // Set once output was dropped; choose then rejects the run, since the remaining paths would be
    // incomplete.
    bool overflow = false;
    bool ended = false; // ended by us, its window gone
    int status = 0;
};

// Reads the chooser's output until it closes it, pumping the editor meanwhile; ends it when the
// editor's window goes away.
void readChooser(Pavo::CFrame* frame, pid_t pid, int fd, const std::function<void(Pavo::CFrame*)>& pump,
                 ChooserRun& run)
{
    auto lastPump = std::chrono::steady_clock::now();
    for (;;)
    {
        pollfd watch{fd, POLLIN, 0};
        // The timeout wakes the loop while the chooser is silent, which is the usual case until
        // the user decides.
        const int ready = poll(&watch, 1, kPumpMs);
        if (ready > 0)
        {
            char chunk[4096];
            const ssize_t n = read(fd, chunk, sizeof(chunk));
            if (n > 0)
            {
                // Past the limit the pipe is still drained, so the chooser can finish and exit
                // instead of blocking on a write.
                if (run.output.size() + static_cast<size_t>(n) > kMaxOutput)
                    run.overflow = true;
                else
                    run.output.append(chunk, static_cast<size_t>(n));
            }
            else if (n == 0 || errno != EINTR)
            {
                // End of output, or a read error other than an interruption.
                break;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // Arriving output makes poll return early, so the clock, not the poll result, sets the
        // pumping pace.
        if (now - lastPump >= std::chrono::milliseconds(kPumpMs))
        {
            lastPump = now;
            if (pump) pump(frame);
            // The pump may have taken the window away, so that is asked again before idle is
            // called.
            if (frame && !windowLost(frame)) frame->idle();
        }
        if (windowLost(frame))
        {
            // The editor is gone: the chooser has no one to answer.
            kill(pid, SIGTERM);
            // Makes choose discard the answer, whatever the chooser wrote or returned before.
            run.ended = true;
            break;
        }
    }
}

// Starts the chooser on a pipe and waits for it; false when it could not be started.
bool runChooser(Pavo::CFrame* frame, const std::vector<std::string>& args,
                const std::function<void(Pavo::CFrame*)>& pump, ChooserRun& run)
{
    int fds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of other programs the host may start; startProgram gives
    // this child its copy as standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid = Platform::OS::startProgram(args, fds[1]);
    // Must be closed before reading: while this process holds a write end, the pipe would not
    // report its end.
    close(fds[1]);
    if (pid <= 0)
    {
        close(fds[0]);
        return false;
    }
    // Paired with forget below, after the last use of the frame. A return added between the two
    // would unbalance them.
    if (frame) frame->remember();
    readChooser(frame, pid, fds[0], pump, run);
    // Closed before the wait, so a chooser that still writes gets a broken pipe instead of
    // blocking forever while we wait for it.
    close(fds[0]);
    while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR)
    {
    }
    if (frame) frame->forget();
    return true;
}
} // namespace

// An empty function is allowed; the loop then only calls the frame's idle.
DesktopFileChooser::DesktopFileChooser(std::function<void(Pavo::CFrame*)> p) : pump(std::move(p)) {}

const char* DesktopFileChooser::missingChooserMessage()
{
    return "No file chooser was found on this system. Install the package \"zenity\" (GNOME and most "
           "desktops) or \"kdialog\" (KDE) to choose files.";
}

bool DesktopFileChooser::isUsableExtension(const std::string& extension)
{
    if (extension == "*") return true;
    if (extension.empty()) return false;
    // Only these characters pass, which keeps out spaces, '|', '*' and line breaks that would
    // change the pattern list: "tar.gz" is usable, "a b" is not.
    for (char c : extension)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-' || c == '+';
        if (!plain) return false;
    }
    return true;
}

std::vector<std::string> DesktopFileChooser::zenityArguments(const std::string& program,
                                                             const Pavo::FileChooserRequest& request)
{
    std::vector<std::string> args{program, "--file-selection"};
    if (!request.title.empty())
        args.push_back("--title=" + Pavo::cleanTypedText(request.title.data(), request.title.size(), request.title.size()));
    switch (request.mode)
    {
    case Pavo::FileChooserMode::kSave:
        args.emplace_back("--save");
        args.emplace_back("--confirm-overwrite");
        break;
    // Despite the mode's name the chooser offers folders here; the filters are left out below, as
    // they apply to files.
    case Pavo::FileChooserMode::kOpenOrFolder: args.emplace_back("--directory"); break;
    case Pavo::FileChooserMode::kOpen: break;
    }
    if (request.multiple)
    {
        args.emplace_back("--multiple");
        // One path per line, as kdialog writes them; a path with a line break is refused later.
        args.emplace_back("--separator=\n");
    }
    const std::string start = startPath(request);
    if (!start.empty()) args.push_back("--filename=" + start);
    if (request.mode != Pavo::FileChooserMode::kOpenOrFolder)
        for (const Pavo::FileChooserRequest::Filter& filter : request.filters)
        {
            const std::string p = patterns(filter);
            // Gives for example "--file-filter=Audio | *.wav *.aif", name first; kdialog wants the
            // reverse order.
            if (!p.empty()) args.push_back("--file-filter=" + filterName(filter.name) + " | " + p);
        }
    return args;
}

std::vector<std::string> DesktopFileChooser::kdialogArguments(const std::string& program,
                                                              const Pavo::FileChooserRequest& request)
{
    std::vector<std::string> args{program};
    if (!request.title.empty())
    {
        args.emplace_back("--title");
        args.push_back(Pavo::cleanTypedText(request.title.data(), request.title.size(), request.title.size()));
    }
    std::string start = startPath(request);
    // kdialog takes the start path by position, and the filters follow it. Something must
    // therefore fill the place: an absolute $HOME, else the root folder.
    if (start.empty())
    {
        const char* home = std::getenv("HOME");
        start = home && home[0] == '/' ? home : "/";
    }
    switch (request.mode)
    {
    case Pavo::FileChooserMode::kSave: args.emplace_back("--getsavefilename"); break;
    case Pavo::FileChooserMode::kOpen: args.emplace_back("--getopenfilename"); break;
    case Pavo::FileChooserMode::kOpenOrFolder: args.emplace_back("--getexistingdirectory"); break;
    }
    args.push_back(start);
    if (request.mode != Pavo::FileChooserMode::kOpenOrFolder)
    {
        std::string filters;
        for (const Pavo::FileChooserRequest::Filter& filter : request.filters)
        {
            const std::string p = patterns(filter);
            if (p.empty()) continue;
            if (!filters.empty()) filters += '\n';
            // One line per filter, patterns first: "*.wav *.aif|Audio". All filters travel in a
            // single argument.
            filters += p + "|" + filterName(filter.name);
        }
        if (!filters.empty()) args.push_back(filters);
    }
    if (request.multiple)
    {
        args.emplace_back("--multiple");
        // Without this the paths would share one line, which parseOutput would read as one path.
        args.emplace_back("--separate-output");
    }
    return args;
}

// Accepts all paths or none: one refused line empties the result, so the caller does not get part
// of a selection.
std::vector<std::string> DesktopFileChooser::parseOutput(const std::string& output, Pavo::FileChooserMode mode)
{
    std::vector<std::string> paths;
    std::string text = output;
    // One closing line break belongs to the output, not to the last path.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) return paths;
    size_t start = 0;
    // For "/a\n/b" the second round starts at 3 and ends at 5, then start is 6 and the loop stops.
    // An empty line in between is refused by the check below.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Exactly as written: cleaning would turn a refused path into another one.
        const bool clean = !line.empty() && Pavo::cleanTypedText(line.data(), line.size(), line.size()) == line;
        // Paths must be absolute and free of ".." components: "/a/../b" and "/a/.." are refused,
        // "/a..b" passes. The size test keeps the subtraction from wrapping on paths shorter than
        // three characters.
        bool ok = clean && line[0] == '/' && line.find("/../") == std::string::npos &&
                  line.compare(line.size() >= 3 ? line.size() - 3 : 0, 3, "/..") != 0;
        if (ok)
        {
            // Opening needs the target itself to exist, saving only its folder.
            switch (mode)
            {
            case Pavo::FileChooserMode::kOpen: ok = existing(line, false); break;
            case Pavo::FileChooserMode::kOpenOrFolder: ok = existing(line, true); break;
            case Pavo::FileChooserMode::kSave: ok = folderOf(line); break;
            }
        }
        if (!ok) return {};
        paths.push_back(line);
        start = end + 1;
    }
    return paths;
}

Pavo::FileChooserAnswer DesktopFileChooser::choose(Pavo::CFrame* frame, const Pavo::FileChooserRequest& request)
{
    const std::vector<std::string> args = chooserArguments(request);
    if (args.empty()) return {};
    ChooserRun run;
    if (!runChooser(frame, args, pump, run)) return {};

    Pavo::FileChooserAnswer answer;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED comes first. Cancelling
    // exits with another code and ends here with no paths.
    if (run.ended || run.overflow || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != kChooserConfirmed)
        return answer;
    answer.paths = parseOutput(run.output, request.mode);
    // Two lines for one file: a path with a line break in it, refused.
    if (answer.paths.empty() || (!request.multiple && answer.paths.size() > 1)) return {};
    // Set last, so a confirmed answer holds at least one path, and exactly one unless several were
    // asked for.
    answer.confirmed = true;
    return answer;
}

} // namespace PlatformUI
