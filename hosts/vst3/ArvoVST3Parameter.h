// One property of the instance published as a VST 3 parameter.
#pragma once

#include "core/params/ParameterChangeListener.h"
#include "core/params/ParameterProperty.h"
#include "platform/vst3/Parameter.h"

#include <atomic>

class ArvoVST3Parameter : public Steinberg::Vst::Parameter, public Arvo::ParameterChangeListener
{
public:
    enum class Kind
    {
        Plain,
        ProgramChange,
        Bypass
    };

    // Main thread. Registers as the property's listener (told at once) and takes its titles and flags.
    ArvoVST3Parameter(Arvo::ParameterProperty* property, Steinberg::Vst::ParamID id, Kind kind,
                      Steinberg::int32 stepCount);

    // Any thread; never allocates: the value the controller shows (what the host last set through the
    // controller or sent to process, until the property changes; then the property's own, normalised in
    // its range of now). While the editor's own gesture runs, host values are ignored.
    Steinberg::Vst::ParamValue getNormalized() override;
    bool setNormalized(Steinberg::Vst::ParamValue value) override;
    // Main thread.
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) override;
    bool fromString(const Steinberg::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) override;

    // Whichever thread changed the property.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    bool isEditing() const { return edit.load(std::memory_order_relaxed); }
    void setEditing(bool on) { edit.store(on, std::memory_order_relaxed); }
    bool wasChangedWhileEditing() const { return changed.load(std::memory_order_relaxed); }
    // Audio thread: the value the host sent, kept beside the property's own.
    void storeNormalized(Steinberg::Vst::ParamValue value)
    {
        known.store(value, std::memory_order_relaxed);
        shown.store(value, std::memory_order_relaxed);
    }
    // What the host last sent, or once the property changed, its normalised value now.
    Steinberg::Vst::ParamValue knownNormalized() const
    {
        return orProperty(known.load(std::memory_order_relaxed));
    }
    // Main thread: the host set the value through the controller; the instance follows only through
    // process, but the controller reports what the host set.
    void showNormalized(Steinberg::Vst::ParamValue value) { shown.store(value, std::memory_order_relaxed); }
    Arvo::ParameterProperty* getProperty() const { return property; }

private:
    // A property's range may move with another property's value while its own value stays, and no
    // listener hears of that: a normalised value taken from the property is never kept, it is read anew.
    static constexpr Steinberg::Vst::ParamValue kFollowProperty = -1.0;
    Steinberg::Vst::ParamValue orProperty(Steinberg::Vst::ParamValue v) const
    {
        return v == kFollowProperty ? property->getCurrentValue_normalized() : v;
    }

    std::atomic<bool> changed{false};
    std::atomic<bool> edit{false};
    // Written by the listener on whichever thread changed the property, by the audio thread and by
    // the controller: atomics, never the base's plain double. kFollowProperty: the property's value.
    std::atomic<Steinberg::Vst::ParamValue> known{kFollowProperty};
    std::atomic<Steinberg::Vst::ParamValue> shown{kFollowProperty};
    Arvo::ParameterProperty* property;
};
