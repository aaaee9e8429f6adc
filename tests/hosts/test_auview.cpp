// The Audio Unit editor view as a host meets it: the Cocoa editor property, the view-factory class
// found through the process's class runtime, the editor dispatcher, and the view in a host window of
// ours under an Xvfb server of the test's own, driven with xdotool, screenshots to the build folder.
#include "tests/hosts/AuViewHost.h"
#include "tests/hosts/BundleList.h"

#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoOS.h"
#include "gui/editor/CPavoraEditor.h"

#include <gtest/gtest.h>

// Xlib's macros would clash with the test framework's names: it comes last.
#include "tests/hosts/EditorTestSupport.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace ZhTest;

namespace
{
constexpr AudioUnitPropertyID kInstanceProperty = 70001, kDispatcherProperty = 70003;
using Dispatcher = int (*)(void*, int, void*, int*, int*);

// One bundle loaded through its entry function, with one unit set up to render.
struct LoadedUnit
{
    AuModule module;
    AuUnit unit;
    bool ok = false;
    explicit LoadedUnit(const std::string& name)
    {
        std::string error;
        if (!module.open(bundlesDir() + "/" + name + ".vst3", RTLD_NOW | RTLD_LOCAL, error))
        {
            ADD_FAILURE() << name << ": " << error;
            return;
        }
        ok = unit.open(module) == noErr && unit.setUp(44100.0, 512) == noErr;
    }
    void* instance()
    {
        void* p = nullptr;
        EXPECT_EQ(unit.get(kInstanceProperty, kAudioUnitScope_Global, 0, p), noErr);
        return p;
    }
    Dispatcher dispatcher()
    {
        void* p = nullptr;
        EXPECT_EQ(unit.get(kDispatcherProperty, kAudioUnitScope_Global, 0, p), noErr);
        return reinterpret_cast<Dispatcher>(p);
    }
    bool editorOpen() { return static_cast<Arvo::ArvoOS*>(instance())->getEditor()->isOpen(); }
    void editorSize(int& w, int& h)
    {
        w = h = 0;
        EXPECT_EQ(dispatcher()(instance(), 1, nullptr, &w, &h), 1);
    }
    const AUPlatform::AUCocoaUIBase* factory()
    {
        AuViewLocation location;
        EXPECT_EQ(readViewLocation(unit, location), noErr);
        std::string error;
        const AUPlatform::AUCocoaUIBase* f = loadViewFactory(location, error);
        EXPECT_NE(f, nullptr) << error;
        return f;
    }
};

std::string bundleFolder(const std::string& name)
{
    return std::filesystem::canonical(bundlesDir() + "/" + name + ".vst3").string();
}

// A unit whose host record answers every call with an error, as a unit of another kind might.
ComponentResult refuseEverything(ComponentParameters*, Handle)
{
    return kAudioUnitErr_InvalidProperty;
}

// Forwards to the test bundle's unit but does not answer the dispatcher property.
AuHostRecord* gForwardTo = nullptr;
ComponentResult withoutDispatcher(ComponentParameters* params, Handle storage)
{
    if (params->what == kAudioUnitGetPropertySelect && params->params[1] == static_cast<long>(kDispatcherProperty))
        return kAudioUnitErr_InvalidProperty;
    return gForwardTo->entry(params, storage);
}

bool frameIs(const AUPlatform::NSView* view, int w, int h)
{
    const NSRect f = view->frame();
    return f.origin.x == 0 && f.origin.y == 0 && f.size.width == w && f.size.height == h;
}
} // namespace

