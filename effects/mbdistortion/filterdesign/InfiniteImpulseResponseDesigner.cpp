/*
 * Designs digital filters by way of an analog prototype. getPolesAndZeros fetches the prototype,
 * completes its conjugate pairs, moves it to the wanted frequency and maps it to the z plane.
 * getBiquadCascadeCoefficients turns the result into stages and scales them. The setters only
 * store values, and both requests work in member arrays, so one object cannot serve two threads at
 * once.
 */
#include "effects/mbdistortion/filterdesign/InfiniteImpulseResponseDesigner.h"

#include "effects/mbdistortion/filterdesign/FilterCoefficientConverter.h"
#include "effects/mbdistortion/filterdesign/PoleZeroConverter.h"

#include <algorithm>
#include <cmath>

namespace FilterDesign
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
// The bilinear transform bends the frequency axis, and this shifts the analog frequency so that f
// lands where it was asked for. At fs = 48000, f = 12000 gives 96000 rad/s rather than 75398. The
// tangent runs to infinity at fs / 2, so callers cap f at 0.4995 fs.
double prewarp(double f, double fs)
{
    return 2.0 * fs * std::tan(kPi * f / fs);
}
} // namespace

InfiniteImpulseResponseDesigner::InfiniteImpulseResponseDesigner() = default;

void InfiniteImpulseResponseDesigner::setSampleRate(double rate)
{
    if (rate > 0.0) sampleRate_ = rate;
}

void InfiniteImpulseResponseDesigner::setPrototypeOrder(int order)
{
    // The upper limit protects the fixed arrays: the prototype needs order entries and the band
    // modes twice as many. A refused order leaves the old one in place.
    if (order > 0 && order <= PrototypeDesigner::kMaxOrder) order_ = order;
}

void InfiniteImpulseResponseDesigner::setMode(int mode)
{
    if (mode >= 0 && mode <= 7) mode_ = mode;
}

void InfiniteImpulseResponseDesigner::setFrequency(double frequency)
{
    // The band edges follow from it when a band mode needs them.
    frequency_ = frequency;
}

void InfiniteImpulseResponseDesigner::setBandwidth(double octaves)
{
    bandwidth_ = octaves;
}

int InfiniteImpulseResponseDesigner::getPoleCount() const
{
    return isBand() ? 2 * order_ : order_;
}

void InfiniteImpulseResponseDesigner::bandEdges(double& fl, double& fu) const
{
    // The upper edge is capped first and the lower one against the result, so the band keeps some
    // width. With fs = 48000, frequency 40000 and one octave, the edges 28284 and 56569 become
    // about 23952 and 23976.
    fu = std::min(0.4995 * sampleRate_, getUpperBandEdge());
    fl = std::min(0.999 * fu, getLowerBandEdge());
}

void InfiniteImpulseResponseDesigner::getPolesAndZeros(Complex* poles, Complex* zeros)
{
    const int n = getPoleCount();
    const int order = order_;
    // kUnity and kPeak count as shelving here. A peak is the low shelf prototype sent through the
    // bandpass transform below.
    prototype_.setPrototypeMode(isShelving() ? PrototypeDesigner::kLowShelving : PrototypeDesigner::kLowpass);
    prototype_.setOrder(order);
    prototype_.setGain(gain_);
    prototype_.setReferenceGain(isShelving() ? 0.0 : -INFINITY);

    // The high shelf swaps poles and zeros, so the two Chebychev kinds swap their roles too.
    const int method = prototype_.getApproximationMethod();
    if (mode_ == kHighShelf && method == PrototypeDesigner::kChebychev)
        prototype_.setApproximationMethod(PrototypeDesigner::kInverseChebychev);
    else if (mode_ == kHighShelf && method == PrototypeDesigner::kInverseChebychev)
        prototype_.setApproximationMethod(PrototypeDesigner::kChebychev);

    Complex* pairPoles = pairPoles_;
    Complex* pairZeros = pairZeros_;
    prototype_.getPolesAndZeros(pairPoles, pairZeros);
    // The caller's method is put back, as getBiquadCascadeCoefficients reads it again for the gain
    // and the next request starts from it.
    prototype_.setApproximationMethod(method);

    Complex* protoPoles = protoPoles_;
    Complex* protoZeros = protoZeros_;
    // The prototype gives one member of each conjugate pair, then the real entry of an odd order.
    // For order 5, entries 0 and 1 fill places 0 to 3, and entry 2 goes to place 4.
    const int pairs = order / 2;
    for (int i = 0; i < pairs; ++i)
    {
        protoPoles[2 * i] = pairPoles[i];
        protoPoles[2 * i + 1] = pairPoles[i].getConjugate();
        protoZeros[2 * i] = pairZeros[i];
        protoZeros[2 * i + 1] = pairZeros[i].getConjugate();
    }
    if (order % 2)
    {
        protoPoles[order - 1] = pairPoles[pairs];
        protoZeros[order - 1] = pairZeros[pairs];
    }

    const double fs = sampleRate_;
    if (isBand())
    {
        double fl, fu;
        bandEdges(fl, fu);
        const double wl = prewarp(fl, fs), wu = prewarp(fu, fs);
        if (mode_ == kBandreject)
            PoleZeroConverter::sPlanePrototypeToBandreject(protoPoles, protoZeros, poles, zeros, order, wl,
                                                           wu);
        else
            PoleZeroConverter::sPlanePrototypeToBandpass(protoPoles, protoZeros, poles, zeros, order, wl, wu);
    }
    else
    {
        const double w = prewarp(std::min(0.4995 * fs, frequency_), fs);
        if (mode_ == kHighpass)
            PoleZeroConverter::sPlanePrototypeToHighpass(protoPoles, protoZeros, poles, zeros, order, w);
        else if (mode_ == kHighShelf)
            PoleZeroConverter::sPlanePrototypeToHighShelv(protoPoles, protoZeros, poles, zeros, order, w);
        else
            PoleZeroConverter::sPlanePrototypeToLowpass(protoPoles, protoZeros, poles, zeros, order, w);
    }
    PoleZeroConverter::bilinearAnalogToDigital(poles, n, zeros, n, fs);
}

