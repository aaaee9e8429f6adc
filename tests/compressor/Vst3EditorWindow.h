#pragma once
// One bundle loaded in our VST 3 test host with its editor in a real window of an Xvfb of the test's
// own, audio running between the host loop's turns, and the user's hand through xdotool.

#include <gtest/gtest.h>

// The suite's Xvfb and host connection; Xlib comes with it, after the test framework.
#include "tests/hosts/Vst3EditorSession.h"

#include <cmath>
#include <string>
#include <vector>

namespace DynamicsTest
{
using namespace ZhTest;

struct Vst3EditorWindow : Vst3EditorFixture
{
    void SetUp() override
    {
        Vst3EditorFixture::SetUp();
        if (ready()) requireXdotool();
    }
    void TearDown() override
    {
        if (host) session.close(*host);
        Vst3EditorFixture::TearDown();
    }
    bool load(const char* name, const char* id)
    {
        std::string error;
        const bool loaded = session.load(name, id, error);
        if (!error.empty()) ADD_FAILURE() << name << ": " << error;
        return loaded;
    }
    bool open() { return session.open(*host, frame); }
    // The host loop for ms, with a block of a sine of this amplitude processed every 12 ms; changes go
    // with the first block.
    void runWithAudio(int ms, float amplitude, ParameterChanges* changes = nullptr)
    {
        constexpr int32 n = 512;
        std::vector<float> l(n), r(n), ol(n), orr(n);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        for (int t = 0; t < ms; t += 12)
        {
            for (int32 i = 0; i < n; ++i)
                l[i] = r[i] = amplitude * float(std::sin(2 * M_PI * 441.0 * double(phase++) / 44100.0));
            plugin.processStereo(in, out, n, changes);
            changes = nullptr;
            loop.run(12);
        }
    }
    // A drag with the audio playing at the current level.
    bool drag(int x, int y, int dx, int dy)
    {
        return X11Test::dragPointer(
            session.window, x, y, dx, dy, [&](int ms) { runWithAudio(ms, level); }, {0, 60, 48, 120});
    }
    bool oneGesture(ParamID id) const { return session.sawGesture(id); }
    long brightness(int x0, int y0, int x1, int y1) { return session.brightness(*host, x0, y0, x1, y1); }
    bool screenshot(const char* name) { return session.screenshot(*host, name); }

    Vst3EditorSession session;
    Plugin& plugin = session.plugin;
    ComponentHandler& handler = session.handler;
    Window& window = session.window;
    long phase = 0;
    float level = 0.5f;
};

} // namespace DynamicsTest
