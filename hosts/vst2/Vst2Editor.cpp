// The editor glue: the host's effEditOpen hands the X11 window id of its editor window, effEditIdle
// drives the toolkit's editor-idle loop (VST 2.4 hosts offer no run loop), effEditClose closes.
#include "core/threads/ThreadRole.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "gui/runloop/RunLoop.h"
#include "hosts/vst2/ArvoVST.h"
#include "platform/ui/x11/X11Frame.h"
#include "platform/vst2/Editor.h"

namespace
{
// Thread contract: main (GUI) thread for every operation, as the host calls them.
class CArvoVST2_Editor : public Vst2::AEffEditor
{
public:
    CArvoVST2_Editor(ArvoVST* effect, Pavo::CPavoraEditor* editor) : AEffEditor(effect), editor(editor) {}

    bool getRect(Vst2::ERect** out) override
    {
        if (out == nullptr) return false;
        *out = nullptr;
        Pavo::CRect* r = nullptr;
        if (!editor->getRect(&r) || r == nullptr) return false;
        rect = Vst2::ERect{0, 0, static_cast<Vst2::int16>(r->bottom), static_cast<Vst2::int16>(r->right)};
        *out = &rect;
        return true;
    }
    bool open(void* parentWindow) override
    {
        if (parentWindow == nullptr) return false;
        // No host run loop: timers and the X connection run from effEditIdle.
        Pavo::setCurrentRunLoop(nullptr);
        PlatformUI::X11Frame::install();
        systemWindow = parentWindow;
        return editor->open(parentWindow);
    }
    void close() override
    {
        editor->close();
        systemWindow = nullptr;
    }
    bool onKeyDown(Vst2::VstKeyCode& key) override
    {
        Pavo::PavoKeyCode record{key.character, key.virt, key.modifier};
        return editor->getFrame() && editor->getFrame()->onKeyDown(record) == Pavo::kKeyHandled;
    }
    bool onKeyUp(Vst2::VstKeyCode& key) override
    {
        Pavo::PavoKeyCode record{key.character, key.virt, key.modifier};
        return editor->getFrame() && editor->getFrame()->onKeyUp(record) == Pavo::kKeyHandled;
    }
    bool onWheel(float distance) override { return editor->onWheel(distance); }

private:
    Pavo::CPavoraEditor* editor;
    Vst2::ERect rect{};
};
} // namespace

// Main thread.
Vst2::AEffEditor* ArvoVST::getEditor()
{
    ZH_MARK_MAIN_THREAD();
    if (!editorGlue && instance != nullptr && instance->getEditor() != nullptr)
        editorGlue = std::make_unique<CArvoVST2_Editor>(this, instance->getEditor());
    return editorGlue.get();
}

// Main thread, from the host's effEditIdle.
void ArvoVST::editorIdleCall()
{
    ZH_ASSERT_MAIN_THREAD();
    Pavo::pumpEditorIdle();
}
