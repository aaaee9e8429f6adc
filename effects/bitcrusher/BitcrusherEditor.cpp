/*
 * Builds the three dials of the bit crusher's window, each bound to a property looked up in the
 * effect by its row id.
 */
#include "effects/bitcrusher/BitcrusherEditor.h"

#include "effects/bitcrusher/BitcrusherEffect.h"

namespace Pavo
{

// The rectangle takes edges, not sizes: right is 104 + 492 = 596 and bottom is 48 + 360 = 408.
CFXBitcrusherEditor::CFXBitcrusherEditor(CFXBitcrusher* effect)
    : CFXWindowedEditor(effect, kPanelName,
                        CRect(kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight)),
      crusher(effect)
{
}

CFXBitcrusherEditor::~CFXBitcrusherEditor() = default;

bool CFXBitcrusherEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXBitcrusherEditor") || CFXGenericEditor::isTypeOf(name);
}

void CFXBitcrusherEditor::buildControls()
{
    // Without an effect there are no properties to bind, so no dial is made.
    if (!crusher) return;
    createDial(kBitsX, kBitsY, kBitsValueX, kBitsValueY, crusher->getParameterProperty(CFXBitcrusher::kBits), false,
               false);
    createDial(kRateX, kRateY, kRateValueX, kRateValueY, crusher->getParameterProperty(CFXBitcrusher::kRate), false,
               false);
    createBIGDial(kMixX, kMixY, kMixValueX, kMixValueY, crusher->getParameterProperty(CFXBitcrusher::kMix), false);
}

} // namespace Pavo
