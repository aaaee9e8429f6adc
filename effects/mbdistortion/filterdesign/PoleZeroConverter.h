#pragma once
// Moves prototype poles and zeros to the wanted analog filter and into the z-plane. Counts are the
// number of prototype entries; the band transforms write twice as many.

#include "effects/mbdistortion/filterdesign/Complex.h"

namespace FilterDesign
{

class PoleZeroConverter
{
public:
    static void sPlanePrototypeToLowpass(const Complex* protoPoles, const Complex* protoZeros, Complex* poles,
                                         Complex* zeros, int count, double omega);
    static void sPlanePrototypeToHighpass(const Complex* protoPoles, const Complex* protoZeros,
                                          Complex* poles, Complex* zeros, int count, double omega);
    static void sPlanePrototypeToHighShelv(const Complex* protoPoles, const Complex* protoZeros,
                                           Complex* poles, Complex* zeros, int count, double omega);
    static void sPlanePrototypeToBandpass(const Complex* protoPoles, const Complex* protoZeros,
                                          Complex* poles, Complex* zeros, int count, double omegaLow,
                                          double omegaHigh);
    static void sPlanePrototypeToBandreject(const Complex* protoPoles, const Complex* protoZeros,
                                            Complex* poles, Complex* zeros, int count, double omegaLow,
                                            double omegaHigh);
    static void bilinearAnalogToDigital(Complex* poles, int poleCount, Complex* zeros, int zeroCount,
                                        double sampleRate);
};

} // namespace FilterDesign
