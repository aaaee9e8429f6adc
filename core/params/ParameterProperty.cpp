/*
 * Holds one parameter's plain value and converts it to and from a 0..1 position through a curve
 * over its range. The value setters limit their input, store it and then call notifyListeners, so
 * a listener that reads the property back sees the new value. If the hand-over says the audio
 * thread must do the DSP work, only the other listeners run at once; a flag on the property and a
 * count in the hand-over keep the change until deliverPending runs. Value, range and curve are
 * relaxed atomics, while names, unit, default and the automation switch are plain members.
 */
#include "core/params/ParameterProperty.h"

#include "core/params/ParameterChangeListener.h"

#include <climits>
#include <cmath>

namespace Arvo
{

// Both percent types share one text, as do gain and decibel. An unlisted type yields an empty
// text, not null, so callers can copy the result unchecked.
const char* unitTextForType(int32_t unitType)
{
    switch (unitType)
    {
    case kUnitMilliseconds:
        return "ms";
    case kUnitPercent:
    case kUnitPlainPercent:
        return "%";
    case kUnitGain:
    case kUnitDecibel:
        return "dB";
    case kUnitHertz:
        return "Hz";
    default:
        return "";
    }
}

ParameterProperty::ParameterProperty()
{
    // Makes the text match the default unit type, so a property that never gets a setUnitType call
    // already shows "%".
    unitText_.set(unitTextForType(unitType_));
}

ParameterProperty::~ParameterProperty() = default;

// An inverted range (minimum above maximum) limits to maximum..minimum. NaN never gets through: it
// would survive every later clamp and reach the DSP, so it reads as the range start.
float ParameterProperty::clamp(float value) const
{
    // Both ends are read once into locals because another thread may move them between the
    // comparisons. With minimum 10 and maximum 0, a value of 12 becomes 10 and NaN also becomes
    // 10.
    const float minimum = lo(), maximum = hi();
    if (std::isnan(value)) return minimum;
    const float low = minimum <= maximum ? minimum : maximum;
    const float high = minimum <= maximum ? maximum : minimum;
    return value < low ? low : (value > high ? high : value);
}

float ParameterProperty::curve(float x) const
{
    const float k = this->k(), minimum = lo(), maximum = hi();
    // Both branches map 0 to 0 and 1 to 1, and k = 0 gives a straight line. A negative k lifts the
    // middle and a positive one lowers it: x = 0.5 gives about 0.667 for k = -1 and about 0.333
    // for k = 1.
    float f = k < 0.f ? (1.f - k) * x / (1.f - k * x) : 1.f - (1.f + k) * (1.f - x) / (k * (1.f - x) + 1.f);
    return minimum + (maximum - minimum) * f;
}

float ParameterProperty::inverseCurve(float plain) const
{
    const float minimum = lo(), span = hi() - minimum;
    if (span == 0.f) return 0.f; // an empty range has no position; read it as the start
    const float k = this->k();
    const float c = (plain - minimum) / span;
    // The formulas swap sides against curve(): each sign of k needs the algebraic inverse of its
    // own branch. For k = 1, c = 1/3 gives (2/3) / (4/3) = 0.5, the position curve() started from.
    // Nothing is limited here, so a plain value outside the range gives a position outside 0..1.
    return k > 0.f ? (1.f + k) * c / (1.f + k * c) : 1.f - (1.f - k) * (1.f - c) / (1.f - k * (1.f - c));
}

double ParameterProperty::getNormalized() const
{
    return getCurrentValue_normalized();
}

void ParameterProperty::setNormalized(double normalized)
{
    setValue_Normalized(static_cast<float>(normalized));
}

bool ParameterProperty::setValueFromString(const Core::IString*)
{
    return false;
}

double ParameterProperty::normalize(double plain) const
{
    return inverseCurve(static_cast<float>(plain));
}

double ParameterProperty::denormalize(double normalized) const
{
    return curve(static_cast<float>(normalized));
}

double ParameterProperty::getDefaultValueNormalized() const
{
    return getDefaultValue_normalized();
}

void ParameterProperty::setParamLongName(const char* name)
{
    longName_.set(name);
}

void ParameterProperty::getParamLongName(char* out) const
{
    longName_.copyTo(out);
}

const char* ParameterProperty::getParamLongName() const
{
    return longName_.get();
}

void ParameterProperty::setParamShortName(const char* name)
{
    shortName_.set(name);
}

void ParameterProperty::getParamShortName(char* out) const
{
    shortName_.copyTo(out);
}

const char* ParameterProperty::getParamShortName() const
{
    return shortName_.get();
}

void ParameterProperty::setID(const char* id)
{
    id_.set(id);
}

const char* ParameterProperty::getID() const
{
    return id_.get();
}

void ParameterProperty::getUnitName(char* out) const
{
    unitText_.copyTo(out);
}

const char* ParameterProperty::getUnitName() const
{
    return unitText_.get();
}

void ParameterProperty::setUnitType(int32_t unitType)
{
    unitType_ = unitType;
    unitText_.set(unitTextForType(unitType));
}

int32_t ParameterProperty::getUnitType() const
{
    return unitType_;
}

float ParameterProperty::getMin() const
{
    return lo();
}

float ParameterProperty::getMax() const
{
    return hi();
}

void ParameterProperty::setMin(float minimum)
{
    if (minimum == lo()) return;
    minimum_.store(minimum, std::memory_order_relaxed);
    const float current = getCurrentValue();
    const float clamped = clamp(current);
    // Listeners hear of a moved bound only if it pushes the value: with the value at 0.2, a new
    // minimum of 0.5 sets 0.5 and notifies, while 0.1 changes the range silently. The default
    // value is not limited again.
    if (clamped != current) setValue(clamped);
}

void ParameterProperty::setMax(float maximum)
{
    if (maximum == hi()) return;
    maximum_.store(maximum, std::memory_order_relaxed);
    const float current = getCurrentValue();
    const float clamped = clamp(current);
    if (clamped != current) setValue(clamped);
}

void ParameterProperty::AddListener(ParameterChangeListener* listener, bool notifyNow)
{
    if (!listener) return;
    // The effect flag is fixed at registration. Without a hand-over it stays false, which does no
    // harm because notifyListeners then addresses all listeners.
    listeners_.add(listener, handOver_ && handOver_->inEffectSetUp());
    // A direct call on this thread that ignores the notify switch and the hand-over, and happens
    // even if the listener was already registered.
    if (notifyNow) listener->parameterChanged(this);
}

void ParameterProperty::ForgetListener(ParameterChangeListener* listener)
{
    listeners_.remove(listener);
}

void ParameterProperty::notifyListeners(const ParameterChangeListener* sender)
{
    // A muted change leaves no pending mark either, so nothing is delivered later on its account.
    if (!getNotifySwitch()) return;
    if (!handOver_ || !handOver_->mustHandOver())
    {
        listeners_.notify(this, sender);
        return;
    }
    listeners_.notify(this, sender, ParameterListenerList::Audience::kOthers);
    // The flag before the count: whoever sees the count also sees the flag.
    pending_.store(true);
    handOver_->notePending();
}

void ParameterProperty::deliverPending()
{
    if (!getNotifySwitch()) return; // a bulk load is open; its end tells everyone
    // The flag is cleared before the listeners run, so a change arriving during their callbacks
    // marks the property again. Several changes before one delivery merge into a single call, and
    // listeners read the latest value. The sender is not kept, so no effect listener is skipped.
    if (pending_.exchange(false)) listeners_.notify(this, nullptr, ParameterListenerList::Audience::kEffect);
}

void ParameterProperty::setValue_Normalized(float normalized)
{
    setValue_Normalized(nullptr, normalized);
}

void ParameterProperty::setValue_Normalized(ParameterChangeListener* sender, float normalized)
{
    // NaN has to go first: it fails both comparisons in the next line and would pass through them
    // into the curve.
    float x = std::isnan(normalized) ? 0.f : normalized;
    x = x < 0.f ? 0.f : (x > 1.f ? 1.f : x);
    store(curve(x));
    notifyListeners(sender);
}

void ParameterProperty::setValue(float value)
{
    store(clamp(value));
    notifyListeners(nullptr);
}

void ParameterProperty::setValue(ParameterChangeListener* sender, float value)
{
    store(clamp(value));
    notifyListeners(sender);
}

void ParameterProperty::setValueToDefault()
{
    setValue(getDefaultValue());
}

void ParameterProperty::setDefaultValue(float value)
{
    // Limited by the range in force now, so set the range before the default.
    default_ = clamp(value);
}

double ParameterProperty::getDefaultValue_normalized()
{
    return inverseCurve(getDefaultValue());
}

double ParameterProperty::getDefaultValue_normalized() const
{
    return inverseCurve(getDefaultValue());
}

float ParameterProperty::getDefaultValue() const
{
    return default_;
}

void ParameterProperty::setCurve(float curve)
{
    curve_.store(curve, std::memory_order_relaxed);
    // The plain value stays but its normalized position moves, so listeners must hear of it: in a
    // 0..1 range, 0.5 sits at position 0.5 with curve 0 and at about 0.667 with curve 1.
    notifyListeners(nullptr);
}

float ParameterProperty::getCurve() const
{
    return k();
}

// The small bias makes a stored 2.99 read as 3 while 2.5 still reads as 2.
int ParameterProperty::getCurrentValue_asINT() const
{
    const double v = getCurrentValue();
    const double biased = std::trunc(v >= 0.0 ? v + 0.02 : v - 0.02);
    if (std::isnan(biased)) return 0;
    // Converting a double that does not fit into int is undefined behaviour, so both ends saturate
    // before the cast.
    if (biased >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (biased <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(biased);
}

bool ParameterProperty::getCurrentValue_asBOOL() const
{
    return getCurrentValue() >= 0.5f;
}

double ParameterProperty::getCurrentValue_normalized() const
{
    return inverseCurve(getCurrentValue());
}

float ParameterProperty::getCurrentValue() const
{
    return current_.load(std::memory_order_relaxed);
}

void ParameterProperty::setAutomationAllowed(bool allowed)
{
    automatable_ = allowed;
}

bool ParameterProperty::isAutomateable() const
{
    return automatable_;
}

void ParameterProperty::setup(const ParameterPropertySetup* row)
{
    if (!row) return;
    numericId_ = row->numericId;
    setID(row->id);
    setParamLongName(row->longName);
    setParamShortName(row->shortName);
    maximum_.store(row->maximum, std::memory_order_relaxed);
    minimum_.store(row->minimum, std::memory_order_relaxed);
    setUnitType(row->unitType);
    curve_.store(row->curve, std::memory_order_relaxed);
    automatable_ = row->automatable;
    default_ = row->defaultValue; // as the table holds it, not clamped
    // Comes last because setValue limits against the range stored above and notifies; listeners
    // then find every field of the row in place.
    setValue(row->initialValue);
}

void* ParameterProperty::getDataPointer() const
{
    return data_;
}

ParameterProperty& ParameterProperty::operator=(const ParameterProperty& other)
{
    if (this == &other) return *this;
    numericId_ = other.numericId_;
    setID(other.getID());
    setParamLongName(other.getParamLongName());
    setParamShortName(other.getParamShortName());
    // The bounds are stored directly, since setMin and setMax could limit the old value and notify
    // halfway through the copy. Listeners, text hooks, data pointer and automation index stay
    // those of this object.
    minimum_.store(other.getMin(), std::memory_order_relaxed);
    maximum_.store(other.getMax(), std::memory_order_relaxed);
    setUnitType(other.getUnitType());
    curve_.store(other.getCurve(), std::memory_order_relaxed);
    automatable_ = other.isAutomateable();
    default_ = other.getDefaultValue();
    setValue(other.getCurrentValue());
    return *this;
}

float ParameterProperty::getCurrentValueModified(float amount) const
{
    const float current = getCurrentValue();
    const float minimum = lo(), span = hi() - minimum;
    if (span == 0.f) return current;
    const float p = (current - minimum) / span;
    // Works on the linear share of the range, not the curve. A positive amount covers that
    // fraction of the way to the maximum, a negative one of the way to the minimum: in 0..10 at 4,
    // an amount of 0.5 gives 7 and -0.5 gives 2.
    const float q = amount > 0.f ? p + (1.f - p) * amount : p + p * amount;
    return minimum + q * span;
}

} // namespace Arvo
