#pragma once

#include <cstdint>

// Bounds on outside input (impulse files and saved blobs), so that a damaged or hostile file fails the
// load instead of allocating gigabytes. 2^22 frames is 95 s at 44.1 kHz; pitched down an octave its spectra
// and ring still stay near 300 MB.
namespace ImpulseLimits
{
constexpr int64_t kMaxFrames = int64_t(1) << 22;
// Rates outside this range cannot be a real recording; below 1 Hz the step would divide by zero.
constexpr double kMinSampleRate = 1.0;
constexpr double kMaxSampleRate = 10000000.0;
} // namespace ImpulseLimits