TEST(AuViewProperty, TheCocoaEditorPropertyNamesTheBundleAndTheFactoryClass)
{
    LoadedUnit t("Testpass");
    ASSERT_TRUE(t.ok);
    std::uint32_t size = 0;
    Boolean writable = 1;
    for (AudioUnitScope scope : {kAudioUnitScope_Global, kAudioUnitScope_Input, kAudioUnitScope_Output})
    {
        EXPECT_EQ(t.unit.getPropertyInfo(kAudioUnitProperty_CocoaUI, scope, 0, size, writable), noErr);
        EXPECT_EQ(size, sizeof(AudioUnitCocoaViewInfo));
        EXPECT_FALSE(writable);
    }
    AudioUnitCocoaViewInfo info{};
    EXPECT_EQ(t.unit.setProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, sizeof info),
              kAudioUnitErr_PropertyNotWritable);
    EXPECT_EQ(t.unit.getProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, 8),
              kAudioUnitErr_InvalidPropertyValue);

    AuViewLocation location;
    ASSERT_EQ(readViewLocation(t.unit, location), noErr);
    EXPECT_EQ(location.className, "Arvo_AUCocoaUIBaseDispatched");
    std::string error;
    const AUPlatform::AUCocoaUIBase* factory = loadViewFactory(location, error);
    ASSERT_NE(factory, nullptr) << error;
    // The bundle named is the one whose class holds the name in the process: this one, loaded alone.
    EXPECT_EQ(location.bundlePath, bundleFolder("Testpass"));
    EXPECT_EQ(factory->interfaceVersion(), 0u);
    CFStringRef description = factory->description();
    char text[64] = {};
    EXPECT_TRUE(CFStringGetCString(description, text, sizeof text, kCFStringEncodingUTF8));
    EXPECT_STREQ(text, "Plug-In Editor");
    CFRelease(description);
    // Asked again, the class is not registered twice.
    const std::size_t classes = auRuntimeClassCount();
    ASSERT_EQ(readViewLocation(t.unit, location), noErr);
    EXPECT_EQ(auRuntimeClassCount(), classes);

    // A unit that does not give its instance gets no view.
    AuHostRecord refusing{nullptr, refuseEverything};
    EXPECT_EQ(factory->uiViewForAudioUnit(reinterpret_cast<AudioUnit>(&refusing), NSSize{600, 400}), nullptr);
    EXPECT_EQ(factory->uiViewForAudioUnit(nullptr, NSSize{600, 400}), nullptr);
}

TEST(AuViewProperty, TheSecondBundleNamesTheClassThatCameFirst)
{
    const auto bundles = builtBundles();
    auto other = std::find_if(bundles.begin(), bundles.end(), [](const BundleEntry& b) { return b.name != "Testpass"; });
    if (other == bundles.end()) GTEST_SKIP() << "only the test bundle is built";
    LoadedUnit a("Testpass"), b(other->name);
    ASSERT_TRUE(a.ok && b.ok);
    AuViewLocation la, lb;
    ASSERT_EQ(readViewLocation(a.unit, la), noErr);
    ASSERT_EQ(readViewLocation(b.unit, lb), noErr);
    EXPECT_EQ(lb.bundlePath, la.bundlePath);
    EXPECT_EQ(lb.className, la.className);
    std::string error;
    EXPECT_EQ(loadViewFactory(la, error), loadViewFactory(lb, error));
    // Each unit still hands out its own bundle's dispatcher.
    EXPECT_NE(a.dispatcher(), b.dispatcher());
}

TEST(AuViewDispatcher, OperationsOnAClosedEditorAndBadCalls)
{
    LoadedUnit t("Testpass");
    ASSERT_TRUE(t.ok);
    const Dispatcher d = t.dispatcher();
    ASSERT_NE(d, nullptr);
    void* instance = t.instance();
    int w = 0, h = 0;
    EXPECT_EQ(d(instance, 1, nullptr, &w, &h), 1);
    Pavo::CRect* r = nullptr;
    ASSERT_TRUE(static_cast<Arvo::ArvoOS*>(instance)->getEditor()->getRect(&r));
    EXPECT_EQ(w, static_cast<int>(r->width()));
    EXPECT_EQ(h, static_cast<int>(r->height()));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(d(instance, 1, nullptr, nullptr, nullptr), 1);
    int wOnly = 0;
    EXPECT_EQ(d(instance, 1, nullptr, &wOnly, nullptr), 1);
    EXPECT_EQ(wOnly, w);
    // A resize wants both sizes and an open editor.
    EXPECT_EQ(d(instance, 2, nullptr, &w, nullptr), 0);
    EXPECT_EQ(d(instance, 2, nullptr, nullptr, &h), 0);
    EXPECT_EQ(d(instance, 2, nullptr, &w, &h), 0);
    EXPECT_EQ(d(instance, 3, nullptr, nullptr, nullptr), 0) << "no parent view";
    EXPECT_FALSE(t.editorOpen());
    EXPECT_EQ(d(instance, 4, nullptr, nullptr, nullptr), 1);
    int one = 1, two = 2;
    EXPECT_EQ(d(instance, 5, nullptr, &one, nullptr), 1);
    EXPECT_EQ(d(instance, 5, nullptr, &two, nullptr), 1);
    EXPECT_EQ(d(instance, 5, nullptr, nullptr, nullptr), 1);
    for (int op : {0, 6, 7, -1, 1000})
        EXPECT_EQ(d(instance, op, nullptr, &w, &h), 0) << op;
    // Only a live unit's instance of this bundle is taken.
    int stranger = 0;
    for (int op = 1; op <= 5; ++op)
    {
        EXPECT_EQ(d(nullptr, op, nullptr, &w, &h), 0) << op;
        EXPECT_EQ(d(&stranger, op, nullptr, &w, &h), 0) << op;
    }
}

