/*
 * Lays out the reverb window by walking a table of six small dials and then adding the big mix
 * dial, each bound to its property of the effect.
 */
#include "effects/reverb/ReverbEditor.h"

#include "effects/reverb/ReverbEffect.h"

namespace Pavo
{

// Each entry names its own parameter row, so the order here is free; the first puts the knob at
// 213, 109 and its value box at 241, 163.
const CFXReverbEditor::DialPlace CFXReverbEditor::kDials[6] = {
    {CFXReverb::kTime, 213, 109, 241, 163},       {CFXReverb::kPreDelay, 156, 224, 213, 238},
    {CFXReverb::kDamp, 502, 224, 427, 238},       {CFXReverb::kWidth, 445, 109, 399, 163},
    {CFXReverb::kModulation, 445, 339, 399, 312}, {CFXReverb::kColour, 213, 339, 241, 312},
};

CFXReverbEditor::CFXReverbEditor(CFXReverb* effect)
    : CFXWindowedEditor(effect, kPanelName,
                        CRect(kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight)),
      reverb(effect)
{
}

CFXReverbEditor::~CFXReverbEditor() = default;

bool CFXReverbEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXReverbEditor") || CFXGenericEditor::isTypeOf(name);
}

void CFXReverbEditor::buildControls()
{
    // An editor made without an effect shows no dials.
    if (!reverb) return;
    for (const DialPlace& d : kDials)
        createDial(d.x, d.y, d.valueX, d.valueY, reverb->getParameterProperty(d.row), false, false);
    createBIGDial(kMixX, kMixY, kMixValueX, kMixValueY, reverb->getParameterProperty(CFXReverb::kMix), false);
}

} // namespace Pavo
