// The editor shell of the test bundle's instance in a headless window: its layout in both variants
// (with and without the output limiter's controls) against golden images, the meter feed, the gear
// button, bypass, and closing and reopening.

#include "tests/gui/GuiTestSupport.h"
#include "tests/widgets/GoldenImage.h"

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "graphics/png/CBitmap.h"
#include "platform/ui/HeadlessSink.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/editor/CFXGenericEditor.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/meters/CLEDVUMeter.h"
#include "widgets/shell/CFXEditorWrapper.h"
#include "widgets/syspage/CSysPage.h"

#include <gtest/gtest.h>

#include "tests/widgets/EditorInstance.h"
#include "presets/PresetBrowser.h"
#include "gui/text/Pavo_TextEdit.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The test bundle answers the limiter-stage question as the test asks.
static std::atomic<bool> gWithLimiter{true};
// Defined by the test program so that a test can choose the variant at run time; the flag is
// atomic, so any thread may ask.
bool getPluginHasOutputLimiter()
{
    return gWithLimiter.load();
}

using TestSupport::sameAsGolden;

namespace
{
// Overrides nothing: these tests look at the shell and the parameters, not at the gestures a host
// would record.
struct NullCallback : Arvo::ArvoCallback
{
};

// Runs each test once per variant, the parameter being whether the bundle has an output limiter.
struct ShellFixture : EditorTest::EditorInstance<NullCallback>, ::testing::WithParamInterface<bool>
{
    // Repeats the base fixture's steps instead of calling its SetUp, because the variant has to be
    // chosen between preparing the home and making the instance.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        gWithLimiter = GetParam();
        makeInstance();
    }
    void TearDown() override
    {
        closeInstance();
        // Reset only after the instance is gone, so the answer does not change during its lifetime
        // and later tests start from the default.
        gWithLimiter = true;
        TempHomeTest::TearDown();
    }
    const char* variant() const { return GetParam() ? "limiter" : "nolimiter"; }
};

} // namespace

TEST_P(ShellFixture, LayoutMatchesItsGoldenImage)
{
    ASSERT_TRUE(shell->open(&window));
    EXPECT_NE(shell->getInputMeter(), nullptr);
    EXPECT_NE(shell->getOutputMeter(), nullptr);
    EXPECT_NE(shell->getBypassButton(), nullptr);
    EXPECT_NE(shell->getGearButton(), nullptr);
    EXPECT_NE(shell->getSysPage(), nullptr);
    ASSERT_NE(shell->getPresetBrowser(), nullptr);
    // The browser's first arrow has to lie to the right of the preset name box's left edge.
    EXPECT_GT(shell->getPresetBrowser()->getArrowRect(0).left, shell->getPresetNameBox()->getViewSize().left);
    // The limiter's button, its gain reduction meter and its system page view must be there
    // exactly when the variant has a limiter, so an extra control fails as well as a missing one.
    EXPECT_EQ(shell->getLimiterButton() != nullptr, GetParam());
    EXPECT_EQ(shell->getGainReductionMeter() != nullptr, GetParam());
    EXPECT_EQ(shell->getSysPage()->getLimiterView() != nullptr, GetParam());
    // The buttons' first fade settles within 360 ms.
    clock.advance(500);
    const PlatformUI::RecordedFrame* frame = window.sink().lastFrame();
    ASSERT_NE(frame, nullptr);
    std::filesystem::create_directories(ZH_SCREENSHOT_DIR);
    const std::string shot = std::string(ZH_SCREENSHOT_DIR) + "/shell-" + variant() + ".png";
    // Written before the comparison, so that a mismatch leaves a picture to look at beside the
    // golden one.
    ASSERT_TRUE(PlatformUI::HeadlessSink::writeFramePNG(*frame, shot.c_str()));
    std::string why;
    EXPECT_TRUE(sameAsGolden(*frame, std::string(ZH_GOLDEN_DIR) + "/shell-" + variant() + ".png", why))
        << why << "; this run's picture: " << shot;

    // The system page, for a reviewer to look at.
    shell->getGearButton()->setValue(1.0f);
    // The test passes the change to the shell itself after setting the button's value, in place of
    // a mouse click.
    shell->valueChanged(shell->getGearButton());
    clock.advance(500);
    const std::string page = std::string(ZH_SCREENSHOT_DIR) + "/syspage-" + variant() + ".png";
    // Only the writing is checked; this picture is not compared with a golden one.
    EXPECT_TRUE(window.sink().writeLastFramePNG(page.c_str()));
    shell->close();
}

