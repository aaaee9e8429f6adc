#pragma once
// Resolution and sample-rate reduction (amplitude steps and sample-and-hold) for the delay's "Lofi".

#include "dsp/FXProcessorBase.h"

#include <cmath>

namespace DSP
{
namespace FX
{

class CRateReduction : public CFXProcessorBase
{
public:
    // Parameter thread. 1 = no quantisation; 0 = two levels per unit.
    void setBits(float amount);
    // Parameter thread. 1 = every sample; 0 = about one sample in 83.
    void setRate(float amount);
    // Audio thread allowed.
    void reset() override;

    // Audio thread: one sample in place.
    void processReplace(float& x)
    {
        const float y = quantise(x);
        phase += step;
        if (phase >= 1.0f)
        {
            phase -= std::floor(phase);
            heldLeft = y;
        }
        x = heldLeft;
    }
    // Audio thread: both channels with one shared phase.
    void processReplace(float& left, float& right)
    {
        const float yl = quantise(left);
        const float yr = quantise(right);
        phase += step;
        if (phase >= 1.0f)
        {
            phase -= std::floor(phase);
            heldLeft = yl;
            heldRight = yr;
        }
        left = heldLeft;
        right = heldRight;
    }

    float getLevels() const { return levels; }
    float getStep() const { return step; }

private:
    float quantise(float x) const
    {
        if (!(bitsAmount < 1.0f)) return x;
        // Rounds toward zero.
        return (x > 0.0f ? std::floor(x * levels) : std::ceil(x * levels)) * inverseLevels;
    }

    float bitsAmount = 1.0f;
    float rateAmount = 1.0f;
    float levels = 16002.0f;
    float inverseLevels = 1.0f / 16002.0f;
    float step = 1.0f;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    float phase = 0.0f;
};

} // namespace FX
} // namespace DSP
