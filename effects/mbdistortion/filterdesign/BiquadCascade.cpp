/*
 * Holds the coefficients and filter memory of a chain of second-order stages, for one channel or
 * for two that share coefficients. The double arrays drive the processing, and refreshSingle
 * mirrors them as floats after each change made here. Changing coefficients leaves the memory
 * alone, so a running signal carries on; only reset() clears it.
 */
#include "effects/mbdistortion/filterdesign/BiquadCascade.h"

#include <cmath>

namespace FilterDesign
{

namespace
{
std::unique_ptr<double[]> zeros(int n)
{
    return std::make_unique<double[]>(static_cast<size_t>(n));
}
bool finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
} // namespace

// The initialisers rely on the declaration order: stages_ first, then maxStages_ copied from it,
// then the arrays sized by that.
BiquadCascade::BiquadCascade(int maxStages)
    : stages_(maxStages < 1 ? 12 : maxStages), maxStages_(stages_), b0_(zeros(maxStages_)),
      b1_(zeros(maxStages_)), b2_(zeros(maxStages_)), a1_(zeros(maxStages_)), a2_(zeros(maxStages_)),
      single_(std::make_unique<float[]>(static_cast<size_t>(5 * maxStages_))), w1_(zeros(maxStages_)),
      w2_(zeros(maxStages_))
{
    for (int k = 0; k < maxStages_; ++k)
    {
        // With b0 = 1 and the rest 0, a stage passes its input unchanged until a design is
        // written.
        b0_[k] = 1.0;
        refreshSingle(k);
    }
}

void BiquadCascade::setOrder(int order)
{
    // An odd order needs a half-used last stage: order 5 gives 3 stages. A count above the maximum
    // is ignored and the old one stays.
    const int stages = static_cast<int>(std::ceil(order / 2.0));
    if (stages >= 0 && stages <= maxStages_) stages_ = stages;
}

void BiquadCascade::copySettingsFrom(const BiquadCascade& other)
{
    // If the other chain has more stages than fit here, the count stays and only that many leading
    // stages are copied.
    if (other.stages_ >= 0 && other.stages_ <= maxStages_) stages_ = other.stages_;
    for (int k = 0; k < stages_; ++k)
    {
        b0_[k] = other.b0_[k];
        b1_[k] = other.b1_[k];
        b2_[k] = other.b2_[k];
        a1_[k] = other.a1_[k];
        a2_[k] = other.a2_[k];
        refreshSingle(k);
    }
}

void BiquadCascade::turnIntoAllpass()
{
    for (int k = 0; k < stages_; ++k)
    {
        // An all-pass numerator is the denominator reversed. A first-order stage (a2 = 0) is
        // reversed over two terms only, since three would add a sample of delay.
        if (a2_[k] != 0.0)
        {
            b0_[k] = a2_[k];
            b1_[k] = a1_[k];
            b2_[k] = 1.0;
        }
        else
        {
            b0_[k] = a1_[k];
            b1_[k] = 1.0;
            b2_[k] = 0.0;
        }
        const double den = 1.0 + a1_[k] + a2_[k];
        const double num = b0_[k] + b1_[k] + b2_[k];
        // Sets the gain at z = 1 to 1. Both sums hold the same terms, so the scale is 1 but for
        // rounding: a1 = -0.5, a2 = 0.25 gives 0.75 in both.
        const double scale = std::sqrt((den * den) / (num * num));
        b0_[k] *= scale;
        b1_[k] *= scale;
        b2_[k] *= scale;
        refreshSingle(k);
    }
}

void BiquadCascade::reset()
{
    // Clears the inactive stages too, so a later rise in order starts them from silence.
    for (int k = 0; k < maxStages_; ++k)
        w1_[k] = w2_[k] = 0.0;
}

bool BiquadCascade::stateIsFinite() const
{
    return finite(w1_.get(), stages_) && finite(w2_.get(), stages_);
}

void BiquadCascade::refreshSingle(int k)
{
    float* s = &single_[5 * k];
    s[0] = static_cast<float>(b0_[k]);
    s[1] = static_cast<float>(b1_[k]);
    s[2] = static_cast<float>(b2_[k]);
    s[3] = static_cast<float>(a1_[k]);
    s[4] = static_cast<float>(a2_[k]);
}

BiquadCascadeStereo::BiquadCascadeStereo(int maxStages)
    : BiquadCascade(maxStages), w1Right_(zeros(maxStages_)), w2Right_(zeros(maxStages_))
{
}

// Not virtual: called through a BiquadCascade reference, only the left channel's memory, which
// lives in the base class, is cleared.
void BiquadCascadeStereo::reset()
{
    BiquadCascade::reset();
    for (int k = 0; k < maxStages_; ++k)
        w1Right_[k] = w2Right_[k] = 0.0;
}

bool BiquadCascadeStereo::stateIsFinite() const
{
    return BiquadCascade::stateIsFinite() && finite(w1Right_.get(), stages_) &&
           finite(w2Right_.get(), stages_);
}

} // namespace FilterDesign
