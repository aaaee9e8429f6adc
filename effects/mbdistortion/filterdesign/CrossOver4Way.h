#pragma once
// A tree of three stereo Linkwitz-Riley splits (the top stage, then two second-level stages) with two
// phase-compensation all-passes. The three-band form splits at the top stage, splits its low output
// again at second-level stage 0, and gives the top stage's high output that stage's all-pass phase.

#include "dsp/AntiDenormal.h"
#include "effects/mbdistortion/filterdesign/BiquadCascade.h"
#include "effects/mbdistortion/filterdesign/LinkwitzRileyCrossOver.h"

namespace FilterDesign
{

class CrossOver4Way
{
public:
    CrossOver4Way();

    // Not while processing.
    void setSampleRate(double rate);
    // Level 0 is the top stage, level 1 the second-level stage with that index; other levels do nothing.
    void setBandActive(bool active, int level, int index);
    void setCrossoverFrequency(double frequency, int level, int index);
    void setSlope(int dbPerOctave, int level, int index);
    void resetBuffers();

    // Audio thread: one channel (0 left, 1 right) into bands low, middle, high.
    void splitThreeBands(int channel, float x, float bands[3])
    {
        LinkwitzRileyCrossOver& top = channel == 0 ? stages_[0].left : stages_[0].right;
        LinkwitzRileyCrossOver& lower = channel == 0 ? stages_[1].left : stages_[1].right;
        float lowA, highA;
        top.process(x, lowA, highA);
        lower.process(lowA, bands[0], bands[1]);
        const double in = double(highA) + DSP::kAntiDenormalD;
        bands[2] = static_cast<float>(channel == 0 ? compensation2_.processLeft(in)
                                                   : compensation2_.processRight(in));
    }

    // The state of a split that an invalid input made infinite or NaN.
    bool stateIsFinite() const;

    LinkwitzRileyCrossOverStereo* getStage(int level, int index);
    const LinkwitzRileyCrossOverStereo* getStage(int level, int index) const
    {
        return const_cast<CrossOver4Way*>(this)->getStage(level, index);
    }
    const BiquadCascadeStereo& getCompensation1() const { return compensation1_; }
    const BiquadCascadeStereo& getCompensation2() const { return compensation2_; }

private:
    void updateCompensation();

    LinkwitzRileyCrossOverStereo stages_[3];
    BiquadCascadeStereo compensation1_;
    BiquadCascadeStereo compensation2_;
};

} // namespace FilterDesign
