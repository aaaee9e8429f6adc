#pragma once
// The base of every widget that shows or edits a value: value, range and default, a tag and an
// optional listener, and bindings to parameter properties (edited, visible, enabled, readout).
// Edit gestures travel from here through the frame and the editor to the plug-in and the host.
// Thread contract: main thread, except parameterChanged, which runs on whatever thread changed the
// property and only sets flags and marks the control dirty there.

#include "core/params/ParameterChangeListener.h"
#include "gui/view/CView.h"

#include <cstddef>

namespace Arvo
{
class ParameterProperty;
}

namespace Pavo
{

class CControl;

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // Non-zero: the listener took a click with modifiers; the control never sees it.
    virtual long controlModifierClicked(CControl*, long) { return 0; }
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

class CControl : public CView, public Arvo::ParameterChangeListener
{
public:
    // The readout line holds at most this many bytes with its terminating zero.
    static constexpr size_t kReadoutTextSize = 128;

    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    bool isDirty() const override;
    void setDirty(bool flag = true) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseEntered(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    bool isTypeOf(const char* name) const override;

    virtual void doIdleStuff() {}
    virtual void setValue(float value) { this->value = value; }
    virtual float getValue() const { return static_cast<float>(value); }
    virtual void setMin(float v) { vmin = v; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    virtual float getMax() const { return vmax; }
    virtual void setOldValue(float v) { oldValue = v; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    virtual float getDefaultValue() const;
    virtual void bounceValue();
    virtual bool checkDefaultValue(long buttons);
    virtual void setTag(long t) { tag = t; }
    virtual long getTag() const { return tag; }
    virtual void beginEdit();
    virtual void endEdit();
    virtual void performEdit();
    virtual void beginEdit(Arvo::ParameterProperty* property);
    virtual void endEdit(Arvo::ParameterProperty* property);
    virtual void performEdit(Arvo::ParameterProperty* property);
    virtual CControlListener* getListener() const { return listener; }
    virtual void setListener(CControlListener* l) { listener = l; }
    virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
    virtual void copyBackOffset();
    virtual void setWheelInc(float inc) { wheelInc = inc; }
    virtual float getWheelInc() const { return wheelInc; }
    virtual void setAttachedProperty(Arvo::ParameterProperty* property);
    virtual Arvo::ParameterProperty* getAttachedProperty() const { return attachedProperty; }
    void parameterChanged(Arvo::ParameterProperty* property) override;
    virtual void setReadoutProperty(Arvo::ParameterProperty* property) { readoutProperty = property; }
    virtual void updateReadout();
    virtual void setVisibleProperty(Arvo::ParameterProperty* property);

    const CPoint& getBackOffset() const { return backOffset; }
    const char* getReadoutText() const { return readoutText; }
    Arvo::ParameterProperty* getVisibleProperty() const { return visibleProperty; }
    Arvo::ParameterProperty* getEnabledProperty() const { return enabledProperty; }

    // The text of a text property (unit type 11), cut to capacity - 1 bytes; false without one.
    static bool copyTextProperty(const Arvo::ParameterProperty* property, char* out, size_t capacity);

protected:
    // Subclasses that follow an enabled property register the control with it themselves.
    void setEnabledProperty(Arvo::ParameterProperty* property) { enabledProperty = property; }

    CControlListener* listener;
    long tag;
    float oldValue = -1.0f;
    float defaultValue = 0.5f;
    double value = 0.0;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;
    CPoint backOffset;
    char readoutText[kReadoutTextSize] = {};
    Arvo::ParameterProperty* readoutProperty = nullptr;
    Arvo::ParameterProperty* visibleProperty = nullptr;
    Arvo::ParameterProperty* enabledProperty = nullptr;
    Arvo::ParameterProperty* attachedProperty = nullptr;
};

} // namespace Pavo
