#pragma once
// The dynamics editors' VST 3 host window under Xvfb (tests/compressor/Vst3EditorWindow.h) with what
// the distortion editors' tests add: the bundle opened in one call, the pointer through xdotool in
// window coordinates with the host's loop after each step, regions of the window's pixels, the
// handler's calls counted and the instance's state.
#include "tests/compressor/Vst3EditorWindow.h"

#include <string>
#include <vector>

namespace EditorTest
{
using namespace ZhTest;

class Vst3EditorSession : public DynamicsTest::Vst3EditorWindow
{
protected:
    // The bundle's instance, set up and active, with its view attached to a new host window.
    bool open(const char* name, const char* id)
    {
        if (!load(name, id) || !Vst3EditorWindow::open()) return false;
        loop.run(300);
        return true;
    }
    bool pointer(const std::vector<std::string>& args, int runMs = 60)
    {
        std::vector<std::string> all = {"mousemove", "--window", std::to_string(window)};
        all.insert(all.end(), args.begin(), args.end());
        const bool ok = X11Test::xdotool(all);
        loop.run(runMs);
        return ok;
    }
    bool moveTo(int x, int y) { return pointer({std::to_string(x), std::to_string(y)}); }
    // The window's pixels in a rectangle, BGRA rows.
    std::vector<uint8_t> region(int left, int top, int right, int bottom)
    {
        unsigned w = 0, h = 0;
        const std::vector<uint8_t> px = host->grab(window, w, h);
        std::vector<uint8_t> out;
        for (int y = top; y < bottom && y < int(h); ++y)
            for (int x = left; x < right && x < int(w); ++x)
            {
                const auto at = px.begin() + std::ptrdiff_t((size_t(y) * w + size_t(x)) * 4);
                out.insert(out.end(), at, at + 4);
            }
        return out;
    }
    int countCalls(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : handler.calls) n += c.rfind(call, 0) == 0;
        return n;
    }
    std::vector<char> state()
    {
        MemoryStream s;
        EXPECT_EQ(plugin.component->getState(&s), kResultOk);
        return s.data;
    }
};

} // namespace EditorTest
