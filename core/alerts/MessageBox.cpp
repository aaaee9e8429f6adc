/*
 * Turns several families of message-box calls into Platform::OS alert requests and maps the index
 * of the pressed button back to each caller's numbering. The printf-style entry points first
 * render their text through formatMessage and pass on a finished string, so no later step reads it
 * as a format. Boxes with fixed buttons go through showKind, while boxes with caller-supplied
 * titles go through Quarn_MessageBox. No state is kept between calls.
 */
#include "core/alerts/MessageBox.h"

#include "core/text/Format.h"
#include "platform/os/Alert.h"
#include "platform/os/Opener.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace
{

// Messages hold a path and a sentence; this is far above any of them.
constexpr size_t kMessageBufferSize = 16384;

std::string formatMessage(const char* format, va_list args)
{
    std::vector<char> buffer(kMessageBufferSize);
    if (!Core::formatTextV(buffer.data(), buffer.size(), format, args))
    {
        // Cut: do not end inside a UTF-8 sequence.
        std::string text(buffer.data());
        size_t end = text.size();
        size_t lead = end;
        // Steps back over continuation bytes (10xxxxxx), so lead ends up just past the last byte
        // that is not one. For 'a' E2 82, lead goes from 3 to 2 and text[1] is E2, which needs 3
        // bytes but has 2, so the text is cut to "a". A complete C3 A9 needs 2, has 2 and stays.
        while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0 && static_cast<unsigned char>(text[lead - 1]) >= 0xC0)
        {
            unsigned char c = static_cast<unsigned char>(text[lead - 1]);
            size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (end - (lead - 1) < need) text.resize(lead - 1);
        }
        return text;
    }
    return buffer.data();
}

int showKind(int kind, const char* title, const char* message)
{
    Platform::OS::AlertRequest request;
    request.title = title ? title : "";
    request.message = message ? message : "";
    const bool question = kind == kMessageBoxNoYes || kind == kMessageBoxCancelOk;
    if (kind == kMessageBoxNoYes)
        request.buttons = {"No", "Yes"};
    else if (kind == kMessageBoxCancelOk)
        request.buttons = {"Cancel", "Ok"};
    else
        request.buttons = {"Ok"};
    request.level = question ? Platform::OS::AlertLevel::kNote : Platform::OS::AlertLevel::kCaution;
    int answer = Platform::OS::showAlert(request);
    // A notice has one button, so it gives 1 even when closed unanswered.
    if (!question) return 1;
    // Index 1 is "Yes" or "Ok"; any other answer, a negative one included, counts as the refusing
    // button.
    return answer == 1 ? 1 : 0;
}

} // namespace

int ShowMessageBox(int kind, const char* title, const char* message)
{
    return showKind(kind, title, message);
}

namespace Core::OsxSpecific
{
int ShowMessageBox(int kind, const char* title, const char* message)
{
    return showKind(kind, title, message);
}
} // namespace Core::OsxSpecific

int showMessageBox_OK(const char* title, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = formatMessage(format, args);
    // message already holds its own copy of the text, so the argument list can end before the
    // alert blocks.
    va_end(args);
    return ShowMessageBox(kMessageBoxOk, title, message.c_str());
}

int showMessageBox_OK_CANCEL(const char* title, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = formatMessage(format, args);
    va_end(args);
    return ShowMessageBox(kMessageBoxCancelOk, title, message.c_str());
}

namespace bAudio
{

int MessageBoxModal(Pavo::CFrame*, int, const char* title, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = formatMessage(format, args);
    va_end(args);
    // This is the global enumerator, as bAudio's own MessageBoxType has no such name. Its
    // kMessageBoxOkCancel is 1, which ShowMessageBox would take as No/Yes.
    return ShowMessageBox(kMessageBoxCancelOk, title, message.c_str());
}

int MessageBoxModal(int flags, const char* buttons, const char* title, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = formatMessage(format, args);
    va_end(args);
    return Quarn_MessageBox(flags, buttons, title, message.c_str());
}

} // namespace bAudio

int Quarn_MessageBox(int flags, const char* buttons, const char* title, const char* message)
{
    Platform::OS::AlertRequest request;
    request.title = title ? title : "";
    request.message = message ? message : "";
    if (flags & kQuarnNoteLevel)
        request.level = Platform::OS::AlertLevel::kNote;
    else if (flags & kQuarnCautionLevel)
        request.level = Platform::OS::AlertLevel::kCaution;
    else if (flags & kQuarnStopLevel)
        request.level = Platform::OS::AlertLevel::kStop;

    // Results by role: default, alternate, other; a missing title leaves its role out.
    static const int kRoleResults[3] = {1, 0, 2};
    std::vector<int> results;
    std::string all = buttons ? buttons : "";
    size_t start = 0;
    // "Save||Cancel" gives buttons Save and Cancel with results {1, 2}: the empty second title
    // takes up its role but adds no button, so answer 1 returns 2. A trailing '|' leaves start
    // equal to all.size(), where substr is still valid and yields an empty label. Titles after the
    // third are ignored.
    for (int role = 0; role < 3 && start <= all.size(); ++role)
    {
        size_t bar = all.find('|', start);
        std::string label = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!label.empty())
        {
            request.buttons.push_back(label);
            results.push_back(kRoleResults[role]);
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (request.buttons.empty())
    {
        request.buttons.push_back("OK");
        results.push_back(1);
    }
    int answer = Platform::OS::showAlert(request);
    // results runs parallel to request.buttons, so an index outside it, such as a negative one,
    // has no role and gives 0.
    if (answer < 0 || static_cast<size_t>(answer) >= results.size()) return 0;
    return results[static_cast<size_t>(answer)];
}

namespace Core::System
{

int MessageBoxModal(void*, int, const char* title, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = formatMessage(format, args);
    va_end(args);
    // The 2 is the global kMessageBoxCancelOk, not this namespace's kMessageBoxYesNo, which has
    // the same number.
    return Core::OsxSpecific::ShowMessageBox(2, title, message.c_str());
}

void showURL(const char* address)
{
    if (Platform::OS::isWebAddress(address)) Platform::OS::openItem(address);
}

} // namespace Core::System
