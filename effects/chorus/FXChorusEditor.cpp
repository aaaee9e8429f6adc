/*
 * Lays out the chorus window: five small dials around the big mix dial, each bound to a property
 * of the effect.
 */
#include "effects/chorus/FXChorusEditor.h"

#include "effects/chorus/FXChorus.h"

namespace Pavo
{
namespace
{
// The panel with the dials' names covers the whole window.
const CRect kPanelRect(0, 0, 700, 450);
} // namespace

// kPanelRect is built during static initialisation, so no static object elsewhere may create this
// editor.
CFXChorusEditor::CFXChorusEditor(CFXChorus* effect) : CFXWindowedEditor(effect, kPanelName, kPanelRect), fx(effect)
{
}

void CFXChorusEditor::buildControls()
{
    if (!fx) return;
    // Properties are found by row id, so the dials need not follow the table's order.
    auto param = [this](int row) { return fx->getParameterProperty(row); };
    createDial(329, 106, 320, 159, param(CFXChorus::kTime), false, false);
    createDial(465, 151, 402, 195, param(CFXChorus::kStages), false, false);
    createDial(193, 151, 238, 195, param(CFXChorus::kSpeed), false, false);
    createDial(492, 288, 422, 277, param(CFXChorus::kDepth), false, false);
    createDial(166, 288, 218, 277, param(CFXChorus::kOffset), false, false);
    createBIGDial(280, 187, 320, 312, param(CFXChorus::kMix), false);
}

bool CFXChorusEditor::isTypeOf(const char* name) const
{
    // Names not matched here go on to the base class.
    return sameName(name, "CFXChorusEditor") || CFXWindowedEditor::isTypeOf(name);
}

} // namespace Pavo
