#pragma once
// Block helpers every effect uses. Audio thread allowed: no allocation, no locks.

namespace DSP
{
namespace BufferMath
{
// Copies n frames of both channels (destination first); the pairs may be the same buffers.
void copyStereoBuffer(float** destination, float** source, long n);

// The loudest input the signal path takes: +60 dBFS. Beyond it no effect state means anything, and a
// burst far beyond it would keep envelopes and filters away from the signal for seconds.
constexpr float kInputCeiling = 1000.0f;
// Copies n samples and makes them safe for every effect: NaN and infinities become 0, other samples
// are limited to +-kInputCeiling; denormals pass. Vectorised; source and destination may be the same.
void copySanitized(float* destination, const float* source, long n);
} // namespace BufferMath

namespace Analyse
{
// The largest sample (signed); -99 for n < 1.
float getMax(float* buffer, long n);
// The peak magnitude; 0 for n < 1.
float getAbsMax(float* buffer, long n);
} // namespace Analyse
} // namespace DSP
