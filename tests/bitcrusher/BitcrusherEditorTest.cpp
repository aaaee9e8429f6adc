// The Decimora editor in the bundle's editor shell, in a headless window: where each dial sits and what
// it is bound to, the dials editing through the host's gestures, and the controls showing the effect's
// values after a state or preset load, open or opened later.
#include "effects/bitcrusher/BitcrusherEditor.h"
#include "effects/bitcrusher/BitcrusherEffect.h"

#include "tests/reverb/EditorTestSupport.h"

using EditorTest::EditorFixture;
using Editor = Pavo::CFXBitcrusherEditor;

namespace
{
const EditorFixture::Dial kDials[] = {
    {CFXBitcrusher::kBits, 166, 243, 218, 227, false},
    {CFXBitcrusher::kRate, 492, 243, 422, 227, false},
    {CFXBitcrusher::kMix, 280, 122, 320, 247, true},
};
} // namespace

TEST_F(EditorFixture, DecimoraLaysOutThreeDialsOnlyWhileInAWindow)
{
    expectClosedEditorOfClass("CFXBitcrusherEditor");

    ASSERT_TRUE(shell->open(&window));
    expectPanel(Editor::kPanelName);
    for (const Dial& d : kDials) expectDial(d);
    EXPECT_EQ(controlCount(), 6);
    expectControlsShowTheEffect();
    screenshot("editor-Decimora");
    shell->close();
    EXPECT_EQ(controlCount(), 0);

    // The host tears the instance down with the editor still open: the window closes first, then the
    // editor goes with the effect (the sanitizer build sees any view left behind or used after).
    ASSERT_TRUE(shell->open(&window));
    instance.reset();
    shell = nullptr;
}

TEST_F(EditorFixture, DecimoraDialsEditThroughTheHost)
{
    ASSERT_TRUE(shell->open(&window));
    // Down lowers the bits and the rate from their tops; up raises the mix from nothing.
    for (const auto& [r, dy] : {std::pair{int(CFXBitcrusher::kBits), -80.0}, std::pair{int(CFXBitcrusher::kRate), -80.0},
                                std::pair{int(CFXBitcrusher::kMix), 80.0}})
    {
        SCOPED_TRACE(r);
        row(r)->setValue(dy < 0 ? row(r)->getMax() : row(r)->getMin());
        const float before = row(r)->getCurrentValue_normalized();
        const Dial& d = kDials[r];
        callback.gestures.clear();
        drag(knobAt(d.x, d.y), dy);
        EXPECT_GT(std::fabs(row(r)->getCurrentValue_normalized() - before), 0.2f);
        EXPECT_TRUE(callback.sawGesture(row(r)->getAutomationIndex()));
    }
    expectControlsShowTheEffect();
    screenshot("editor-Decimora-edited");
}

TEST_F(EditorFixture, DecimoraShowsTheStateAndPresetsLoaded)
{
    ASSERT_TRUE(shell->open(&window));
    expectStateLoadsShow({0.4f, 8000.0f, 0.55f});
    ASSERT_TRUE(loadFactoryPreset("Eight Bit Console"));
    expectControlsShowTheEffect();
}
