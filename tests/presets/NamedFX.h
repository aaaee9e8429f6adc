#pragma once
// The pass-through test effect under any effect name, with or without factory restore.

#include "effects/passthrough/PassThroughFX.h"

#include <string>

namespace PresetTest
{

class NamedFX : public CPassThroughFX
{
public:
    explicit NamedFX(std::string name = "Equalizer", bool canRestore = true)
        : name_(std::move(name)), canRestore_(canRestore)
    {
    }
    const char* getEffectName() override { return name_.c_str(); }
    bool canRestorePresets() override { return canRestore_; }
    float value(int row) { return getParameterProperty(row)->getCurrentValue(); }
    void set(int row, float v) { getParameterProperty(row)->setValue(v); }

private:
    std::string name_;
    bool canRestore_;
};

} // namespace PresetTest
