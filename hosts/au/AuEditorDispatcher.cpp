#include "hosts/au/AuEditorDispatcher.h"

#include "core/plugin/ArvoOS.h"
#include "core/threads/ThreadRole.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/frame/CFrame.h"
#include "hosts/au/AuEventLoop.h"
#include "platform/ui/x11/X11Frame.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<Arvo::ArvoOS*>& liveInstances()
{
    static std::vector<Arvo::ArvoOS*> list;
    return list;
}

Pavo::CPavoraEditor* editorOf(void* instance)
{
    const auto& live = liveInstances();
    auto* os = static_cast<Arvo::ArvoOS*>(instance);
    if (os == nullptr || std::find(live.begin(), live.end(), os) == live.end()) return nullptr;
    return os->getEditor();
}

int openIn(Pavo::CPavoraEditor* editor, void* parent)
{
    if (parent == nullptr) return 0;
    // The toolkit's timers and the window's connection run on the host's main event loop; a host
    // without one leaves them to the editor-idle loop.
    Pavo::setCurrentRunLoop(AuEventLoop::get());
    PlatformUI::X11Frame::install();
    return editor->open(parent) ? 1 : 0;
}
} // namespace

void arvoAUEditorInstanceAdded(Arvo::ArvoOS* instance)
{
    if (instance != nullptr) liveInstances().push_back(instance);
}

void arvoAUEditorInstanceRemoved(Arvo::ArvoOS* instance)
{
    auto& live = liveInstances();
    live.erase(std::remove(live.begin(), live.end(), instance), live.end());
    // A view may still hold the unit: its editor closes before the instance goes.
    if (Pavo::CPavoraEditor* editor = instance != nullptr ? instance->getEditor() : nullptr; editor && editor->isOpen())
        editor->close();
    // The host may unload the bundle once its last unit is gone: no host timer of ours may outlive that.
    if (AuEventLoop* loop = AuEventLoop::get(); loop != nullptr && live.empty()) Pavo::retireRunLoop(loop);
}

int ARVO_AU_IPluginEditorDispatcher(void* instance, int operation, void* pointer, int* a, int* b)
{
    ZH_MARK_MAIN_THREAD();
    Pavo::CPavoraEditor* editor = editorOf(instance);
    if (editor == nullptr) return 0;
    switch (operation)
    {
    case kArvoAUEditorSize:
    {
        Pavo::CRect* r = nullptr;
        if (!editor->getRect(&r) || r == nullptr) return 0;
        if (a != nullptr) *a = static_cast<int>(r->right - r->left);
        if (b != nullptr) *b = static_cast<int>(r->bottom - r->top);
        return 1;
    }
    case kArvoAUEditorResize:
        // Only an open editor has a frame to size, and only to a size it can have.
        if (a == nullptr || b == nullptr || *a <= 0 || *b <= 0 || editor->getFrame() == nullptr) return 0;
        editor->getFrame()->setSize(*a, *b);
        return 1;
    case kArvoAUEditorOpen:
        return openIn(editor, pointer);
    case kArvoAUEditorClose:
        if (editor->isOpen()) editor->close();
        return 1;
    case kArvoAUEditorEmbedded:
        if (a != nullptr && *a == 1) editor->setEmbeddedView(true);
        return 1;
    default:
        return 0;
    }
}
