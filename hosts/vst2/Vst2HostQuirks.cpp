/*
 * Decides from the host's product name and version whether the side-chain input may be offered,
 * comparing the name without regard to case.
 */
#include "hosts/vst2/Vst2HostQuirks.h"

#include <cctype>
#include <cstring>

namespace Arvo::Vst2Quirks
{
namespace
{
constexpr const char* kCubaseProduct = "cubase";
constexpr int kCubaseSidechainVersion = 7000;
constexpr std::size_t kProductBytes = 255;
} // namespace

bool hostTakesSidechainInput(const char* productString, int vendorVersion)
{
    char lower[kProductBytes + 1] = {};
    if (productString != nullptr)
        for (std::size_t i = 0; i < kProductBytes && productString[i] != 0; ++i)
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(productString[i])));
    // The whole name must match: "Cubase" at 6500 gives false, while "Cubase LE" or a null name
    // gives true.
    if (std::strcmp(lower, kCubaseProduct) != 0) return true;
    return vendorVersion >= kCubaseSidechainVersion;
}
} // namespace Arvo::Vst2Quirks
