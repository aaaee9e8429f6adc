#pragma once
// Modal alerts through one replaceable handler. The default writes the alert to standard error
// and, inside a desktop session, asks through zenity or kdialog when one is on the PATH.

#include <functional>
#include <string>
#include <vector>

namespace Platform::OS
{

enum class AlertLevel
{
    kPlain,
    kNote,    // informational
    kCaution, // warning
    kStop     // critical
};

struct AlertRequest
{
    std::string title;
    std::string message;              // shown as it stands: never a format
    std::vector<std::string> buttons; // in the order added; at least one
    size_t defaultButton = 0;
    AlertLevel level = AlertLevel::kPlain;
};

// Answers an alert: the index of the chosen button, or -1 when the alert was dismissed unanswered.
using AlertHandler = std::function<int(const AlertRequest&)>;

// Shows the alert through the installed handler and blocks until it is answered. Main thread.
int showAlert(const AlertRequest& request);

// Installs handler (an empty one restores the default); returns the handler it replaces.
AlertHandler setAlertHandler(AlertHandler handler);

// The default handler: standard error, then zenity or kdialog when a display is there; without a
// display or a dialog program it answers the default button.
int defaultAlertHandler(const AlertRequest& request);

// Writes the alert to standard error and answers the default button; never starts a program.
int stderrAlertHandler(const AlertRequest& request);

// The argument vectors for the dialog programs (exposed so that their safety can be tested).
std::vector<std::string> zenityArguments(const std::string& program, const AlertRequest& request);
std::vector<std::string> kdialogArguments(const std::string& program, const AlertRequest& request);

} // namespace Platform::OS
