#pragma once
// The two-state picture button: the upper frame of its bitmap shows "off", the lower one "on". Bound
// to a property (writes 1 or 0 inside one edit gesture and follows it), to a listener under a tag, or
// to both; a toggle or a momentary button, optionally cross-fading between its frames.
// Thread contract: main thread, except parameterChanged (any thread), which only stores the state
// and marks the button dirty.

#include "gui/control/CControl.h"

namespace Pavo
{

class Pavo_ActionButton : public CControl
{
public:
    enum ActionStyle : long
    {
        kMomentary = 0,
        kToggle = 1
    };
    // A full fade takes this long at speed 1.
    static constexpr float kFadeRate = 6.0f;

    Pavo_ActionButton(const CRect& size, Arvo::ParameterProperty* property, CBitmap* bitmap, int frameHeight,
                      bool fade, float fadeSpeed);
    Pavo_ActionButton(const CRect& size, CControlListener* listener, long tag, CBitmap* bitmap, int frameHeight,
                      bool fade, float fadeSpeed);
    Pavo_ActionButton(const Pavo_ActionButton& other);
    ~Pavo_ActionButton() override;

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new Pavo_ActionButton(*this); }
    const char* getClassName() const override { return "Pavo_ActionButton"; }
    void setValue(float value) override;
    void beginEdit() override;
    void endEdit() override;
    void setAttachedProperty(Arvo::ParameterProperty* property) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;
    virtual void setOffset(const CPoint& offset) { sourceOffset = offset; }

    void setKnobActionStyle(long style) { actionStyle = style; }
    bool isOn() const { return on; }
    float getFadeAlpha() const { return fadeAlpha; }
    const CRect& getButtonRect() const { return buttonRect; }

private:
    void computeButtonRect();

    CRect buttonRect;
    bool on = false;
    long actionStyle = kToggle;
    int frameHeight = 0;
    float fadeAlpha = 0;
    long lastChange = 0;
    bool fade = false;
    float fadeSpeed = 1.0f;
    CPoint sourceOffset;
};

} // namespace Pavo
