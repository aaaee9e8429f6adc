/*
 * Keeps one band's settings, turns them into biquad coefficients and filters a stereo pair with
 * them. A property change or a new sample rate ends in updateCoeffs, which recomputes all five
 * coefficients from the stored settings. process then reads those coefficients and carries its
 * history in state_ from block to block, so consecutive blocks join without a seam.
 */
#include "effects/equalizer/FXEQBand.h"

#include "core/params/ParameterProperty.h"
#include "dsp/AntiDenormal.h"
#include "effects/equalizer/EQCoefficients.h"
#include "effects/equalizer/EQParams.h"
#include "effects/equalizer/FXEqualizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CFXEQ_Band::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    // The numeric id runs over all bands, so the remainder gives the role: id 7 is 7 % 5 = 2, the
    // Q.
    switch (property->getNumericID() % kEQRolesPerBand)
    {
    case kEQFreq:
        frequency_ = property->getCurrentValueModified(modValues[kEQFreq]);
        break;
    case kEQGain:
        gain_ = property->getCurrentValueModified(modValues[kEQGain]);
        break;
    case kEQQ:
        q_ = property->getCurrentValueModified(modValues[kEQQ]);
        break;
    case kEQType:
        type_ = property->getCurrentValue_asINT();
        break;
    case kEQEnable:
        enabled_ = property->getCurrentValue() >= 0.5f;
        // Old history would sound as a click or a leftover tail when the band comes back on.
        clearState();
        // Registration in the effect's constructor already delivers values here; the flag keeps
        // those first calls from reaching a half-built owner.
        if (constructed_ && owner_) owner_->bandEnableChanged();
        break;
    default:
        break;
    }
    updateCoeffs();
}

void CFXEQ_Band::setSampleRate(float fs)
{
    sampleRate_ = fs;
    updateCoeffs();
}

void CFXEQ_Band::clearState()
{
    std::memset(state_, 0, sizeof state_);
}

void CFXEQ_Band::updateCoeffs()
{
    constexpr double kPi = 3.14159265358979323846;
    const double fs = sampleRate_;
    // Keeps w0 inside 0 to pi, where its sine is positive. At 44100 Hz the upper limit is 22000
    // Hz, and at low rates it cuts below the parameter's 18000.
    const double f = std::min(std::max(double(frequency_), 5.0), 0.5 * fs - 50.0);
    double c[5];
    computeEQCoefficients(type_, 2.0 * kPi * f / fs, convertQ(q_), gain_, c);
    for (int i = 0; i < 5; ++i)
        coeffs_[i] = static_cast<float>(c[i]);
}

void CFXEQ_Band::process(float* left, float* right, long frames)
{
    const float b0 = coeffs_[0], b1 = coeffs_[1], b2 = coeffs_[2], a1 = coeffs_[3], a2 = coeffs_[4];
    // Locals keep the state in registers: stores to the buffers could otherwise alias it.
    float lx1 = state_[0], lx2 = state_[1], ly1 = state_[2], ly2 = state_[3];
    float rx1 = state_[4], rx2 = state_[5], ry1 = state_[6], ry2 = state_[7];
    for (long i = 0; i < frames; ++i)
    {
        const float xl = left[i];
        float yl = b0 * xl + b2 * lx2 - a2 * ly2 + b1 * lx1 - a1 * ly1;
        // The offset goes into the value that is fed back, so a decaying tail settles at a tiny
        // level instead of sinking into slow denormal numbers.
        yl = static_cast<float>(double(yl) + DSP::kAntiDenormalFineD);
        lx2 = lx1;
        lx1 = xl;
        ly2 = ly1;
        ly1 = yl;
        left[i] = yl;

        const float xr = right[i];
        float yr = b0 * xr + b2 * rx2 - a2 * ry2 + b1 * rx1 - a1 * ry1;
        yr = static_cast<float>(double(yr) + DSP::kAntiDenormalFineD);
        rx2 = rx1;
        rx1 = xr;
        ry2 = ry1;
        ry1 = yr;
        right[i] = yr;
    }
    // The order must match the reads at the top: two inputs and two outputs of the left channel,
    // then the right.
    const float s[8] = {lx1, lx2, ly1, ly2, rx1, rx2, ry1, ry2};
    std::memcpy(state_, s, sizeof state_);
    // A NaN or infinite input would otherwise stay in the recursion for good.
    for (float v : state_)
        if (!std::isfinite(v))
        {
            clearState();
            break;
        }
}
