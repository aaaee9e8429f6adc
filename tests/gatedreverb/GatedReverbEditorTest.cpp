// The Snaproom editor in the bundle's editor shell, in a headless window: where each control sits and
// what it is bound to, the dials and the note-value menu editing through the host's gestures, and the
// controls showing the effect's values after a state or preset load, open or opened later.
#include "effects/gatedreverb/GatedReverbEditor.h"
#include "effects/gatedreverb/GatedReverbEffect.h"
#include "graphics/base/DisplayColors.h"

#include "tests/reverb/EditorTestSupport.h"

using EditorTest::EditorFixture;
using Editor = Pavo::CFXGatedReverbEditor;

namespace
{
const EditorFixture::Dial kDials[] = {
    {CFXGatedReverb::kDamp, Editor::kDampX, Editor::kDampY, Editor::kDampValueX, Editor::kDampValueY, false},
    {CFXGatedReverb::kColour, Editor::kColourX, Editor::kColourY, Editor::kColourValueX, Editor::kColourValueY,
     false},
    {CFXGatedReverb::kMix, Editor::kMixX, Editor::kMixY, Editor::kMixValueX, Editor::kMixValueY, true},
};
} // namespace

TEST_F(EditorFixture, SnaproomLaysOutItsMenuAndDialsOnlyWhileInAWindow)
{
    expectClosedEditorOfClass("CFXGatedReverbEditor");
    EXPECT_FALSE(view()->isTypeOf("CFXReverbEditor"));

    ASSERT_TRUE(shell->open(&window));
    EXPECT_EQ(view()->getViewSize().left, 0);
    EXPECT_EQ(view()->getViewSize().getWidth(), 700);
    expectPanel(Editor::kPanelName);
    for (const Dial& d : kDials) expectDial(d);

    auto* menu = at<Pavo::COptionMenu>("COptionMenu", 320, 287);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getViewSize().getWidth(), 60);
    EXPECT_EQ(menu->getViewSize().getHeight(), 14);
    EXPECT_EQ(menu->getAttachedProperty(), row(CFXGatedReverb::kTime));
    ASSERT_EQ(menu->getNbEntries(), 12);
    const char* notes[] = {"1/32", "1/16", "1/8", "1/4", "1/32D", "1/16D", "1/8D", "1/4D", "1/32T", "1/16T", "1/8T", "1/4T"};
    for (long i = 0; i < 12; ++i) EXPECT_STREQ(menu->getEntry(i)->getTitle(), notes[i]);
    EXPECT_EQ(menu->getNbItemsPerColumn(), 4);
    EXPECT_TRUE(menu->getTransparency());
    EXPECT_EQ(menu->getFont(), Pavo::kNormalFont);
    EXPECT_EQ(menu->getFontSize(), 12);
    EXPECT_EQ(menu->getFontColor(), kDisplayTextColor);
    // Three dials with a box each, and the menu: every row has its control.
    EXPECT_EQ(controlCount(), 7);
    expectControlsShowTheEffect();
    screenshot("editor-Snaproom");

    // The same view serves the next opening, with fresh controls; closing drops them again.
    Pavo::CFXGenericEditor* first = view();
    shell->close();
    EXPECT_EQ(controlCount(), 0);
    ASSERT_TRUE(shell->open(&window));
    EXPECT_EQ(view(), first);
    EXPECT_EQ(controlCount(), 7);
}

TEST_F(EditorFixture, SnaproomDialsAndMenuEditThroughTheHost)
{
    auto* fx = static_cast<CFXGatedReverb*>(effect);
    ASSERT_TRUE(shell->open(&window));
    Arvo::ParameterProperty* damp = row(CFXGatedReverb::kDamp);
    const float before = damp->getCurrentValue();
    drag(knobAt(Editor::kDampX, Editor::kDampY), 60);
    EXPECT_GT(damp->getCurrentValue(), before + 0.1f);
    EXPECT_TRUE(callback.sawGesture(damp->getAutomationIndex()));

    // The seventh entry, "1/8D": the effect's note value follows and the box shows it.
    window.menus().answer({6});
    callback.gestures.clear();
    window.mouseDown(Editor::kMenuX + 30, Editor::kMenuY + 7, Pavo::kMouseLeft);
    window.mouseUp(Editor::kMenuX + 30, Editor::kMenuY + 7, Pavo::kMouseLeft);
    ASSERT_EQ(window.menus().requests().size(), 1u);
    EXPECT_EQ(window.menus().requests()[0].titles.size(), 12u);
    EXPECT_EQ(row(CFXGatedReverb::kTime)->getCurrentValue(), 6.0f);
    EXPECT_EQ(fx->getSyncIndex(), 6);
    EXPECT_TRUE(callback.sawGesture(row(CFXGatedReverb::kTime)->getAutomationIndex()));
    expectControlsShowTheEffect();
    screenshot("editor-Snaproom-edited");
}

TEST_F(EditorFixture, SnaproomShowsTheStateAndPresetsLoaded)
{
    ASSERT_TRUE(shell->open(&window));
    expectStateLoadsShow({9.0f, 0.7f, 0.45f, 0.8f});
    ASSERT_TRUE(loadFactoryPreset("Dotted Eighth Throw"));
    EXPECT_EQ(row(CFXGatedReverb::kTime)->getCurrentValue_asINT(), 6);
    expectControlsShowTheEffect();
}
