// The platform's view as an Audio Unit host and a plug-in share it: the view-factory protocol a host asks
// for an editor view, and the view it gets back. On this platform a view is an X11 window of its own,
// made at initialisation as an unmapped top-level window and moved into the host's window when the host
// adds it there; editors open as children of it. Objects cross from the bundle to the host, so every
// operation a host calls is virtual: it runs the maker's code.
// Thread contract: the host's main thread only.
#pragma once

#include "platform/au/AudioUnitTypes.h"

#include <cstddef>

using CGFloat = double;

struct NSPoint
{
    CGFloat x;
    CGFloat y;
};
struct NSSize
{
    CGFloat width;
    CGFloat height;
};
struct NSRect
{
    NSPoint origin;
    NSSize size;
};
static_assert(sizeof(NSSize) == 16);
static_assert(sizeof(NSRect) == 32);
static_assert(offsetof(NSRect, size) == 16);

// An X11 window id as a host holds it; 0 for none.
using NSWindowID = unsigned long;

namespace AUPlatform
{
class NSView
{
public:
    NSView() = default;
    NSView(const NSView&) = delete;
    NSView& operator=(const NSView&) = delete;

    // A new view holds one reference; the last release deallocates it.
    virtual void retain();
    virtual void release();

    virtual void setFrame(const NSRect& frame);
    virtual NSRect frame() const { return frameRect; }
    virtual bool isFlipped() const { return false; }
    // The host adds the view to its window (addSubview) or takes it out (removeFromSuperview, 0); the
    // view hears of it through viewDidMoveToSuperview.
    virtual void moveToSuperview(NSWindowID superview);
    virtual NSWindowID superview() const { return parent; }
    virtual void viewDidMoveToSuperview() {}
    // Shows what the view holds now.
    virtual void display();
    // The view's own window: what a child view opens in. 0 before initialisation succeeded.
    virtual NSWindowID window() const { return own; }

protected:
    // dealloc.
    virtual ~NSView();
    // initWithFrame: false when no window can be made (no X server); the view is then released.
    bool initWithFrame(const NSRect& frame);

private:
    struct Connection;
    Connection* connection = nullptr;
    NSRect frameRect{};
    NSWindowID own = 0;
    NSWindowID parent = 0;
    int references = 1;
};

// The view-factory protocol of an editor view class; the class object itself answers it, as it has no
// state of its own.
class AUCocoaUIBase
{
public:
    virtual std::uint32_t interfaceVersion() const = 0;
    // A new string the caller releases.
    virtual CFStringRef description() const = 0;
    // A new view (the caller releases it) for the unit, or null.
    virtual NSView* uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) const = 0;

protected:
    ~AUCocoaUIBase() = default;
};
} // namespace AUPlatform
