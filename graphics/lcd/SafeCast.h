#pragma once

// Truncating conversions that stay defined for NaN and out-of-range values: drawing coordinates come
// from layout arithmetic that can produce either, and a bad value must never crash a plug-in.

#include <cmath>
#include <cstdint>

namespace agg
{

// Truncates towards zero; NaN gives 0, values beyond the int range the nearest end of it.
inline int saturate_trunc(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

// Truncates into 0 … limit; NaN and negative values give 0.
inline unsigned saturate_trunc_unsigned(double v, unsigned limit)
{
    if (!(v > 0.0)) return 0;
    if (v >= double(limit)) return limit;
    return unsigned(v);
}

// Rounds half away from zero, saturating like saturate_trunc.
inline int saturate_round(double v)
{
    return saturate_trunc(v < 0.0 ? v - 0.5 : v + 0.5);
}

} // namespace agg
