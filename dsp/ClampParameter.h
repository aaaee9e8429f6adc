#pragma once
// Clamps a parameter where it enters a DSP block. NaN goes to the lower bound, so it never reaches a
// recursive filter or a loop gain.

namespace DSP
{

inline float clampParameter(float x, float lo, float hi)
{
    return !(x >= lo) ? lo : (x > hi ? hi : x);
}

} // namespace DSP
