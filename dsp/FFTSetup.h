#pragma once
// One-call FFT set-ups over the vector layer. Set-up thread only: they plan and allocate.

#include "platform/ipp/IppsFFT.h"

namespace Core
{
// Allocates and initialises a real (complex) FFT set-up of 2^order points with the given
// normalisation flag, plus its zeroed work buffer. The caller frees both with ippsFree.
// On failure both outputs are null (nothing else is reported).
void my_ippsFFTInitAlloc_R_32f(FFTSpec_R_32f** spec, int order, int flag, IppHintAlgorithm hint,
                               unsigned char** workBuffer);
void my_ippsFFTInitAlloc_C_32fc(FFTSpec_C_32fc** spec, int order, int flag, IppHintAlgorithm hint,
                                unsigned char** workBuffer);
} // namespace Core
