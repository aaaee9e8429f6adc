#pragma once
// Audio memory of the plug-in core: aligned, zeroed float buffers. Set-up threads only.

#include "dsp/Memory.h"

namespace Arvo
{

inline float* allocAudio(long n)
{
    return DSP::MEMORY::getEmptyBufferFloat(n);
}
inline void freeAudio(float* p)
{
    DSP::MEMORY::freeBuffer(p);
}

} // namespace Arvo
