#pragma once
// The audio-EQ cookbook biquads of the equalizer's five band types, in double precision and divided
// by a0: the bands filter with them and the editor's curve draws their response.

// c receives b0, b1, b2, a1, a2. w0 is 2 pi f / fs; q is the converted Q (0.1 to 4.1), taken as a
// bandwidth in octaves by the peak and as a quality factor by the others. A type without a formula
// gives the unity filter.
void computeEQCoefficients(int type, double w0, double q, double gainDb, double c[5]);
