#pragma once
// One low/high split: low = Butterworth low-pass squared, high = all-pass minus low, so that low + high
// is the all-pass of the same denominator (a Linkwitz-Riley crossover of twice the Butterworth order).

#include "dsp/AntiDenormal.h"
#include "dsp/SampleRates.h"
#include "effects/mbdistortion/filterdesign/BiquadCascade.h"
#include "effects/mbdistortion/filterdesign/InfiniteImpulseResponseDesigner.h"

namespace FilterDesign
{

class LinkwitzRileyCrossOver
{
public:
    explicit LinkwitzRileyCrossOver(int maxButterworthOrder);

    // Not while processing. Each of these redesigns (the rate only when it changed).
    void setSampleRate(double rate);
    void setCrossoverFrequency(double frequency);
    // Slope in dB per octave: 12 per Butterworth order.
    void setSlope(int dbPerOctave);
    void resetBuffers();
    // Takes over another split's rate, frequency, order and coefficients (the design it would make), not
    // its state.
    void copyDesignFrom(const LinkwitzRileyCrossOver& other);

    // Audio thread.
    void process(float x, float& low, float& high)
    {
        const double l1 = lowpass1_.processSample(double(x) + DSP::kAntiDenormalD);
        low =
            static_cast<float>(lowpass2_.processSample(double(static_cast<float>(l1)) + DSP::kAntiDenormalD));
        const float ap = static_cast<float>(allpass_.processSample(double(x) + DSP::kAntiDenormalD));
        high = ap - low;
    }

    double getSampleRate() const { return sampleRate_; }
    double getCrossoverFrequency() const { return frequency_; }
    int getButterworthOrder() const { return order_; }
    const BiquadCascade& getLowpass() const { return lowpass1_; }
    const BiquadCascade& getAllpass() const { return allpass_; }
    bool stateIsFinite() const
    {
        return lowpass1_.stateIsFinite() && lowpass2_.stateIsFinite() && allpass_.stateIsFinite();
    }

private:
    void design();

    // Kept between designs so that its prototype redesigns only when the order changes.
    InfiniteImpulseResponseDesigner designer_;
    BiquadCascade lowpass1_;
    BiquadCascade lowpass2_;
    BiquadCascade allpass_;
    double sampleRate_ = DSP::kDefaultSampleRateD;
    double frequency_ = 1000.0;
    int order_;
    int maxOrder_;
};

// The left and right split of one stage.
class LinkwitzRileyCrossOverStereo
{
public:
    explicit LinkwitzRileyCrossOverStereo(int maxButterworthOrder)
        : left(maxButterworthOrder), right(maxButterworthOrder)
    {
    }

    LinkwitzRileyCrossOver left;
    LinkwitzRileyCrossOver right;
    bool active = true;
};

} // namespace FilterDesign
