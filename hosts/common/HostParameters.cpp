/*
 * Recognises a bypass parameter by upper-casing its id into a small fixed buffer and comparing the
 * result with two accepted spellings.
 */
#include "hosts/common/HostParameters.h"

#include <cctype>
#include <cstring>

namespace Arvo::HostCommon
{
bool isBypassParameterId(const char* id)
{
    if (id == nullptr) return false;
    char upper[16];
    std::size_t n = 0;
    for (; id[n] != 0 && n < sizeof(upper) - 1; ++n)
        upper[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(id[n])));
    // The loop stops after 15 characters, so any text left over means the id is too long to match.
    if (id[n] != 0) return false;
    upper[n] = 0;
    return std::strcmp(upper, "BYPASS") == 0 || std::strcmp(upper, "KBYPASS") == 0;
}
} // namespace Arvo::HostCommon
