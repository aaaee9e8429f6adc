/*
 * Embeds the instance's editor in an X11 window supplied by the host and passes wheel and key
 * events on to it. The host has to call setFrame before attached, because attached obtains the run
 * loop from that frame. Closing goes through removed, which the destructor and ownerGone also use,
 * so it may run more than once. After ownerGone the gone flag makes editor() answer null, and
 * calls that need the editor then return kResultFalse.
 */
#include "hosts/vst3/Vst3EditorView.h"

#include "core/threads/ThreadRole.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/runloop/RunLoop.h"
#include "hosts/vst3/Arvo_VST3.h"
#include "hosts/vst3/Vst3RunLoop.h"
#include "platform/ui/x11/X11Frame.h"

#include <cstdint>
#include <cstring>

using namespace Steinberg;

namespace
{
// VST 3 modifier bits and the toolkit's (those of the VST 2.4 set).
constexpr int16 kVst3Shift = 1, kVst3Alternate = 2, kVst3Command = 4, kVst3Control = 8;
// Key codes from 128 up stand for ASCII characters shifted by 80: 128 is '0' (48) and 145 is 'A'
// (65).
constexpr int16 kFirstAsciiKeyCode = 128;
constexpr int16 kAsciiKeyCodeOffset = 80;
} // namespace

// The reference keeps the owner alive as long as the view. The size is read from the editor once,
// here; without an editor or a rectangle, rect keeps its initial value.
Arvo_VST3_EditorView::Arvo_VST3_EditorView(Arvo_VST3* o) : owner(o)
{
    owner->addRef();
    owner->views.add(this);
    Pavo::CRect* r = nullptr;
    if (Pavo::CPavoraEditor* e = editor(); e && e->getRect(&r) && r)
        rect = ViewRect{0, 0, static_cast<int32>(r->right), static_cast<int32>(r->bottom)};
}

Arvo_VST3_EditorView::~Arvo_VST3_EditorView()
{
    // The order matters: removed reaches the editor through the owner, the list entry must go
    // while the owner exists, and the release comes last because it may destroy the owner.
    removed();
    owner->views.remove(this);
    owner->release();
}

