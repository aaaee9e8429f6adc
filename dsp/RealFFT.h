#pragma once
// The analyser's own in-place real FFT (split radix, no tables). Display thread only: it allocates
// its reordering buffer on every call.

namespace DSP
{
namespace Analyse
{
namespace FFT
{
// Replaces n real samples (n a power of two) by their spectrum divided by n, interleaved:
// element 0 = bin 0, element 1 = bin n/2 (both real), then re, im of bins 1 .. n/2 - 1.
// The imaginary parts carry the usual forward sign, e^(-2 pi i k t / n) (the analyser takes
// magnitudes only). Other n leave the data unchanged.
void realfft_radix2_unshuffled(float* data, long n);
} // namespace FFT
} // namespace Analyse
} // namespace DSP
