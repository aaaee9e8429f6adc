/*
 * Maps the two 0 .. 1 controls onto steep curves for the quantiser's level count and the
 * sample-and-hold's phase step.
 */
#include "effects/common/RateReduction.h"

namespace DSP
{
namespace FX
{

// Amount 1 gives 16002 levels, 0.5 about 34 and 0 gives 2, so the inverse stays finite.
void CRateReduction::setBits(float amount)
{
    bitsAmount = amount;
    const float a = 1.0f - amount;
    levels = (1.0f - 501.0f * a / (500.0f * a + 1.0f)) * 16000.0f + 2.0f;
    inverseLevels = 1.0f / levels;
}

void CRateReduction::setRate(float amount)
{
    rateAmount = 0.97f * amount + 0.03f;
    const float b = 1.0f - rateAmount;
    step = (1.0f - 15.0f * b / (14.0f * b + 1.0f)) * 0.99f + 0.01f;
}

void CRateReduction::reset()
{
    heldLeft = heldRight = 0.0f;
    phase = 0.0f;
}

} // namespace FX
} // namespace DSP
