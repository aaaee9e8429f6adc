#pragma once
// The response's envelope laid over the scope: three handles (start, attack and release points) and
// two bent segments between them. Dragging a handle sets its level and time, dragging a segment up or
// down bends it; the seven envelope rows of the effect are edited through the frame's gestures, and
// the listener (the editor) hears the end of every gesture so that the response is rebuilt.
// Thread contract: main thread, except parameterChanged (any thread), which only marks the points
// stale and the view dirty; the points are recomputed on the main thread before use.

#include "gui/control/CControl.h"

#include <atomic>

namespace Pavo
{

class CFXImpulseEnvelope : public CControl
{
public:
    static constexpr long kTag = 0x454E56; // 'ENV'
    enum Element
    {
        kNone = -1,
        kStartPoint = 0,
        kAttackSegment,
        kAttackPoint,
        kReleaseSegment,
        kReleasePoint,
        kElementCount
    };

    CFXImpulseEnvelope(const CRect& size, Arvo::ParameterProperty* startLevel, Arvo::ParameterProperty* attackLevel,
                       Arvo::ParameterProperty* attackCurve, Arvo::ParameterProperty* attackTime,
                       Arvo::ParameterProperty* releaseLevel, Arvo::ParameterProperty* releaseCurve,
                       Arvo::ParameterProperty* releaseTime);
    CFXImpulseEnvelope(const CFXImpulseEnvelope& other);
    ~CFXImpulseEnvelope() override;

    void updatePoints();
    // The element under p, or kNone.
    int hitTest(const CPoint& p);

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseEntered(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXImpulseEnvelope(*this); }
    const char* getClassName() const override { return "CFXImpulseEnvelope"; }
    void parameterChanged(Arvo::ParameterProperty* property) override;

    const CPoint& getPoint(int element);
    const CRect& getHandle(int element);
    CRect getDrawingArea() const { return CRect(left, top, right, bottom); }
    int getDragged() const { return dragged; }
    int getHovered() const { return hovered; }

private:
    struct Record
    {
        CRect handle;
        CPoint point;
        Arvo::ParameterProperty* level = nullptr;
        Arvo::ParameterProperty* time = nullptr;
        Arvo::ParameterProperty* curve = nullptr;
    };
    void listen();
    void refreshIfStale();
    void showReadout(int element);
    // The gesture of an element: its curve, level and time properties, those it has, in that order.
    template <class F> void forEachProperty(int element, F&& f);

    Record records[kElementCount];
    float attackTime = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool ready = false;
    std::atomic<bool> stale{false};
    int dragged = kNone;
    int hovered = kNone;
    CPoint downPoint;
    float downCurve = 0.5f;
    float working = 0.5f;
    float sensitivity = 0;
    float direction = 1;
    long buttonState = 0;
    CPoint lastMouse;
};

} // namespace Pavo
