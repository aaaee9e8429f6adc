/*
 * Builds the equalizer's editor and keeps its picture in step with the effect. The constructor
 * sets up the analyser and one curve view that lasts as long as the editor, while the band
 * controls and the timer belong to the span between attached and removed. On each tick onTimer
 * brings changed band values into the curve and asks for redraws while new spectra arrive or the
 * old one is still falling. The spectrum itself is painted in drawBackgroundRect, on the same
 * rectangle as the curve view. Without an effect there is no curve view, so its pointer is tested
 * before use.
 */
#include "effects/equalizer/editor/CFXEqEditor.h"

#include "effects/equalizer/EQParams.h"
#include "effects/equalizer/FXEqualizer.h"
#include "effects/equalizer/SpectrumFeed.h"
#include "effects/equalizer/editor/CEQDisplay.h"
#include "effects/equalizer/editor/CFFTRenderer.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"
#include "gui/menu/COptionMenu.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/buttons/Pavo_ActionButton.h"

namespace Pavo
{

namespace
{
// The on/off picture every equalizer editor of the process shares.
CBitmap* gOnOffButton = nullptr;

// These ends match kLowestHz and kHighestHz of CEQDisplay; if they differed, a peak in the
// spectrum would no longer line up with the handle of its frequency.
constexpr int kAnalyserLowestHz = 16;
constexpr int kAnalyserHighestHz = 22050;
constexpr uint8_t kAnalyserLineAlpha = 50;
constexpr uint8_t kAnalyserFillAlpha = 25;
constexpr int kAnalyserSize = 2048;
constexpr double kButtonWidth = 32, kButtonHeight = 29;
constexpr int kButtonFrameHeight = 29;
constexpr float kButtonFadeSpeed = 2.0f;
constexpr double kButtonMouseInset = 8;
constexpr int kBoxFontSize = 12;
constexpr int kTypingFontSize = 10;
constexpr int32_t kBoxMaxChars = 200;
// The menu numbers follow the order in which onMouseDown adds the entries.
constexpr int kMenuFlip = 0;
constexpr int kMenuReset = 1;

const char* kTypeNames[] = {"Peak", "LowShlf", "HighShlf", "Lowpass", "Highpass"};

struct BandLayout
{
    CPoint button, freq, gain, q, type;
};
// The bands alternate between two rows of boxes.
const BandLayout kLayout[kEQBands] = {
    {{192, 230}, {142, 275}, {142, 307}, {214, 275}, {214, 307}},
    {{287, 230}, {237, 350}, {237, 382}, {309, 350}, {309, 382}},
    {{381, 230}, {331, 275}, {331, 307}, {403, 275}, {403, 307}},
    {{476, 230}, {426, 350}, {426, 382}, {498, 350}, {498, 382}},
};

CRect boxAt(const CPoint& p)
{
    return CRect(p.x, p.y, p.x + CFXGenericEditor::kValueBoxWidth, p.y + CFXGenericEditor::kValueBoxHeight);
}
} // namespace

const CRect& CFXEqEditor::curveArea()
{
    static const CRect area(141, 91, 560, 230);
    return area;
}

CFXEqEditor::CFXEqEditor(CFXEqualizer* fx) : CFXGenericEditor(fx), eqEffect(fx)
{
    openResources();
    shareGlobalBitmap(&gOnOffButton, "OnOff_Button.png");
    // The display well and the band panels under the controls.
    if (CBitmap* panel = getCBitmap("EQ_Background.png"))
    {
        if (panel->isLoaded()) setBackground(panel);
        panel->forget();
    }
    closeResources();
    setMouseEnabled(true);

    analyser = std::make_unique<CFFTRenderer>(kAnalyserLowestHz, kAnalyserHighestHz);
    analyser->setLineColor(CColor(uint8_t(displayR), uint8_t(displayG), uint8_t(displayB), kAnalyserLineAlpha));
    analyser->setFillColor(CColor(uint8_t(displayR), uint8_t(displayG), uint8_t(displayB), kAnalyserFillAlpha));
    analyser->setFFTSize(kAnalyserSize);
    analyser->setFFTTriggerSamples(kAnalyserSize);
    if (eqEffect)
    {
        // The editor is made with the effect, before any audio runs: the feed may still be sized.
        CSpectrumFeed& feed = eqEffect->getSpectrumFeed();
        // updateFFT reads the feed only when both sides have the same length.
        if (feed.getFFTSize() != kAnalyserSize) feed.setFFTSize(kAnalyserSize);
        feed.setFFTTriggerSamples(kAnalyserSize);
        analyser->setFeed(&feed);
    }
    prepareControls();
    // Has no property and no place of its own: the right click fills and positions it each time.
    menu = new COptionMenu(CRect(0, 0, 0, 0), nullptr, 0);
}

CFXEqEditor::~CFXEqEditor()
{
    // The timer goes first so that no tick meets a half dismantled editor. removeAll also disposes
    // of the curve view, hence the cleared pointer.
    if (timerOn) RemoveTimerObject(this);
    removeAll(true);
    display = nullptr;
    releaseGlobalBitmap(&gOnOffButton);
    if (menu) menu->forget();
    menu = nullptr;
    analyser.reset();
}

void CFXEqEditor::prepareControls()
{
    if (!eqEffect) return;
    CEQDisplay::CInfo info;
    info.rect = curveArea();
    info.bands.resize(kEQBands);
    for (int b = 0; b < kEQBands; ++b)
    {
        // Parameters lie band after band, so b * kEQRolesPerBand + k addresses role k of band b.
        // The role order has to be that of BandRecord, whose array has room for five.
        for (int k = 0; k < kEQRolesPerBand; ++k)
            info.bands[size_t(b)].properties[k] = eqEffect->getParameterProperty(b * kEQRolesPerBand + k);
        for (int k = 0; k < 4; ++k)
            info.bands[size_t(b)].modulation[k] = eqEffect->getModValuePRT(b * kEQRolesPerBand + k);
    }
    display = static_cast<CEQDisplay*>(info.createObject());
    addView(display);
}

void CFXEqEditor::addBandControls()
{
    if (!eqEffect || !bandControls.empty()) return;
    // Each control goes into the view tree and into the list, so that removeBandControls takes
    // away these and leaves the curve view in place.
    auto add = [&](CView* v) {
        addView(v);
        bandControls.push_back(v);
    };
    for (int b = 0; b < kEQBands; ++b)
    {
        const BandLayout& at = kLayout[b];
        auto prop = [&](int role) { return eqEffect->getParameterProperty(b * kEQRolesPerBand + role); };

        const CRect button(at.button.x, at.button.y, at.button.x + kButtonWidth, at.button.y + kButtonHeight);
        auto* onOff = new Pavo_ActionButton(button, prop(kEQEnable), gOnOffButton, kButtonFrameHeight, true,
                                            kButtonFadeSpeed);
        // Only the middle of the button reacts to the mouse: 32 by 29 less 8 on each side leaves
        // 16 by 13.
        onOff->setMouseableArea(CRect(button.left + kButtonMouseInset, button.top + kButtonMouseInset,
                                      button.right - kButtonMouseInset, button.bottom - kButtonMouseInset));
        add(onOff);

        const struct
        {
            CPoint at;
            int role;
            bool digits;
        } boxes[] = {{at.freq, kEQFreq, false}, {at.gain, kEQGain, true}, {at.q, kEQQ, true}};
        for (const auto& box : boxes)
        {
            Pavo_TextEdit::CInfo edit;
            edit.rect = boxAt(box.at);
            edit.valueProperty = prop(box.role);
            edit.typingAllowed = true;
            edit.fontColor = kDisplayTextColor;
            edit.backColor = CColor(0, 0, 0, 255);
            edit.font = kNormalFont;
            edit.fontSize = kBoxFontSize;
            edit.horiAlign = kCenterText;
            edit.renderUnits = true;
            edit.unitsInSecondLine = false;
            edit.renderDigits = box.digits;
            edit.maxChars = kBoxMaxChars;
            edit.editFontSize = kTypingFontSize;
            edit.draggable = true;
            if (edit.valueProperty) add(edit.createObject());
        }

        if (Arvo::ParameterProperty* type = prop(kEQType))
        {
            auto* typeMenu = new COptionMenu(boxAt(at.type), type, kTypeNames, int32_t(std::size(kTypeNames)));
            typeMenu->setTransparency(true);
            typeMenu->setFont(kNormalFont, kBoxFontSize);
            typeMenu->setFontColor(kDisplayTextColor);
            add(typeMenu);
        }
    }
}

void CFXEqEditor::removeBandControls()
{
    for (CView* v : bandControls)
        removeView(v, true);
    bandControls.clear();
}

bool CFXEqEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXEqEditor") || CFXGenericEditor::isTypeOf(name);
}