namespace
{
// The size of the editor's window inside the view's window; 0 by 0 without one.
void editorWindowSize(X11Test::Host& host, const AUPlatform::NSView* view, unsigned& w, unsigned& h)
{
    w = h = 0;
    for (Window child : host.children(view->window()))
    {
        XWindowAttributes a{};
        if (XGetWindowAttributes(host.display(), child, &a))
        {
            w = static_cast<unsigned>(a.width);
            h = static_cast<unsigned>(a.height);
        }
    }
}

struct AuViewInXvfb : EditorInXvfb
{
    void TearDown() override
    {
        runAuEventLoop(50);
        EXPECT_EQ(auEventLoopTimerCount(), 0u) << "a host timer left behind";
    }
    // The editor view as a host makes it, in a new host window of the editor's size.
    AUPlatform::NSView* openView(LoadedUnit& u, Window& window, int x = 0, int y = 0)
    {
        const AUPlatform::AUCocoaUIBase* f = u.factory();
        if (f == nullptr) return nullptr;
        AUPlatform::NSView* view = f->uiViewForAudioUnit(u.unit.unit(), NSSize{320, 200});
        if (view == nullptr) return nullptr;
        const NSRect frame = view->frame();
        window = host->makeWindow(x, y, unsigned(frame.size.width), unsigned(frame.size.height));
        view->moveToSuperview(window);
        return view;
    }
};
} // namespace

TEST_F(AuViewInXvfb, EveryBundlesViewOpensSizesClosesAndReopens)
{
    const auto bundles = builtBundles();
    ASSERT_FALSE(bundles.empty());
    for (const BundleEntry& b : bundles)
    {
        SCOPED_TRACE(b.name);
        LoadedUnit u(b.name);
        ASSERT_TRUE(u.ok);
        int w = 0, h = 0;
        u.editorSize(w, h);
        Window window = 0;
        AUPlatform::NSView* view = openView(u, window);
        ASSERT_NE(view, nullptr);
        // The editor's own size, whatever the host preferred.
        EXPECT_TRUE(frameIs(view, w, h));
        EXPECT_TRUE(view->isFlipped());
        EXPECT_TRUE(u.editorOpen());
        EXPECT_EQ(view->superview(), window);
        runAuEventLoop(150);
        EXPECT_GE(auEventLoopTimerCount(), 1u);
        EXPECT_TRUE(showsAPicture(*host, window));
        EXPECT_TRUE(host->writePNG(window, ("screenshots/au-" + b.name + ".png").c_str()));

        // A larger frame from the host sizes the editor's window with it.
        view->setFrame(NSRect{{0, 0}, {double(w + 40), double(h + 20)}});
        runAuEventLoop(30);
        unsigned ew = 0, eh = 0;
        editorWindowSize(*host, view, ew, eh);
        EXPECT_EQ(ew, unsigned(w + 40));
        EXPECT_EQ(eh, unsigned(h + 20));
        // A size the editor cannot have is refused and changes nothing.
        int zero = 0, negative = -5;
        EXPECT_EQ(u.dispatcher()(u.instance(), 2, nullptr, &zero, &h), 0);
        EXPECT_EQ(u.dispatcher()(u.instance(), 2, nullptr, &w, &negative), 0);
        runAuEventLoop(10);
        editorWindowSize(*host, view, ew, eh);
        EXPECT_EQ(ew, unsigned(w + 40));
        view->setFrame(NSRect{{0, 0}, {double(w), double(h)}});

        // Out of the window the editor closes; back in, it opens again at its own size.
        view->moveToSuperview(0);
        EXPECT_FALSE(u.editorOpen());
        // The idle timer goes on the first tick that finds no editor, and the host timer with it.
        runAuEventLoop(30);
        EXPECT_EQ(auEventLoopTimerCount(), 0u);
        view->setFrame(NSRect{{0, 0}, {100, 100}});
        view->moveToSuperview(window);
        EXPECT_TRUE(u.editorOpen());
        EXPECT_TRUE(frameIs(view, w, h));
        runAuEventLoop(100);
        EXPECT_TRUE(showsAPicture(*host, window));

        // Releasing the attached view closes the editor.
        view->release();
        EXPECT_FALSE(u.editorOpen());
        runAuEventLoop(30);
        EXPECT_EQ(auEventLoopTimerCount(), 0u);
        host->destroyWindow(window);
    }
}

