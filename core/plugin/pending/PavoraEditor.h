#pragma once
// The part of the host-facing editor that the plug-in core calls. The GUI toolkit's editor base
// replaces this declaration with the whole class; until then no instance has an editor.

#include <cstdint>

namespace Pavo
{

class CPavoraEditor
{
public:
    virtual ~CPavoraEditor() = default;
    // Audio thread, after each processed block while open; no allocation, no lock.
    virtual void notifyProcessedSamples(int64_t frames, float sampleRate) = 0;
    // Any thread.
    virtual bool isOpen() = 0;
};

} // namespace Pavo
