#pragma once
// The host-facing editor of one plug-in instance. The instance holds it for its whole life; a host
// adapter opens it on the host's window (an X11 window id on this platform), closes it, forwards
// keys, wheel and explicit draw requests, and asks its rectangle. While open it is idled every 25 ms
// by the editor idle list, which drives all redrawing.
// Thread contract: main thread, except notifyProcessedSamples (audio thread, no allocation, no lock)
// and isOpen (any thread).

#include "core/threads/CriticalSection.h"
#include "graphics/base/CPoint.h"
#include "graphics/base/CRect.h"
#include "gui/view/ViewTypes.h"

#include <atomic>
#include <cstdint>

namespace Arvo
{
class ArvoOS;
class ParameterProperty;
} // namespace Arvo

namespace Pavo
{

class CBitmap;
class CFrame;

class CPavoraEditor
{
public:
    explicit CPavoraEditor(Arvo::ArvoOS* plugin = nullptr);
    virtual ~CPavoraEditor();
    CPavoraEditor(const CPavoraEditor&) = delete;
    CPavoraEditor& operator=(const CPavoraEditor&) = delete;

    virtual void setParameter(long index, float value);
    virtual bool getRect(CRect** out);
    virtual bool open(void* parentView);
    virtual void close();
    virtual void idle();
    virtual void draw(const CRect* rect);
    virtual bool onKeyDown(PavoKeyCode& key);
    virtual bool onKeyUp(PavoKeyCode& key);
    virtual bool onWheel(float distance);
    virtual void onIdle() {}
    virtual void notifyProcessedSamples(int64_t frames, float sampleRate);
    virtual void beginEdit(Arvo::ParameterProperty* property);
    virtual void endEdit(Arvo::ParameterProperty* property);
    virtual void performEdit(Arvo::ParameterProperty* property);
    virtual void setSize(double width, double height);
    // The name is kept as spelled: hosts, stored files and callers know it so.
    virtual void prepeareGUI(CFrame* frame);
    virtual void setBackground(CBitmap* bitmap);
    virtual CFrame* getNewCreateFrame(const CRect& rect, void* parentView, CPavoraEditor* editor);
    virtual bool isOpen();

    double getEffectTempo() const;
    CPoint& convertWorldToPlugin(CPoint& point) const;
    CPoint& convertPluginToWorld(CPoint& point) const;
    CRect& convertPluginToWorld(CRect& rect) const;

    CFrame* getFrame() const { return frame; }
    Arvo::ArvoOS* getPlugin() const { return plugin; }
    // The Audio Unit view sets it, the AAX glue clears it before opening; 1 from construction.
    void setEmbeddedView(bool flag) { embeddedView = flag ? 1 : 0; }
    bool isEmbeddedView() const { return embeddedView != 0; }
    void* getParentView() const { return parentView.load(std::memory_order_acquire); }

protected:
    CRect hostRect;
    CRect editorRect;
    CFrame* frame = nullptr;
    std::atomic<void*> parentView{nullptr};
    Arvo::ArvoOS* plugin;
    Core::Threads::CriticalSection editorLock;
    double scale = 1.0;
    unsigned char embeddedView = 1;
};

} // namespace Pavo