TEST_F(AuViewInXvfb, AKnobDraggedReachesTheHostAndAHostWriteReachesTheKnob)
{
    if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    LoadedUnit u("Testpass");
    ASSERT_TRUE(u.ok);
    Arvo::ArvoOS* instance = static_cast<Arvo::ArvoOS*>(u.instance());
    int gain = -1;
    for (int i = 0; i < instance->getParameterCount_automateable(); ++i)
        if (std::strcmp(instance->getParameterProperty_automateable(i)->getParamShortName(), "Input Gain") == 0)
            gain = i;
    ASSERT_GE(gain, 0);
    float before = 0;
    ASSERT_EQ(u.unit.getParameter(static_cast<AudioUnitParameterID>(gain), before), noErr);
    Window window = 0;
    AUPlatform::NSView* view = openView(u, window);
    ASSERT_NE(view, nullptr);
    runAuEventLoop(200);
    auNotifications().clear();
    ASSERT_TRUE(dragGainKnobUp(window, runAuEventLoop));
    float after = 0;
    ASSERT_EQ(u.unit.getParameter(static_cast<AudioUnitParameterID>(gain), after), noErr);
    EXPECT_GT(after, before + 0.1f);
    // One gesture around the value changes, all for the knob's parameter.
    std::vector<std::uint32_t> kinds;
    for (const AudioUnitEvent& e : auNotifications().events)
        if (e.mEventType != kAudioUnitEvent_PropertyChange)
        {
            EXPECT_EQ(e.mArgument.mParameter.mParameterID, static_cast<AudioUnitParameterID>(gain));
            kinds.push_back(e.mEventType);
        }
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(kinds.back(), kAudioUnitEvent_EndParameterChangeGesture);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kAudioUnitEvent_ParameterValueChange),
              static_cast<long>(kinds.size() - 2));
    EXPECT_FALSE(auNotifications().parameterChanges.empty());
    ASSERT_TRUE(host->writePNG(window, "screenshots/au-Testpass-dragged.png"));

    // The wheel over the knob turns it too.
    const std::string w = std::to_string(window);
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, "57", "252", "click", "5", "click", "5"}));
    runAuEventLoop(150);
    float wheeled = 0;
    ASSERT_EQ(u.unit.getParameter(static_cast<AudioUnitParameterID>(gain), wheeled), noErr);
    EXPECT_LT(wheeled, after);

    // The host turns the knob back down: the editor shows it.
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> raised = host->grab(window, width, height);
    ASSERT_EQ(u.unit.setParameter(static_cast<AudioUnitParameterID>(gain), 0.0f), noErr);
    runAuEventLoop(150);
    const std::vector<uint8_t> lowered = host->grab(window, width, height);
    EXPECT_GT(gainKnobChanges(raised, lowered, width, height), 20);
    ASSERT_TRUE(host->writePNG(window, "screenshots/au-Testpass-host-lowered.png"));
    view->release();
    host->destroyWindow(window);
}

