/*
 * Places the page's child views at fixed coordinates and acts on its two buttons through
 * valueChanged: one writes a support file, the other opens a download page. The limiter view keeps
 * its dial outside any container, so it passes the frame, the drawing and the mouse on to it
 * itself. Reduction arrives through setLimiterGR, which smooths the gain and marks the limiter
 * view dirty; the next draw turns that gain into decibels and a bar length.
 */
#include "widgets/syspage/CSysPage.h"

#include "core/alerts/MessageBox.h"
#include "core/plugin/ArvoOS.h"
#include "core/plugin/BundleHooks.h"
#include "core/plugin/PluginList.h"
#include "core/support/SupportFile.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "presets/ContentLocation.h"
#include "presets/ContentLocationView.h"
#include "update/OmbrinSession.h"
#include "widgets/buttons/Pavo_ActionButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Pavo
{
namespace
{
constexpr long kBoldFace = 1;
constexpr int kButtonFrameHeight = 49;
constexpr float kRecovery = 0.3f;
constexpr float kBarRangeDb = -24.0f;
constexpr double kDialStartDeg = 125.0;
constexpr double kDialSweepDeg = 290.0;
constexpr int kReleaseLabelSize = 10;
const char* const kCreditLines[4] = {
    "Zuvo Holm audio effects",
    "Signal processing, interface and pictures by the Zuvo Holm team",
    "Drawn with our own canvas and toolkit",
    "www.zuvoholm.example",
};
struct ScaleMark
{
    float dB;
    const char* label;
};
constexpr ScaleMark kScale[] = {{0, "0"}, {-6, "-6"}, {-12, "-12"}, {-18, "-18"}, {-24, "-24"}};

Arvo::ArvoOS* pluginOf(const CView* view)
{
    CPavoraEditor* editor = view->getEditor();
    return editor ? editor->getPlugin() : nullptr;
}
} // namespace

// Credits ----------------------------------------------------------------------------------------------

CCreditsView::CCreditsView(const CRect& r) : CView(r)
{
    // Whole pixels per row: a height of 74 gives 14, so each row is 13 high with one pixel between
    // rows, and the 4 pixels left over stay at the bottom.
    const int e = int(r.getHeight() / kRows);
    for (int i = 0; i < kRows; ++i) rows[i] = CRect(r.left, r.top + e * i, r.right, r.top + e * i + e - 1);
}

void CCreditsView::draw(CDrawContext* context)
{
    context->setFont(kNormalFont, 11, kBoldFace);
    context->setFontColor(kDisplayColor4);
    // The plugin is looked up through the view's editor, so the text is built at the first draw
    // and then kept; later draws do not look again.
    if (versionText.empty())
    {
        const Arvo::ArvoOS* plugin = pluginOf(this);
        char text[256];
        std::snprintf(text, sizeof text, "Version: %s - %s 64bit %s", getPluginName(), gVersionString,
                      plugin ? plugin->getHostedPluginType() : "");
        versionText = text;
    }
    context->drawString(versionText.c_str(), rows[0], true, kCenterText);
    // Row 0 holds the version, so kRows must stay one more than the number of credit lines.
    for (int i = 1; i < kRows; ++i) context->drawString(kCreditLines[i - 1], rows[i], true, kCenterText);
    setDirty(false);
}

// Limiter ----------------------------------------------------------------------------------------------

CLimiterView::CCircDial::CCircDial(const CRect& r, Arvo::ParameterProperty* property)
    : Pavo_AnimKnob(r, nullptr, 0, 0, 0, nullptr, CPoint(0, 0), property)
{
}

// The full ring goes down first, 6 wide, and the value's arc over it, 4 wide, which leaves a rim
// of one pixel on either side. A value of 0.5 sweeps 145 of the 290 degrees.
void CLimiterView::CCircDial::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    const CRect arcRect(r.left - 3, r.top - 3, r.right + 3, r.bottom + 3);
    context->setLineWidth(6);
    context->setFrameColor(kDisplayColor2);
    context->drawArc(arcRect, float(kDialStartDeg), float(kDialSweepDeg), kDrawStroked);
    context->setLineWidth(4);
    context->setFrameColor(kDisplayColor5);
    float sweep = float(kDialSweepDeg) * getValue();
    if (sweep < 0) sweep += 360.0f;
    context->drawArc(arcRect, float(kDialStartDeg), sweep, kDrawStroked);
    CView::setDirty(false);
}

