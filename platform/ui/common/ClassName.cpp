/*
 * Asks a callback about the base name, then numbered candidates, and returns the base name itself
 * when no callback is given or the counter runs out.
 */
#include "platform/ui/common/ClassName.h"

#include <climits>

namespace PlatformUI
{

std::string freeClassName(const std::string& baseName, const std::function<bool(const std::string&)>& isTaken)
{
    if (!isTaken || !isTaken(baseName)) return baseName;
    for (int counter = 1; counter < INT_MAX; ++counter)
    {
        std::string candidate = baseName + "_" + std::to_string(counter);
        if (!isTaken(candidate)) return candidate;
    }
    return baseName;
}

} // namespace PlatformUI
