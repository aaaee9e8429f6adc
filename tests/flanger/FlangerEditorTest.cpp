// Jetsweep's editor in a headless window: every control where the layout puts it and bound to its
// parameter, the speed dial and phase knob following the sync switch (a click, another thread), the
// two phase switches, and a state of the older parameter layout shown in the controls it now means.
#include "tests/modfx/EditorFixture.h"

#include "effects/flanger/FXFlanger.h"
#include "effects/flanger/FXFlangerEditor.h"
#include "gui/text/Pavo_TextEdit.h"
#include "tests/flanger/LegacyState.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

#include <thread>

using namespace ModEditorTest;
using F = CFXFlanger;

namespace
{
const std::vector<Placed> kLayout = {
    {"Pavo_AnimKnob", 329, 91, 40, 40, F::kSpeed},       {"Pavo_TextEdit", 320, 144, 60, 14, F::kSpeed},
    {"Pavo_AnimKnob", 167, 288, 40, 40, F::kTime},       {"Pavo_TextEdit", 218, 277, 60, 14, F::kTime},
    {"Pavo_AnimKnob", 193, 151, 40, 40, F::kFeedback},   {"Pavo_TextEdit", 238, 195, 60, 14, F::kFeedback},
    {"Pavo_AnimKnob", 465, 151, 40, 40, F::kDepth},      {"Pavo_TextEdit", 402, 195, 60, 14, F::kDepth},
    {"Pavo_AnimKnob", 493, 288, 40, 40, F::kSpread},     {"Pavo_TextEdit", 422, 277, 60, 14, F::kSpread},
    {"Pavo_AnimKnob", 280, 197, 140, 120, F::kMix},      {"Pavo_TextEdit", 320, 322, 60, 14, F::kMix},
    {"Pavo_ActionButton", 322, 170, 32, 29, F::kSync},   {"Pavo_AnimKnob", 353, 178, 15, 15, F::kPhase},
    {"Pavo_ActionButton", 252, 232, 32, 29, F::kPhaseFeedback},
    {"Pavo_ActionButton", 416, 232, 32, 29, F::kPhaseOutput},
};
constexpr long kSyncSwitch = 12, kPhaseFbSwitch = 14, kPhaseOutSwitch = 15;

struct FlangerEditor : EditorFixture
{
    Pavo::CFXFlangerEditor* editor() const { return dynamic_cast<Pavo::CFXFlangerEditor*>(view()); }
    CFXFlanger* flanger() const { return static_cast<CFXFlanger*>(effect()); }
    void expectSynced(bool synced)
    {
        const long rate = synced ? F::kSpeedSynced : F::kSpeed;
        EXPECT_EQ(rowOf(editor()->getSpeedKnob()), rate);
        EXPECT_EQ(editor()->getSpeedText()->getValueProperty(), param(int(rate)));
        EXPECT_EQ(editor()->getPhaseKnob()->getEnabled(), synced);
        EXPECT_EQ(std::string(editor()->getSpeedText()->getText()).find("Hz") == std::string::npos, synced)
            << editor()->getSpeedText()->getText();
    }
};
} // namespace

TEST_F(FlangerEditor, EveryControlSitsWhereTheLayoutPutsItAndEditsItsParameter)
{
    ASSERT_NE(editor(), nullptr);
    for (const char* name : {"CFXFlangerEditor", "CFXGenericEditor", "CViewContainer", "CView"})
        EXPECT_TRUE(editor()->isTypeOf(name)) << name;
    EXPECT_FALSE(editor()->isTypeOf("CFXPhaserEditor"));
    expectLayout(kLayout);
    screenshot("editor-Jetsweep");
    expectEveryDialEdits(kLayout);
    // The gain has no control here.
    for (long i = 0; i < view()->getNbViews(); ++i) EXPECT_NE(rowOf(control(i)), F::kGain);

    // The phase switches toggle their parameters, and the effect hears them.
    click(control(kPhaseFbSwitch));
    click(control(kPhaseOutSwitch));
    EXPECT_TRUE(flanger()->getPhaseFeedback());
    EXPECT_TRUE(flanger()->getPhaseOutput());
    click(control(kPhaseFbSwitch));
    EXPECT_FALSE(flanger()->getPhaseFeedback());
    EXPECT_FALSE(static_cast<Pavo::Pavo_ActionButton*>(control(kPhaseFbSwitch))->isOn());
}

