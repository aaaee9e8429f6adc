/*
 * Checks that a text is an absolute path or a web address and hands it to a configurable opener
 * program, started detached.
 */
#include "platform/os/Opener.h"

#include "platform/os/Spawn.h"

#include <cstring>
#include <mutex>
#include <string>

namespace Platform::OS
{

namespace
{

std::mutex gOpenerLock;
std::string gOpener = "xdg-open";

bool startsWithIgnoringCase(const char* text, const char* prefix)
{
    // The prefix must be lower case, since only the text is folded. A shorter text fails at its
    // terminating zero, so nothing past it is read.
    for (; *prefix; ++text, ++prefix)
    {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return false;
    }
    return true;
}

} // namespace

bool isWebAddress(const char* text)
{
    if (!text) return false;
    size_t skip = 0;
    if (startsWithIgnoringCase(text, "http://"))
        skip = 7;
    else if (startsWithIgnoringCase(text, "https://"))
        skip = 8;
    else
        return false;
    const char* host = text + skip;
    if (*host == 0 || *host == '/' || *host == '?' || *host == '#') return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        // Bytes from 0x80 up pass, so UTF-8 addresses are accepted.
        if (*p <= 0x20 || *p == 0x7F) return false;
    }
    return true;
}

bool openItem(const char* pathOrAddress)
{
    if (!pathOrAddress) return false;
    // Only absolute paths: a text starting with '-' would be read as one of the opener's options,
    // and any other scheme could start an arbitrary handler.
    if (pathOrAddress[0] != '/' && !isWebAddress(pathOrAddress)) return false;
    std::string program;
    {
        // Only the copy is made under the lock; the start happens outside it.
        std::lock_guard<std::mutex> hold(gOpenerLock);
        program = gOpener;
    }
    return startDetached({program, pathOrAddress});
}

void setOpenerProgram(const char* program)
{
    std::lock_guard<std::mutex> hold(gOpenerLock);
    gOpener = (program && program[0]) ? program : "xdg-open";
}

} // namespace Platform::OS
