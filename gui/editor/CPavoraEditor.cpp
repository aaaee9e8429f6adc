#include "gui/editor/CPavoraEditor.h"

#include "core/plugin/ArvoOS.h"
#include "graphics/context/CDrawContext.h"
#include "gui/editor/IdleList.h"
#include "gui/frame/CFrame.h"

#include <algorithm>

namespace Pavo
{

CPavoraEditor::CPavoraEditor(Arvo::ArvoOS* owner) : plugin(owner) {}

CPavoraEditor::~CPavoraEditor()
{
    // The idle list first, then the editor lock: a tick holds the list lock and only tries editor
    // locks, so the two are always taken in that one order.
    Arvo::idleList.remove(this);
    Core::Threads::ScopedLock lock(editorLock);
    // An editor destroyed while open still takes its window down with it.
    if (frame)
    {
        CFrame* old = frame;
        frame = nullptr;
        parentView.store(nullptr, std::memory_order_release);
        old->removeAll(true);
        old->forget();
    }
}

CFrame* CPavoraEditor::getNewCreateFrame(const CRect& rect, void* parent, CPavoraEditor* editor)
{
    return new CFrame(rect, parent, editor);
}

bool CPavoraEditor::open(void* parent)
{
    if (frame) close();
    frame = getNewCreateFrame(editorRect, parent, this);
    prepeareGUI(frame);
    idle();
    // The first paint found no window to show it in (the host's window id is gone): not opened.
    if (!frame) return false;
    parentView.store(parent, std::memory_order_release);
    Arvo::idleList.add(this);
    return true;
}

void CPavoraEditor::close()
{
    Arvo::idleList.remove(this);
    Core::Threads::ScopedLock lock(editorLock);
    parentView.store(nullptr, std::memory_order_release);
    CFrame* old = frame;
    frame = nullptr;
    if (old)
    {
        old->removeAll(true);
        old->forget();
    }
}

bool CPavoraEditor::isOpen()
{
    return parentView.load(std::memory_order_acquire) != nullptr;
}

void CPavoraEditor::idle()
{
    if (!editorLock.tryEnter()) return;
    if (frame)
    {
        frame->idle();
        onIdle();
        // The host destroyed the window under us: nothing can be shown any more, so the editor closes.
        if (frame && frame->getOSFrame() && frame->getOSFrame()->isWindowLost()) close();
    }
    editorLock.leave();
}

void CPavoraEditor::draw(const CRect* rect)
{
    if (!frame) return;
    CRect update;
    if (rect)
        update = CRect(std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                       std::max(rect->left, rect->right), std::max(rect->top, rect->bottom));
    else
        update = frame->getViewSize();
    CDrawContext* context = frame->createDrawContext();
    frame->drawRect(context, update);
    context->forget();
    // The platform shows what was drawn now, not at the next idle tick.
    frame->invalidRect(update);
    if (IFrame* platform = frame->getOSFrame()) platform->paint();
}

bool CPavoraEditor::onKeyDown(PavoKeyCode& key)
{
    if (!frame) return false;
    PavoKeyCode copy = key;
    return frame->onKeyDown(copy) > 0;
}

bool CPavoraEditor::onKeyUp(PavoKeyCode& key)
{
    if (!frame) return false;
    PavoKeyCode copy = key;
    return frame->onKeyUp(copy) > 0;
}

bool CPavoraEditor::onWheel(float distance)
{
    if (!frame) return false;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    where.x /= scale;
    where.y /= scale;
    return frame->onWheel(where, distance, frame->getCurrentMouseButtons());
}

void CPavoraEditor::beginEdit(Arvo::ParameterProperty* property)
{
    if (plugin) plugin->beginEdit(property);
}

void CPavoraEditor::endEdit(Arvo::ParameterProperty* property)
{
    if (plugin) plugin->endEdit(property);
}

void CPavoraEditor::performEdit(Arvo::ParameterProperty* property)
{
    if (plugin) plugin->performEdit(property);
}

void CPavoraEditor::setSize(double width, double height)
{
    editorRect = CRect(0, 0, width, height);
    if (frame) frame->setSize(width, height);
}

bool CPavoraEditor::getRect(CRect** out)
{
    hostRect = CRect(editorRect.left * scale, editorRect.top * scale, editorRect.right * scale,
                     editorRect.bottom * scale);
    if (out) *out = &hostRect;
    return true;
}

double CPavoraEditor::getEffectTempo() const
{
    return plugin ? plugin->getCurrentHostTempo() : 0.0;
}

CPoint& CPavoraEditor::convertWorldToPlugin(CPoint& point) const
{
    point.x /= scale;
    point.y /= scale;
    return point;
}

CPoint& CPavoraEditor::convertPluginToWorld(CPoint& point) const
{
    point.x *= scale;
    point.y *= scale;
    return point;
}

CRect& CPavoraEditor::convertPluginToWorld(CRect& rect) const
{
    rect.left *= scale;
    rect.top *= scale;
    rect.right *= scale;
    rect.bottom *= scale;
    return rect;
}

void CPavoraEditor::setBackground(CBitmap* bitmap)
{
    if (frame) frame->setBackground(bitmap);
}

void CPavoraEditor::setParameter(long, float) {}
void CPavoraEditor::notifyProcessedSamples(int64_t, float) {}
void CPavoraEditor::prepeareGUI(CFrame*) {}

} // namespace Pavo
