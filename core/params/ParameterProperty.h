#pragma once
// One plug-in parameter: identity, range and curve, current and default value, how it is shown, and
// the listeners told of each change. Owned by the effect's CPropertyManager; never owns its listeners.

#include "core/params/IPluginParameter.h"
#include "core/params/ParameterChangeListener.h"
#include "core/params/ParameterHandOver.h"
#include "core/params/ParameterListenerList.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"
#include "core/text/CString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Arvo
{

class ParameterChangeListener;
class ParameterProperty;

// Rendering flags of getStringFromValue.
constexpr long kTextAppendUnit = 1;
constexpr long kTextWithName = 2;
constexpr long kTextNoDecimals = 4;

// Every value text fits a buffer of this size: long name, ": ", value and unit.
constexpr size_t kParameterTextSize = 256;

// Text hooks write the whole value text into a buffer of kParameterTextSize bytes.
using ParameterTextHook = void (*)(float value, char* text, bool appendUnit);
using ParameterTextHookWithData = void (*)(const ParameterProperty* property, char* text, bool appendUnit,
                                           void* data, float value);
class IParameterTextRenderer
{
public:
    virtual void renderParameterText(char* text, bool appendUnit, float value) = 0;

protected:
    ~IParameterTextRenderer() = default;
};

// Threads: values are set from the audio thread (host automation) and the main thread (GUI, state);
// setting a value never allocates or locks. In an effect's registry the listeners registered while the
// effect is built (its own, which touch DSP state) run on the audio thread while processing runs and
// at once while it is off; every other listener runs on the thread that set the value. Everything
// else (names, range, hooks, listener registration) belongs to the main thread.
class ParameterProperty : public IPluginParameter
{
public:
    ParameterProperty();
    ParameterProperty(const ParameterProperty&) = delete;

    // IPluginParameter
    const Core::IString* getParameterID() const override { return &id_; }
    const Core::IString* getParameterName() const override { return &longName_; }
    const Core::IString* getScaleUnit() const override { return &unitText_; }
    double getNormalized() const override;
    void setNormalized(double normalized) override;
    void getStringFromValue(double value, Core::IString* out) const override;
    bool setValueFromString(const Core::IString* text) override;
    double normalize(double plain) const override;
    double denormalize(double normalized) const override;
    long getParameterFlags() const override { return 0; }
    double getDefaultValueNormalized() const override;

    virtual ~ParameterProperty();
    virtual void setParamLongName(const char* name);
    virtual void getParamLongName(char* out) const; // out holds 128 bytes
    virtual const char* getParamLongName() const;
    virtual void setParamShortName(const char* name);
    virtual void getParamShortName(char* out) const; // out holds 64 bytes
    virtual const char* getParamShortName() const;
    virtual void setID(const char* id);
    virtual const char* getID() const;
    virtual void getUnitName(char* out) const; // out holds 64 bytes
    virtual const char* getUnitName() const;
    virtual void setUnitType(int32_t unitType);
    virtual int32_t getUnitType() const;
    virtual float getMin() const;
    virtual float getMax() const;
    virtual void setMin(float minimum);
    virtual void setMax(float maximum);
    virtual void AddListener(ParameterChangeListener* listener, bool notifyNow);
    // Waits for a notification running on another thread, so the listener may be destroyed right
    // after; never call it holding a lock that a listener takes.
    virtual void ForgetListener(ParameterChangeListener* listener);
    virtual void setValue_Normalized(float normalized);
    virtual void setValue_Normalized(ParameterChangeListener* sender, float normalized);
    virtual void setValue(float value);
    virtual void setValue(ParameterChangeListener* sender, float value);
    // Reads a typed display text back into a value; the text is data, never a format.
    virtual void setValue(const char* text);
    virtual void setValueToDefault();
    virtual void setDefaultValue(float value);
    virtual double getDefaultValue_normalized();
    virtual double getDefaultValue_normalized() const;
    virtual float getDefaultValue() const;
    virtual void setCurve(float curve);
    virtual float getCurve() const;
    virtual int getCurrentValue_asINT() const;
    virtual bool getCurrentValue_asBOOL() const;
    virtual double getCurrentValue_normalized() const;
    virtual float getCurrentValue() const;
    virtual void setAutomationAllowed(bool allowed);
    virtual bool isAutomateable() const;
    virtual void setup(const ParameterPropertySetup* row);
    virtual void* getDataPointer() const;
    // text holds kParameterTextSize bytes; flags combine the kText... bits.
    virtual void getStringFromValue(float value, char* text, long flags) const;

    // Copies identity, range, unit, curve and default, then sets the other's value (and notifies).
    ParameterProperty& operator=(const ParameterProperty& other);

    // Keeps setValue(0) from being ambiguous between the number and the text forms.
    void setValue(int value) { setValue(static_cast<float>(value)); }

    // The current value moved by a modulation amount in -1..1; the stored value stays.
    float getCurrentValueModified(float amount) const;

    int64_t getNumericID() const { return numericId_; }
    // Position among the registry's automatable parameters, -1 when not automatable.
    int64_t getAutomationIndex() const { return automationIndex_; }

    void setTextHook(ParameterTextHook hook) { textHook_ = hook; }
    void setTextHookWithData(ParameterTextHookWithData hook) { textHookWithData_ = hook; }
    void setTextHookObject(IParameterTextRenderer* renderer) { textHookObject_ = renderer; }
    // For a text parameter the data is its owner's text buffer of textCapacity bytes; typed texts are
    // copied into it only within that capacity (0: the data is not a text buffer).
    void setDataPointer(void* data, size_t textCapacity = 0)
    {
        data_ = data;
        dataCapacity_ = textCapacity;
    }
    size_t getDataCapacity() const { return dataCapacity_; }

    // The registry's bulk-load bracket mutes listeners and then tells each of them once.
    bool getNotifySwitch() const { return notify_.load(std::memory_order_relaxed); }
    void setNotifySwitch(bool on) { notify_.store(on, std::memory_order_relaxed); }
    // Tells every listener (last registered first) when the notify switch is on.
    void notifyListeners(const ParameterChangeListener* sender = nullptr);

    int listenerCount() const { return listeners_.size(); }

private:
    friend class CPropertyManager;

    // Audio thread: tells the effect's listeners of a change another thread handed over.
    void deliverPending();

    float clamp(float value) const;
    float curve(float normalized) const;
    float inverseCurve(float plain) const;
    void store(float value) { current_.store(value, std::memory_order_relaxed); }
    float lo() const { return minimum_.load(std::memory_order_relaxed); }
    float hi() const { return maximum_.load(std::memory_order_relaxed); }
    float k() const { return curve_.load(std::memory_order_relaxed); }

    int64_t numericId_ = 0;
    int64_t automationIndex_ = -1;
    ParameterTextHook textHook_ = nullptr;
    ParameterTextHookWithData textHookWithData_ = nullptr;
    IParameterTextRenderer* textHookObject_ = nullptr;
    Core::CStringBufferd<64> id_;
    Core::CStringBufferd<128> longName_;
    Core::CStringBufferd<64> shortName_;
    Core::CStringBufferd<64> unitText_;
    int32_t unitType_ = kUnitPercent;
    // Range and curve are read by the audio thread's value changes while the main thread may move
    // them; like the value they are relaxed atomics, which cost nothing on the platforms we build for.
    std::atomic<float> minimum_{0.f};
    std::atomic<float> maximum_{1.f};
    float default_ = 0.f;
    // Written by one thread while another reads it; relaxed atomics cost nothing here.
    std::atomic<float> current_{0.f};
    std::atomic<float> curve_{0.f};
    ParameterListenerList listeners_;
    bool automatable_ = true;
    void* data_ = nullptr;
    size_t dataCapacity_ = 0;
    std::atomic<bool> notify_{true};
    // The registry's hand-over; null for a property outside a registry (its listeners run at once).
    ParameterHandOver* handOver_ = nullptr;
    std::atomic<bool> pending_{false};
};

} // namespace Arvo
