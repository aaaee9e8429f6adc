#pragma once
// The host-facing view of one parameter, in the shape the plug-in format adapters expect.

#include "core/text/CString.h"

namespace Arvo
{

class IPluginParameter
{
public:
    virtual const Core::IString* getParameterID() const = 0;
    virtual const Core::IString* getParameterName() const = 0;
    virtual const Core::IString* getScaleUnit() const = 0;
    virtual double getNormalized() const = 0;
    virtual void setNormalized(double normalized) = 0;
    virtual void getStringFromValue(double value, Core::IString* out) const = 0;
    // Typed host texts are not taken this way; always false, the value stays.
    virtual bool setValueFromString(const Core::IString* text) = 0;
    virtual double normalize(double plain) const = 0;
    virtual double denormalize(double normalized) const = 0;
    virtual long getParameterFlags() const = 0;
    virtual double getDefaultValueNormalized() const = 0;

protected:
    ~IPluginParameter() = default;
};

} // namespace Arvo
