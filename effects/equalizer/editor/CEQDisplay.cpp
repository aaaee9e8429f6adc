/*
 * Draws the equalizer's response with a draggable handle and Q ring per band, and turns mouse
 * gestures into parameter edits. Property changes go into atomic mirrors and raise a pending flag;
 * syncBands later moves them into the bands and the two plots on the drawing side. Edits take the
 * same way round: a gesture sets the property, and the view follows through its listener. draw
 * computes the handle rectangles that the hit tests use, so nothing can be grabbed before the
 * first draw.
 */
#include "effects/equalizer/editor/CEQDisplay.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/text/Format.h"
#include "effects/equalizer/EQParams.h"
#include "effects/equalizer/editor/EQAxis.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Pavo
{

namespace
{
// Roles below this, Freq to Type, have a modulation slot in the band's record; Enable has none.
constexpr int kModulatedRoles = 4;
// A band past the ninth still gets a handle but no number.
constexpr const char* kBandNames[9] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr double kPlotLineWidth = 2.0;
constexpr uint8_t kFaintLineAlpha = 50;
constexpr uint8_t kFaintFillAlpha = 12;
constexpr uint8_t kMainFillAlpha = 50;
constexpr uint8_t kHovered = 255;
constexpr uint8_t kResting = 128;
// Despite the name, the ring lies this far outside the handle's edge.
constexpr double kRingInset = 3.0;
// Degrees. The arc starts at 125 and covers 290, so it ends at 415, or 55, and leaves a gap of 70
// between the ends of the Q scale.
constexpr float kRingStart = 125.0f;
constexpr float kRingSweep = 290.0f;
constexpr int kGridFontSize = 9;
constexpr int kLabelFontSize = 8;
constexpr int kInfoFontSize = 9;
constexpr long kBold = 1;
constexpr double kGridCondense = 1.2;
constexpr double kGridFauxWeight = 0.5;
// The frequency labels' strip at the bottom of the grid, and their horizontal padding.
constexpr double kLabelStrip = 10.0;
constexpr double kLabelPadding = 4.0;
constexpr double kDbLineStart = 25.0;
// The grid splits half the height into four equal steps labelled 5 dB apart, so the labels agree
// with the curves only while kHalfRangeDb is 4 * 5 = 20.
constexpr int kDbPerGridLine = 5;
constexpr int kGridLinesPerSide = 4;
constexpr double kInfoWidth = 70.0;

CRect grown(CRect r, double d)
{
    return CRect(r.left - d, r.top - d, r.right + d, r.bottom + d);
}

CColor withAlpha(CColor c, uint8_t a)
{
    c.alpha = a;
    return c;
}
} // namespace

CView* CEQDisplay::CInfo::createObject()
{
    object = new CEQDisplay(*this);
    return object;
}

// The records must be in place before setBandCount, which registers this view on their properties
// and reads their values.
CEQDisplay::CEQDisplay(const CInfo& info) : CControl(info.rect, nullptr, 0)
{
    if (info.frame) setFrame(info.frame);
    for (Pavo_EQPlot* plot : {&mainPlot, &faintPlot})
    {
        plot->setMaxDB(kHalfRangeDb);
        plot->setMinFreq(kLowestHz);
        plot->setMaxFreq(kHighestHz);
        plot->setClosePlot(false);
    }
    mainPlot.gradient = true;
    bands.resize(info.bands.size());
    for (size_t b = 0; b < info.bands.size(); ++b)
        bands[b].record = info.bands[b];
    setBandCount(int(info.bands.size()));
    setDirty(true);
}

// Listening ends first, so no property can call into the mirrors while they are being destroyed.
// The grid bitmap is reference counted and may be null if nothing was drawn.
CEQDisplay::~CEQDisplay()
{
    stopListening();
    if (grid) grid->forget();
}

// Walks the bands by the current bandCount, so it has to run before that count or the records
// change.
void CEQDisplay::stopListening()
{
    for (int b = 0; b < bandCount; ++b)
        for (Arvo::ParameterProperty* p : bands[size_t(b)].record.properties)
            if (p) p->ForgetListener(this);
}

// Can be called again at any time on the view's thread to change the number of bands. Existing
// records survive up to the new count, and added ones start without properties. A negative count
// is taken as zero.
void CEQDisplay::setBandCount(int n)
{
    // The mirrors are replaced: no other thread may still be writing into the old ones.
    stopListening();
    n = std::max(n, 0);
    bandCount = n;
    bands.resize(size_t(n));
    mirrors = std::make_unique<Mirror[]>(size_t(n));
    mainPlot.setNumBands(n);
    faintPlot.setNumBands(n);
    for (Band& b : bands)
        b.type = -1; // the plots learn every band again
    for (int b = 0; b < bandCount; ++b)
    {
        if (Arvo::ParameterProperty* type = property(b, kEQType)) mainPlot.setBandType(b, type->getCurrentValue_asINT());
        // Each registration delivers the current value at once.
        for (int role : {kEQType, kEQFreq, kEQGain, kEQQ, kEQEnable})
            if (Arvo::ParameterProperty* p = property(b, role)) p->AddListener(this, true);
    }
    // Set even if no property reported anything, so the sync below still hands the plots a full
    // set of values.
    pending.store(true);
    syncBands();
}

bool CEQDisplay::isTypeOf(const char* name) const
{
    return sameName(name, "CEQDisplay") || CControl::isTypeOf(name);
}

// Copies the size, frame and band records only. The copy registers itself on the same properties
// and starts with no hover or selection.
CView* CEQDisplay::newCopy() const
{
    CInfo info;
    info.rect = size;
    info.frame = pParentFrame;
    for (const Band& b : bands)
        info.bands.push_back(b.record);
    return info.createObject();
}

// Out-of-range bands and roles give null, which the callers treat like a missing property.
Arvo::ParameterProperty* CEQDisplay::property(int band, int role) const
{
    if (band < 0 || band >= bandCount || role < 0 || role >= kEQRolesPerBand) return nullptr;
    return bands[size_t(band)].record.properties[role];
}

// Checks the role but not the band, so the caller must pass a valid index. A missing source counts
// as no modulation.
float CEQDisplay::modulation(int band, int role) const
{
    const float* m = role < kModulatedRoles ? bands[size_t(band)].record.modulation[role] : nullptr;
    return m ? *m : 0.0f;
}

// Values and mirrors ------------------------------------------------------------------------------------

void CEQDisplay::parameterChanged(Arvo::ParameterProperty* changed)
{
    if (!changed) return;
    // The search does not stop at a match, so a property shared by several bands updates each of
    // their mirrors.
    for (int b = 0; b < bandCount; ++b)
        for (int role = 0; role < kEQRolesPerBand; ++role)
        {
            if (bands[size_t(b)].record.properties[role] != changed) continue;
            Mirror& m = mirrors[size_t(b)];
            // Only atomics are written here, because the call can come from a thread other than
            // the one that draws. The plots and bands are left to syncBands.
            const float v = changed->getCurrentValue();
            switch (role)
            {
            case kEQFreq:
                m.freq.store(v);
                m.freqMod.store(changed->getCurrentValueModified(modulation(b, role)));
                break;
            case kEQGain:
                m.gain.store(v);
                m.gainMod.store(changed->getCurrentValueModified(modulation(b, role)));
                break;
            case kEQQ:
                m.q.store(v);
                m.qMod.store(changed->getCurrentValueModified(modulation(b, role)));
                break;
            case kEQType:
                m.type.store(changed->getCurrentValue_asINT());
                break;
            default:
                m.enabled.store(changed->getCurrentValue_asBOOL());
                break;
            }
            // Stored after the values with release order, so a reader that sees the flag also sees
            // the values written before it.
            pending.store(true, std::memory_order_release);
        }
}

// Returns false without touching anything if no value arrived. Otherwise it compares each mirror
// with the band's last value and passes only differences to the plots, since several roles may
// change between two calls.
bool CEQDisplay::syncBands()
{
    // The flag is cleared before the mirrors are read. A value stored during the loop raises it
    // again and is picked up by the next call instead of being lost.
    if (!pending.exchange(false, std::memory_order_acq_rel)) return false;
    for (int b = 0; b < bandCount; ++b)
    {
        Band& band = bands[size_t(b)];
        const Mirror& m = mirrors[size_t(b)];
        const float freq = m.freq.load(), gain = m.gain.load(), q = m.q.load();
        const int type = m.type.load();
        const bool enabled = m.enabled.load();
        // A type of -1 marks a band the plots do not know yet, so all its values are sent even if
        // they equal the stored ones.
        const bool all = band.type < 0;
        // The faint plot shows the modulated values of every band, enabled or not.
        if (all || freq != band.freq)
        {
            mainPlot.setBandFreq(b, freq);
            faintPlot.setBandFreq(b, m.freqMod.load());
        }
        if (all || gain != band.gain)
        {
            mainPlot.setBandGain(b, gain);
            faintPlot.setBandGain(b, m.gainMod.load());
        }
        if (all || q != band.q)
        {
            // The plots take the converted Q, while band.q keeps the stored 0 to 1 that the ring
            // is drawn from.
            mainPlot.setBandQ(b, ::convertQ(q));
            faintPlot.setBandQ(b, ::convertQ(m.qMod.load()));
        }
        if (all || type != band.type)
        {
            mainPlot.setBandType(b, type);
            faintPlot.setBandType(b, type);
        }
        if (all || enabled != band.enabled) mainPlot.setBandEnabled(b, enabled);
        band.freq = freq;
        band.gain = gain;
        band.q = q;
        band.type = type;
        band.enabled = enabled;
    }
    setDirty(true);
    return true;
}

// Axes --------------------------------------------------------------------------------------------------

double CEQDisplay::freqToX(float frequency) const
{
    const double W = size.right - size.left;
    // Position is linear in axis steps: kStepsLeft falls on the left edge and kStepsRight on the
    // right. Frequencies above kHighestHz stay at that frequency's place.
    return size.left + (axisSteps(std::min(frequency, kHighestHz)) - kStepsLeft) * W / (kStepsRight - kStepsLeft);
}

// Takes a distance from the left edge, not a view coordinate, and counts its steps from kLowestHz.
// A view without width gives kLowestHz rather than a division by zero.
float CEQDisplay::xToFreq(double dx) const
{
    const double W = size.right - size.left;
    if (!(W > 0)) return kLowestHz;
    return axisFrequency(kLowestHz, dx * (kStepsRight - kStepsLeft) / W);
}

double CEQDisplay::gainToY(float gain) const
{
    const double H = size.bottom - size.top;
    // Screen y grows downwards, hence the minus sign: in a view 200 high, +kHalfRangeDb gives -100
    // and lands at the top.
    const float g = -gain / kHalfRangeDb * float(H / 2);
    const double centre = size.top + H / 2;
    // Half a pixel further from the centre line.
    return g > 0 ? centre + g + 0.5 : centre + g - 0.5;
}

// Hit tests and hover -----------------------------------------------------------------------------------

bool CEQDisplay::handleHit(int b, const CPoint& where) const
{
    const CRect& r = bands[size_t(b)].handle;
    if (!r.pointInside(where)) return false;
    const double cx = std::trunc(r.center().x), cy = std::trunc(r.center().y);
    // The radius is slightly more than half the width, but the rectangle test above still clips
    // it, so the corners are cut off and the sides stay straight.
    return std::hypot(where.x - cx, where.y - cy) <= 0.6 * r.width();
}

// Tests the whole disc out to the ring, handle included, so callers that must tell the two apart
// have to ask handleHit as well.
bool CEQDisplay::ringHit(int b, const CPoint& where) const
{
    // An empty handle must be refused before it is grown, because growing would turn it into a
    // rectangle that can be hit.
    if (bands[size_t(b)].handle.isEmpty()) return false;
    const CRect r = grown(bands[size_t(b)].handle, kRingGrowth);
    if (!r.pointInside(where)) return false;
    const double cx = std::trunc(r.center().x), cy = std::trunc(r.center().y);
    return std::hypot(where.x - cx, where.y - cy) <= r.width() / 2;
}

// Also drops edited, the properties a gesture has begun to edit, so it must not run before endEdit
// has been called for them.
void CEQDisplay::clearHover()
{
    edited[0] = edited[1] = nullptr;
    hoverBand = -1;
    hoverKind = kHoverNone;
    infoProperties[0] = infoProperties[1] = infoProperties[2] = nullptr;
}

// Looks for the band under the pointer only while no button is down. During a drag the hover and
// the edited properties stay fixed, even if the pointer crosses another band.
void CEQDisplay::handleMouseOver(const CPoint& where, long buttons)
{
    if ((buttons & (kMouseLeft | kMouseMiddle | kMouseRight)) == 0)
    {
        clearHover();
        for (int b = 0; b < bandCount; ++b)
        {
            if (!ringHit(b, where)) continue;
            edited[0] = property(b, kEQQ);
            edited[1] = nullptr;
            hoverKind = kHoverRing;
            hoverBand = b;
            infoProperties[0] = property(b, kEQQ);
            infoProperties[1] = property(b, kEQFreq);
            infoProperties[2] = property(b, kEQGain);
            // The handle lies inside the ring's disc, so this more specific hit replaces the
            // ring's choice: frequency and gain instead of Q.
            if (handleHit(b, where))
            {
                edited[0] = property(b, kEQFreq);
                edited[1] = property(b, kEQGain);
                hoverKind = kHoverHandle;
            }
        }
    }
    showReadout();
    setDirty(true);
}

// With nothing hovered the text stays empty, which clears the readout.
void CEQDisplay::showReadout()
{
    if (!pParentFrame) return;
    char text[Arvo::kDualParameterTextSize] = {};
    if (edited[0] || edited[1]) Arvo::renderDualPropertyText(edited[0], edited[1], text);
    pParentFrame->setDataReadOutText(text);
}

// Mouse -------------------------------------------------------------------------------------------------

long CEQDisplay::onMouseDown(const CPoint& where, long buttons)
{
    // Brings the bands up to date before their values are taken as the start of the gesture.
    syncBands();
    // The gesture's properties are the clicked band's even when no move came before the click.
    handleMouseOver(where, 0);
    startPoint = where;
    const bool left = buttons & kMouseLeft;
    const bool command = buttons & kModCommand;
    // A left click with the command key stands in for the middle button; on a handle either one
    // resets the gain.
    const bool middle = (buttons & kMouseMiddle) || (left && command);
    for (int b = 0; b < bandCount; ++b)
    {
        if (handleHit(b, where) && left && !command)
        {
            selected = b;
            startFreq = bands[size_t(b)].freq;
            startGain = bands[size_t(b)].gain;
            const CPoint centre = bands[size_t(b)].handle.center();
            // The grip's distance from the handle's centre. applyMove subtracts it, so the handle
            // does not jump under the pointer.
            clickOffset = CPoint(where.x - centre.x, where.y - centre.y);
            dragMode = kDragFreqGain;
            // A position no pointer has, so the first applyMove is not dropped as a repeat.
            lastApplied = CPoint(-1e9, -1e9);
            for (Arvo::ParameterProperty* p : edited)
                beginEdit(p);
            onMouseMoved(where, buttons);
            return kMouseHandled;
        }
        if (handleHit(b, where) && middle)
        {
            selected = b;
            // The band stays selected until release, but without a drag mode applyMove changes
            // nothing while the pointer moves.
            dragMode = kDragNone;
            for (Arvo::ParameterProperty* p : edited)
                beginEdit(p);
            if (Arvo::ParameterProperty* gain = property(b, kEQGain))
            {
                gain->setValueToDefault();
                performEdit(gain);
            }
            syncBands();
            return kMouseHandled;
        }
        // Handle clicks with the left button were dealt with above, so this catches the rim around
        // the handle.
        if (ringHit(b, where) && left)
        {
            selected = b;
            dragMode = kDragQ;
            Arvo::ParameterProperty* q = property(b, kEQQ);
            // The drag works on the normalised value from here on, measured from the click and not
            // added up move by move.
            qStart = q ? float(q->getCurrentValue_normalized()) : 0.0f;
            lastApplied = CPoint(-1e9, -1e9);
            for (Arvo::ParameterProperty* p : edited)
                beginEdit(p);
            onMouseMoved(where, buttons);
            return kMouseHandled;
        }
    }
    return kMouseNotHandled;
}

// Converts a pointer position into values for the selected band. It works from absolute positions,
// so skipped moves do no harm.
void CEQDisplay::applyMove(const CPoint& where)
{
    if (selected < 0 || selected >= bandCount) return;
    // Repeated events at one position would otherwise send the same edit again.
    if (where.x == lastApplied.x && where.y == lastApplied.y) return;
    lastApplied = where;
    if (dragMode == kDragFreqGain)
    {
        const double H = size.bottom - size.top;
        const double half = H / 2;
        const double dx = where.x - clickOffset.x - size.left;
        double dy = where.y - clickOffset.y - size.top;
        // Undoes the half pixel that gainToY adds away from the centre line, so picking up a
        // handle and holding still keeps its gain.
        dy += dy > half ? -0.5 : 0.5;
        dy = std::trunc(dy);
        const double d = half - dy;
        // Near the centre line the gain snaps to exactly 0 dB. Elsewhere it is proportional: with
        // half = 100 and dy = 50, d is 50 and the gain half of kHalfRangeDb.
        const float gain = std::fabs(d) < kSnapPixels ? 0.0f : float(kHalfRangeDb * d / half);
        Arvo::ParameterProperty* freqProperty = property(selected, kEQFreq);
        Arvo::ParameterProperty* gainProperty = property(selected, kEQGain);
        if (freqProperty) freqProperty->setValue(xToFreq(dx));
        if (gainProperty) gainProperty->setValue(gain);
        performEdit(freqProperty);
        performEdit(gainProperty);
    }
    else if (dragMode == kDragQ)
    {
        // Moving up raises Q. Only whole pixels count, and the clamp holds the value at the ends
        // when the pointer goes further.
        const float v = std::clamp(float(std::trunc(startPoint.y - where.y)) * kQPerPixel + qStart, 0.0f, 1.0f);
        if (Arvo::ParameterProperty* q = property(selected, kEQQ))
        {
            q->setValue_Normalized(v);
            performEdit(q);
        }
    }
}

long CEQDisplay::onMouseMoved(const CPoint& where, long buttons)
{
    handleMouseOver(where, buttons);
    // A button held without a selected band, as after a press on empty space, edits nothing.
    if ((buttons & kMouseLeft) && selected >= 0)
    {
        applyMove(where);
        // The readout shows the values just applied, not those before the move.
        showReadout();
        syncBands();
        if (pParentFrame) pParentFrame->doIdleStuff();
    }
    return kMouseHandled;
}

long CEQDisplay::onMouseExited(const CPoint& where, long buttons)
{
    // The info box goes with the pointer; a drag keeps its band until the button is released.
    if (selected < 0 && hoverKind != kHoverNone)
    {
        clearHover();
        setDirty(true);
    }
    return CControl::onMouseExited(where, buttons);
}

long CEQDisplay::onMouseUp(const CPoint& where, long)
{
    // Closes the edits opened in onMouseDown. The hover was frozen during the drag, so these are
    // the same properties; clearing comes after.
    for (Arvo::ParameterProperty* p : edited)
        endEdit(p);
    selected = -1;
    dragMode = kDragNone;
    // The exit handler leaves the hover alone during a drag, so a release outside the view has to
    // clear it here.
    if (!size.pointInside(where)) clearHover();
    setDirty(true);
    return kMouseNotHandled;
}

// Changes the Q of the first band whose ring disc holds the pointer. Returns false when no band
// was hit, so the event can go elsewhere.
bool CEQDisplay::onWheel(const CPoint& where, float distance, long buttons)
{
    if (!getMouseEnabled() || !getEnabled() || !hitTest(where, buttons) || bandCount == 0) return false;
    for (int b = 0; b < bandCount; ++b)
    {
        if (!ringHit(b, where)) continue;
        Arvo::ParameterProperty* q = property(b, kEQQ);
        if (!q) return false;
        setWheelInc(kWheelQStep);
        const float step = (buttons & kModShift) ? kFineWheelQStep : kWheelQStep;
        // One wheel event is a complete gesture, begun and ended here, since no release follows
        // it.
        beginEdit(q);
        q->setValue_Normalized(float(q->getCurrentValue_normalized()) + step * distance);
        performEdit(q);
        endEdit(q);
        syncBands();
        // Run after the sync so the readout shows the new Q.
        handleMouseOver(where, buttons);
        return true;
    }
    return false;
}

// Accepts null, so gestures can pass both entries of edited although a ring uses only the first.
void CEQDisplay::beginEdit(Arvo::ParameterProperty* p)
{
    if (pParentFrame && p) pParentFrame->beginEdit(p);
}

void CEQDisplay::endEdit(Arvo::ParameterProperty* p)
{
    if (pParentFrame && p) pParentFrame->endEdit(p);
}

// The menu's operations ---------------------------------------------------------------------------------

void CEQDisplay::flipEQGain()
{
    // Gives each band its own begin and end, so no edit stays open across bands.
    for (int b = 0; b < bandCount; ++b)
        if (Arvo::ParameterProperty* gain = property(b, kEQGain))
        {
            beginEdit(gain);
            // 0 dB stays 0 dB rather than becoming -0 dB.
            gain->setValue(0.0f - gain->getCurrentValue());
            performEdit(gain);
            endEdit(gain);
        }
    syncBands();
}

// Enable is not in the list of roles, so bands that are switched off stay off.
void CEQDisplay::resetEQ()
{
    for (int b = 0; b < bandCount; ++b)
        for (int role : {kEQFreq, kEQGain, kEQQ, kEQType})
            if (Arvo::ParameterProperty* p = property(b, role))
            {
                beginEdit(p);
                p->setValueToDefault();
                performEdit(p);
                endEdit(p);
            }
    syncBands();
}

// Drawing -----------------------------------------------------------------------------------------------

void CEQDisplay::renderGrid()
{
    const int W = int(size.right - size.left), H = int(size.bottom - size.top);
    // Leaves gridDirty set, so the grid is drawn once the view has a size.
    if (W < 1 || H < 1) return;
    if (!grid) grid = new CBitmap();
    grid->setSize(W, H);
    CDrawContext* c = grid->getDrawContext();
    c->clear(CColor(0, 0, 0, 1));
    c->setLineWidth(1.0);
    c->setFrameColor(kDisplayColor1);
    c->setFont(kNormalFont, kGridFontSize, kBold);
    c->setFontColor(kDisplayTextColorDARK);
    if (QuarnAGG* agg = c->getRenderer())
    {
        agg->textCondense(kGridCondense);
        agg->textFauxWeight(kGridFauxWeight);
    }
    char text[32];
    // The table ends with a zero entry. The mapping is freqToX's without the view's left edge,
    // because the bitmap has its own origin.
    for (const float* f = freqTableSmall; *f != 0.0f; ++f)
    {
        const double x =
            std::floor((axisSteps(std::min(*f, kHighestHz)) - kStepsLeft) * W / (kStepsRight - kStepsLeft)) + 0.5;
        c->setFrameColor(kDisplayColor1);
        c->line(x, 0, x, H - kLabelStrip);
        std::snprintf(text, sizeof text, "%d", int(*f));
        const double half = c->getStringWidth(text) / 2 + kLabelPadding;
        CRect box(x - half, std::floor(H - kLabelStrip) + 0.5, x + half, H);
        // Labels near the edges are pushed back inside instead of being cut.
        if (box.right > W) box.offset(W - box.right, 0);
        if (box.left < 0) box.offset(-box.left, 0);
        c->drawString(text, box, true, kCenterText);
    }
    // Whole pixels from here on: a height of 151 gives h = 75 and a step of 18.75, so the 5 dB
    // lines fall at 57.5 and 93.5, where a one-pixel line is sharp.
    const float h = float(int(H / 2));
    const float step = h / kGridLinesPerSide;
    for (int k = 0; k < kGridLinesPerSide; ++k)
    {
        const double y = std::floor(h - int(k * step)) + 0.5;
        c->setFrameColor(kDisplayColor1);
        c->line(kDbLineStart, y, W, y);
        std::snprintf(text, sizeof text, "+%idB", kDbPerGridLine * k);
        c->drawString(text, CRect(2.5, y - 6, 60.5, y + 6), true, kLeftText);
        // The centre line belongs to both halves and is drawn once.
        if (k == 0) continue;
        const double below = std::floor(int(k * step) + h) + 0.5;
        c->setFrameColor(kDisplayColor1);
        c->line(kDbLineStart, below, W, below);
        std::snprintf(text, sizeof text, "-%idB", kDbPerGridLine * k);
        c->drawString(text, CRect(2.5, below - 6, 60.5, below + 6), true, kLeftText);
    }
    gridDirty = false;
}

// Also stores where each handle ends up. The hit tests and the info box read these rectangles, so
// they match what was last drawn.
void CEQDisplay::drawHandles(CDrawContext* context)
{
    const CColor ring(uint8_t(displayR), uint8_t(displayG), uint8_t(displayB), 255);
    for (int b = 0; b < bandCount; ++b)
    {
        Band& band = bands[size_t(b)];
        const double cx = freqToX(band.freq), cy = gainToY(band.gain);
        band.handle = CRect(cx - kHandleSize / 2, cy - kHandleSize / 2, cx + kHandleSize / 2, cy + kHandleSize / 2);
        band.label = band.handle;
        band.label.offset(0, kHandleSize);
        const CRect ringRect = grown(band.handle, kRingInset);
        const bool hovered = hoverBand == b;
        context->setFrameColor(withAlpha(ring, hovered && hoverKind == kHoverRing ? kHovered : kResting));
        context->setLineWidth(0.5);
        context->drawArc(ringRect, kRingStart, kRingSweep, kDrawStroked);
        context->setLineWidth(3.0);
        // The thick arc shows the stored Q as a share of the full sweep: 0.2 gives 58 of 290
        // degrees.
        float sweep = band.q * kRingSweep;
        if (sweep < 0) sweep += 360.0f;
        context->drawArc(ringRect, kRingStart, sweep, kDrawStroked);
        context->setFillColor(withAlpha(ring, hovered && hoverKind == kHoverHandle ? kHovered : kResting));
        context->drawEllipse(band.handle, kDrawFilled);
        if (b < int(std::size(kBandNames)))
        {
            context->setFont(kNormalFont, kLabelFontSize, 0);
            context->setFontColor(kDisplayTextColor);
            context->drawString(kBandNames[b], band.label, true, kCenterText);
        }
    }
}

// Must run after drawHandles, whose rectangles place the box and the cross lines.
void CEQDisplay::drawInfo(CDrawContext* context)
{
    if (hoverKind == kHoverNone || hoverBand < 0 || hoverBand >= bandCount) return;
    context->setFontColor(kDisplayTextColor);
    context->setFont(kNormalFont, kInfoFontSize, 0);
    // Where the hovered handle is now: during a drag the box follows it.
    const CRect& handle = bands[size_t(hoverBand)].handle;
    const double hx = handle.left, hy = handle.top;
    const double px = std::floor(hx + kHandleSize / 2) + 0.5, py = std::floor(hy + kHandleSize / 2) + 0.5;
    context->setLineWidth(1.0);
    context->setFrameColor(kDisplayColor2);
    // One line runs to the left edge at the band's gain, the other to the bottom at its frequency.
    context->line(px, py, size.left, py);
    context->line(px, py, px, size.bottom);
    // Shifts the text left when it would run over the right edge: a handle 30 pixels from that
    // edge gives 70 - 30 = 40.
    const double s = std::max(0, int(kInfoWidth - size.right + hx));
    char text[Arvo::kParameterTextSize];
    const struct
    {
        Arvo::ParameterProperty* p;
        CRect box;
    } rows[] = {
        {infoProperties[1], CRect(hx + 15 - s, hy - 16, hx + 100 - s, hy)},
        {infoProperties[0], CRect(hx + 15 - s, hy, hx + 100 - s, hy + 54)},
        {infoProperties[2], CRect(hx + 15 - s, hy, hx + 100 - s, hy + 38)},
    };
    // The rows show frequency, Q and gain; a band lacking one of the properties skips that row.
    for (const auto& row : rows)
    {
        if (!row.p) continue;
        Arvo::renderPropertyText(row.p, text, true, true, true);
        context->drawString(text, row.box, true, kLeftText);
    }
}

void CEQDisplay::draw(CDrawContext* context)
{
    if (!context) return;
    // Comes first, so curves, handles and text in this pass all show the same values.
    syncBands();
    if (gridDirty) renderGrid();
    if (grid) grid->draw(context, size);
    context->setLineWidth(kPlotLineWidth);
    context->setFrameColor(withAlpha(kDisplayColorBand, kFaintLineAlpha));
    context->setFillColor(withAlpha(kDisplayColorBand, kFaintFillAlpha));
    // The modulated curve goes down first, so the main curve and the handles stay readable on top
    // of it.
    faintPlot.draw(context, size);
    context->setFrameColor(kDisplayColorBand);
    context->setFillColor(withAlpha(kDisplayColorBand, kMainFillAlpha));
    context->setLineWidth(kPlotLineWidth);
    mainPlot.draw(context, size);
    drawHandles(context);
    drawInfo(context);
    context->setFontColor(kDisplayTextColor);
    context->setFillColor(kDisplayColor3);
    context->setFrameColor(kDisplayColor3);
    context->setLineWidth(0.5);
    context->setFont(kNormalFont, kInfoFontSize, 0);
    // Has to be last, because syncBands marks the view dirty whenever it took over new values.
    setDirty(false);
}

} // namespace Pavo