tresult Arvo_VST3_EditorView::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr) return kInvalidArgument;
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPlugView::iid))
    {
        *obj = static_cast<IPlugView*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 Arvo_VST3_EditorView::addRef()
{
    return ++refs;
}

uint32 Arvo_VST3_EditorView::release()
{
    // The count is kept in a local, since the member is gone once the object has deleted itself.
    const uint32 left = --refs;
    if (left == 0) delete this;
    return left;
}

// Looked up on each call rather than cached, so a released instance shows up as null instead of a
// stale pointer.
Pavo::CPavoraEditor* Arvo_VST3_EditorView::editor() const
{
    if (gone || owner->getInstance() == nullptr) return nullptr;
    return owner->getInstance()->getEditor();
}

tresult Arvo_VST3_EditorView::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

// Refuses a second attach, a null parent and a window type other than X11. The run loop has to be
// current before the editor opens, and a failed open retires and frees it again, so a later
// attempt starts afresh.
tresult Arvo_VST3_EditorView::attached(void* parent, FIDString type)
{
    ZH_MARK_MAIN_THREAD();
    Pavo::CPavoraEditor* e = editor();
    if (!e || attachedFlag || !parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    // The idle and the X connection are served by the host's loop, which the frame offers.
    void* loop = nullptr;
    if (!plugFrame || plugFrame->queryInterface(Linux::IRunLoop::iid.bytes, &loop) != kResultOk || !loop)
        return kResultFalse;
    auto* hostLoop = static_cast<Linux::IRunLoop*>(loop);
    runLoop = std::make_unique<Vst3RunLoop>(hostLoop);
    // Gives back the reference that queryInterface added for this method.
    hostLoop->release();
    Pavo::setCurrentRunLoop(runLoop.get());
    PlatformUI::X11Frame::install();
    if (!e->open(parent))
    {
        Pavo::retireRunLoop(runLoop.get());
        runLoop.reset();
        return kResultFalse;
    }
    attachedFlag = true;
    return kResultOk;
}

tresult Arvo_VST3_EditorView::removed()
{
    ZH_ASSERT_MAIN_THREAD();
    if (!attachedFlag) return kResultOk;
    // Cleared before the editor closes, so a nested or repeated call returns at once.
    attachedFlag = false;
    // Asks the owner directly instead of editor(), so the gone flag cannot prevent the close. The
    // run loop is retired only after the editor has closed.
    if (Pavo::CPavoraEditor* e = owner->getInstance() ? owner->getInstance()->getEditor() : nullptr) e->close();
    if (runLoop)
    {
        Pavo::retireRunLoop(runLoop.get());
        runLoop.reset();
    }
    return kResultOk;
}

// Has to be called while the owner still has its instance, or removed finds no editor to close.
void Arvo_VST3_EditorView::ownerGone()
{
    removed();
    gone = true;
}

tresult Arvo_VST3_EditorView::onWheel(float distance)
{
    ZH_ASSERT_MAIN_THREAD();
    Pavo::CPavoraEditor* e = attachedFlag ? editor() : nullptr;
    return e && e->onWheel(distance) ? kResultTrue : kResultFalse;
}

Pavo::PavoKeyCode Arvo_VST3_EditorView::translateKey(char16 key, int16 keyCode, int16 modifiers)
{
    Pavo::PavoKeyCode record;
    record.virt = static_cast<unsigned char>(keyCode & 0xFF);
    char16 k = key;
    // The character supplied by the host wins; the key code is converted only when there is none.
    if (k == 0 && keyCode >= kFirstAsciiKeyCode) k = static_cast<char16>(keyCode - kAsciiKeyCodeOffset);
    // One UTF-8 byte only: a key beyond ASCII leaves the character 0.
    if (k != 0 && k < 0x80) record.character = static_cast<long>(k);
    unsigned char m = 0;
    if (modifiers & kVst3Shift) m |= Pavo::kKeyModShift;
    if (modifiers & kVst3Alternate) m |= Pavo::kKeyModAlternate;
    // Command and control cross over here: VST 3 uses its command bit for the Ctrl key outside
    // macOS, which the VST 2.4 set calls control. Modifiers of 5, shift and command, become shift
    // and control.
    if (modifiers & kVst3Command) m |= Pavo::kKeyModControl;
    if (modifiers & kVst3Control) m |= Pavo::kKeyModCommand;
    record.modifier = m;
    return record;
}

// kResultFalse tells the host that the key was not used, so it can handle the key itself.
tresult Arvo_VST3_EditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    ZH_ASSERT_MAIN_THREAD();
    Pavo::CPavoraEditor* e = attachedFlag ? editor() : nullptr;
    if (!e || !e->getFrame()) return kResultFalse;
    Pavo::PavoKeyCode record = translateKey(key, keyCode, modifiers);
    return e->getFrame()->onKeyDown(record) == Pavo::kKeyHandled ? kResultTrue : kResultFalse;
}

tresult Arvo_VST3_EditorView::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    ZH_ASSERT_MAIN_THREAD();
    Pavo::CPavoraEditor* e = attachedFlag ? editor() : nullptr;
    if (!e || !e->getFrame()) return kResultFalse;
    Pavo::PavoKeyCode record = translateKey(key, keyCode, modifiers);
    return e->getFrame()->onKeyUp(record) == Pavo::kKeyHandled ? kResultTrue : kResultFalse;
}

tresult Arvo_VST3_EditorView::getSize(ViewRect* size)
{
    if (!size || gone) return kResultFalse;
    *size = rect;
    return kResultOk;
}

tresult Arvo_VST3_EditorView::onSize(ViewRect* newSize)
{
    // The editor's size is fixed: the host's rectangle is only recorded.
    if (!newSize || gone) return kResultFalse;
    // From now on getSize reports this rectangle instead of the one taken from the editor.
    rect = *newSize;
    return kResultOk;
}

tresult Arvo_VST3_EditorView::onFocus(TBool)
{
    return gone ? kResultFalse : kResultOk;
}

tresult Arvo_VST3_EditorView::setFrame(IPlugFrame* frame)
{
    // Stored without adding a reference; attached later queries this pointer for the run loop.
    plugFrame = gone ? nullptr : frame;
    return gone ? kResultFalse : kResultOk;
}