TEST_F(FlangerEditor, TheSpeedDialFollowsTheSyncSwitch)
{
    expectSynced(false);
    click(control(kSyncSwitch));
    EXPECT_TRUE(flanger()->isSynced());
    expectSynced(true);
    screenshot("editor-Jetsweep-synced");
    param(F::kSpeedSynced)->setValue(4.0f);
    drag(editor()->getSpeedKnob(), -80); // a tenth of the 800-pixel range: three of the 30 steps
    const float synced = param(F::kSpeedSynced)->getCurrentValue();
    EXPECT_EQ(synced, std::floor(synced));
    EXPECT_NEAR(synced, 7.0f, 1.0f);
    drag(editor()->getPhaseKnob(), -30);
    EXPECT_GT(param(F::kPhase)->getCurrentValue(), 0.0f);

    // Off again: the free speed, and the synced value kept for the next switch.
    click(control(kSyncSwitch));
    expectSynced(false);
    EXPECT_EQ(param(F::kSpeedSynced)->getCurrentValue(), synced);

    // Host automation on another thread: shown by the next timer tick on the window's thread.
    std::thread automation([this] { param(F::kSync)->setValue(1.0f); });
    automation.join();
    EXPECT_EQ(rowOf(editor()->getSpeedKnob()), F::kSpeed);
    clock.advance(60);
    expectSynced(true);
}

TEST_F(FlangerEditor, AStateOfTheOlderLayoutShowsInTheControlsItNowMeans)
{
    std::vector<char> chunk = legacyFlangerChunk("flanger-editor-legacy");
    ASSERT_GT(chunk.size(), 48u);

    param(F::kSync)->setValue(1.0f);
    clock.advance(60);
    expectSynced(true);
    ASSERT_TRUE(effect()->setDataChunk(chunk.data(), long(chunk.size())));
    clock.advance(500);
    expectSynced(false);
    EXPECT_FLOAT_EQ(param(F::kMix)->getCurrentValue(), 0.7f);
    EXPECT_NEAR(control(10)->getValue(), param(F::kMix)->getCurrentValue_normalized(), 1e-5);
    EXPECT_NEAR(control(0)->getValue(), param(F::kSpeed)->getCurrentValue_normalized(), 1e-5);
    EXPECT_NEAR(control(6)->getValue(), param(F::kDepth)->getCurrentValue_normalized(), 1e-5);
    EXPECT_TRUE(static_cast<Pavo::Pavo_ActionButton*>(control(kPhaseFbSwitch))->isOn());
    EXPECT_NE(std::string(editor()->getSpeedText()->getText()).find("3.2"), std::string::npos)
        << editor()->getSpeedText()->getText();

    // And the same through a whole plug-in state saved and loaded again.
    const std::string state = saveState();
    param(F::kMix)->setValue(0.1f);
    param(F::kPhaseFeedback)->setValue(0.0f);
    loadState(state);
    clock.advance(200);
    EXPECT_NEAR(control(10)->getValue(), param(F::kMix)->getCurrentValue_normalized(), 1e-5);
    EXPECT_FLOAT_EQ(param(F::kMix)->getCurrentValue(), 0.7f);
    EXPECT_TRUE(static_cast<Pavo::Pavo_ActionButton*>(control(kPhaseFbSwitch))->isOn());
}

TEST_F(FlangerEditor, AWindowOpenedWhileSyncedStartsOnTheSyncedSpeedAndCopiesSteerTheirOwnKnob)
{
    whileClosed([&] { param(F::kSync)->setValue(1.0f); });
    expectSynced(true);
    EXPECT_EQ(view()->getNbViews(), long(kLayout.size()) + 1);
    auto* copy = static_cast<Pavo::CFXFlangerEditor*>(editor()->newCopy());
    EXPECT_STREQ(copy->getClassName(), "CFXFlangerEditor");
    inOwnWindow(copy, [&] {
        EXPECT_EQ(copy->getSpeedKnob(), copy->getView(1));
        EXPECT_EQ(copy->getPhaseKnob(), copy->getView(14));
        EXPECT_NE(copy->getSpeedKnob(), editor()->getSpeedKnob());
        param(F::kSync)->setValue(0.0f);
        EXPECT_EQ(rowOf(copy->getSpeedKnob()), F::kSpeed);
        EXPECT_FALSE(copy->getPhaseKnob()->getEnabled());
    });
}
