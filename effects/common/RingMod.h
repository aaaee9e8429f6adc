#pragma once
// The ring modulator of the modulation effect: the signal's gain swings at an audio-rate sine carrier.
// A carrier at or below 0.0101 Hz fades the modulation out.

#include "dsp/AntiDenormal.h"
#include "effects/common/DspFXBase.h"
#include "effects/common/SineOSC.h"

#include <algorithm>

namespace DSP
{
namespace FX
{

class CFXRingMod : public CFXBase
{
public:
    enum Parameter
    {
        kFrequency = 0, // Hz, 0.01 .. 16000
        kDepth = 1      // -1 .. 1
    };

    CFXRingMod();
    ~CFXRingMod() override = default;

    // Set-up thread: the carrier's rotation follows the rate; then reset.
    void setSampleRate(float rate) override;
    // Audio thread allowed: the carrier restarts; the depth keeps its value.
    void reset() override;
    // Audio thread allowed; no allocation.
    void setParameter(int id, float value) override;
    // Audio thread allowed: the carrier alone restarts, where it would be after running the given
    // samples from phase 0; depth and gate glide on.
    void restartCarrierAtPosition(double samples);

    // Audio thread: the stereo step; the gain swings between 1 and 1 - depth.
    void process(float& inL, float& inR, float& outL, float& outR) override
    {
        depth = static_cast<float>(depth + DSP::kAntiDenormalD + (depthTarget - depth) * kDepthGlide);
        gate = static_cast<float>(gate + DSP::kAntiDenormalD + (gateTarget - gate) * kGateGlide);
        const float s = carrier.getSample_float();
        const float m = std::clamp(depth * gate, 0.0f, 1.0f);
        const float k = 1.0f - (s + 1.0f) * 0.5f * m;
        outL = inL * k;
        outR = inR * k;
    }
    // Audio thread: the mono step, without the gate.
    void process(float& in, float& out) override
    {
        depth = static_cast<float>(depth + DSP::kAntiDenormalD + (depthTarget - depth) * kDepthGlide);
        depth = std::clamp(depth, -1.0f, 1.0f);
        const float s = carrier.getSample_float();
        out = (1.0f - s * depth) * in;
    }

    float getFrequency() const { return frequency; }
    float getDepth() const { return depth; }
    float getDepthTarget() const { return depthTarget; }
    float getGate() const { return gate; }
    float getGateTarget() const { return gateTarget; }

private:
    static constexpr double kDepthGlide = 0.005;
    static constexpr double kGateGlide = 0.00011;

    Generators::CSineOSC carrier;
    float frequency = 2000.0f;
    float depthTarget = 0.0f;
    float depth = 0.0f;
    float gate = 1.0f;
    float gateTarget = 1.0f;
};

} // namespace FX
} // namespace DSP
