/*
 * Draws two switches side by side and toggles the property behind the one that is clicked. A click
 * writes only to the property. The new state arrives through parameterChanged, which stores it in
 * an atomic flag and marks the view dirty. draw reads those flags, moves each opacity one step
 * towards its flag and keeps the view dirty until both pictures have settled, so the speed of the
 * fade follows the redraw rate.
 */
#include "effects/mbdistortion/editor/CSoloMuteControl.h"

#include "core/params/ParameterProperty.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{

namespace
{
// The solo area starts this many pixels left of the middle, over the mute area's edge.
constexpr double kSoloOverlap = 3;

// One cross-fade step of an opacity towards its state's end.
int stepTowards(int opacity, bool on)
{
    // The clamp ends the fade exactly on 0 or 255 although 255 is no multiple of 20: going up, 12
    // steps reach 240 and the 13th gives 255, not 260.
    return std::clamp(opacity + (on ? CSoloMuteControl::kFadeStep : -CSoloMuteControl::kFadeStep), 0,
                      CSoloMuteControl::kOpaque);
}

bool fading(int opacity)
{
    return opacity > 0 && opacity < CSoloMuteControl::kOpaque;
}
} // namespace

CSoloMuteControl::CSoloMuteControl(const CRect& rect, CBitmap* solo, CBitmap* mute, Arvo::ParameterProperty* soloP,
                                   Arvo::ParameterProperty* muteP)
    : CView(rect), soloProperty(soloP), muteProperty(muteP), soloBitmap(solo), muteBitmap(mute)
{
    // The floor keeps the middle on a whole pixel for odd widths: 41 wide gives h = 20, so mute
    // covers 0 to 20 and solo starts at 17.
    const double h = std::floor((rect.right - rect.left) / 2);
    muteArea = CRect(rect.left, rect.top, rect.left + h, rect.bottom);
    soloArea = CRect(rect.left + h - kSoloOverlap, rect.top, rect.right + h - kSoloOverlap, rect.bottom);
    // The references taken here are given back by the forget() calls in the destructor. Either
    // bitmap and either property may be null.
    if (soloBitmap) soloBitmap->remember();
    if (muteBitmap) muteBitmap->remember();
    if (soloProperty) soloProperty->AddListener(this, true);
    if (muteProperty) muteProperty->AddListener(this, true);
}

CSoloMuteControl::~CSoloMuteControl()
{
    // The properties hold a pointer to this object, so it has to leave their lists before it is
    // gone.
    if (soloProperty) soloProperty->ForgetListener(this);
    if (muteProperty) muteProperty->ForgetListener(this);
    if (soloBitmap) soloBitmap->forget();
    if (muteBitmap) muteBitmap->forget();
}

void CSoloMuteControl::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    // Two separate tests, so one property serving both switches would update both flags. Relaxed
    // order is enough because no other data is published through a flag.
    if (property == muteProperty) muteOn.store(property->getCurrentValue() != 0.0f, std::memory_order_relaxed);
    if (property == soloProperty) soloOn.store(property->getCurrentValue() != 0.0f, std::memory_order_relaxed);
    setDirty(true);
}

CRect CSoloMuteControl::inset(const CRect& r)
{
    // The inset also keeps the two click areas apart although the pictures overlap by 3 pixels.
    // With h = 20, mute reacts up to 17 and solo from 20, so a click in between toggles neither.
    return CRect(r.left + kClickInset, r.top + kClickInset, r.right - kClickInset, r.bottom - kClickInset);
}

long CSoloMuteControl::onMouseDown(const CPoint& where, long buttons)
{
    // Written straight to the property: the switches are the effect's solo logic's, which writes
    // all six back itself.
    if (inset(soloArea).pointInside(where) && soloProperty)
        soloProperty->setValue(soloProperty->getCurrentValue_asBOOL() ? 0.0f : 1.0f);
    else if (inset(muteArea).pointInside(where) && muteProperty)
        muteProperty->setValue(muteProperty->getCurrentValue_asBOOL() ? 0.0f : 1.0f);
    onMouseMoved(where, buttons);
    return kMouseHandled;
}

long CSoloMuteControl::onMouseMoved(const CPoint& where, long)
{
    showText(where);
    return kMouseHandled;
}

long CSoloMuteControl::onMouseExited(const CPoint&, long)
{
    if (CFrame* frame = getFrame()) frame->setDataReadOutText("");
    return kMouseHandled;
}

void CSoloMuteControl::showText(const CPoint& where)
{
    CFrame* frame = getFrame();
    if (!frame) return;
    // Tests the same inset areas as onMouseDown, so the text names the switch that a click would
    // toggle.
    if (inset(soloArea).pointInside(where)) frame->setDataReadOutText("Solo Band");
    else if (inset(muteArea).pointInside(where)) frame->setDataReadOutText("Mute Band");
    else frame->setDataReadOutText("");
}

void CSoloMuteControl::draw(CDrawContext* context)
{
    // Each flag is read once, so a change from another thread during the draw cannot mix two
    // states in one picture.
    const bool mute = isMuteOn(), solo = isSoloOn();
    const int oldMute = muteOpacity, oldSolo = soloOpacity;
    // The on frame sits below the off frame, half the bitmap down.
    const CPoint onFrame(0, muteBitmap ? muteBitmap->getHeight() / 2 : 0);
    // The off frame fades out with the opacity from before this step. It is left out once the
    // switch is on and fully opaque, as nothing of it would show.
    if (muteBitmap && !(mute && muteOpacity == kOpaque))
        muteBitmap->drawAlphaBlend(context, muteArea, CPoint(), uint8_t(kOpaque - muteOpacity));
    if (soloBitmap && !(solo && soloOpacity == kOpaque))
        soloBitmap->drawAlphaBlend(context, soloArea, CPoint(), uint8_t(kOpaque - soloOpacity));
    muteOpacity = stepTowards(muteOpacity, mute);
    soloOpacity = stepTowards(soloOpacity, solo);
    if (muteBitmap && muteOpacity > 0) muteBitmap->drawAlphaBlend(context, muteArea, onFrame, uint8_t(muteOpacity));
    if (soloBitmap && soloOpacity > 0) soloBitmap->drawAlphaBlend(context, soloArea, onFrame, uint8_t(soloOpacity));
    setDirty(false);
    // The old opacities count too, because the off frame was drawn with them. On the step from 240
    // to 255 it still showed at 15, and one more redraw is needed to remove it.
    if (fading(oldMute) || fading(oldSolo) || fading(muteOpacity) || fading(soloOpacity)) setDirty(true);
}

} // namespace Pavo