void InfiniteImpulseResponseDesigner::getBiquadCascadeCoefficients(double* b0, double* b1, double* b2,
                                                                   double* a1, double* a2)
{
    const int n = getPoleCount();
    const int stages = (n + 1) / 2;
    // At 0 dB the shelf's gain equals its reference gain, so there is no shelf to design and the
    // first stage passes the signal through.
    if (isShelving() && (std::fabs(gain_) <= 0.001 || mode_ == kUnity))
    {
        if (stages >= 1)
        {
            b0[0] = 1.0;
            b1[0] = b2[0] = a1[0] = a2[0] = 0.0;
        }
        return;
    }

    Complex* poles = poles_;
    Complex* zeros = zeros_;
    getPolesAndZeros(poles, zeros);
    FilterCoefficientConverter::polesAndZerosToBiquadCascade(poles, zeros, n, b0, b1, b2, a1, a2);

    const double fs = sampleRate_;
    // Stages are scaled where the response should be at its reference level: 0 for lowpass,
    // bandreject, high shelf and peak, and pi for highpass and low shelf, whose other end is
    // blocked or shelved.
    double omega = 0.0;
    if (mode_ == kHighpass || mode_ == kLowShelf)
    {
        omega = kPi;
    }
    else if (mode_ == kBandpass)
    {
        double fl, fu;
        bandEdges(fl, fu);
        const double wl = 2.0 * kPi * fl / fs, wu = 2.0 * kPi * fu / fs;
        // The centre is the geometric mean of the prewarped edges, mapped back. At fs = 48000,
        // edges of 12000 and 16000 give about 14072 Hz, where a plain geometric mean gives 13856.
        omega = 2.0 * std::atan(std::sqrt(std::tan(wl / 2.0) * std::tan(wu / 2.0)));
    }

    double gain = 1.0;
    const int method = prototype_.getApproximationMethod();
    const bool even = order_ % 2 == 0;
    if (isShelving() && method == PrototypeDesigner::kInverseChebychev && even)
    {
        gain = std::pow(10.0, 0.05 * gain_ / (20.0 * stages));
    }
    else if (!isShelving() && method == PrototypeDesigner::kChebychev && even)
    {
        // An even-order Chebychev response sits at the bottom of its ripple at the scaling
        // frequency, so the total gain there must be gp, shared among the stages. Order 4 with 1
        // dB ripple has gp = 0.891, and its two lowpass stages get 0.944 each. Band modes have
        // twice the stages, hence the halved exponent.
        const double gp = std::pow(10.0, -prototype_.getPassbandRipple() / 20.0);
        gain = std::pow(gp, (isBand() ? 1.0 : 2.0) / order_);
    }
    FilterCoefficientConverter::normalizeBiquadStages(b0, b1, b2, a1, a2, stages, omega, gain);
}

} // namespace FilterDesign
