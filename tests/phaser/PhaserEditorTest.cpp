// Swirlet's editor in a headless window: every control where the layout puts it and bound to its
// parameter, the rate dial following the sync switch (from a click, from another thread, from a
// state load and at construction), the phase knob working only while synced, and the sweep-range
// slider's two handles.
#include "tests/modfx/EditorFixture.h"

#include "effects/phaser/FXPhaser.h"
#include "effects/phaser/FXPhaserEditor.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/sliders/CDualSlider.h"

#include <thread>

using namespace ModEditorTest;

namespace
{
const std::vector<Placed> kLayout = {
    {"Pavo_AnimKnob", 268, 104, 40, 40, CFXPhaser::kTime},   {"Pavo_TextEdit", 267, 157, 60, 14, CFXPhaser::kTime},
    {"Pavo_AnimKnob", 388, 104, 40, 40, CFXPhaser::kOffset}, {"Pavo_TextEdit", 371, 157, 60, 14, CFXPhaser::kOffset},
    {"Pavo_AnimKnob", 166, 288, 40, 40, CFXPhaser::kStages}, {"Pavo_TextEdit", 218, 282, 60, 14, CFXPhaser::kStages},
    {"Pavo_AnimKnob", 465, 151, 40, 40, CFXPhaser::kDepth},  {"Pavo_TextEdit", 402, 195, 60, 14, CFXPhaser::kDepth},
    {"Pavo_AnimKnob", 193, 151, 40, 40, CFXPhaser::kFeedback},
    {"Pavo_TextEdit", 238, 195, 60, 14, CFXPhaser::kFeedback},
    {"Pavo_AnimKnob", 492, 288, 40, 40, CFXPhaser::kSpread}, {"Pavo_TextEdit", 422, 282, 60, 14, CFXPhaser::kSpread},
    {"Pavo_AnimKnob", 280, 187, 140, 120, CFXPhaser::kMix},  {"Pavo_TextEdit", 320, 312, 60, 14, CFXPhaser::kMix},
    {"Pavo_AnimKnob", 342, 113, 15, 15, CFXPhaser::kPhase},
    {"Pavo_ActionButton", 334, 143, 32, 29, CFXPhaser::kSync},
    {"CDualSlider", 196, 374, 311, 39, -1},
};

struct PhaserEditor : EditorFixture
{
    Pavo::CFXPhaserEditor* editor() const { return dynamic_cast<Pavo::CFXPhaserEditor*>(view()); }
    void expectFree()
    {
        EXPECT_EQ(rowOf(editor()->getRateKnob()), CFXPhaser::kTime);
        EXPECT_EQ(editor()->getRateText()->getValueProperty(), param(CFXPhaser::kTime));
        EXPECT_FALSE(editor()->getPhaseKnob()->getEnabled());
    }
    void expectSynced()
    {
        EXPECT_EQ(rowOf(editor()->getRateKnob()), CFXPhaser::kTimeSynced);
        EXPECT_EQ(editor()->getRateText()->getValueProperty(), param(CFXPhaser::kTimeSynced));
        EXPECT_TRUE(editor()->getPhaseKnob()->getEnabled());
    }
};
} // namespace

TEST_F(PhaserEditor, EveryControlSitsWhereTheLayoutPutsItAndEditsItsParameter)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->isTypeOf("CFXPhaserEditor"));
    EXPECT_TRUE(editor()->isTypeOf("CFXGenericEditor"));
    EXPECT_TRUE(editor()->isTypeOf("CViewContainer"));
    EXPECT_TRUE(editor()->isTypeOf("CView"));
    EXPECT_FALSE(editor()->isTypeOf("CFXFlangerEditor"));
    expectLayout(kLayout);
    screenshot("editor-Swirlet");
    expectEveryDialEdits(kLayout);
    // The phase knob works only while synced.
    param(CFXPhaser::kSync)->setValue(1.0f);
    drag(editor()->getPhaseKnob(), -30);
    EXPECT_GT(param(CFXPhaser::kPhase)->getCurrentValue(), 20.0f);

    // The range slider's handles: the lower one drags the minimum, the upper one the maximum.
    Pavo::CDualSlider* slider = editor()->getRangeSlider();
    ASSERT_NE(slider, nullptr);
    for (auto [row, handle, dx] : {std::tuple{int(CFXPhaser::kMin), slider->getLowerHandle(), 80.0},
                                   std::tuple{int(CFXPhaser::kMax), slider->getUpperHandle(), -80.0}})
    {
        const float before = param(row)->getCurrentValue();
        dragFrom(handle.left + handle.getWidth() / 2, handle.top + handle.getHeight() / 2, dx, 0);
        EXPECT_NE(param(row)->getCurrentValue(), before) << row;
    }
    EXPECT_LT(param(CFXPhaser::kMin)->getCurrentValue(), param(CFXPhaser::kMax)->getCurrentValue());
    // The gain has no control here.
    for (long i = 0; i < view()->getNbViews(); ++i) EXPECT_NE(rowOf(control(i)), CFXPhaser::kGain);
}

