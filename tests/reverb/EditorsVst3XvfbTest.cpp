// Snaproom, Grimehall and Decimora in our VST 3 host, each editor in a real X window under an Xvfb of
// the test's own: a dial dragged with xdotool reaches the instance and the host's component handler,
// Snaproom's note-value menu is opened and chosen from with the keyboard, and a state the host loads
// while the editor is open shows in it. Screenshots go to the build folder.
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, ...) would clash with the test framework's names: it comes last.
#include "tests/hosts/Vst3EditorSession.h"

#include <chrono>
#include <cmath>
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

struct Editor : Vst3EditorSession
{
    bool load(const Bundle& b)
    {
        std::string error;
        if (Vst3EditorSession::load(b.name, b.id, error)) return true;
        ADD_FAILURE() << b.name << ": " << error;
        return false;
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

struct ReverbEditorsInXvfb : Vst3EditorFixture
{
    void SetUp() override
    {
        Vst3EditorFixture::SetUp();
        if (ready()) requireXdotool();
    }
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

        ASSERT_TRUE(X11Test::dragPointer(e.window, b.x, b.y, 0, -b.dy, [&](int ms) { loop.run(ms); }, {0, 80, 50, 300}));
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
