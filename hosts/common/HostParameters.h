// What every adapter reads the same way from the instance's parameters.
#pragma once

namespace Arvo::HostCommon
{
// Any thread; pure. The framework's bypass parameter: id "kBypass" or "Bypass", in any case.
bool isBypassParameterId(const char* id);
} // namespace Arvo::HostCommon