TEST_F(PhaserEditor, TheRateDialFollowsTheSyncSwitch)
{
    expectFree();
    Pavo::Pavo_AnimKnob* knob = editor()->getRateKnob();
    // A click on the switch: the dial edits the synced note value in 30 steps.
    click(editor()->getSyncButton());
    EXPECT_TRUE(static_cast<CFXPhaser*>(effect())->isSynced());
    expectSynced();
    screenshot("editor-Swirlet-synced");
    EXPECT_EQ(std::string(editor()->getRateText()->getText()).find("Hz"), std::string::npos)
        << editor()->getRateText()->getText();
    param(CFXPhaser::kTimeSynced)->setValue(4.0f);
    drag(knob, -160); // a fifth of the 800-pixel range: six of the 30 steps
    const float synced = param(CFXPhaser::kTimeSynced)->getCurrentValue();
    EXPECT_EQ(synced, std::floor(synced));
    EXPECT_NEAR(synced, 10.0f, 1.0f);
    const float freeRate = param(CFXPhaser::kTime)->getCurrentValue();

    // Switched off: back to Hz; the synced value waits for the next switch.
    click(editor()->getSyncButton());
    expectFree();
    EXPECT_NE(std::string(editor()->getRateText()->getText()).find("Hz"), std::string::npos);
    EXPECT_EQ(param(CFXPhaser::kTime)->getCurrentValue(), freeRate);
    EXPECT_EQ(param(CFXPhaser::kTimeSynced)->getCurrentValue(), synced);
    drag(knob, -20);
    EXPECT_GT(param(CFXPhaser::kTime)->getCurrentValue(), freeRate);
    EXPECT_EQ(param(CFXPhaser::kTimeSynced)->getCurrentValue(), synced);

    // The disabled phase knob takes no drag.
    const float phase = param(CFXPhaser::kPhase)->getCurrentValue();
    drag(editor()->getPhaseKnob(), -30);
    EXPECT_EQ(param(CFXPhaser::kPhase)->getCurrentValue(), phase);
}

TEST_F(PhaserEditor, ASyncChangeFromAnotherThreadIsShownByTheNextTimerTick)
{
    std::thread automation([this] { param(CFXPhaser::kSync)->setValue(1.0f); });
    automation.join();
    // Nothing was re-bound on the automation's thread.
    EXPECT_EQ(rowOf(editor()->getRateKnob()), CFXPhaser::kTime);
    clock.advance(60);
    expectSynced();
    std::thread back([this] { param(CFXPhaser::kSync)->setValue(0.0f); });
    back.join();
    clock.advance(60);
    expectFree();
}

TEST_F(PhaserEditor, AStateLoadShowsItsValuesAndItsSyncState)
{
    param(CFXPhaser::kSync)->setValue(1.0f);
    param(CFXPhaser::kTimeSynced)->setValue(12.0f);
    param(CFXPhaser::kDepth)->setValue(0.25f);
    param(CFXPhaser::kMin)->setValue(0.2f);
    param(CFXPhaser::kMix)->setValue(0.8f);
    const std::string state = saveState();
    param(CFXPhaser::kSync)->setValue(0.0f);
    param(CFXPhaser::kDepth)->setValue(0.9f);
    param(CFXPhaser::kMix)->setValue(0.1f);
    expectFree();

    loadState(state);
    clock.advance(500);
    expectSynced();
    // Stepped, the knob stands at the note's place among the 30.
    EXPECT_NEAR(editor()->getRateKnob()->getValue(), 12.0f / 29.0f, 1e-5);
    EXPECT_NEAR(control(6)->getValue(), param(CFXPhaser::kDepth)->getCurrentValue_normalized(), 1e-5);
    EXPECT_NEAR(control(12)->getValue(), param(CFXPhaser::kMix)->getCurrentValue_normalized(), 1e-5);
    EXPECT_FLOAT_EQ(param(CFXPhaser::kMix)->getCurrentValue(), 0.8f);
    EXPECT_TRUE(editor()->getSyncButton()->isOn());
    EXPECT_NEAR(editor()->getRangeSlider()->getShownLower(), 0.2f, 1e-3);

    // A state loaded on another thread while the window is open.
    param(CFXPhaser::kSync)->setValue(0.0f);
    std::thread loader([&] { loadState(state); });
    loader.join();
    clock.advance(100);
    expectSynced();

    // And while it is closed: the window opens on the loaded settings.
    param(CFXPhaser::kSync)->setValue(0.0f);
    param(CFXPhaser::kMix)->setValue(0.1f);
    whileClosed([&] {
        std::thread closedLoader([&] { loadState(state); });
        closedLoader.join();
    });
    expectSynced();
    EXPECT_NEAR(control(12)->getValue(), param(CFXPhaser::kMix)->getCurrentValue_normalized(), 1e-5);
}

TEST_F(PhaserEditor, AWindowOpenedWhileSyncedStartsOnTheSyncedValueAndCopiesMakeTheirOwnControls)
{
    whileClosed([&] { param(CFXPhaser::kSync)->setValue(1.0f); });
    expectSynced();
    EXPECT_EQ(view()->getNbViews(), long(kLayout.size()) + 1);
    EXPECT_TRUE(editor()->getSyncButton()->isOn());

    auto* copy = static_cast<Pavo::CFXPhaserEditor*>(editor()->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "CFXPhaserEditor");
    // Copies of the open editor's controls, steered by the copy.
    EXPECT_EQ(copy->getNbViews(), editor()->getNbViews());
    EXPECT_EQ(copy->getRateKnob(), copy->getView(1));
    EXPECT_EQ(copy->getSyncButton(), copy->getView(16));
    EXPECT_NE(copy->getRangeSlider(), nullptr);
    inOwnWindow(copy, [&] {
        ASSERT_NE(copy->getRateKnob(), nullptr);
        EXPECT_NE(copy->getRateKnob(), editor()->getRateKnob());
        EXPECT_EQ(rowOf(copy->getRateKnob()), CFXPhaser::kTimeSynced);
        param(CFXPhaser::kSync)->setValue(0.0f);
        EXPECT_EQ(rowOf(copy->getRateKnob()), CFXPhaser::kTime);
        EXPECT_FALSE(copy->getPhaseKnob()->getEnabled());
    });
    expectFree();
}
