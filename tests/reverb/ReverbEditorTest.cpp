// The Grimehall editor in the bundle's editor shell, in a headless window: where each dial sits and what
// it is bound to, the dials editing through the host's gestures, and the controls showing the effect's
// values after a state or preset load, open or opened later.
#include "effects/reverb/ReverbEditor.h"
#include "effects/reverb/ReverbEffect.h"

#include "tests/reverb/EditorTestSupport.h"

using EditorTest::EditorFixture;
using Editor = Pavo::CFXReverbEditor;

namespace
{
const EditorFixture::Dial kDials[] = {
    {CFXReverb::kTime, 213, 109, 241, 163, false},     {CFXReverb::kPreDelay, 156, 224, 213, 238, false},
    {CFXReverb::kDamp, 502, 224, 427, 238, false},     {CFXReverb::kWidth, 445, 109, 399, 163, false},
    {CFXReverb::kModulation, 445, 339, 399, 312, false}, {CFXReverb::kColour, 213, 339, 241, 312, false},
    {CFXReverb::kMix, 280, 175, 320, 300, true},
};
} // namespace

TEST_F(EditorFixture, GrimehallLaysOutSevenDialsOnlyWhileInAWindow)
{
    expectClosedEditorOfClass("CFXReverbEditor");
    EXPECT_FALSE(view()->isTypeOf("CFXGatedReverbEditor"));

    ASSERT_TRUE(shell->open(&window));
    expectPanel(Editor::kPanelName);
    for (const Dial& d : kDials) expectDial(d);
    EXPECT_EQ(controlCount(), 14);
    expectControlsShowTheEffect();
    screenshot("editor-Grimehall");

    // A copy is a member-wise copy of the editor, controls and all.
    Pavo::CView* copy = view()->newCopy();
    EXPECT_STREQ(copy->getClassName(), "CFXReverbEditor");
    copy->forget();
    shell->close();
    EXPECT_EQ(controlCount(), 0);
}

TEST_F(EditorFixture, GrimehallDialsEditThroughTheHost)
{
    ASSERT_TRUE(shell->open(&window));
    // Up raises every dial; the big mix dial and a small one at each corner of the ring.
    for (int r : {CFXReverb::kMix, CFXReverb::kPreDelay, CFXReverb::kColour})
    {
        SCOPED_TRACE(r);
        const Dial& d = *std::find_if(std::begin(kDials), std::end(kDials), [r](const Dial& x) { return x.row == r; });
        row(r)->setValue(row(r)->getMin());
        callback.gestures.clear();
        drag(knobAt(d.x, d.y), 80);
        EXPECT_GT(row(r)->getCurrentValue_normalized(), 0.2f);
        EXPECT_TRUE(callback.sawGesture(row(r)->getAutomationIndex()));
    }
    expectControlsShowTheEffect();
    screenshot("editor-Grimehall-edited");
}

TEST_F(EditorFixture, GrimehallShowsTheStateAndPresetsLoaded)
{
    ASSERT_TRUE(shell->open(&window));
    expectStateLoadsShow({0.35f, 42.0f, 0.15f, 0.5f, 0.25f, 1.6f, 0.65f});
    ASSERT_TRUE(loadFactoryPreset("Big Dark Hall"));
    expectControlsShowTheEffect();
}
