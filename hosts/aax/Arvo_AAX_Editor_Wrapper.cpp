#include "hosts/aax/Arvo_AAX_Editor_Wrapper.h"

#include "core/threads/ThreadRole.h"
#include "gui/editor/CPavoraEditor.h"
#include "gui/runloop/RunLoop.h"
#include "hosts/aax/Arvo_AAX_Wrapper.h"
#include "platform/ui/x11/X11Frame.h"

#include <algorithm>
#include <new>

namespace
{
// The effect-parameters objects of this bundle that are alive: the host's pointer is checked against
// them before it is taken as one of ours.
std::vector<Arvo_AAX_Wrapper*>& liveWrappers()
{
    static std::vector<Arvo_AAX_Wrapper*> list;
    return list;
}
} // namespace

void Arvo_AAX_Wrapper::enterLiveList()
{
    liveWrappers().push_back(this);
}

void Arvo_AAX_Wrapper::leaveLiveList()
{
    auto& live = liveWrappers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Editors close while the instance is still there.
    const std::vector<Arvo_AAX_Editor_Wrapper*> open = editors;
    for (Arvo_AAX_Editor_Wrapper* gui : open)
        gui->ownerGone();
    editors.clear();
}

Arvo_AAX_Wrapper* Arvo_AAX_Wrapper::fromEffectParameters(AAX_IEffectParameters* object)
{
    const auto& live = liveWrappers();
    auto found = std::find_if(live.begin(), live.end(),
                              [&](Arvo_AAX_Wrapper* w) { return static_cast<AAX_IEffectParameters*>(w) == object; });
    return object != nullptr && found != live.end() ? *found : nullptr;
}

void Arvo_AAX_Wrapper::addEditor(Arvo_AAX_Editor_Wrapper* gui)
{
    if (std::find(editors.begin(), editors.end(), gui) == editors.end()) editors.push_back(gui);
}

void Arvo_AAX_Wrapper::removeEditor(Arvo_AAX_Editor_Wrapper* gui)
{
    editors.erase(std::remove(editors.begin(), editors.end(), gui), editors.end());
}

AAX_IEffectGUI* Arvo_AAX_Editor_Wrapper::Create()
{
    return new (std::nothrow) Arvo_AAX_Editor_Wrapper();
}

AAX_Result Arvo_AAX_Editor_Wrapper::Initialize(IACFUnknown* host)
{
    const AAX_Result result = AAX_CEffectGUI::Initialize(host);
    if (result != AAX_SUCCESS) return result;
    Arvo_AAX_Wrapper* found = Arvo_AAX_Wrapper::fromEffectParameters(GetEffectParameters());
    if (found == nullptr) return result;
    try
    {
        found->addEditor(this);
    }
    catch (const std::bad_alloc&)
    {
        return AAX_ERROR_NULL_OBJECT; // without the link the editor could outlive its instance
    }
    owner = found;
    instance = owner->getInstance();
    return result;
}

Arvo_AAX_Editor_Wrapper::~Arvo_AAX_Editor_Wrapper()
{
    closeEditor();
    if (owner != nullptr) owner->removeEditor(this);
}

void Arvo_AAX_Editor_Wrapper::ownerGone()
{
    closeEditor();
    resizePending = true;
    instance = nullptr;
    owner = nullptr;
}

void Arvo_AAX_Editor_Wrapper::closeEditor()
{
    if (editor != nullptr) editor->close();
    editor = nullptr;
}

void Arvo_AAX_Editor_Wrapper::CreateViewContainer()
{
    resizePending = true;
    if (GetViewContainerType() == AAX_eViewContainer_Type_NSView) CreateEffectView(GetViewContainerPtr());
}

void Arvo_AAX_Editor_Wrapper::CreateEffectView(void* parentView)
{
    ZH_MARK_MAIN_THREAD();
    if (instance == nullptr || parentView == nullptr) return;
    Pavo::CPavoraEditor* e = instance->getEditor();
    if (e == nullptr) return;
    e->setEmbeddedView(false);
    // No run loop from the host: the timer wake-ups pump the editor-idle loop.
    Pavo::setCurrentRunLoop(nullptr);
    PlatformUI::X11Frame::install();
    // An editor that could not open is not kept: the host's view stays 0 by 0.
    if (e->open(parentView)) editor = e;
}

void Arvo_AAX_Editor_Wrapper::DeleteViewContainer()
{
    ZH_ASSERT_MAIN_THREAD();
    closeEditor();
    resizePending = true;
}

AAX_Result Arvo_AAX_Editor_Wrapper::GetViewSize(AAX_Point* size) const
{
    if (size == nullptr) return AAX_ERROR_NULL_OBJECT;
    *size = AAX_Point{0.0f, 0.0f};
    Pavo::CRect* r = nullptr;
    if (editor != nullptr && editor->getRect(&r) && r != nullptr)
        *size = AAX_Point{static_cast<float>(r->bottom - r->top), static_cast<float>(r->right - r->left)};
    return AAX_SUCCESS;
}

AAX_Result Arvo_AAX_Editor_Wrapper::TimerWakeup()
{
    ZH_ASSERT_MAIN_THREAD();
    Pavo::pumpEditorIdle();
    // The editor may have closed itself on the tick (its window went): it is not ours to size then.
    if (editor != nullptr && !editor->isOpen()) editor = nullptr;
    if (!resizePending) return AAX_SUCCESS;
    resizePending = false;
    AAX_Point size{};
    GetViewSize(&size);
    if (AAX_IViewContainer* container = GetViewContainer()) container->SetViewSize(size);
    return AAX_SUCCESS;
}
