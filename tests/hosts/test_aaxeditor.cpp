// Every built bundle's AAX editor as a host meets it, through dlopen and the exported entry glue only:
// the GUI object from the creation procedure the descriptions register, the host's view container (an
// X11 window of ours under an Xvfb server of the test's own), its size set once per opening, closing and
// reopening, edits through the controller, xdotool as the user, screenshots to the build folder.
#include "tests/hosts/AaxEditorHost.h"
#include "tests/hosts/AaxHost.h"
#include "tests/hosts/BundleList.h"

#include <gtest/gtest.h>

// Xlib's macros would clash with the test framework's names: it comes last.
#include "tests/hosts/EditorTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

using namespace ZhAaxTest;
using ZhTest::EditorInXvfb;
using ZhTest::showsAPicture;

namespace
{
constexpr const char* kInputGain = "_kInputGain";

// The host's GUI timer for ms milliseconds, every 10 ms as hosts tick.
void tick(AAX_IEffectGUI* gui, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do
    {
        gui->TimerWakeup();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
}

bool sameSize(const AAX_Point& a, const AAX_Point& b)
{
    return a.vert == b.vert && a.horz == b.horz;
}

// One bundle through its entry glue, one initialised instance, its GUI object.
struct Loaded
{
    Module module;
    Instance instance;
    std::unique_ptr<GuiHost> guiHost;
    AAX_IEffectGUI* gui = nullptr;
    bool load(const std::string& bundle)
    {
        std::string error;
        if (!module.open(bundleBinary(bundle), error))
        {
            ADD_FAILURE() << bundle << ": " << error;
            return false;
        }
        if (module.effect() == nullptr || !instance.create(*module.effect())) return false;
        guiHost = std::make_unique<GuiHost>(&instance);
        gui = createGui(*module.effect(), guiHost.get());
        return gui != nullptr;
    }
    ~Loaded() { delete gui; }
};

} // namespace

TEST(AaxEditor, WithoutANativeViewOrAnInstanceNothingOpensAndTheSizeIsZero)
{
    Loaded l;
    ASSERT_TRUE(l.load("Testpass"));
    AAX_Point size{1, 1};
    EXPECT_EQ(l.gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_TRUE(sameSize(size, AAX_Point{0, 0}));
    EXPECT_EQ(l.gui->GetViewSize(nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(l.gui->Initialize(l.guiHost.get()), AAX_ERROR_INVALID_ARGUMENT) << "once only";
    AAX_Rect area{0, 0, 10, 10};
    EXPECT_EQ(l.gui->Draw(&area), AAX_SUCCESS);
    EXPECT_EQ(l.gui->Draw(nullptr), AAX_SUCCESS);

    // A window container of another kind: nothing opens, and the host's view is set to 0 by 0 once.
    int fakeWindow = 0;
    ViewContainer other(AAX_eViewContainer_Type_HWND, &fakeWindow);
    EXPECT_EQ(l.gui->SetViewContainer(&other), AAX_SUCCESS);
    EXPECT_EQ(l.gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_TRUE(sameSize(size, AAX_Point{0, 0}));
    l.gui->TimerWakeup();
    l.gui->TimerWakeup();
    ASSERT_EQ(other.sizes.size(), 1u);
    EXPECT_TRUE(sameSize(other.sizes[0], AAX_Point{0, 0}));
    // Taken away: once more, at the next tick.
    EXPECT_EQ(l.gui->SetViewContainer(nullptr), AAX_SUCCESS);
    l.gui->TimerWakeup();
    EXPECT_EQ(other.sizes.size(), 1u) << "no container to size";
    EXPECT_EQ(l.gui->SetViewContainer(nullptr), AAX_SUCCESS);

    // The module stays while a GUI object lives.
    EXPECT_EQ(l.module.canUnloadNow(nullptr), ACF_FALSE);

    // A GUI whose host gives no effect-parameters object, or no host at all.
    GuiHost bare(&l.instance);
    bare.offerEffect = false;
    AAX_IEffectGUI* lonely = createGui(*l.module.effect(), &bare);
    ASSERT_NE(lonely, nullptr);
    ViewContainer nsview(AAX_eViewContainer_Type_NSView, reinterpret_cast<void*>(1));
    EXPECT_EQ(lonely->SetViewContainer(&nsview), AAX_SUCCESS);
    EXPECT_EQ(lonely->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_TRUE(sameSize(size, AAX_Point{0, 0}));
    lonely->TimerWakeup();
    ASSERT_EQ(nsview.sizes.size(), 1u);
    EXPECT_TRUE(sameSize(nsview.sizes[0], AAX_Point{0, 0}));
    delete lonely;
    AAX_IEffectGUI* uninitialised = createGui(*l.module.effect(), nullptr);
    ASSERT_NE(uninitialised, nullptr);
    EXPECT_EQ(uninitialised->Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
    delete uninitialised;
}

using AaxEditorInXvfb = EditorInXvfb;

TEST_F(AaxEditorInXvfb, EveryBundlesEditorOpensSizesOnceClosesAndReopens)
{
    const auto bundles = ZhTest::builtBundles();
    ASSERT_FALSE(bundles.empty());
    for (const auto& b : bundles)
    {
        SCOPED_TRACE(b.name);
        Loaded l;
        ASSERT_TRUE(l.load(b.name));
        const Window window = host->makeWindow(0, 0, 800, 600);
        ViewContainer container(AAX_eViewContainer_Type_NSView, reinterpret_cast<void*>(window));
        ASSERT_EQ(l.gui->SetViewContainer(&container), AAX_SUCCESS);
        AAX_Point size{};
        EXPECT_EQ(l.gui->GetViewSize(&size), AAX_SUCCESS);
        EXPECT_GT(size.horz, 0);
        EXPECT_GT(size.vert, 0);
        EXPECT_TRUE(container.sizes.empty()) << "the size is set on the first tick";
        EXPECT_EQ(host->children(window).size(), 1u);
        tick(l.gui, 150);
        ASSERT_EQ(container.sizes.size(), 1u) << "once per opening";
        EXPECT_TRUE(sameSize(container.sizes[0], size));
        // The host sizes its window as asked.
        XResizeWindow(host->display(), window, unsigned(size.horz), unsigned(size.vert));
        tick(l.gui, 50);
        EXPECT_TRUE(showsAPicture(*host, window));
        EXPECT_TRUE(host->writePNG(window, ("screenshots/aax-" + b.name + ".png").c_str()));

        // Closed: the editor's window goes, and the host's view is set to 0 by 0 once.
        ASSERT_EQ(l.gui->SetViewContainer(nullptr), AAX_SUCCESS);
        EXPECT_TRUE(host->children(window).empty());
        ViewContainer second(AAX_eViewContainer_Type_NSView, reinterpret_cast<void*>(window));
        // Reopened in a new container: the same editor, sized once again.
        ASSERT_EQ(l.gui->SetViewContainer(&second), AAX_SUCCESS);
        tick(l.gui, 100);
        ASSERT_EQ(second.sizes.size(), 1u);
        EXPECT_TRUE(sameSize(second.sizes[0], size));
        EXPECT_TRUE(showsAPicture(*host, window));
        // Deleting the GUI object with the window open closes the editor.
        delete l.gui;
        l.gui = nullptr;
        EXPECT_TRUE(host->children(window).empty());
        host->destroyWindow(window);
    }
}

TEST_F(AaxEditorInXvfb, EditsTravelThroughTheControllerAndHostChangesReachTheEditor)
{
    if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
    Loaded l;
    ASSERT_TRUE(l.load("Testpass"));
    const double before = l.instance.value(kInputGain);
    AAX_Point size{};
    const Window window = host->makeWindow(0, 0, 800, 600);
    ViewContainer container(AAX_eViewContainer_Type_NSView, reinterpret_cast<void*>(window));
    ASSERT_EQ(l.gui->SetViewContainer(&container), AAX_SUCCESS);
    l.gui->GetViewSize(&size);
    XResizeWindow(host->display(), window, unsigned(size.horz), unsigned(size.vert));
    tick(l.gui, 200);
    l.instance.requests.clear();
    ASSERT_TRUE(ZhTest::dragGainKnobUp(window, [&](int ms) { tick(l.gui, ms); }));
    // The gesture and its values went through the controller, and the host holds the new value.
    const auto& r = l.instance.requests;
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r.front(), std::string("touch ") + kInputGain);
    EXPECT_EQ(r.back(), std::string("release ") + kInputGain);
    for (std::size_t i = 1; i + 1 < r.size(); ++i)
        EXPECT_EQ(r[i].rfind(std::string("set ") + kInputGain + " ", 0), 0u) << r[i];
    EXPECT_GT(l.instance.value(kInputGain), before + 0.1);
    ASSERT_TRUE(host->writePNG(window, "screenshots/aax-Testpass-dragged.png"));

    // The host turns the knob down: the editor shows it.
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> raised = host->grab(window, width, height);
    ASSERT_EQ(l.instance.set(kInputGain, 0.0), AAX_SUCCESS);
    tick(l.gui, 150);
    const std::vector<uint8_t> lowered = host->grab(window, width, height);
    EXPECT_GT(ZhTest::gainKnobChanges(raised, lowered, width, height), 20);
    ASSERT_TRUE(host->writePNG(window, "screenshots/aax-Testpass-host-lowered.png"));

    // The effect goes while its editor is open: the editor closes first, and the GUI is left harmless.
    delete l.instance.effect;
    l.instance.effect = nullptr;
    EXPECT_TRUE(host->children(window).empty());
    container.sizes.clear();
    tick(l.gui, 30);
    ASSERT_EQ(container.sizes.size(), 1u);
    EXPECT_TRUE(sameSize(container.sizes[0], AAX_Point{0, 0}));
    EXPECT_EQ(l.gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_TRUE(sameSize(size, AAX_Point{0, 0}));
    EXPECT_EQ(l.gui->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(l.gui->SetViewContainer(&container), AAX_SUCCESS);
    EXPECT_TRUE(host->children(window).empty());
    delete l.gui;
    l.gui = nullptr;
    host->destroyWindow(window);
}
