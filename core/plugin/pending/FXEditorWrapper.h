#pragma once
// What the effect shell calls on its editor shell. The widgets library's editor shell replaces this
// declaration with the whole class and the shell then creates one per instance.

#include "core/plugin/pending/PavoraEditor.h"

class CFXEditorWrapper : public Pavo::CPavoraEditor
{
public:
    // The thread that changed the bypass.
    virtual void setBypassState(bool bypassed) = 0;
    // Main thread, after a state restore.
    virtual void updateData() = 0;
};
