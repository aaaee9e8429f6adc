#pragma once
// What the effect base calls on an effect's own editor view. The widgets library's generic effect
// editor replaces this declaration with the whole class.

namespace Pavo
{

class CFXGenericEditor
{
public:
    virtual ~CFXGenericEditor() = default;
    // Main thread.
    virtual const char* getPresetName() = 0;
    virtual void setPresetName(const char* name) = 0;
};

} // namespace Pavo