CView* CFXEqEditor::newCopy() const
{
    return new CFXEqEditor(eqEffect);
}

void CFXEqEditor::setFrame(CFrame* frame)
{
    CView::setFrame(frame);
    if (display) display->setFrame(frame);
    // The menu is not added to the view tree, so it gets its frame by hand.
    if (menu) menu->setFrame(frame);
}

bool CFXEqEditor::attached(CView* parent)
{
    addBandControls();
    const bool done = CFXGenericEditor::attached(parent);
    if (!timerOn) RegisterTimerObject(this, kTimerMs, false);
    timerOn = true;
    // -1 stands for no count seen yet, so that the first tick takes the count as new and redraws
    // the curve.
    lastSnapshots = -1;
    quietMs = 0;
    if (eqEffect) eqEffect->setAnalyserVisible(isVisible());
    return done;
}

bool CFXEqEditor::removed(CView* parent)
{
    // The timer stops before anything else is undone, and the band controls are deleted only after
    // the base class has handled the removal.
    if (timerOn) RemoveTimerObject(this);
    timerOn = false;
    if (eqEffect) eqEffect->setAnalyserVisible(false);
    const bool done = CFXGenericEditor::removed(parent);
    removeBandControls();
    return done;
}

void CFXEqEditor::onTimer(int elapsedMs)
{
    if (eqEffect) eqEffect->setAnalyserVisible(isVisible());
    if (display) display->syncBands();
    // Reading and clearing in one step keeps a request that comes in later for the next tick;
    // without a frame the request is used up.
    if (redrawAll.exchange(false, std::memory_order_relaxed) && pParentFrame) pParentFrame->setDirty(true);
    if (!eqEffect || !analyser || !display) return;
    const long snapshots = eqEffect->getSpectrumFeed().getSnapshotCount();
    if (snapshots != lastSnapshots)
    {
        lastSnapshots = snapshots;
        quietMs = 0;
        display->setDirty(true);
        return;
    }
    // The count stops at the limit, so the levels are dropped once per silence, and the next
    // snapshot starts it again.
    if (quietMs < kStaleMs)
    {
        quietMs += elapsedMs > 0 ? elapsedMs : kTimerMs;
        // From -20 dB the curve then needs about 85 redraws to come within 0.01 of -90, each
        // closing a tenth of the gap.
        if (quietMs >= kStaleMs) analyser->dropLevels();
    }
    // The shown curve keeps falling towards the levels on every redraw until it has arrived.
    if (analyser->isSettling()) display->setDirty(true);
}