TEST_P(ShellFixture, MetersAreFedEvery25msOfAudioAndFreezeUnderTheSystemPage)
{
    ASSERT_TRUE(shell->open(&window));
    // The feeds are counted from here, since the counter need not be zero once the editor is open.
    const uint32_t before = shell->getLevelFeedCount();
    // 512 frames at 44100 Hz: 25 ms is 1102.5 samples, so every third block feeds the meters.
    shell->notifyProcessedSamples(512, 44100.0f);
    shell->notifyProcessedSamples(512, 44100.0f);
    // Two blocks are 1024 samples, still short of 1102.5; the third makes 1536 and triggers the
    // feed.
    EXPECT_EQ(shell->getLevelFeedCount(), before);
    shell->notifyProcessedSamples(512, 44100.0f);
    EXPECT_EQ(shell->getLevelFeedCount(), before + 1);
    shell->notifyProcessedSamples(512, 44100.0f);
    // The fourth block alone cannot reach the next 25 ms, even with the 433.5 samples left over
    // from the third.
    EXPECT_EQ(shell->getLevelFeedCount(), before + 1);

    // The gear button: 0.5 is not above the half, so the page stays hidden.
    Pavo::Pavo_ActionButton* gear = shell->getGearButton();
    gear->setValue(0.5f);
    shell->valueChanged(gear);
    EXPECT_FALSE(shell->getSysPage()->getVisibleFlag());
    gear->setValue(1.0f);
    shell->valueChanged(gear);
    EXPECT_TRUE(shell->getSysPage()->getVisibleFlag());
    EXPECT_FALSE(shell->getEffectView()->getVisibleFlag());
    // Six blocks are 3072 samples, enough for two feeds if the effect's view were showing.
    for (int i = 0; i < 6; ++i) shell->notifyProcessedSamples(512, 44100.0f);
    EXPECT_EQ(shell->getLevelFeedCount(), before + 1);
    gear->setValue(0.0f);
    shell->valueChanged(gear);
    EXPECT_TRUE(shell->getEffectView()->getVisibleFlag());
    shell->close();
    // A closed editor is fed nothing.
    for (int i = 0; i < 6; ++i) shell->notifyProcessedSamples(512, 44100.0f);
    EXPECT_EQ(shell->getLevelFeedCount(), before + 1);
}

// Covers what survives a closed window: a bypass state set before opening is not shown afterwards,
// while the shell's views come back the same.
TEST_P(ShellFixture, BypassReachesTheButtonOnlyWhileOpenAndReopeningKeepsTheLayout)
{
    shell->setBypassState(true);
    ASSERT_TRUE(shell->open(&window));
    EXPECT_FALSE(shell->getBypassButton()->isOn());
    const long children = shell->getFrame()->getNbViews();
    Pavo::CFXGenericEditor* effectView = shell->getEffectView();
    shell->setBypassState(true);
    // The button is checked only after idle(), which gives the shell its turn to bring the new
    // state to the screen.
    shell->idle();
    EXPECT_TRUE(shell->getBypassButton()->isOn());
    shell->close();
    // Closing takes the button away, so a pointer to it must not be kept across close() and
    // open().
    EXPECT_EQ(shell->getBypassButton(), nullptr);
    ASSERT_TRUE(shell->open(&window));
    // An equal count shows that reopening neither duplicates nor loses a view; the effect's view
    // must even be the same object.
    EXPECT_EQ(shell->getFrame()->getNbViews(), children);
    EXPECT_EQ(shell->getEffectView(), effectView);
    shell->close();
}

TEST_P(ShellFixture, DraggingTheInputGainKnobEditsTheCommonParameter)
{
    ASSERT_TRUE(shell->open(&window));
    Arvo::ParameterProperty* gain = plugin->getCommonParameter(CVerdan_ArvoPlugin::kInputGain);
    const double before = gain->getCurrentValue_normalized();
    const Pavo::CRect r = shell->getInputKnob()->getViewSize();
    const double x = r.left + r.getWidth() / 2, y = r.top + r.getHeight() / 2;
    window.mouseDown(x, y, Pavo::kMouseLeft);
    // A drag of 60 pixels upwards from the knob's centre. Window y grows downwards, so up is a
    // smaller y.
    window.mouseMoved(x, y - 60, Pavo::kMouseLeft);
    window.mouseUp(x, y - 60, Pavo::kMouseLeft);
    // The parameter must rise by more than a tenth of its range, which a mere click or a rounding
    // difference would not do.
    EXPECT_GT(gain->getCurrentValue_normalized(), before + 0.1);
    shell->close();
}

INSTANTIATE_TEST_SUITE_P(Variants, ShellFixture, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // and they must differ between the variants.
                             return std::string(info.param ? "WithLimiter" : "WithoutLimiter");
                         });
