/*
 * Builds the phaser window's controls and ties each one to a parameter property of the effect.
 * Both constructors take a share of the four global bitmaps and register for the sync property;
 * the destructor undoes both. buildControls creates the controls as child views and hands the rate
 * knob, its text and the phase knob to rate, which hears of later sync changes through
 * parameterChanged. removed drops the pointers to the controls, so the getters return null until
 * they are built again.
 */
#include "effects/phaser/FXPhaserEditor.h"

#include "effects/phaser/FXPhaser.h"
#include "graphics/png/CBitmap.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/sliders/CDualSlider.h"

namespace Pavo
{
namespace
{
// Shared by every phaser editor of the bundle through their reference counts.
CBitmap* gLEDSlider = nullptr;
CBitmap* gSlider = nullptr;
CBitmap* gOnOffButton = nullptr;
CBitmap* gMiniDial = nullptr;

constexpr long kMiniDialFrames = 65;
constexpr double kMiniDialSize = 15;
constexpr int kSwitchFrameHeight = 29;
constexpr float kSwitchFadeSpeed = 1.0f;
// The range slider's LED segments and the strip's margins.
constexpr int kLedSegment = 4, kLedMargin = 3;

// The panel with the controls' names covers the whole window.
const CRect kPanelRect(0, 0, 700, 450);

// CRect takes edges, not a size: box(196, 374, 311, 39) spans 196 to 507 across and 374 to 413
// down.
CRect box(double x, double y, double w, double h)
{
    return CRect(x, y, x + w, y + h);
}
} // namespace

// Members are initialised in the order the header declares them, and rate is built from
// syncProperty, so syncProperty must stay declared before it. With no effect the properties are
// null and buildControls adds nothing.
CFXPhaserEditor::CFXPhaserEditor(CFXPhaser* effect)
    : CFXWindowedEditor(effect, kPanelName, kPanelRect), fx(effect),
      syncProperty(effect ? effect->getParameterProperty(CFXPhaser::kSync) : nullptr),
      rate(syncProperty, effect ? effect->getParameterProperty(CFXPhaser::kTime) : nullptr,
           effect ? effect->getParameterProperty(CFXPhaser::kTimeSynced) : nullptr)
{
    shareBitmaps();
    if (syncProperty) syncProperty->AddListener(this, false);
}

// The listener base starts fresh instead of being copied, so the copy registers itself for the
// sync property and has its own registration to forget in the destructor.
CFXPhaserEditor::CFXPhaserEditor(const CFXPhaserEditor& o)
    : CFXWindowedEditor(o), Arvo::ParameterChangeListener(), fx(o.fx), syncProperty(o.syncProperty),
      rate(o.syncProperty, o.fx ? o.fx->getParameterProperty(CFXPhaser::kTime) : nullptr,
           o.fx ? o.fx->getParameterProperty(CFXPhaser::kTimeSynced) : nullptr)
{
    shareBitmaps();
    // A copy of an open editor holds copies of its controls.
    rate.copyControls(o.rate, o, *this);
    syncButton = CSyncedRateDial::sameChild(o, *this, o.syncButton);
    rangeSlider = CSyncedRateDial::sameChild(o, *this, o.rangeSlider);
    if (syncProperty) syncProperty->AddListener(this, false);
}

CFXPhaserEditor::~CFXPhaserEditor()
{
    // The registration goes first, because a change on another thread could otherwise still reach
    // rate while the controls are torn down.
    if (syncProperty) syncProperty->ForgetListener(this);
    rate.removed();
    // The controls were built with the shared bitmaps, so they go before this editor gives up its
    // share.
    removeAll(true);
    for (CBitmap** b : {&gLEDSlider, &gSlider, &gOnOffButton, &gMiniDial})
        releaseGlobalBitmap(b);
}

void CFXPhaserEditor::shareBitmaps()
{
    openResources();
    shareGlobalBitmap(&gLEDSlider, "LEDSlider.png");
    shareGlobalBitmap(&gSlider, "Slider.png");
    shareGlobalBitmap(&gOnOffButton, "OnOff_Button.png");
    shareGlobalBitmap(&gMiniDial, "MiniDial.png");
    closeResources();
}

bool CFXPhaserEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXPhaserEditor") || CFXWindowedEditor::isTypeOf(name);
}

bool CFXPhaserEditor::attached(CView* parent)
{
    const bool answer = CFXWindowedEditor::attached(parent);
    rate.attached();
    return answer;
}

bool CFXPhaserEditor::removed(CView* parent)
{
    // rate is told while the controls still exist; after the base call the pointers it holds would
    // be stale.
    rate.removed();
    const bool answer = CFXWindowedEditor::removed(parent);
    // The controls went with the window.
    rate.setControls(nullptr, nullptr, nullptr);
    syncButton = nullptr;
    rangeSlider = nullptr;
    return answer;
}

void CFXPhaserEditor::createDial_(int x, int y, int lx, int ly, Arvo::ParameterProperty* property, bool snap,
                                  Pavo_AnimKnob** knob, Pavo_TextEdit** text)
{
    CSyncedRateDial::createDial(*this, x, y, lx, ly, property, snap, knob, text);
}

void CFXPhaserEditor::buildControls()
{
    if (!fx) return;
    auto param = [this](int row) { return fx->getParameterProperty(row); };
    rate.buildDial(*this, 268, 104, 267, 157);
    createDial(388, 104, 371, 157, param(CFXPhaser::kOffset), false, false);
    createDial(166, 288, 218, 282, param(CFXPhaser::kStages), false, false);
    createDial(465, 151, 402, 195, param(CFXPhaser::kDepth), false, false);
    createDial(193, 151, 238, 195, param(CFXPhaser::kFeedback), false, false);
    createDial(492, 288, 422, 282, param(CFXPhaser::kSpread), false, false);
    createBIGDial(280, 187, 320, 312, param(CFXPhaser::kMix), false);

    Pavo_AnimKnob* phaseKnob = new Pavo_AnimKnob(box(342, 113, kMiniDialSize, kMiniDialSize), nullptr, 0,
                                                 kMiniDialFrames, kMiniDialSize, gMiniDial, CPoint(0, 0),
                                                 param(CFXPhaser::kPhase));
    addView(phaseKnob);

    syncButton = new Pavo_ActionButton(box(334, 143, 32, 29), syncProperty, gOnOffButton, kSwitchFrameHeight, true,
                                       kSwitchFadeSpeed);
    syncButton->setKnobActionStyle(Pavo_ActionButton::kToggle);
    addView(syncButton);

    // Without the slider bitmap there is no range slider, and getRangeSlider stays null.
    if (gSlider)
    {
        rangeSlider = new CDualSlider(box(196, 374, 311, 39), box(201, 375, 297, 18), box(208, 379, 288, 35),
                                      kLedSegment, kLedMargin, kLedMargin, param(CFXPhaser::kMin),
                                      param(CFXPhaser::kMax), gLEDSlider, gSlider);
        addView(rangeSlider);
    }
    // The rate knob and text were made before the phase knob existed, so all three are handed over
    // here; apply comes last to act on the full set.
    rate.setControls(rate.getRateKnob(), rate.getRateText(), phaseKnob);
    rate.apply();
}

void CFXPhaserEditor::parameterChanged(Arvo::ParameterProperty* property)
{
    // The null test keeps a null property from matching a null syncProperty.
    if (property && property == syncProperty) rate.syncChanged();
}

} // namespace Pavo