void CFXEqEditor::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    const CRect oldClip = context->getLocalClipRect();
    CRect clip = rect;
    clip.bound(oldClip);
    context->setClipRect(clip);
    if (background)
        background->drawTransparent(context, CRect(0, 0, background->getWidth(), background->getHeight()),
                                    backgroundOffset);
    if (analyser)
    {
        CRect spectrum = curveArea();
        spectrum.bottom -= 1;
        spectrum.bound(clip);
        context->setClipRect(spectrum);
        // The whole area again, not the clipped one: a partial redraw must cut the curve, not
        // squeeze it into a smaller rectangle. Each call also advances the fall by one step.
        CRect area = curveArea();
        analyser->draw(context, &area);
    }
    context->setClipRect(oldClip);
}

long CFXEqEditor::onMouseDown(const CPoint& where, long buttons)
{
    const CPoint local(where.x - size.left, where.y - size.top);
    const CRect& area = curveArea();
    const bool onCurve = local.x >= area.left && local.x <= area.right && local.y >= area.top && local.y <= area.bottom;
    // Exact comparison: a right click with any further bit set in buttons goes to the base class,
    // like clicks off the curve.
    if (buttons != kMouseRight || !onCurve || !menu || !display) return CFXGenericEditor::onMouseDown(where, buttons);
    menu->setFrame(pParentFrame);
    // Old entries have to go, or the indices of the two new ones would no longer be 0 and 1.
    menu->removeAllEntry();
    menu->addEntry("Flip EQ");
    menu->addEntry("Reset EQ");
    if (pParentFrame)
    {
        const CPoint at = pParentFrame->getLastMousePosition();
        menu->setViewSize(CRect(at.x, at.y, at.x + 1, at.y + 1), false);
    }
    if (menu->popUp())
    {
        long index = -1;
        menu->getLastItemMenu(index);
        if (index == kMenuFlip)
            display->flipEQGain();
        else if (index == kMenuReset)
            display->resetEQ();
    }
    // Also reached when the menu is closed without a choice, so the click does not go on to the
    // base class.
    return kMouseHandled;
}

} // namespace Pavo
