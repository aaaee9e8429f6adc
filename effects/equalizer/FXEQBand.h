#pragma once
// One band of the equalizer: a cookbook biquad (peak, shelves, low- and high-pass) that follows its
// five properties.

#include "core/params/ParameterChangeListener.h"
#include "dsp/SampleRates.h"

namespace Arvo
{
class ParameterProperty;
}

class CFXEqualizer;

class CFXEQ_Band : public Arvo::ParameterChangeListener
{
public:
    explicit CFXEQ_Band(CFXEqualizer* owner) : owner_(owner) {}

    // The thread that sets the property.
    void parameterChanged(Arvo::ParameterProperty* property) override;
    // Main thread.
    void setSampleRate(float fs);
    void updateCoeffs();
    void clearState();

    // Audio thread: one channel pair in place.
    void process(float* left, float* right, long frames);

    float modValues[5] = {};
    Arvo::ParameterProperty* properties[5] = {};
    bool isEnabled() const { return enabled_; }
    bool isConstructed() const { return constructed_; }
    void setConstructed() { constructed_ = true; }
    // b0, b1, b2, a1, a2, each divided by a0.
    const float* coefficients() const { return coeffs_; }
    int getType() const { return type_; }
    float getFrequency() const { return frequency_; }
    float getQValue() const { return q_; }
    float getGain() const { return gain_; }

private:
    float state_[8] = {};
    float sampleRate_ = DSP::kDefaultSampleRate;
    float coeffs_[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int type_ = 0;
    float frequency_ = 220.0f;
    float q_ = 1.0f;
    float gain_ = 0.0f;
    bool enabled_ = true;
    CFXEqualizer* owner_;
    bool constructed_ = false;
};