CLimiterView::CLimiterView(const CRect& r, Arvo::ParameterProperty* p) : CView(r), release(p)
{
    titleRect = CRect(r.left, r.top, r.right, r.top + 12);
    labelRect = CRect(r.left + 3, r.top + 19, r.left + 3 + 75, r.top + 19 + 15);
    barRect = CRect(r.left + 120, r.top + 14, r.left + 120 + 150, r.top + 14 + 20);
    // The dial is not added to a container, so this view holds the reference that its destructor
    // gives up. The dial's rectangle uses the same coordinates as this view's own.
    dial = new CCircDial(CRect(r.left + 90, r.top + 15, r.left + 106, r.top + 31), p);
}

CLimiterView::~CLimiterView()
{
    dial->forget();
}

void CLimiterView::setFrame(CFrame* f)
{
    CView::setFrame(f);
    dial->setFrame(f);
}

void CLimiterView::draw(CDrawContext* context)
{
    context->setFont(kNormalFont, 12, kBoldFace);
    context->setFontColor(kDisplayColor5);
    context->drawString("Output Limiter", titleRect, true, kCenterText);
    // A size smaller than the title's, so the whole label fits its place and clears the dial.
    context->setFont(kNormalFont, kReleaseLabelSize, kBoldFace);
    context->drawString("Release Time", labelRect, true, kLeftText);
    dial->draw(context);

    context->setFont(kNormalFont, 8, 0);
    for (const ScaleMark& m : kScale)
    {
        // With the bar from 295 to 445, the usable width is 148: 0 dB lands at 443, -6 dB at 148 *
        // 0.75 + 295 = 406 and -24 dB at 295.
        const int x = int((barRect.right - 2 - barRect.left) * (1 - m.dB / kBarRangeDb) + barRect.left);
        context->drawString(m.label, CRect(x - 5, barRect.bottom + 2, x + 5, barRect.bottom + 11), true, kCenterText);
    }
    context->setLineWidth(0.5);
    context->setFrameColor(kDisplayColor5);
    // Half coordinates put the thin outline on pixel centres.
    const double left = std::floor(barRect.left) + 0.5, right = std::floor(barRect.right) - 0.5;
    const double top = std::floor(barRect.top) + 0.5, bottom = std::floor(barRect.bottom) - 0.5;
    context->drawRect(CRect(left, top, right, bottom), kDrawStroked);
    // A gain of 0.5 is about -6 dB, a quarter of the range, so the fill reaches some 37 pixels
    // leftwards from the right edge. The inner floor keeps log10 away from 0, and the outer limit
    // stops the fill at the full width for anything deeper than -24 dB.
    const float gr = std::max(20.0f * std::log10(std::max(gain, 1e-9f)), kBarRangeDb);
    const double fillLeft = right - (gr / kBarRangeDb) * (barRect.right - 2 - barRect.left);
    // Under half a pixel, about 0.08 dB, nothing is filled. A gain above 1 makes the width
    // negative and is skipped by the same test.
    if (right - fillLeft > 0.5)
    {
        context->setFillColor(kDisplayColor4);
        context->drawRect(CRect(fillLeft, top + 3, right, bottom - 3), kDrawFilled);
    }
    context->setLineWidth(0.5);
    context->setFrameColor(kDisplayColor3);
    context->line(size.left, size.bottom - 0.5, size.right, size.bottom - 0.5);
    setDirty(false);
}

long CLimiterView::onMouseDown(const CPoint& where, long buttons)
{
    const long answer = dial->onMouseDown(where, buttons);
    // The dial is painted by this view's draw, so this view has to be marked dirty for a new dial
    // value to show.
    setDirty(true);
    return answer;
}

long CLimiterView::onMouseMoved(const CPoint& where, long buttons)
{
    const long answer = dial->onMouseMoved(where, buttons);
    setDirty(true);
    return answer;
}

long CLimiterView::onMouseUp(const CPoint& where, long buttons)
{
    const long answer = dial->onMouseUp(where, buttons);
    setDirty(true);
    return answer;
}

