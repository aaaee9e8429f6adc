/*
 * Builds the flanger's controls, binds each to its parameter row and keeps the speed dial in step
 * with the sync switch. buildControls makes the widgets, attached and removed pass window changes
 * on to the speed dial helper, and parameterChanged forwards changes of the sync property to it.
 * Two file-wide bitmaps are shared by reference count, so each constructor takes a share and the
 * destructor gives it back once the views are gone.
 */
#include "effects/flanger/FXFlangerEditor.h"

#include "effects/flanger/FXFlanger.h"
#include "graphics/png/CBitmap.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

namespace Pavo
{
namespace
{
// Shared by every flanger editor of the bundle through their reference counts.
CBitmap* gOnOffButton = nullptr;
CBitmap* gMiniDial = nullptr;
// The panel with the controls' names covers the whole window.
const CRect kPanelRect(0, 0, 700, 450);

constexpr long kMiniDialFrames = 65;
constexpr double kMiniDialSize = 15;
constexpr double kSwitchWidth = 32;
constexpr int kSwitchFrameHeight = 29;
constexpr float kSwitchFadeSpeed = 1.0f;

Arvo::ParameterProperty* row(CFXFlanger* fx, int r)
{
    return fx ? fx->getParameterProperty(r) : nullptr;
}
} // namespace

CFXFlangerEditor::CFXFlangerEditor(CFXFlanger* effect)
    : CFXWindowedEditor(effect, kPanelName, kPanelRect), fx(effect), syncProperty(row(effect, CFXFlanger::kSync)),
      speed(syncProperty, row(effect, CFXFlanger::kSpeed), row(effect, CFXFlanger::kSpeedSynced))
{
    shareBitmaps();
    // With false there is no call at registration: the controls do not exist yet, and
    // buildControls ends with speed.apply() to set their first state.
    if (syncProperty) syncProperty->AddListener(this, false);
}

// The copy registers its own listener and takes its own bitmap shares, since its destructor will
// undo both.
CFXFlangerEditor::CFXFlangerEditor(const CFXFlangerEditor& o)
    : CFXWindowedEditor(o), Arvo::ParameterChangeListener(), fx(o.fx), syncProperty(o.syncProperty),
      speed(o.syncProperty, row(o.fx, CFXFlanger::kSpeed), row(o.fx, CFXFlanger::kSpeedSynced))
{
    shareBitmaps();
    // A copy of an open editor holds copies of its controls.
    speed.copyControls(o.speed, o, *this);
    if (syncProperty) syncProperty->AddListener(this, false);
}

CFXFlangerEditor::~CFXFlangerEditor()
{
    // The listener goes first, so later sync changes no longer reach an editor being taken apart;
    // the views go before the bitmaps they draw from.
    if (syncProperty) syncProperty->ForgetListener(this);
    speed.removed();
    removeAll(true);
    for (CBitmap** b : {&gOnOffButton, &gMiniDial})
        releaseGlobalBitmap(b);
}

void CFXFlangerEditor::shareBitmaps()
{
    openResources();
    shareGlobalBitmap(&gOnOffButton, "OnOff_Button.png");
    shareGlobalBitmap(&gMiniDial, "MiniDial.png");
    closeResources();
}

bool CFXFlangerEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXFlangerEditor") || CFXWindowedEditor::isTypeOf(name);
}

bool CFXFlangerEditor::attached(CView* parent)
{
    const bool answer = CFXWindowedEditor::attached(parent);
    speed.attached();
    return answer;
}

bool CFXFlangerEditor::removed(CView* parent)
{
    // Told before the base call, while the controls still exist; clearing the pointers afterwards
    // leaves the helper with nothing stale to touch.
    speed.removed();
    const bool answer = CFXWindowedEditor::removed(parent);
    // The controls went with the window.
    speed.setControls(nullptr, nullptr, nullptr);
    return answer;
}

Pavo_ActionButton* CFXFlangerEditor::addSwitch(double x, double y, Arvo::ParameterProperty* property)
{
    // The rectangle is one frame high: a switch at 322, 170 spans 322 to 354 across and 170 to 199
    // down.
    auto* b = new Pavo_ActionButton(CRect(x, y, x + kSwitchWidth, y + kSwitchFrameHeight), property, gOnOffButton,
                                    kSwitchFrameHeight, true, kSwitchFadeSpeed);
    b->setKnobActionStyle(Pavo_ActionButton::kToggle);
    addView(b);
    return b;
}

void CFXFlangerEditor::buildControls()
{
    if (!fx) return;
    speed.buildDial(*this, 329, 91, 320, 144);
    createDial(167, 288, 218, 277, row(fx, CFXFlanger::kTime), false, false);
    createDial(193, 151, 238, 195, row(fx, CFXFlanger::kFeedback), false, false);
    createDial(465, 151, 402, 195, row(fx, CFXFlanger::kDepth), false, false);
    createDial(493, 288, 422, 277, row(fx, CFXFlanger::kSpread), false, false);
    createBIGDial(280, 197, 320, 322, row(fx, CFXFlanger::kMix), false);
    addSwitch(322, 170, syncProperty);
    auto* phaseKnob = new Pavo_AnimKnob(CRect(353, 178, 353 + kMiniDialSize, 178 + kMiniDialSize), nullptr, 0,
                                        kMiniDialFrames, kMiniDialSize, gMiniDial, CPoint(0, 0),
                                        row(fx, CFXFlanger::kPhase));
    addView(phaseKnob);
    addSwitch(252, 232, row(fx, CFXFlanger::kPhaseFeedback));
    addSwitch(416, 232, row(fx, CFXFlanger::kPhaseOutput));
    // The rate knob and text from buildDial are passed back unchanged, only to add the phase knob.
    // apply() comes last, when all three are set.
    speed.setControls(speed.getRateKnob(), speed.getRateText(), phaseKnob);
    speed.apply();
}

void CFXFlangerEditor::parameterChanged(Arvo::ParameterProperty* property)
{
    // The null test matters without an effect: syncProperty is null then, and a null argument
    // would match it.
    if (property && property == syncProperty) speed.syncChanged();
}

} // namespace Pavo
