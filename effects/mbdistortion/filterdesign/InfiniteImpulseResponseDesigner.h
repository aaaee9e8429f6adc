#pragma once
// Designs a cascade of second-order stages for one of eight modes from its frequencies, gain and ripple.
// Every request runs the whole chain on fixed arrays, so a design never allocates (the crossover
// redesigns on the audio thread while a split frequency glides).

#include "dsp/SampleRates.h"
#include "effects/mbdistortion/filterdesign/Complex.h"
#include "effects/mbdistortion/filterdesign/PrototypeDesigner.h"

#include <cmath>

namespace FilterDesign
{

class InfiniteImpulseResponseDesigner
{
public:
    enum Mode
    {
        kUnity = 0,
        kLowpass = 1,
        kHighpass = 2,
        kBandpass = 3,
        kBandreject = 4,
        kLowShelf = 5,
        kHighShelf = 6,
        kPeak = 7
    };
    // Digital poles and zeros a request can produce: twice the largest prototype order.
    static constexpr int kMaxPolesAndZeros = 2 * PrototypeDesigner::kMaxOrder;
    static constexpr int kMaxStages = (kMaxPolesAndZeros + 1) / 2;

    InfiniteImpulseResponseDesigner();

    void setSampleRate(double rate);
    // Orders above PrototypeDesigner::kMaxOrder are ignored like those below 1.
    void setPrototypeOrder(int order);
    void setMode(int mode);
    void setApproximationMethod(int method) { prototype_.setApproximationMethod(method); }
    void setFrequency(double frequency);
    void setBandwidth(double octaves);
    void setGain(double gainDb) { gain_ = gainDb; }

    double getSampleRate() const { return sampleRate_; }
    double getFrequency() const { return frequency_; }
    double getLowerBandEdge() const { return frequency_ / std::pow(2.0, bandwidth_ / 2.0); }
    double getUpperBandEdge() const { return getLowerBandEdge() * std::pow(2.0, bandwidth_); }
    int getMode() const { return mode_; }
    int getPrototypeOrder() const { return order_; }
    // Poles and zeros a request gives: the prototype order, doubled for the band modes.
    int getPoleCount() const;
    int getStageCount() const { return (getPoleCount() + 1) / 2; }

    // Fills getPoleCount() digital poles and zeros.
    void getPolesAndZeros(Complex* poles, Complex* zeros);
    // Writes getStageCount() stages into the five arrays.
    void getBiquadCascadeCoefficients(double* b0, double* b1, double* b2, double* a1, double* a2);

private:
    bool isShelving() const { return mode_ == kUnity || mode_ >= kLowShelf; }
    bool isBand() const { return mode_ == kBandpass || mode_ == kBandreject || mode_ == kPeak; }
    void bandEdges(double& fl, double& fu) const;

    double sampleRate_ = DSP::kDefaultSampleRateD;
    double frequency_ = 1000.0;
    double bandwidth_ = 1.0;
    double gain_ = -12.041199826559248;
    int mode_ = kLowpass;
    int order_ = 2;
    PrototypeDesigner prototype_;
    // Scratch for one design. Members rather than locals: a gliding split designs on every frame, and
    // clearing fresh arrays each time cost more than the design.
    Complex pairPoles_[PrototypeDesigner::kMaxEntries], pairZeros_[PrototypeDesigner::kMaxEntries];
    Complex protoPoles_[PrototypeDesigner::kMaxOrder], protoZeros_[PrototypeDesigner::kMaxOrder];
    Complex poles_[kMaxPolesAndZeros], zeros_[kMaxPolesAndZeros];
};

} // namespace FilterDesign