long CLimiterView::onMouseExited(const CPoint&, long)
{
    if (pParentFrame) pParentFrame->setDataReadOutText("");
    return kMouseHandled;
}

// Page -------------------------------------------------------------------------------------------------

CSysPage::CSysPage(const CRect& r, CFrame* frame, Arvo::ParameterProperty* limiterRelease, const char* name,
                   CBitmap* updateBitmap, CBitmap* supportBitmap)
    : CViewContainer(r, frame, nullptr), effectName(name ? name : "")
{
    addView(new CCreditsView(CRect(174, 217, 174 + 353, 217 + 74)));
    // effectName is the caller's pointer, not a copy, so the string must outlive the page; a null
    // name has become an empty one.
    addView(new CContentLocationView(CRect(175, 44, 175 + 350, 44 + 50), effectName));
    // Without a release parameter limiterView stays null, and setLimiterGR returns at once.
    if (limiterRelease)
    {
        limiterView = new CLimiterView(CRect(175, 95, 175 + 350, 95 + 50), limiterRelease);
        addView(limiterView);
    }
    auto* update = new Pavo_ActionButton(CRect(165, -3, 165 + 90, -3 + 49), this, kTagUpdate, updateBitmap,
                                         kButtonFrameHeight, true, 1.0f);
    update->setKnobActionStyle(Pavo_ActionButton::kMomentary);
    addView(update);
    auto* support = new Pavo_ActionButton(CRect(229, -3, 229 + 90, -3 + 49), this, kTagSupport, supportBitmap,
                                          kButtonFrameHeight, true, 1.0f);
    support->setKnobActionStyle(Pavo_ActionButton::kMomentary);
    addView(support);
}

void CSysPage::setLimiterGR(float g)
{
    if (!limiterView) return;
    const float v = limiterView->getGain();
    // Gains are linear, so a smaller one means more reduction and is taken over directly. Going
    // back from 0.5 towards 1, successive calls give 0.65, 0.755 and 0.8285.
    if (v > g) limiterView->setGain(g);
    else limiterView->setGain(float(double(v) + 1e-19 + (double(g) - double(v)) * kRecovery));
    limiterView->setDirty(true);
}

std::string CSysPage::supportText() const
{
    std::string text = "\n-\n- Product specific\n-\n\n";
    char line[1200];
    // A location too long for the buffer is cut short, not written past its end.
    std::snprintf(line, sizeof line, "Cont.Locat.: %s\n\n", getContentLocationRoot(effectName));
    return text + line;
}

void CSysPage::valueChanged(CControl* control)
{
    // Reports at 0.5 or above are ignored, so a button that goes to 1 and back to 0 acts once, on
    // the way back.
    if (!control || control->getValue() >= 0.5f) return;
    if (control->getTag() == kTagSupport && pParentFrame)
    {
        Arvo::ArvoOS* plugin = pluginOf(this);
        if (!plugin) return;
        const std::string text = supportText();
        dumpSupportFileToDesktop(getPluginName(), plugin->getSampleRate(), plugin->getBlockSize(), gVersionString,
                                 plugin->getHostedPluginType(), text.c_str(), nullptr);
    }
    if (control->getTag() == kTagUpdate && updateSession)
    {
        // The opener takes only http and https addresses and never goes through a shell.
        const std::string page = updateSession->getDownloadPageURL();
        if (!page.empty()) Core::System::showURL(page.c_str());
    }
}

long CSysPage::onMouseDown(const CPoint& where, long buttons)
{
    CViewContainer::onMouseDown(where, buttons);
    // Handled whatever the children answered, so a click on an empty part of the page still counts
    // as taken.
    return kMouseHandled;
}

long CSysPage::onMouseMoved(const CPoint& where, long buttons)
{
    CViewContainer::onMouseMoved(where, buttons);
    return kMouseHandled;
}

void CSysPage::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    CRect bounded = rect;
    // The limits start at 0, 0 and not at size.left and size.top, so the rectangle is expected in
    // the page's own coordinates.
    bounded.bound(CRect(0, 0, size.getWidth(), size.getHeight()));
    CViewContainer::drawBackgroundRect(context, bounded);
}

} // namespace Pavo
