// AAX parameters: a value with its taper (normalised to real and back) and its display delegate (real
// value to text and back). Main thread for everything but reading the value.
#pragma once

#include "platform/aax/AAX.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// AAX_CParameter runs values through both directions to bring them into range, so NormalizedToReal
// has to cope with any input and RealToNormalized has to answer within 0 to 1.
template <typename T> class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T real) const = 0;
};

// Straight line from minimum (0) to maximum (1).
template <typename T> class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T minimum, T maximum) : min_(minimum), max_(maximum) {}
    T NormalizedToReal(double n) const override
    {
        // With a range of -60 to 12, 0.5 gives -60 + 0.5 * 72 = -24. For an integer T the cast
        // cuts the fraction off instead of rounding.
        return static_cast<T>(min_ + clamp01(n) * (max_ - min_));
    }
    double RealToNormalized(T real) const override
    {
        // An empty range would divide by zero, so it answers 0. With -60 to 12, a real value of
        // -24 gives 36 / 72 = 0.5, and one outside the range ends at 0 or 1.
        return max_ == min_ ? 0.0 : clamp01((static_cast<double>(real) - min_) / (max_ - min_));
    }

private:
    // The negated comparison also catches NaN, which becomes 0 instead of passing through.
    static double clamp01(double v) { return !(v >= 0.0) ? 0.0 : v > 1.0 ? 1.0 : v; }
    T min_, max_;
};

// Two states: below one half is false.
class AAX_CStateTaperDelegate final : public AAX_ITaperDelegate<bool>
{
public:
    bool NormalizedToReal(double n) const override { return n >= 0.5; }
    double RealToNormalized(bool real) const override { return real ? 1.0 : 0.0; }
};

// Works on real values, not normalised ones; AAX_CParameter puts the taper in between.
template <typename T> class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual std::string ValueToString(T value) const = 0;
    // false when the text names no value.
    virtual bool StringToValue(const std::string& text, T* value) const = 0;
};

// A number with a fixed count of decimals.
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<float>
{
public:
    explicit AAX_CNumberDisplayDelegate(int decimals) : decimals_(decimals) {}
    std::string ValueToString(float value) const override;
    bool StringToValue(const std::string& text, float* value) const override;

private:
    int decimals_;
};

// One text per state: false, then true.
class AAX_CStringDisplayDelegate final : public AAX_IDisplayDelegate<bool>
{
public:
    AAX_CStringDisplayDelegate(std::string falseText, std::string trueText)
        : texts_{std::move(falseText), std::move(trueText)}
    {
    }
    std::string ValueToString(bool value) const override { return texts_[value ? 1 : 0]; }
    bool StringToValue(const std::string& text, bool* value) const override;

private:
    // Indexed by state, so the order false, true has to match the index test in StringToValue.
    std::string texts_[2];
};

// Hides the value type, so one manager can hold float and bool parameters together. Values cross
// it as normalised doubles, and the conversions take theirs as an argument, so a text can be had
// for a value that is not set.
class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    virtual const std::string& Identifier() const = 0;
    virtual const std::string& Name() const = 0;
    // Any thread: the stored value.
    virtual double GetNormalizedValue() const = 0;
    virtual void SetNormalizedValue(double normalized) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual double GetRealValue(double normalized) const = 0;
    virtual std::string GetValueString(double normalized) const = 0;
    virtual bool GetValueFromString(const std::string& text, double* normalized) const = 0;
    virtual int32_t GetNumberOfSteps() const = 0;
    virtual void SetNumberOfSteps(int32_t steps) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual bool Automatable() const = 0;
};

// Identifiers are cut to this many characters, as hosts store them.
constexpr std::size_t kAAXMaxParameterIdLength = 31;
constexpr int32_t kAAXDefaultContinuousSteps = 128;

// Joins a taper and a display delegate around one stored normalised value. Text is made by taper
// first, then display; parsing goes through display first, then taper.
template <typename T> class AAX_CParameter final : public AAX_IParameter
{
public:
    // The id is cut before it is stored while lookups compare whole strings, so ids must differ
    // within the kept characters and a longer spelling finds nothing.
    AAX_CParameter(const std::string& id, const std::string& name, T defaultValue,
                   std::unique_ptr<AAX_ITaperDelegate<T>> taper, std::unique_ptr<AAX_IDisplayDelegate<T>> display,
                   bool automatable)
        : id_(id.substr(0, kAAXMaxParameterIdLength)), name_(name), taper_(std::move(taper)),
          display_(std::move(display)), automatable_(automatable)
    {
        // The taper is already used here, so it must not be null. It also limits the default: 20
        // in a linear range of -60 to 12 is stored as 1.0.
        default_ = taper_->RealToNormalized(defaultValue);
        value_.store(default_, std::memory_order_relaxed);
    }
    const std::string& Identifier() const override { return id_; }
    const std::string& Name() const override { return name_; }
    // Relaxed order is enough for a single number: a reader on another thread gets a whole value,
    // but no ordering with other data.
    double GetNormalizedValue() const override { return value_.load(std::memory_order_relaxed); }
    void SetNormalizedValue(double n) override
    {
        // The round trip stores what the taper can express: 0.7 on a two-state taper becomes true
        // and is kept as 1.0, and 1.3 on a linear one becomes 1.0. Reading back may therefore
        // differ from what was set.
        value_.store(taper_->RealToNormalized(taper_->NormalizedToReal(n)), std::memory_order_relaxed);
    }
    double GetNormalizedDefaultValue() const override { return default_; }
    double GetRealValue(double n) const override { return static_cast<double>(taper_->NormalizedToReal(n)); }
    std::string GetValueString(double n) const override { return display_->ValueToString(taper_->NormalizedToReal(n)); }
    bool GetValueFromString(const std::string& text, double* n) const override
    {
        T real{};
        if (n == nullptr || !display_->StringToValue(text, &real)) return false;
        *n = taper_->RealToNormalized(real);
        return true;
    }
    int32_t GetNumberOfSteps() const override { return steps_; }
    void SetNumberOfSteps(int32_t steps) override { steps_ = steps; }
    AAX_EParameterType GetType() const override { return type_; }
    void SetType(AAX_EParameterType type) override { type_ = type; }
    bool Automatable() const override { return automatable_; }

private:
    std::string id_, name_;
    std::unique_ptr<AAX_ITaperDelegate<T>> taper_;
    std::unique_ptr<AAX_IDisplayDelegate<T>> display_;
    bool automatable_;
    double default_ = 0.0;
    std::atomic<double> value_{0.0};
    // Steps and type are only reported to callers; setting a value does not round to them.
    int32_t steps_ = kAAXDefaultContinuousSteps;
    AAX_EParameterType type_ = AAX_eParameterType_Continuous;
};

// The parameters of one effect in the order they were added. Owns them.
class AAX_CParameterManager
{
public:
    // Null is dropped, so lookups can dereference each entry unchecked.
    void AddParameter(std::unique_ptr<AAX_IParameter> parameter);
    int32_t NumParameters() const { return static_cast<int32_t>(parameters_.size()); }
    AAX_IParameter* GetParameter(int32_t index) const;
    // Null for a null or unknown id.
    AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
    void RemoveAll() { parameters_.clear(); }

private:
    // Held by pointer, so addresses handed out survive later additions; RemoveAll ends them.
    std::vector<std::unique_ptr<AAX_IParameter>> parameters_;
};
