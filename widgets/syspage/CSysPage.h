#pragma once
// The hidden page of every window that the gear button shows in place of the effect's editor: the
// version and credit lines, the output limiter's release dial with its gain-reduction bar, and the
// Update and Support buttons.
// Thread contract: main thread. setLimiterGR runs on the main thread too: the shell hands it the
// gain the audio thread published.

#include "gui/control/CControl.h"
#include "gui/view/CViewContainer.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

#include <string>

namespace Ombrin
{
class COmbrinSession;
}

namespace Pavo
{

class Pavo_ActionButton;

class CCreditsView : public CView
{
public:
    static constexpr int kRows = 5;
    explicit CCreditsView(const CRect& size);
    void draw(CDrawContext* context) override;
    const char* getClassName() const override { return "CCreditsView"; }
    const std::string& getVersionText() const { return versionText; }
    const CRect& row(int i) const { return rows[i]; }

private:
    CRect rows[kRows];
    std::string versionText;
};

class CLimiterView : public CView
{
public:
    // The release dial: drawn as two arcs, dragged through the limiter view.
    class CCircDial : public Pavo_AnimKnob
    {
    public:
        CCircDial(const CRect& size, Arvo::ParameterProperty* property);
        void draw(CDrawContext* context) override;
    };

    CLimiterView(const CRect& size, Arvo::ParameterProperty* release);
    ~CLimiterView() override;

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    void setFrame(CFrame* frame) override;
    const char* getClassName() const override { return "CLimiterView"; }

    float getGain() const { return gain; }
    void setGain(float g) { gain = g; }
    CCircDial* getDial() const { return dial; }
    const CRect& getBarRect() const { return barRect; }

private:
    Arvo::ParameterProperty* release;
    float gain = 1.0f;
    CRect titleRect, labelRect, barRect;
    CCircDial* dial;
};

class CSysPage : public CViewContainer, public CControlListener
{
public:
    static constexpr long kTagUpdate = 0x55504454;  // 'UPDT'
    static constexpr long kTagSupport = 0x53505254; // 'SPRT'

    CSysPage(const CRect& size, CFrame* frame, Arvo::ParameterProperty* limiterRelease, const char* effectName,
             CBitmap* updateButton, CBitmap* supportButton);

    // The shell's gain-reduction feed while the page shows: deeper reduction at once, recovery by 0.3
    // of the remaining way per call.
    void setLimiterGR(float gain);
    void valueChanged(CControl* control) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    const char* getClassName() const override { return "CSysPage"; }

    CLimiterView* getLimiterView() const { return limiterView; }
    // The session whose server names the download page that Update opens; not owned, null: the
    // button does nothing.
    void setUpdateSession(Ombrin::COmbrinSession* session) { updateSession = session; }
    // The product section of the support file for this page's effect.
    std::string supportText() const;

protected:
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;

private:
    CLimiterView* limiterView = nullptr;
    const char* effectName;
    Ombrin::COmbrinSession* updateSession = nullptr;
};

} // namespace Pavo
