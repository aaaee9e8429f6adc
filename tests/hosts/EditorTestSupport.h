// What the editor tests of our Audio Unit and AAX hosts share: one Xvfb server per suite with a host
// connection, the user's drag on the shell's input gain knob, and what the screen shows.
#pragma once

#include <gtest/gtest.h>

// Xlib's macros would clash with the test framework's names: it comes after it.
#include "tests/gui/x11/XvfbFixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ZhTest
{
// The shell's input gain knob: (14, 233), 86 x 38.
constexpr unsigned kGainKnobLeft = 14, kGainKnobTop = 233, kGainKnobRight = 100, kGainKnobBottom = 271;

// True when the window shows more than one colour (the editor drew into it).
inline bool showsAPicture(X11Test::Host& host, Window w)
{
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> pixels = host.grab(w, width, height);
    if (pixels.size() < 8) return false;
    for (size_t i = 4; i < pixels.size(); i += 4)
        if (std::memcmp(&pixels[i], &pixels[0], 3) != 0) return true;
    return false;
}

// Pixels of the gain knob that differ between two grabs of one window.
inline int gainKnobChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, unsigned width,
                           unsigned height)
{
    if (a.size() != b.size()) return -1;
    int changed = 0;
    for (unsigned y = kGainKnobTop; y < kGainKnobBottom && y < height; ++y)
        for (unsigned x = kGainKnobLeft; x < kGainKnobRight && x < width; ++x)
            changed += std::memcmp(&a[(y * width + x) * 4], &b[(y * width + x) * 4], 3) != 0;
    return changed;
}

// The user drags the gain knob upwards; `pump(ms)` runs the host's GUI loop between the steps.
inline bool dragGainKnobUp(Window window, const std::function<void(int)>& pump)
{
    return X11Test::dragPointer(window, 57, 252, 0, -57, pump, {0, 100, 60, 200});
}

// One Xvfb server for the suite, a host connection per test, the screenshots folder.
using EditorInXvfb = X11Test::XvfbSuite;
} // namespace ZhTest
