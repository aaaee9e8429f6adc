/*
 * Sets up the split tree and keeps its compensation all-passes in step with it. The setters for
 * sample rate, frequency and slope change both channels of a stage alike and then call
 * updateCompensation, which can therefore read the left channel alone. Coefficients and filter
 * memory are separate: only resetBuffers clears the memory.
 */
#include "effects/mbdistortion/filterdesign/CrossOver4Way.h"

namespace FilterDesign
{

namespace
{
constexpr int kMaxButterworthOrder = 8;
// Four second-order stages hold an eighth-order all-pass, matching the limit above.
// copySettingsFrom would cut a longer one short.
constexpr int kCompensationStages = 4;
} // namespace

CrossOver4Way::CrossOver4Way()
    : stages_{LinkwitzRileyCrossOverStereo(kMaxButterworthOrder),
              LinkwitzRileyCrossOverStereo(kMaxButterworthOrder),
              LinkwitzRileyCrossOverStereo(kMaxButterworthOrder)},
      compensation1_(kCompensationStages), compensation2_(kCompensationStages)
{
    updateCompensation();
}

// The index is ignored at level 0. Other unknown positions give null, which the setters test
// before they touch a stage.
LinkwitzRileyCrossOverStereo* CrossOver4Way::getStage(int level, int index)
{
    if (level == 0) return &stages_[0];
    if (level == 1 && (index == 0 || index == 1)) return &stages_[1 + index];
    return nullptr;
}

void CrossOver4Way::setSampleRate(double rate)
{
    for (LinkwitzRileyCrossOverStereo& s : stages_)
    {
        s.left.setSampleRate(rate);
        s.right.setSampleRate(rate);
    }
    updateCompensation();
}

void CrossOver4Way::setBandActive(bool active, int level, int index)
{
    if (LinkwitzRileyCrossOverStereo* s = getStage(level, index)) s->active = active;
}

void CrossOver4Way::setCrossoverFrequency(double frequency, int level, int index)
{
    LinkwitzRileyCrossOverStereo* s = getStage(level, index);
    if (!s) return;
    // Both channels get the same design: make it once (a gliding split redesigns on every frame).
    s->left.setCrossoverFrequency(frequency);
    s->right.copyDesignFrom(s->left);
    updateCompensation();
}

void CrossOver4Way::setSlope(int dbPerOctave, int level, int index)
{
    LinkwitzRileyCrossOverStereo* s = getStage(level, index);
    if (!s) return;
    s->left.setSlope(dbPerOctave);
    s->right.setSlope(dbPerOctave);
    updateCompensation();
}

void CrossOver4Way::resetBuffers()
{
    for (LinkwitzRileyCrossOverStereo& s : stages_)
    {
        s.left.resetBuffers();
        s.right.resetBuffers();
    }
    compensation1_.reset();
    compensation2_.reset();
}

// The stages feed their memory back into themselves, so a NaN would stay there for good;
// resetBuffers clears it.
bool CrossOver4Way::stateIsFinite() const
{
    for (const LinkwitzRileyCrossOverStereo& s : stages_)
        if (!s.left.stateIsFinite() || !s.right.stateIsFinite()) return false;
    return compensation1_.stateIsFinite() && compensation2_.stateIsFinite();
}

void CrossOver4Way::updateCompensation()
{
    // The top high band skips the second split and so lacks its phase shift; compensation2_
    // supplies it from stages_[1]. turnIntoAllpass has to follow the copy, which overwrites the
    // numerators.
    compensation1_.copySettingsFrom(stages_[2].left.getAllpass());
    compensation2_.copySettingsFrom(stages_[1].left.getAllpass());
    compensation2_.turnIntoAllpass();
}

} // namespace FilterDesign