TEST_F(AuViewInXvfb, OneBundlesViewClassDrivesAnotherBundlesEditor)
{
    const auto bundles = builtBundles();
    auto other = std::find_if(bundles.begin(), bundles.end(), [](const BundleEntry& b) { return b.name != "Testpass"; });
    if (other == bundles.end()) GTEST_SKIP() << "only the test bundle is built";
    LoadedUnit a("Testpass"), b(other->name);
    ASSERT_TRUE(a.ok && b.ok);
    const AUPlatform::AUCocoaUIBase* factoryA = a.factory();
    ASSERT_EQ(factoryA, b.factory());
    int w = 0, h = 0;
    b.editorSize(w, h);
    AUPlatform::NSView* view = factoryA->uiViewForAudioUnit(b.unit.unit(), NSSize{10, 10});
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(frameIs(view, w, h));
    EXPECT_TRUE(b.editorOpen());
    EXPECT_FALSE(a.editorOpen());
    const Window window = host->makeWindow(0, 0, unsigned(w), unsigned(h));
    view->moveToSuperview(window);
    runAuEventLoop(300);
    EXPECT_TRUE(showsAPicture(*host, window));
    EXPECT_TRUE(host->writePNG(window, ("screenshots/au-" + other->name + "-through-another-class.png").c_str()));
    view->release();
    EXPECT_FALSE(b.editorOpen());
    host->destroyWindow(window);
}

TEST_F(AuViewInXvfb, ViewsWithoutTheirUnitOrDispatcherAndAReleasedDetachedView)
{
    LoadedUnit u("Testpass");
    ASSERT_TRUE(u.ok);
    const AUPlatform::AUCocoaUIBase* factory = u.factory();
    ASSERT_NE(factory, nullptr);

    // No dispatcher: an empty view of the preferred size that never opens the editor.
    AuHostRecord* real = reinterpret_cast<AuHostRecord*>(u.unit.unit());
    gForwardTo = real;
    AuHostRecord forwarding{real->storage, withoutDispatcher};
    AUPlatform::NSView* empty = factory->uiViewForAudioUnit(reinterpret_cast<AudioUnit>(&forwarding), {300, 120});
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(frameIs(empty, 300, 120));
    const Window window = host->makeWindow(0, 0, 600, 400);
    empty->moveToSuperview(window);
    empty->setFrame(NSRect{{0, 0}, {500, 300}});
    EXPECT_FALSE(u.editorOpen());
    EXPECT_TRUE(host->children(empty->window()).empty());

    // A detached view released while another view has the editor leaves that one open.
    Window firstWindow = 0, second = 0;
    AUPlatform::NSView* first = openView(u, firstWindow, 100, 100);
    ASSERT_NE(first, nullptr);
    first->moveToSuperview(0);
    AUPlatform::NSView* current = openView(u, second, 100, 100);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(u.editorOpen());
    first->release();
    EXPECT_TRUE(u.editorOpen());
    empty->release();
    EXPECT_TRUE(u.editorOpen());

    // The unit closes with its view attached: the editor goes first, and the view outlives it harmlessly.
    runAuEventLoop(100);
    u.unit.close();
    EXPECT_EQ(auEventLoopTimerCount(), 0u) << "the bundle's last unit leaves no host timer behind";
    current->setFrame(NSRect{{0, 0}, {200, 200}});
    current->moveToSuperview(0);
    current->moveToSuperview(second);
    current->release();
    host->destroyWindow(window);
    host->destroyWindow(firstWindow);
    host->destroyWindow(second);
}

TEST_F(AuViewInXvfb, AHostWindowThatVanishesLeavesTheViewUsable)
{
    LoadedUnit u("Testpass");
    ASSERT_TRUE(u.ok);
    Window window = 0;
    AUPlatform::NSView* view = openView(u, window);
    ASSERT_NE(view, nullptr);
    runAuEventLoop(100);
    // The host destroys its window with the view inside: the editor notices on its idle and closes.
    host->destroyWindow(window);
    runAuEventLoop(200);
    view->moveToSuperview(0);
    EXPECT_FALSE(u.editorOpen());
    const Window again = host->makeWindow(0, 0, 200, 200);
    view->moveToSuperview(again);
    view->release();
    EXPECT_FALSE(u.editorOpen());
    host->destroyWindow(again);
}
