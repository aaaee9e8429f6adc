/*
 * Shows the update offer, the download's progress and its outcome inside the plug-in editor. An
 * invisible driver view ticks the session from a GUI timer; the session calls back through the
 * listener methods, which show or hide three sibling views: a pulsing badge, a message box over
 * the whole frame and a progress meter. A click on the badge opens the question, and the box
 * passes the user's answer to the session. The views animate by marking themselves dirty while
 * they draw. Everything here runs on the GUI thread.
 */
#include "update/views/UpdateNotification.h"

#include "update/OmbrinSession.h"

#include "core/alerts/MessageBox.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/frame/CFrame.h"
#include "gui/view/ViewTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Ombrin
{

using Pavo::CColor;
using Pavo::CPoint;
using Pavo::CRect;

namespace
{
constexpr long kBoldFace = 1;
constexpr long kRegularFace = 0;
constexpr int kSlowMs = 2000;
constexpr int kPulseMs = 500;
constexpr int kFadeInMs = 300;
constexpr int kFlashMs = 100;
constexpr double kBadgeWidth = 100;
constexpr double kBadgeHeight = 40;
constexpr double kDialogWidth = 500;
constexpr double kDialogHeight = 200;
constexpr double kButtonWidth = 100;
constexpr double kMeterWidth = 120;
constexpr double kMeterHeight = 50;
// Share of the remaining distance the bar moves per redraw.
constexpr float kMeterEase = 0.1f;

// Edges included, unlike CRect::pointInside.
bool insideWithEdges(const CRect& r, const CPoint& p)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// Negative distances enlarge the rectangle, which drawButton uses for its hover effect.
CRect inset(CRect r, double dx, double dy)
{
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
    return r;
}

CColor withAlpha(CColor c, uint8_t alpha)
{
    c.alpha = alpha;
    return c;
}

// Accepts null, because releaseHandler clears the driver's view pointers and they are null until
// createUpdateHandler has set them.
void showView(Pavo::CView* view, bool show)
{
    if (!view) return;
    view->setVisible(show);
    view->setDirty(true);
}
} // namespace

// ---- the driver ------------------------------------------------------------------------------

CUpdateNotification::CUpdateNotification(const CRect& size, COmbrinSession* session) : CView(size), session(session) {}

// The copy points at the same session and the same three views as the original; it creates none of
// its own and registers no timer here.
CUpdateNotification::CUpdateNotification(const CUpdateNotification& other)
    : CView(other), Pavo_Animation(other), IOmbrinSessionListener(other), CTimerObject(other), session(other.session),
      badge(other.badge), messageBox(other.messageBox), meter(other.meter)
{
}

CUpdateNotification::~CUpdateNotification()
{
    // The session may hold this object as the listener of a running download, so it must let go
    // before the object is gone.
    if (session) session->onGUIClosed();
    Pavo::RemoveTimerObject(this);
}

// Builds the driver and its three views, all hidden, and adds them to the frame. Returns null
// without a frame. A null session is accepted: the views exist, but no tick does anything. Pair it
// with releaseHandler.
CUpdateNotification* CUpdateNotification::createUpdateHandler(Pavo::CFrame* frame, const CPoint& position,
                                                              COmbrinSession* session)
{
    if (!frame) return nullptr;
    const CRect& fs = frame->getViewSize();
    const double W = fs.right - fs.left;
    const double H = fs.bottom - fs.top;
    // An earlier editor may have closed with the offer still open, leaving the session busy; the
    // reset lets this editor receive the offer. A session that is done stays done, so reopening
    // the editor doesn't ask again.
    if (session && !session->autoUpdateDone()) session->autoUpdateResetState();

    // The driver draws nothing of its own and sits outside the frame's area, where it can't cover
    // a control.
    auto* notification = new CUpdateNotification(CRect(-100, -100, -10, -10), session);
    notification->setVisible(false);
    frame->addView(notification);
    frame->bringViewToFront(notification);

    auto* badge = new CUpdateInfoIcon(CRect(0, 0, kBadgeWidth, kBadgeHeight).offset(position), notification);
    badge->setVisible(false);
    frame->addView(badge);

    // Covers the whole frame from its origin, so that clicks beside the dialog land on the box
    // too. Without a session the question kind is 0.
    auto* box = new CUpdateMessageBox(CRect(0, 0, W, H), notification, session ? session->getMode() : 0);
    box->setVisible(false);
    frame->addView(box);

    // The bottom right corner: in an 800 by 600 frame, from (680, 550) to (800, 600).
    auto* meter = new CProgressMeter(CRect(W - kMeterWidth, H - kMeterHeight, W, H), notification);
    meter->setVisible(false);
    frame->addView(meter);

    // Set last, so showPage and the listener methods can reach the views; nothing ticks the
    // session before this function returns to the GUI loop.
    notification->badge = badge;
    notification->messageBox = box;
    notification->meter = meter;
    return notification;
}

void CUpdateNotification::releaseHandler(CUpdateNotification* notification)
{
    if (!notification) return;
    for (Pavo::CView* v : {static_cast<Pavo::CView*>(notification->badge),
                           static_cast<Pavo::CView*>(notification->messageBox),
                           static_cast<Pavo::CView*>(notification->meter)})
        if (v) v->forget();
    // Cleared before the driver's own forget, so a listener call on a driver that lives on finds
    // null pointers, which showView, showPage and setDownloadProgress all check.
    notification->badge = nullptr;
    notification->messageBox = nullptr;
    notification->meter = nullptr;
    notification->forget();
}

bool CUpdateNotification::attached(Pavo::CView* parent)
{
    // The timer runs while the view is attached. removed stops it, and the destructor stops it
    // once more for a view that goes away without that call.
    Pavo::RegisterTimerObject(this, kTickMs, false);
    return CView::attached(parent);
}

bool CUpdateNotification::removed(Pavo::CView* parent)
{
    Pavo::RemoveTimerObject(this);
    return CView::removed(parent);
}

bool CUpdateNotification::isTypeOf(const char* name) const
{
    return sameName(name, "CUpdateNotification") || CView::isTypeOf(name);
}

void CUpdateNotification::onTimer(int)
{
    lastTick = Pavo::Pavo_getTicks();
    // The listener methods below are called from inside this call, which is why they may touch
    // views without a lock.
    if (session) session->handleAutoUpdate(this);
}

void CUpdateNotification::setUpdateAvailable()
{
    showView(badge, true);
}

void CUpdateNotification::setDownloadProgress(float fraction)
{
    if (!meter) return;
    // std::clamp would pass NaN through, so a value that isn't finite becomes 0 first. The meter
    // moves towards this target in its own draw.
    meter->setTarget(std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f);
    meter->setDirty(true);
}

// Puts the box in front of the user with the given page and hides the other two views, so the
// badge and the meter don't compete with it. The badge's click and both end-of-download events
// come through here.
void CUpdateNotification::showPage(int page)
{
    showView(badge, false);
    if (messageBox)
    {
        messageBox->setPage(page);
        showView(messageBox, true);
    }
    showView(meter, false);
}

void CUpdateNotification::setDownloadFinished()
{
    showPage(CUpdateMessageBox::kPageFinished);
}

void CUpdateNotification::setDownloadFailed()
{
    showPage(CUpdateMessageBox::kPageFailed);
}

// ---- the badge -------------------------------------------------------------------------------

CUpdateInfoIcon::CUpdateInfoIcon(const CRect& size, CUpdateNotification* notification)
    : CView(size), notification(notification)
{
    slow.duration = kSlowMs;
    pulse.duration = kPulseMs;
    slow.start();
}

// Draws the badge and asks for the next frame at once, so it keeps moving for as long as it is
// visible. Under the mouse it stands still at full size.
void CUpdateInfoIcon::draw(Pavo::CDrawContext* context)
{
    slow.tick();
    CRect r = inset(size, 2, 2);
    float s = 5.0f;
    if (!hovered)
    {
        const float p = pulse.tick();
        // Turns the pulse's position into a swing from 0 to 1. At p = 0.25, u is about 1: the 96
        // by 36 plate shrinks to 86.4 by 32.4 and s falls to 0. At p = 0.75, u is about 0: the
        // plate has its full size and s is 7, so it seems to rise off its shadow.
        const float u = 0.5f + 0.5f * std::sin(2.0f * 3.14f * p);
        s = (1.0f - u) * 7.0f;
        r = inset(r, 0.05 * r.width() * u, 0.05 * r.height() * u);
    }
    // The shadow reaches past the view: with s = 7 its right edge lies at 98 + 9 = 107 in a view
    // 100 wide, and the view's own clip would cut it off.
    context->resetClipRect();
    context->setFillColor(CColor(0, 0, 0, 180));
    context->drawRoundRect(CRect(r).offset(s + 2, s + 2), 5, Pavo::kDrawFilled);
    context->setFrameColor(CColor(255, 0, 0, 255));
    context->setFillColor(hovered ? CColor(40, 0, 0, 255) : CColor(20, 0, 0, 255));
    context->setLineWidth(2);
    context->drawRoundRect(r, 3, Pavo::kDrawFilledAndStroked);
    context->setDrawMode(Pavo::kAdditiveMode);
    context->setFont(Pavo::kNormalFont, 10, kBoldFace);
    context->setFontColor(CColor(255, 0, 0, 255));
    context->drawStringMultiline("Update\navailable", size, true, Pavo::kCenterText);
    // The additive mode was for the text alone; left on, it would carry over to whatever is drawn
    // next with this context.
    context->setDrawMode(Pavo::kAntialias);
    context->setMasterAlpha_32f(1.0f);
    // Restarting a finished animation is what makes the pulse loop.
    for (Pavo::Pavo_Animation* a : {&slow, &pulse})
        if (a->done()) a->start();
    setDirty(true);
}

long CUpdateInfoIcon::onMouseDown(const CPoint&, long)
{
    if (notification) notification->showPage(CUpdateMessageBox::kPageQuestion);
    // showPage has just hidden this badge, so it asks for no mouse tracking.
    return Pavo::kMouseHandledNoTrack;
}

long CUpdateInfoIcon::onMouseMoved(const CPoint&, long)
{
    hovered = true;
    setDirty(true);
    return Pavo::kMouseHandled;
}

long CUpdateInfoIcon::onMouseExited(const CPoint&, long)
{
    hovered = false;
    setDirty(true);
    return Pavo::kMouseHandled;
}

// ---- the message box -------------------------------------------------------------------------

CUpdateMessageBox::CUpdateMessageBox(const CRect& size, CUpdateNotification* notification, int questionKind)
    : CView(size), notification(notification), questionKind(questionKind)
{
    fadeIn.duration = kFadeInMs;
    flash.duration = kFlashMs;
    fadeIn.start();
    // The layout is worked out once, from the width and height alone, so it relies on the box
    // starting at the frame's origin. At 800 by 600 the dialog runs from (150.5, 200.5) to (649.5,
    // 399.5), and the buttons from y 349.5 to 379.5.
    const double W = size.width();
    const double H = size.height();
    const double left = W / 2 - kDialogWidth / 2;
    const double top = H / 2 - kDialogHeight / 2;
    // Onto pixel centres, so the one-pixel outlines stay sharp.
    dialog = CRect(std::floor(left) + 0.5, std::floor(top) + 0.5, std::floor(left + kDialogWidth) - 0.5,
                   std::floor(top + kDialogHeight) - 0.5);
    const double bTop = dialog.bottom - 50;
    const double bBottom = dialog.bottom - 20;
    const double cx = dialog.center().x;
    // Buttons 0 and 2 are OK and Cancel of the question page; button 1 is the single OK of the
    // other pages. The middle one can touch its neighbours because they are never drawn together.
    buttons[0] = CRect(dialog.left + 100, bTop, dialog.left + 100 + kButtonWidth, bBottom);
    buttons[1] = CRect(cx - kButtonWidth / 2, bTop, cx + kButtonWidth / 2, bBottom);
    buttons[2] = CRect(dialog.right - 100 - kButtonWidth, bTop, dialog.right - 100, bBottom);
}

void CUpdateMessageBox::setVisible(bool flag)
{
    // Restarted on hiding as well as on showing, so the next appearance fades in from the start.
    fadeIn.start();
    CView::setVisible(flag);
}

void CUpdateMessageBox::drawButton(Pavo::CDrawContext* context, const CRect& rect, const char* label,
                                   const CColor& color) const
{
    context->setLineWidth(2);
    context->setFrameColor(color);
    CRect r = rect;
    double labelSize = 20;
    // Tests the button's plain rectangle, not the enlarged one drawn below, so the highlight
    // matches the area onMouseDown accepts.
    if (insideWithEdges(rect, lastMouse))
    {
        context->setFillColor(withAlpha(color, 80));
        r = inset(r, -3, -3);
        context->drawRect(r, Pavo::kDrawFilledAndStroked);
        labelSize = 22;
    }
    else
    {
        context->setFillColor(withAlpha(color, 40));
        context->drawRoundRect(r, 6, Pavo::kDrawFilledAndStroked);
    }
    context->setFont(Pavo::kNormalFont, labelSize, kBoldFace);
    context->setFontColor(CColor(255, 255, 255, 255));
    context->drawString(label, r, true, Pavo::kCenterText);
}

// Paints a veil over the editor, then the dialog with the title, text and buttons of the current
// page. It asks for another frame just while the fade or the flash runs; otherwise mouse movement
// triggers the redraw.
void CUpdateMessageBox::draw(Pavo::CDrawContext* context)
{
    const float alpha = fadeIn.tick();
    // Without a flash u is 1 and the veil's alpha is 180 - 90 = 90. A flash starts near 180 and
    // sinks back to 90 within 100 ms.
    const float u = flashStarted ? flash.tick() : 1.0f;
    context->setMasterAlpha_32f(alpha);
    context->setFillColor(CColor(255, 255, 255, uint8_t(std::clamp(180.0f - 90.0f * u, 0.0f, 255.0f))));
    context->drawRect(size, Pavo::kDrawFilled);
    context->setFillColor(CColor(0, 0, 0, 230));
    context->drawRoundRect(dialog, 3, Pavo::kDrawFilled);
    const CRect title(dialog.left, dialog.top, dialog.right, dialog.top + 20);
    context->setFillColor(withAlpha(kDisplayTextColor, 80));
    context->drawRoundRect(title, 3, 3, 0, 0, Pavo::kDrawFilled);

    static const char* const kTitles[] = {"New version available", "Download finished", "Download failed"};
    // Keeps the index inside kTitles whatever page was set.
    const int p = std::clamp(page, 0, 2);
    context->setFont(Pavo::kNormalFont, 18, kRegularFace);
    context->setFontColor(kDisplayTextColor);
    context->drawString(kTitles[p], title, true, Pavo::kCenterText);

    context->setFont(Pavo::kNormalFont, 16, kRegularFace);
    context->setFontColor(CColor(255, 255, 255, 255));
    const CRect text(dialog.left, dialog.top + 30, dialog.right, dialog.top + 80);
    if (p == kPageQuestion)
    {
        context->drawString(questionKind == kModeOpenPage ? "Do you want to open the update page in your browser?"
                                                          : "Do you want to download the installer file to your Desktop?",
                            text, true, Pavo::kCenterText);
        drawButton(context, buttons[0], "OK", Pavo::kGreenCColor);
        drawButton(context, buttons[2], "Cancel", Pavo::kRedCColor);
    }
    else
    {
        context->drawStringMultiline(p == kPageFinished ? "Close your host-DAW and run the\ninstaller file that is "
                                                          "located on your desktop"
                                                        : "Download failed. The plugin will try it again later!",
                                     text, true, Pavo::kCenterText);
        drawButton(context, buttons[1], "OK", Pavo::kGreenCColor);
    }
    // The fade must not carry over to other views drawn with this context.
    context->setMasterAlpha_32f(1.0f);
    if (!fadeIn.done() || (flashStarted && !flash.done())) setDirty(true);
}

long CUpdateMessageBox::onMouseMoved(const CPoint& where, long)
{
    lastMouse = where;
    setDirty(true);
    return Pavo::kMouseHandled;
}

// Acts on the button under the mouse that belongs to the current page, and reports every click as
// handled, so the box behaves as modal within the editor.
long CUpdateMessageBox::onMouseDown(const CPoint& where, long)
{
    // A click beside the dialog closes nothing; it flashes the veil to point the user back to the
    // question.
    if (!insideWithEdges(dialog, where))
    {
        flash.start();
        flashStarted = true;
        setDirty(true);
        return Pavo::kMouseHandled;
    }
    CUpdateNotification* n = notification;
    COmbrinSession* session = n ? n->session : nullptr;
    // The page is tested too, because all three button rectangles exist on every page, drawn or
    // not.
    if (page == kPageQuestion && insideWithEdges(buttons[0], where))
    {
        if (session)
        {
            if (questionKind == kModeOpenPage)
            {
                showView(n->meter, false);
                // The browser takes over the download, so the session is told no; a yes would
                // start its own transfer.
                session->setDownloadConfirmation(false, n);
                // Only http and https addresses go out, and only through the OS layer's opener.
                const std::string address = session->getUpdateURL();
                Core::System::showURL(address.c_str());
            }
            else
            {
                // Takes back the target left by an earlier download before the meter is shown and
                // the new transfer starts.
                if (n->meter) n->meter->setTarget(0.0f);
                showView(n->meter, true);
                session->setDownloadConfirmation(true, n);
            }
        }
        setVisible(false);
        setDirty(true);
    }
    else if (page == kPageQuestion && insideWithEdges(buttons[2], where))
    {
        if (n)
        {
            // The badge returns after Cancel, so the user can reopen the question while this
            // editor is open.
            showView(n->badge, true);
            showView(n->meter, false);
        }
        setVisible(false);
        setDirty(true);
        if (session) session->setDownloadConfirmation(false, n);
    }
    else if (page != kPageQuestion && insideWithEdges(buttons[1], where))
    {
        // Closing the finished or failed page just hides it; the session isn't told.
        setVisible(false);
        setDirty(true);
    }
    return Pavo::kMouseHandled;
}

// ---- the progress meter ----------------------------------------------------------------------

CProgressMeter::CProgressMeter(const CRect& size, CUpdateNotification* notification)
    : CView(size), notification(notification)
{
}

void CProgressMeter::draw(Pavo::CDrawContext* context)
{
    CRect r = inset(size, 5, 5);
    // Eases towards the target: from 0 with a target of 1 the bar shows 0.1, 0.19, then 0.271. The
    // speed therefore follows the redraw rate, not the download.
    shown = shown + (target - shown) * kMeterEase;
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(shown > 0.0f)) shown = 0.0f;
    if (shown > 1.0f) shown = 1.0f;
    context->setFillColor(CColor(255, 255, 255, 128));
    context->setFrameColor(CColor(255, 255, 255, 255));
    context->setLineWidth(2);
    context->drawRoundRect(r, 2, Pavo::kDrawStroked);
    // Narrowed after the outline is drawn, so the frame keeps the full width and the filling alone
    // shows the fraction.
    r.right = r.left + (r.right - r.left) * shown;
    context->drawRoundRect(r, 2, Pavo::kDrawFilled);
    // With shown held to 0 to 1, the longest text is "DOWNLOAD\n100.00%", 16 characters and the
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, "DOWNLOAD\n%.2f%%", double(shown) * 100.0);
    context->setFont(Pavo::kNormalFont, 14, kBoldFace);
    context->setFontColor(CColor(0, 0, 0, 255));
    context->drawStringMultiline(text, size, true, Pavo::kCenterText);
    context->setFontColor(CColor(255, 255, 255, 255));
    context->drawStringMultiline(text, size, true, Pavo::kCenterText);
    // Redraws without waiting for a new report, since the bar has to go on easing between them.
    setDirty(true);
}

long CProgressMeter::onMouseMoved(const CPoint&, long)
{
    setDirty(true);
    return Pavo::kMouseHandled;
}

} // namespace Ombrin
