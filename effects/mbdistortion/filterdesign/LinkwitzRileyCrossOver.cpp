/*
 * Keeps three biquad cascades on one Butterworth denominator: two equal low-passes that run in
 * series, and an all-pass from which the high band is taken by subtraction. Setters store their
 * value and go through design(), which computes the low-pass once and hands it to the other
 * cascades. The bands add up to the all-pass only while all three share that design.
 */
#include "effects/mbdistortion/filterdesign/LinkwitzRileyCrossOver.h"

#include <algorithm>

namespace FilterDesign
{

LinkwitzRileyCrossOver::LinkwitzRileyCrossOver(int maxButterworthOrder)
    : lowpass1_(maxButterworthOrder / 2), lowpass2_(maxButterworthOrder / 2),
      allpass_(maxButterworthOrder / 2), order_(std::min(maxButterworthOrder, 2)),
      maxOrder_(maxButterworthOrder)
{
    design();
}

void LinkwitzRileyCrossOver::setSampleRate(double rate)
{
    // Written as a negated test so that NaN is turned away along with zero and negative rates.
    if (!(rate > 0.0) || rate == sampleRate_) return;
    sampleRate_ = rate;
    design();
}

void LinkwitzRileyCrossOver::setCrossoverFrequency(double frequency)
{
    frequency_ = frequency;
    design();
}

void LinkwitzRileyCrossOver::setSlope(int dbPerOctave)
{
    // The division truncates: 24 dB gives order 2, and so does 30. A result outside 1 to maxOrder_
    // leaves the old order in force.
    const int q = dbPerOctave / 12;
    if (q >= 1 && q <= maxOrder_) order_ = q;
    design();
}

void LinkwitzRileyCrossOver::resetBuffers()
{
    lowpass1_.reset();
    lowpass2_.reset();
    allpass_.reset();
}

void LinkwitzRileyCrossOver::copyDesignFrom(const LinkwitzRileyCrossOver& other)
{
    // designer_ needs no copy, because design() passes it every setting again before using it.
    sampleRate_ = other.sampleRate_;
    frequency_ = other.frequency_;
    order_ = other.order_;
    lowpass1_.copySettingsFrom(other.lowpass1_);
    lowpass2_.copySettingsFrom(other.lowpass2_);
    allpass_.copySettingsFrom(other.allpass_);
}

void LinkwitzRileyCrossOver::design()
{
    InfiniteImpulseResponseDesigner& designer = designer_;
    designer.setSampleRate(sampleRate_);
    designer.setApproximationMethod(PrototypeDesigner::kButterworth);
    designer.setPrototypeOrder(order_);
    designer.setFrequency(frequency_);
    designer.setMode(InfiniteImpulseResponseDesigner::kLowpass);
    lowpass1_.setOrder(order_);
    // An odd maximum order leaves one stage too few for its highest order: never write past the arrays.
    if (designer.getStageCount() > lowpass1_.getMaxStages()) return;
    designer.getBiquadCascadeCoefficients(lowpass1_.b0(), lowpass1_.b1(), lowpass1_.b2(), lowpass1_.a1(),
                                          lowpass1_.a2());
    lowpass1_.copySettingsFrom(lowpass1_);
    lowpass2_.copySettingsFrom(lowpass1_);
    allpass_.copySettingsFrom(lowpass1_);
    allpass_.turnIntoAllpass();
}

} // namespace FilterDesign
