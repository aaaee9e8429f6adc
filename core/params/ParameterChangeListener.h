#pragma once

namespace Arvo
{

class ParameterProperty;

// Told of every value change of the properties it registered with, on the thread that made the change.
class ParameterChangeListener
{
public:
    virtual ~ParameterChangeListener() = default;
    virtual void parameterChanged(ParameterProperty* property) = 0;
};

} // namespace Arvo
