// Shimmera's editor in a headless window: its six dials where the layout puts them, each bound to and
// editing its parameter, and showing a loaded state.
#include "tests/modfx/EditorFixture.h"

#include "effects/chorus/FXChorus.h"
#include "effects/chorus/FXChorusEditor.h"

using namespace ModEditorTest;
using C = CFXChorus;

namespace
{
// Each dial's knob comes directly before its text box, so even indices are knobs. The tests rely
// on this: control(i) is taken to match entry i, control(2) is the kStages knob, and the loops
// below step by 2.
const std::vector<Placed> kLayout = {
    {"Pavo_AnimKnob", 329, 106, 40, 40, C::kTime},    {"Pavo_TextEdit", 320, 159, 60, 14, C::kTime},
    {"Pavo_AnimKnob", 465, 151, 40, 40, C::kStages},  {"Pavo_TextEdit", 402, 195, 60, 14, C::kStages},
    {"Pavo_AnimKnob", 193, 151, 40, 40, C::kSpeed},   {"Pavo_TextEdit", 238, 195, 60, 14, C::kSpeed},
    {"Pavo_AnimKnob", 492, 288, 40, 40, C::kDepth},   {"Pavo_TextEdit", 422, 277, 60, 14, C::kDepth},
    {"Pavo_AnimKnob", 166, 288, 40, 40, C::kOffset},  {"Pavo_TextEdit", 218, 277, 60, 14, C::kOffset},
    {"Pavo_AnimKnob", 280, 187, 140, 120, C::kMix},   {"Pavo_TextEdit", 320, 312, 60, 14, C::kMix},
};
using ChorusEditor = EditorFixture;
} // namespace

TEST_F(ChorusEditor, SixDialsWhereTheLayoutPutsThemEachEditingItsParameter)
{
    ASSERT_NE(dynamic_cast<Pavo::CFXChorusEditor*>(view()), nullptr);
    for (const char* name : {"CFXChorusEditor", "CFXGenericEditor", "CViewContainer", "CView"})
        EXPECT_TRUE(view()->isTypeOf(name)) << name;
    EXPECT_FALSE(view()->isTypeOf("CFXModMasterEditor"));
    EXPECT_STREQ(view()->getClassName(), "CFXChorusEditor");
    expectLayout(kLayout);
    screenshot("editor-Shimmera");
    expectEveryDialEdits(kLayout);
    // "Chorus Stages" steps through its four whole values.
    drag(control(2), 200);
    // The drag of 200 runs the knob to its lowest value, 1, so the next drag starts from a known
    // end.
    EXPECT_FLOAT_EQ(param(C::kStages)->getCurrentValue(), 1.0f);
    drag(control(2), -60);
    const float stages = param(C::kStages)->getCurrentValue();
    // Where the shorter drag lands is left open; only a whole number is required, and the effect
    // must run that many voice pairs.
    EXPECT_EQ(stages, std::floor(stages));
    EXPECT_EQ(static_cast<C*>(effect())->getVoicePairs(), int(stages));
}

TEST_F(ChorusEditor, AStateLoadShowsInEveryDialAndCopiesAreWhole)
{
    // Indexed by parameter row, not by position in kLayout. No value equals its parameter's
    // default, so a row that failed to load would show.
    const float values[] = {4.0f, 3.0f, 6.5f, 1.25f, 0.45f, 0.6f};
    for (int row = 0; row < C::kNumRows; ++row) param(row)->setValue(values[row]);
    const std::string state = saveState();
    // Back to defaults after saving, so the values checked below can only come from the load.
    for (int row = 0; row < C::kNumRows; ++row) param(row)->setValueToDefault();
    loadState(state);
    clock.advance(300);
    for (size_t i = 0; i < kLayout.size(); i += 2)
    {
        const int row = int(kLayout[i].row);
        EXPECT_FLOAT_EQ(param(row)->getCurrentValue(), values[row]) << row;
        // Controls hold the normalized value, whereas the line above compares in the parameter's
        // own units.
        EXPECT_NEAR(control(long(i))->getValue(), param(row)->getCurrentValue_normalized(), 1e-5) << row;
    }
    // Loaded while the window is closed: it opens on the loaded values.
    for (int row = 0; row < C::kNumRows; ++row) param(row)->setValueToDefault();
    whileClosed([&] { loadState(state); });
    // Unlike after the first load, the test advances no clock here before reading the knobs.
    for (size_t i = 0; i < kLayout.size(); i += 2)
        EXPECT_NEAR(control(long(i))->getValue(), param(int(kLayout[i].row))->getCurrentValue_normalized(), 1e-5);

    auto* copy = static_cast<Pavo::CViewContainer*>(view()->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "CFXChorusEditor");
    // The 12 layout entries and one further child view make 13.
    inOwnWindow(copy, [&] { EXPECT_EQ(copy->getNbViews(), long(kLayout.size()) + 1); });
}
