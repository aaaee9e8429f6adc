#pragma once

#include <cstdint>

namespace Core::Time
{

// Milliseconds since system start on the monotonic clock; callers only take differences.
uint32_t getTicks();

} // namespace Core::Time
