#pragma once
// The filmstrip knob every editor uses: a vertical drag (finer with Shift or the right button), an
// optional snap zone and integer steps, a circular hit area, a picture that eases towards values set
// from outside, and two neighbouring frames cross-faded in a picture of its own.
// Thread contract: main thread, except parameterChanged (any thread), which only stores the new value
// and marks the knob dirty.

#include "gui/control/CControl.h"

namespace Pavo
{

class CBitmap;

class Pavo_AnimKnob : public CControl
{
public:
    // The construction record of the editors' builders.
    struct CInfo
    {
        CRect rect;
        long tag = 0;
        Pavo_AnimKnob* created = nullptr;
        Arvo::ParameterProperty* property = nullptr;
        Arvo::ParameterProperty* enabledProperty = nullptr;
        long frames = 0;
        double frameHeight = 0;
        CBitmap* bitmap = nullptr;
        CPoint backOffset;
        bool useSnap = false;
        float snapSize = 0.03f;
        float snapPoint = 0.5f;
        float zoomFactor = 10.0f;
        float hitRadius = 0; // 0: half the width
        bool circularHitTest = true;
        bool resetToDefaultOnRelease = false;
        bool useSteps = false;
        int numSteps = 10;
        bool easeDisplay = false;
        Arvo::ParameterProperty* furtherProperty = nullptr;

        Pavo_AnimKnob* createObject();
    };

    static constexpr float kDefaultDragRange = 200.0f;
    // How far the picture moves towards an outside change per draw.
    static constexpr float kFadeTime = 0.5f;

    Pavo_AnimKnob(const CRect& size, CControlListener* listener, long tag, long frames, double frameHeight,
                  CBitmap* filmstrip, const CPoint& backOffset, Arvo::ParameterProperty* property = nullptr);
    explicit Pavo_AnimKnob(const CInfo& info);
    Pavo_AnimKnob(const Pavo_AnimKnob& other);
    ~Pavo_AnimKnob() override;

    void setSnapPoint(float p) { snapPoint = p; }
    void setSnapSize(float s) { snapSize = s; }
    void setUseSnap(bool on) { useSnap = on; }
    void setRange(float pixels) { dragRange = pixels; }
    void setZoomFactor(float z) { zoomFactor = z; }
    void setCircularHitTest(bool on) { circularHitTest = on; }
    void setHitRadius(int r) { hitRadius = r; }
    void setEaseDisplay(bool on) { easeDisplay = on; }
    void setUseSteps(bool on);
    void setNumSteps(int n) { numSteps = n; }
    virtual float getMouseMoveDelta(const CPoint& first, const CPoint& now) const { return float(first.y - now.y); }

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    void setVisible(bool flag) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onKeyDown(PavoKeyCode& key) override;
    bool hitTest(const CPoint& where, long buttons = -1) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    void setFrame(CFrame* frame) override { CView::setFrame(frame); }
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new Pavo_AnimKnob(*this); }
    const char* getClassName() const override { return "Pavo_AnimKnob"; }
    void setValue(float value) override;
    void setAttachedProperty(Arvo::ParameterProperty* property) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;

    float getShownValue() const { return shownValue; }
    long getFrameCount() const { return frames; }

private:
    void init(long frameCount, double oneFrame, CBitmap* filmstrip);
    void bind(Arvo::ParameterProperty* property);
    // Writes the current value to the attached property (plain step with steps on) and reports it.
    void publishValue();
    // Wheel and arrow keys: moves the value by step, bounded, as one edit gesture when it changed.
    bool stepBy(float step);
    float normalizedFromProperty(const Arvo::ParameterProperty* property) const;

    long frames = 0;
    double frameHeight = 0;
    float snapPoint = 0.5f;
    float snapSize = 0.03f;
    bool useSnap = false;
    float zoomFactor = 10.0f;
    float dragRange = kDefaultDragRange;
    float currentRange = kDefaultDragRange;
    float valuePerPixel = 0;
    float startValue = 0;
    CPoint firstPoint;
    CPoint lastPoint{-1, -1};
    long pressButtons = 0;
    bool dragging = false;
    bool mouseDown = false;
    int hitRadius = 0;
    bool circularHitTest = true;
    bool resetToDefaultOnRelease = false;
    bool useSteps = false;
    int numSteps = 10;
    bool easeDisplay = false;
    float shownValue = 0;
    Arvo::ParameterProperty* furtherProperty = nullptr;
    CBitmap* picture = nullptr;
};

} // namespace Pavo
