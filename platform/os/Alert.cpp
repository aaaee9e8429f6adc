/*
 * Shows an alert and turns the answer into a button index. showAlert copies the installed handler
 * under a lock and calls it, or the default one, which logs to standard error and then tries
 * zenity or kdialog. The argument builders and the answer decoders are pairs: both use the same
 * trimmed button list, and each decoder undoes the button order its builder chose, so change them
 * together.
 */
#include "platform/os/Alert.h"

#include "platform/os/Spawn.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Platform::OS
{

namespace
{

// Guards gHandler, which is empty while the default handler is in force.
std::mutex gHandlerLock;
AlertHandler gHandler;

std::vector<std::string> buttonsOf(const AlertRequest& request)
{
    // The result holds one to three labels: no buttons becomes "Ok", and labels past the third are
    // dropped, so their indices can never be answered.
    std::vector<std::string> buttons = request.buttons;
    if (buttons.empty()) buttons.push_back("Ok");
    if (buttons.size() > 3) buttons.resize(3);
    return buttons;
}

int defaultAnswer(const AlertRequest& request)
{
    // Checked against the trimmed list: default button 3 of four buttons answers 0, because only 0
    // to 2 remain.
    return static_cast<int>(request.defaultButton < buttonsOf(request).size() ? request.defaultButton : 0);
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

// zenity unescapes backslash sequences in its text; doubling them keeps the text as it stands.
std::string zenityText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

int answerFromZenity(int status, const std::string& output, const std::vector<std::string>& buttons)
{
    // Status 0 means the OK button. With two buttons OK carries label 1 and cancel label 0, so the
    // indices are swapped here; any status other than 0 or 1 is a dismissal.
    if (buttons.size() == 1) return status == 0 ? 0 : -1;
    if (buttons.size() == 2) return status == 0 ? 1 : (status == 1 ? 0 : -1);
    if (status == 0) return 0;
    if (status != 1) return -1;
    // The extra button also ends with status 1, but zenity prints its label. The line end is cut
    // off before comparing; output that differs from label 2 means the cancel button, index 1.
    std::string chosen = output;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r'))
        chosen.pop_back();
    return chosen == buttons[2] ? 2 : 1;
}

int answerFromKdialog(int status, const std::vector<std::string>& buttons)
{
    if (buttons.size() == 1) return status == 0 ? 0 : -1;
    if (buttons.size() == 2) return status == 0 ? 1 : (status == 1 ? 0 : -1);
    // Yes, no and cancel exit with 0, 1 and 2, and the three-button dialog assigns its labels in
    // that order, so the status is already the index.
    return (status >= 0 && status <= 2) ? status : -1;
}

} // namespace

std::vector<std::string> zenityArguments(const std::string& program, const AlertRequest& request)
{
    std::vector<std::string> buttons = buttonsOf(request);
    std::vector<std::string> args{program};
    if (buttons.size() == 1)
    {
        args.push_back(request.level == AlertLevel::kStop      ? "--error"
                       : request.level == AlertLevel::kCaution ? "--warning"
                                                               : "--info");
        args.push_back("--ok-label=" + buttons[0]);
    }
    else if (buttons.size() == 2)
    {
        // The first button is the default and the answer to a closed window.
        args.push_back("--question");
        args.push_back("--ok-label=" + buttons[1]);
        args.push_back("--cancel-label=" + buttons[0]);
        args.push_back("--default-cancel");
    }
    else
    {
        args.push_back("--question");
        args.push_back("--ok-label=" + buttons[0]);
        args.push_back("--cancel-label=" + buttons[1]);
        args.push_back("--extra-button=" + buttons[2]);
    }
    args.push_back("--no-markup");
    args.push_back("--title=" + request.title);
    // Joined to its option with '=', a text that starts with a dash remains a value and is not
    // read as another option.
    args.push_back("--text=" + zenityText(request.message));
    return args;
}

std::vector<std::string> kdialogArguments(const std::string& program, const AlertRequest& request)
{
    std::vector<std::string> buttons = buttonsOf(request);
    std::vector<std::string> args{program, "--title", request.title};
    if (buttons.size() == 1)
    {
        args.push_back(request.level == AlertLevel::kStop      ? "--error"
                       : request.level == AlertLevel::kCaution ? "--sorry"
                                                               : "--msgbox");
        args.push_back(request.message);
        args.push_back("--ok-label");
        args.push_back(buttons[0]);
    }
    else if (buttons.size() == 2)
    {
        // "No" is what Escape answers, so it carries the first (cautious) button.
        args.insert(args.end(),
                    {"--yesno", request.message, "--yes-label", buttons[1], "--no-label", buttons[0]});
    }
    else
    {
        args.insert(args.end(), {"--yesnocancel", request.message, "--yes-label", buttons[0], "--no-label",
                                 buttons[1], "--cancel-label", buttons[2]});
    }
    return args;
}

int stderrAlertHandler(const AlertRequest& request)
{
    std::string line = "[alert] " + request.title + ": " + request.message + "\n";
    // Written by length, so a percent sign in the message is never taken as a format.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return defaultAnswer(request);
}

int defaultAlertHandler(const AlertRequest& request)
{
    // Runs first, so the alert reaches standard error even when a dialog follows, and its result
    // is the answer if no dialog can be shown.
    int fallback = stderrAlertHandler(request);
    if (!hasDisplay()) return fallback;
    std::vector<std::string> buttons = buttonsOf(request);
    std::string program = findProgram("zenity");
    // The first program found decides: kdialog is tried only when zenity is not on the system, not
    // when zenity ends without an answer.
    if (!program.empty())
    {
        std::string output;
        int status = runProgram(zenityArguments(program, request), &output);
        return answerFromZenity(status, output, buttons);
    }
    program = findProgram("kdialog");
    if (!program.empty()) return answerFromKdialog(runProgram(kdialogArguments(program, request)), buttons);
    return fallback;
}

int showAlert(const AlertRequest& request)
{
    // The copy keeps the handler alive for this call even if another thread replaces it meanwhile,
    // so a replaced handler may still be running after setAlertHandler returns.
    AlertHandler handler;
    {
        std::lock_guard<std::mutex> hold(gHandlerLock);
        handler = gHandler;
    }
    // Called outside the lock: a handler may itself show an alert.
    return handler ? handler(request) : defaultAlertHandler(request);
}

AlertHandler setAlertHandler(AlertHandler handler)
{
    std::lock_guard<std::mutex> hold(gHandlerLock);
    AlertHandler previous = std::move(gHandler);
    gHandler = std::move(handler);
    return previous;
}

} // namespace Platform::OS
