#pragma once
// The update session's face inside the plug-in window: an invisible driver view that ticks the
// session every 15 ms and hears its events, a pulsing "Update available" badge, an in-window
// message box (the question, download finished, download failed) and a download progress meter.
// All four start hidden; the session's events and the user's clicks show and hide them.
// Thread contract: main thread only. The session delivers every event from inside
// handleAutoUpdate, which the driver calls from its timer, so no event crosses threads here.

#include "gui/editor/Animation.h"
#include "gui/editor/TimerService.h"
#include "gui/view/CView.h"
#include "update/OmbrinSessionListener.h"

#include "graphics/base/DisplayColors.h"

namespace Pavo
{
class CFrame;
}

namespace Ombrin
{

class COmbrinSession;
class CUpdateInfoIcon;
class CUpdateMessageBox;
class CProgressMeter;

// The message box's title colour: the display text colour every editor draws with.
using ::kDisplayTextColor;

class CUpdateNotification : public Pavo::CView,
                            public Pavo::Pavo_Animation,
                            public IOmbrinSessionListener,
                            private Pavo::CTimerObject
{
public:
    static constexpr int kTickMs = 15;

    // Main thread, while the window is built: adds the four views to the frame (which takes over
    // the creator's reference of each) and returns the driver. session may be null.
    static CUpdateNotification* createUpdateHandler(Pavo::CFrame* frame, const Pavo::CPoint& position,
                                                    COmbrinSession* session);
    // Main thread, after the frame let go of the views without releasing them: drops the
    // creator's reference of all four; the driver's destructor tells the session the GUI closed.
    static void releaseHandler(CUpdateNotification* notification);

    CUpdateNotification(const Pavo::CRect& size, COmbrinSession* session);
    CUpdateNotification(const CUpdateNotification& other);
    ~CUpdateNotification() override;

    bool attached(Pavo::CView* parent) override;
    bool removed(Pavo::CView* parent) override;
    void draw(Pavo::CDrawContext*) override {}
    bool isTypeOf(const char* name) const override;
    Pavo::CView* newCopy() const override { return new CUpdateNotification(*this); }
    const char* getClassName() const override { return "CUpdateNotification"; }

    bool isOmbrinHandlerType() override { return true; }
    void* getSystemWindow() override { return nullptr; }
    void setUpdateAvailable() override;
    void setDownloadProgress(float fraction) override;
    void setDownloadFinished() override;
    void setDownloadFailed() override;

    COmbrinSession* getSession() const { return session; }
    CUpdateInfoIcon* getBadge() const { return badge; }
    CUpdateMessageBox* getMessageBox() const { return messageBox; }
    CProgressMeter* getMeter() const { return meter; }

private:
    friend class CUpdateInfoIcon;
    friend class CUpdateMessageBox;
    void onTimer(int elapsedMs) override;
    // Hides the badge and the meter and shows the message box on the page.
    void showPage(int page);

    COmbrinSession* session;
    CUpdateInfoIcon* badge = nullptr;
    CUpdateMessageBox* messageBox = nullptr;
    CProgressMeter* meter = nullptr;
};

class CUpdateInfoIcon : public Pavo::CView
{
public:
    CUpdateInfoIcon(const Pavo::CRect& size, CUpdateNotification* notification);

    void draw(Pavo::CDrawContext* context) override;
    long onMouseDown(const Pavo::CPoint& where, long buttons) override;
    long onMouseMoved(const Pavo::CPoint& where, long buttons) override;
    long onMouseExited(const Pavo::CPoint& where, long buttons) override;
    bool isHovered() const { return hovered; }

private:
    CUpdateNotification* notification;
    Pavo::Pavo_Animation slow;
    Pavo::Pavo_Animation pulse;
    bool hovered = false;
};

class CUpdateMessageBox : public Pavo::CView
{
public:
    enum Page : int
    {
        kPageQuestion = 0,
        kPageFinished = 1,
        kPageFailed = 2
    };
    // The session's mode whose question opens the product page instead of downloading.
    static constexpr int kModeOpenPage = 2;

    CUpdateMessageBox(const Pavo::CRect& size, CUpdateNotification* notification, int questionKind);

    void draw(Pavo::CDrawContext* context) override;
    void setVisible(bool flag) override;
    long onMouseDown(const Pavo::CPoint& where, long buttons) override;
    long onMouseMoved(const Pavo::CPoint& where, long buttons) override;

    void setPage(int p) { page = p; }
    int getPage() const { return page; }
    const Pavo::CRect& getDialogRect() const { return dialog; }
    // 0: A (left), 1: B (centre), 2: C (right).
    const Pavo::CRect& getButtonRect(int index) const { return buttons[index]; }

private:
    void drawButton(Pavo::CDrawContext* context, const Pavo::CRect& rect, const char* label,
                    const Pavo::CColor& color) const;

    Pavo::Pavo_Animation fadeIn;
    Pavo::Pavo_Animation flash;
    bool flashStarted = false;
    Pavo::CRect dialog;
    CUpdateNotification* notification;
    Pavo::CRect buttons[3];
    Pavo::CPoint lastMouse{-1, -1};
    int page = kPageQuestion;
    int questionKind;
};

class CProgressMeter : public Pavo::CView
{
public:
    CProgressMeter(const Pavo::CRect& size, CUpdateNotification* notification);

    void draw(Pavo::CDrawContext* context) override;
    long onMouseMoved(const Pavo::CPoint& where, long buttons) override;
    void setTarget(float value) { target = value; }
    float getTarget() const { return target; }
    float getShown() const { return shown; }
    void restart() { shown = 0.0f; target = 0.0f; }

private:
    CUpdateNotification* notification;
    float shown = 0.0f;
    float target = 0.0f;
};

} // namespace Ombrin
