#pragma once
// A band's mute and solo switches side by side: a click toggles one of them, and its picture
// cross-fades between off and on over successive redraws.
// Thread contract: main thread, except parameterChanged, which runs on whatever thread changed the
// property (the effect writes the switches back from its solo logic): it only stores the state and
// marks the view dirty.

#include "core/params/ParameterChangeListener.h"
#include "gui/view/CView.h"

#include <atomic>

namespace Arvo
{
class ParameterProperty;
}

namespace Pavo
{

class CSoloMuteControl : public CView, private Arvo::ParameterChangeListener
{
public:
    // Opacity steps per redraw of the cross-fade, and the inset of the clickable part of each area.
    static constexpr int kFadeStep = 20;
    static constexpr int kOpaque = 255;
    static constexpr double kClickInset = 3;

    // Each bitmap holds two frames stacked: off above, on below.
    CSoloMuteControl(const CRect& size, CBitmap* soloBitmap, CBitmap* muteBitmap, Arvo::ParameterProperty* solo,
                     Arvo::ParameterProperty* mute);
    ~CSoloMuteControl() override;

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    const char* getClassName() const override { return "CSoloMuteControl"; }

    const CRect& getMuteArea() const { return muteArea; }
    const CRect& getSoloArea() const { return soloArea; }
    bool isSoloOn() const { return soloOn.load(std::memory_order_relaxed); }
    bool isMuteOn() const { return muteOn.load(std::memory_order_relaxed); }
    int getSoloOpacity() const { return soloOpacity; }
    int getMuteOpacity() const { return muteOpacity; }

private:
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void showText(const CPoint& where);
    static CRect inset(const CRect& r);

    Arvo::ParameterProperty* soloProperty;
    Arvo::ParameterProperty* muteProperty;
    CBitmap* soloBitmap;
    CBitmap* muteBitmap;
    CRect muteArea;
    CRect soloArea;
    std::atomic<bool> soloOn{false};
    std::atomic<bool> muteOn{false};
    int soloOpacity = 0;
    int muteOpacity = 0;
};

} // namespace Pavo
