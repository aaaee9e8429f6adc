#pragma once
// The dynamics editors' headless instance (tests/compressor/OpenInstance.h) with what the distortion
// editors' tests add: the user's clicks and drags in window coordinates, the readout line, the host's
// gestures counted, and screenshots and golden pictures named without their extension.

#include "gui/text/CTextLabel.h"
#include "tests/compressor/OpenInstance.h"

#include <string>

namespace EditorTest
{

class BundleEditorFixture : public DynamicsTest::OpenInstance
{
protected:
    void SetUp() override
    {
        OpenInstance::SetUp();
        clock.advance(100);
    }

    Arvo::ParameterProperty* row(int r) { return plugin->getEffect()->getParameterProperty(r); }
    // A click or drag as the user makes it, in window coordinates (the effect editor sits at 0, 0).
    void press(double x, double y, long buttons = Pavo::kMouseLeft, long modifiers = 0)
    {
        window.mouseDown(x, y, buttons, modifiers);
    }
    void drag(double x, double y, long modifiers = 0) { window.mouseMoved(x, y, Pavo::kMouseLeft, modifiers); }
    void release(double x, double y) { window.mouseUp(x, y, Pavo::kMouseLeft); }
    // The window as it is drawn now, to the build folder for a reviewer.
    bool snapshot(const std::string& name)
    {
        clock.advance(60);
        return screenshot((name + ".png").c_str());
    }
    // The snapshot against the test's golden picture of the same name.
    void expectGolden(const std::string& name)
    {
        // The shell's buttons fade in as the window opens; they settle within 360 ms.
        clock.advance(500);
        ASSERT_TRUE(snapshot(name));
        EXPECT_TRUE(matchesGolden(std::string(ZH_GOLDEN_DIR) + "/" + name + ".png"))
            << "this run's picture: " << ZH_SCREENSHOT_DIR << "/" << name << ".png";
    }
    std::string readout() const { return shell->getReadoutLabel()->getText(); }
    int countCalls(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& c : callback.gestures) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

} // namespace EditorTest
