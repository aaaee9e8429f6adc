// Snaproom, Grimehall and Decimora in our VST 3 host, each editor in a real X window under an Xvfb of
// the test's own: a dial dragged with xdotool reaches the instance and the host's component handler,
// Snaproom's note-value menu is opened and chosen from with the keyboard, and a state the host loads
// while the editor is open shows in it. Screenshots go to the build folder.
#include "tests/hosts/Vst3EditorHost.h"
#include "tests/hosts/Vst3Host.h"
#include "tests/ipp/TempHome.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, ...) would clash with the test framework's names: it comes last.
#include "tests/gui/x11/XvfbHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace ZhTest;

namespace
{
const ZhTest::TempHome gHome;

struct Bundle
{
    const char* name;
    const char* id;
    // A dial to drag: its centre in the editor window, how far (up is positive), the parameter it turns.
    int x, y, dy;
    const char* title;
    // The value box of that dial, which must show a loaded state.
    int boxX, boxY;
};
const Bundle kBundles[] = {
    {"Snaproom", "Xsnp", 186, 253, 60, "Gated Rev.Damp", 218, 217},
    {"Grimehall", "Xgrh", 233, 129, 60, "Revb. Time", 241, 163},
    {"Decimora", "Xdcm", 186, 263, -60, "CrusherBits", 218, 227},
};
constexpr int kBoxWidth = 60, kBoxHeight = 14;

struct Editor
{
    Module module;
    HostApplication app;
    ComponentHandler handler;
    Plugin plugin;
    IPlugView* view = nullptr;
    Window window = 0;

    bool load(const Bundle& b)
    {
        std::string error;
        if (!module.open(bundleBinary(bundlesDir() + "/" + b.name + ".vst3"), RTLD_NOW | RTLD_LOCAL, error))
        {
            ADD_FAILURE() << b.name << ": " << error;
            return false;
        }
        char cid[16];
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, b.id, 4);
        if (!plugin.create(module.factory, cid) || !plugin.initialize(&app)) return false;
        plugin.controller->setComponentHandler(&handler);
        return plugin.setup(44100.0, 512) && plugin.component->setActive(1) == kResultOk;
    }
    bool open(X11Test::Host& host, PlugFrame& frame)
    {
        view = plugin.controller->createView("editor");
        if (!view) return false;
        ViewRect r{};
        if (view->getSize(&r) != kResultOk || r.getWidth() <= 0) return false;
        view->setFrame(&frame);
        window = host.makeWindow(0, 0, unsigned(r.getWidth()), unsigned(r.getHeight()));
        return view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    void close(X11Test::Host& host)
    {
        if (view) view->removed();
        if (window) host.destroyWindow(window);
        window = 0;
    }
    ~Editor()
    {
        if (view) view->release();
    }
    // Begin, a perform and end for the parameter, in that order.
    bool sawGesture(ParamID id) const
    {
        const std::string i = std::to_string(id);
        const auto& c = handler.calls;
        const auto begin = std::find(c.begin(), c.end(), "begin " + i);
        const auto perform =
            std::find_if(begin, c.end(), [&](const std::string& s) { return s.rfind("perform " + i + " ", 0) == 0; });
        return perform != c.end() && std::find(perform, c.end(), "end " + i) != c.end();
    }
};

// The pixels of a rectangle of the window.
std::vector<uint8_t> pixelsOf(X11Test::Host& host, Window w, int left, int top, int width, int height)
{
    unsigned ww = 0, wh = 0;
    const std::vector<uint8_t> all = host.grab(w, ww, wh);
    std::vector<uint8_t> out;
    for (int y = top; y < top + height && unsigned(y) < wh; ++y)
        for (int x = left; x < left + width && unsigned(x) < ww; ++x)
            out.insert(out.end(), &all[(size_t(y) * ww + x) * 4], &all[(size_t(y) * ww + x) * 4] + 4);
    return out;
}

struct ReverbEditorsInXvfb : ::testing::Test
{
    void SetUp() override
    {
        if (!X11Test::XvfbServer::installed() || !server.available()) GTEST_SKIP() << "no Xvfb";
        if (!X11Test::XvfbServer::xdotoolInstalled()) GTEST_SKIP() << "no xdotool";
        host = std::make_unique<X11Test::Host>();
        std::filesystem::create_directories(X11Test::buildPath("screenshots"));
    }
    X11Test::XvfbServer server;
    std::unique_ptr<X11Test::Host> host;
    HostRunLoop loop;
    PlugFrame frame{&loop};
};
} // namespace

