// The Audio Unit editor view: the view-factory class the unit names in its Cocoa editor property, and the
// view it makes. Every bundle has both under the same names, and the process's class runtime keeps one
// class per name, so a view may come from another bundle: it reaches its own plug-in only through the
// instance and the editor dispatcher it reads from the unit's private properties.
// Thread contract: the host's main thread, where the platform calls views.
#pragma once

#include "hosts/au/AuEditorDispatcher.h"
#include "platform/au/CocoaView.h"

#include <string>

class Arvo_AUCocoaUIBaseDispatched final : public AUPlatform::AUCocoaUIBase
{
public:
    static constexpr std::uint32_t kInterfaceVersion = 0;

    constexpr Arvo_AUCocoaUIBaseDispatched() = default;
    std::uint32_t interfaceVersion() const override { return kInterfaceVersion; }
    CFStringRef description() const override;
    // Null when the unit does not give its instance (property 70001).
    AUPlatform::NSView* uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) const override;
};

class Arvo_AU_NSVIEW_Dispatched final : public AUPlatform::NSView
{
public:
    // A new view (one reference) over the unit's instance, its editor open inside when the unit gives a
    // dispatcher; null when no view can be made.
    static Arvo_AU_NSVIEW_Dispatched* initWithArvoFX(void* instance, AudioUnit unit, NSSize preferredSize);

    void setFrame(const NSRect& frame) override;
    bool isFlipped() const override { return true; }
    void viewDidMoveToSuperview() override;
    bool attached() const { return isAttached; }

private:
    Arvo_AU_NSVIEW_Dispatched() = default;
    ~Arvo_AU_NSVIEW_Dispatched() override;
    void attach();
    int dispatch(int operation, void* pointer = nullptr, int* a = nullptr, int* b = nullptr);

    ArvoAUEditorDispatcher m_dispatcher = nullptr;
    AudioUnit audioUnit = nullptr;
    void* m_thePlugin = nullptr;
    bool isAttached = false;
};

// The view-factory class's name and class object, and the image that defines the class of that name in
// the process (another bundle's when its class came first); empty when none does.
const char* ArvoAUView_getClassName();
const Arvo_AUCocoaUIBaseDispatched& ArvoAUView_getClass();
std::string GetImageNameForViewClass();
// The bundle folder of the executable inside it (three path components up), as a directory file URL: a
// new reference, null for a path without three components.
CFURLRef GetBundleFromExecutable(const char* path);
