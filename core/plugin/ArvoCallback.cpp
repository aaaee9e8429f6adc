/*
 * Turns hosted-type codes into short names through a table in enum order.
 */
#include "core/plugin/ArvoCallback.h"

namespace Arvo
{

const char* hostedPluginTypeText(int code)
{
    static const char* const texts[] = {"-", "VST2", "VST3", "RTAS", "AU", "AAX", "Arvo"};
    if (code < 0 || code > kHostedArvo) return "";
    return texts[code];
}

} // namespace Arvo
