/*
 * Turns the monotonic clock into a 32-bit millisecond count.
 */
#include "core/threads/Time.h"

#include <ctime>

namespace Core::Time
{

uint32_t getTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Wraps about every 49.7 days; unsigned 32-bit differences stay right across one wrap.
    return static_cast<uint32_t>(ms);
}

} // namespace Core::Time
