/*
 * Lays out the gated reverb's four controls over its panel picture and ties each to a property of
 * the effect. The constructor only passes the panel's name and rectangle to the base class;
 * buildControls makes the note menu, two small dials and the mix dial. Without an effect no
 * controls are made.
 */
#include "effects/gatedreverb/GatedReverbEditor.h"

#include "effects/gatedreverb/GatedReverbEffect.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/menu/COptionMenu.h"

namespace Pavo
{

namespace
{
constexpr int kMenuFontSize = 12;
}

CFXGatedReverbEditor::CFXGatedReverbEditor(CFXGatedReverb* effect)
    : CFXWindowedEditor(effect, kPanelName,
                        CRect(kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight)),
      gatedReverb(effect)
{
}

CFXGatedReverbEditor::~CFXGatedReverbEditor() = default;

bool CFXGatedReverbEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXGatedReverbEditor") || CFXGenericEditor::isTypeOf(name);
}

void CFXGatedReverbEditor::buildControls()
{
    if (!gatedReverb) return;
    if (Arvo::ParameterProperty* time = gatedReverb->getParameterProperty(CFXGatedReverb::kTime))
    {
        // The texts sit in a static array, so the pointer stays valid, and they follow the
        // parameter's index order: entry 5 is "1/16D", as value 5 is.
        auto* menu = new COptionMenu(CRect(kMenuX, kMenuY, kMenuX + kMenuWidth, kMenuY + kMenuHeight), time,
                                     CFXGatedReverb::noteValueTexts(), CFXGatedReverb::kNumNoteValues);
        // Twelve entries at four a column give three columns: plain, dotted and triplet values.
        menu->setNbItemsPerColumn(kMenuItemsPerColumn);
        menu->setTransparency(true);
        menu->setFont(kNormalFont, kMenuFontSize);
        menu->setFontColor(kDisplayTextColor);
        addView(menu);
    }
    createDial(kDampX, kDampY, kDampValueX, kDampValueY, gatedReverb->getParameterProperty(CFXGatedReverb::kDamp),
               false, false);
    createDial(kColourX, kColourY, kColourValueX, kColourValueY,
               gatedReverb->getParameterProperty(CFXGatedReverb::kColour), false, false);
    createBIGDial(kMixX, kMixY, kMixValueX, kMixValueY, gatedReverb->getParameterProperty(CFXGatedReverb::kMix),
                  false);
}

} // namespace Pavo