TEST_F(ReverbEditorsInXvfb, ADraggedDialReachesTheHostAndALoadedStateShows)
{
    for (const Bundle& b : kBundles)
    {
        SCOPED_TRACE(b.name);
        Editor e;
        ASSERT_TRUE(e.load(b));
        const ParamID id = e.plugin.findParameter(b.title);
        ASSERT_NE(id, kNoParamId);
        MemoryStream before;
        ASSERT_EQ(e.plugin.component->getState(&before), kResultOk);
        const ParamValue start = e.plugin.controller->getParamNormalized(id);
        ASSERT_TRUE(e.open(*host, frame));
        loop.run(400);
        ASSERT_TRUE(host->writePNG(e.window, (std::string("screenshots/vst3-editor-") + b.name + ".png").c_str()));

        const std::string w = std::to_string(e.window);
        ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, std::to_string(b.x), std::to_string(b.y), "mousedown", "1"}));
        loop.run(80);
        for (int step = 1; step <= 4; ++step)
        {
            ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", w, std::to_string(b.x), std::to_string(b.y - b.dy * step / 4)}));
            loop.run(50);
        }
        ASSERT_TRUE(X11Test::xdotool({"mouseup", "1"}));
        loop.run(300);
        EXPECT_GT(std::fabs(e.plugin.controller->getParamNormalized(id) - start), 0.1);
        EXPECT_TRUE(e.sawGesture(id));
        ASSERT_TRUE(host->writePNG(e.window, (std::string("screenshots/vst3-editor-") + b.name + "-dragged.png").c_str()));

        // The host restores the state from before the drag: the value box shows it again.
        const std::vector<uint8_t> dragged = pixelsOf(*host, e.window, b.boxX, b.boxY, kBoxWidth, kBoxHeight);
        before.position = 0;
        ASSERT_EQ(e.plugin.component->setState(&before), kResultOk);
        loop.run(300);
        EXPECT_NEAR(e.plugin.controller->getParamNormalized(id), start, 1e-6);
        EXPECT_NE(pixelsOf(*host, e.window, b.boxX, b.boxY, kBoxWidth, kBoxHeight), dragged);
        e.close(*host);
        loop.run(50);
        EXPECT_EQ(loop.timerCount(), 0u);
    }
}

TEST_F(ReverbEditorsInXvfb, SnaproomNoteValueMenuChosenWithTheKeyboard)
{
    Editor e;
    ASSERT_TRUE(e.load(kBundles[0]));
    const ParamID time = e.plugin.findParameter("Gated Rev.Time");
    ASSERT_NE(time, kNoParamId);
    ASSERT_TRUE(e.open(*host, frame));
    loop.run(300);
    // The menu box is at (320, 287), 60 x 14. The click opens it inside the host's loop; the keys come
    // from another thread while the menu runs: the seventh entry, "1/8D".
    ASSERT_TRUE(X11Test::xdotool({"mousemove", "--window", std::to_string(e.window), "350", "294", "click", "1"}));
    std::thread keys([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        {
            // The open menu, seen through a connection of this thread's own.
            X11Test::Host screen;
            if (screen.display())
                screen.writePNG(DefaultRootWindow(screen.display()), "screenshots/vst3-editor-Snaproom-menu-open.png");
        }
        X11Test::xdotool({"key", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    });
    loop.run(1500);
    keys.join();
    loop.run(300);
    EXPECT_NEAR(e.plugin.controller->getParamNormalized(time), 6.0 / 11.0, 1e-6);
    EXPECT_EQ(e.plugin.valueText(time, e.plugin.controller->getParamNormalized(time)), "1/8D");
    EXPECT_TRUE(e.sawGesture(time));
    ASSERT_TRUE(host->writePNG(e.window, "screenshots/vst3-editor-Snaproom-menu.png"));
    e.close(*host);
}
