// The view a VST 3 host gets from createView("editor"): the instance's editor as a child of the
// host's X11 window, its fixed size, wheel and keys, served by the host's run loop.
#pragma once

#include "platform/vst3/PlugView.h"

#include <atomic>
#include <memory>

class Arvo_VST3;
class Vst3RunLoop;
namespace Pavo
{
class CPavoraEditor;
struct PavoKeyCode;
} // namespace Pavo

// Thread contract: every call comes on the host's main thread. After removed, or once the component
// is terminated (ownerGone), the view does nothing and answers kResultFalse where an answer is asked.
class Arvo_VST3_EditorView final : public Steinberg::IPlugView
{
public:
    // Holds a reference on the owner and enters its list of views.
    explicit Arvo_VST3_EditorView(Arvo_VST3* owner);

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult removed() override;
    Steinberg::tresult onWheel(float distance) override;
    Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult onFocus(Steinberg::TBool state) override;
    Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect*) override { return Steinberg::kResultFalse; }

    // The component is terminating: the editor closes now, and the view is inert from here on.
    void ownerGone();
    bool isAttached() const { return attachedFlag; }

    // VST 3 key event to the toolkit's key record.
    static Pavo::PavoKeyCode translateKey(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers);

private:
    ~Arvo_VST3_EditorView();
    Pavo::CPavoraEditor* editor() const;

    Arvo_VST3* owner;
    Steinberg::IPlugFrame* plugFrame = nullptr;
    std::unique_ptr<Vst3RunLoop> runLoop;
    Steinberg::ViewRect rect{};
    bool attachedFlag = false;
    bool gone = false;
    std::atomic<Steinberg::uint32> refs{1};
};
