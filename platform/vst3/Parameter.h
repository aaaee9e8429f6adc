// Parameters and their container, in place of the SDK's classes.
#pragma once

#include "platform/vst3/EditController.h"
#include "platform/vst3/Units.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Steinberg::Vst
{
// Holds the published information and the normalised value, a plain double read without a lock.
class Parameter
{
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    Parameter(const char* title, ParamID id, const char* units = nullptr, ParamValue defaultNormalized = 0.0,
              int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
              const char* shortTitle = nullptr);
    virtual ~Parameter() = default;

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }

    // Any thread; never allocates.
    virtual bool setNormalized(ParamValue value);
    virtual ParamValue getNormalized() { return valueNormalized; }
    virtual void toString(ParamValue valueNormalized, String128 string);
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized);
    virtual ParamValue toPlain(ParamValue valueNormalized);
    virtual ParamValue toNormalized(ParamValue plainValue);

protected:
    ParameterInfo info;
    ParamValue valueNormalized = 0.0;
};

// A stepped parameter with one text per step.
class StringListParameter : public Parameter
{
public:
    StringListParameter(const char* title, ParamID id,
                        int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                        UnitID unitId = kRootUnitId);
    void appendString(const char* text);
    void toString(ParamValue valueNormalized, String128 string) override;
    bool fromString(const TChar* string, ParamValue& valueNormalized) override;
    ParamValue toPlain(ParamValue valueNormalized) override;
    ParamValue toNormalized(ParamValue plainValue) override;

private:
    std::vector<std::u16string> strings;
};

// Owns its parameters; lookups by id never allocate.
class ParameterContainer
{
public:
    // Takes ownership; answers the parameter, or null (and deletes it) when its id is taken.
    Parameter* addParameter(Parameter* parameter);
    Parameter* getParameter(ParamID id) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return static_cast<int32>(list.size()); }
    void removeAll();

private:
    std::vector<std::unique_ptr<Parameter>> list;
    std::unordered_map<ParamID, Parameter*> byId;
};

// Parses a leading decimal number from UTF-16 text; false when none is there.
bool parseNumber(const TChar* string, double& value);
} // namespace Steinberg::Vst
