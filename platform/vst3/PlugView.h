// The editor view, its frame and the Linux run loop.
#pragma once

#include "platform/vst3/FUnknown.h"

#include <cstddef>

namespace Steinberg
{
// Abstract interfaces through which a VST 3 host and a plug-in's editor call each other across a
// binary boundary. The host hands the view its frame with setFrame, then embeds it with attached
// and ends that with removed. Size changes run both ways: the view asks through resizeView, and
// the host tells it the result through onSize.
struct ViewRect
{
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
    // Right and bottom are exclusive edges: left 10 and right 110 give 100. Nothing is clamped, so
    // swapped edges give a negative size.
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

class IPlugView : public FUnknown
{
public:
    // makeIid stores each word high byte first, so this id begins with bytes 5B C3 25 07.
    static constexpr InterfaceId iid = makeIid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    // Callers reach these methods by vtable slot, so their order and signatures must not change.
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // On Linux the parent is an X11 window id that supports XEmbed.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

class IPlugViewContentScaleSupport : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
    virtual tresult setContentScaleFactor(float factor) = 0;
};

namespace Linux
{
using FileDescriptor = int;

class IEventHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    virtual void onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void onTimer() = 0;
};

// Reached by a query on the view's frame; there is no process-wide run loop on Linux.
class IRunLoop : public FUnknown
{
public:
    static constexpr InterfaceId iid = makeIid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    // Removal names only the handler, so it cannot single out one of several descriptors.
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    // onTimer carries no argument, so a handler registered twice cannot tell which interval
    // elapsed.
    virtual tresult registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};
} // namespace Linux

// Four 4-byte fields without padding; an added field or virtual method stops the build here.
static_assert(sizeof(ViewRect) == 16);
static_assert(offsetof(ViewRect, top) == 4 && offsetof(ViewRect, right) == 8 &&
              offsetof(ViewRect, bottom) == 12);
} // namespace Steinberg
