// The editor side of the interface: the rectangle effEditGetRect hands out, the key record of
// effEditKeyDown/Up, and the editor object's base that the plug-in's base class forwards to.
#pragma once

#include "platform/vst2/AEffect.h"

namespace Vst2
{
struct ERect
{
    int16 top;
    int16 left;
    int16 bottom;
    int16 right;
};

static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, top) == 0);
static_assert(offsetof(ERect, left) == 2);
static_assert(offsetof(ERect, bottom) == 4);
static_assert(offsetof(ERect, right) == 6);

// What effEditKeyDown/Up carry: index = character, value = virtual key, opt = modifier bits.
struct VstKeyCode
{
    int32 character;
    uint8 virt;
    uint8 modifier;
};

class AudioEffectX;

// Main (GUI) thread for every operation.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffectX* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // *rect points at the editor's own record afterwards; false when there is none.
    virtual bool getRect(ERect** rect)
    {
        if (rect != nullptr) *rect = nullptr;
        return false;
    }
    virtual bool open(void* parentWindow)
    {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode&) { return false; }
    virtual bool onKeyUp(VstKeyCode&) { return false; }
    virtual bool onWheel(float) { return false; }

protected:
    AudioEffectX* effect;
    void* systemWindow = nullptr;
};
} // namespace Vst2
