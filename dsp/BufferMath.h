#pragma once
// Block helpers every effect uses. Audio thread allowed: no allocation, no locks.

namespace DSP
{
namespace BufferMath
{
// Copies n frames of both channels (destination first); the pairs may be the same buffers.
void copyStereoBuffer(float** destination, float** source, long n);
} // namespace BufferMath

namespace Analyse
{
// The largest sample (signed); -99 for n < 1.
float getMax(float* buffer, long n);
// The peak magnitude; 0 for n < 1.
float getAbsMax(float* buffer, long n);
} // namespace Analyse
} // namespace DSP
