#pragma once
// The rates and tempo every object starts with before a host tells the real ones, and the rate the
// engines that run at a fixed rate work at whatever the host's.

namespace DSP
{
inline constexpr float kDefaultSampleRate = 44100.0f;
inline constexpr double kDefaultSampleRateD = 44100.0;
inline constexpr float kDefaultTempo = 120.0f;
// The convolution and reverb engines convert to and from this rate.
inline constexpr float kEngineRate = 44100.0f;
inline constexpr int kEngineRateHz = 44100;
} // namespace DSP
