// Wobblix's editor in a headless window: every control where the layout puts it and bound to its
// parameter, the three menus listing their texts and choosing values, the rate's value box following
// the sync menu, the shared mini-knob strip, and the controls after a state load.
#include "tests/modfx/EditorFixture.h"

#include "effects/modulation/FXModMaster.h"
#include "effects/modulation/FXModMasterEditor.h"
#include "graphics/png/CBitmap.h"
#include "gui/menu/COptionMenu.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

using namespace ModEditorTest;
using M = CFXModMaster;

namespace
{
// Each row gives a class name, x, y, width, height and the parameter the control edits. The order
// is part of the contract: the index constants below count these rows from 0, so inserting or
// moving a row means changing them too.
const std::vector<Placed> kLayout = {
    {"COptionMenu", 320, 120, 60, 14, M::kMode},
    {"Pavo_AnimKnob", 193, 119, 40, 40, M::kFrequency},     {"Pavo_TextEdit", 243, 156, 60, 14, M::kFrequency},
    {"Pavo_AnimKnob", 465, 119, 40, 40, M::kStrength},      {"Pavo_TextEdit", 397, 156, 60, 14, M::kStrength},
    {"Pavo_AnimKnob", 156, 219, 40, 40, M::kLfoToRate},     {"Pavo_TextEdit", 213, 233, 60, 14, M::kLfoToRate},
    {"Pavo_AnimKnob", 502, 219, 40, 40, M::kLfoToStrength}, {"Pavo_TextEdit", 427, 233, 60, 14, M::kLfoToStrength},
    {"Pavo_AnimKnob", 193, 319, 40, 40, M::kLfoRate},       {"Pavo_TextEdit", 238, 304, 60, 14, M::kLfoRate},
    {"Pavo_AnimKnob", 465, 319, 40, 40, M::kLfoPhase},      {"Pavo_TextEdit", 402, 304, 60, 14, M::kLfoPhase},
    {"Pavo_AnimKnob", 342, 384, 15, 15, M::kLfoOffset},
    {"COptionMenu", 355, 347, 60, 14, M::kLfoShape},
    {"COptionMenu", 285, 347, 60, 14, M::kLfoSync},
    {"Pavo_AnimKnob", 280, 170, 140, 120, M::kMix},         {"Pavo_TextEdit", 320, 295, 60, 14, M::kMix},
};
// Row numbers in kLayout. The mode menu is row 0, and eight knob and text rows for frequency,
// strength and the two LFO amounts put the rate knob at 9 and its text at 10.
constexpr long kModeMenu = 0, kRateText = 10, kOffsetKnob = 13, kShapeMenu = 14, kSyncMenu = 15;

struct ModMasterEditor : EditorFixture
{
    // Gives null when child i is not a menu, which the menu test asserts on before it clicks.
    Pavo::COptionMenu* menu(long i) const { return dynamic_cast<Pavo::COptionMenu*>(child(i)); }
    std::string rateText() const
    {
        // This cast is unchecked, so kRateText has to stay the index of a Pavo_TextEdit row in
        // kLayout.
        return static_cast<Pavo::Pavo_TextEdit*>(child(kRateText))->getText();
    }
};
} // namespace

TEST_F(ModMasterEditor, EveryControlSitsWhereTheLayoutPutsItAndEditsItsParameter)
{
    ASSERT_NE(dynamic_cast<Pavo::CFXModMasterEditor*>(view()), nullptr);
    // isTypeOf has to accept the editor's own name and those of its bases, while a name outside
    // that chain is refused below.
    for (const char* name : {"CFXModMasterEditor", "CFXGenericEditor", "CViewContainer", "CView"})
        EXPECT_TRUE(view()->isTypeOf(name)) << name;
    EXPECT_FALSE(view()->isTypeOf("CFXChorusEditor"));
    EXPECT_STREQ(view()->getClassName(), "CFXModMasterEditor");
    expectLayout(kLayout);
    screenshot("editor-Wobblix");
    expectEveryDialEdits(kLayout);
    // The retrigger setting has no control here.
    for (long i = 0; i < view()->getNbViews(); ++i) EXPECT_NE(rowOf(control(i)), M::kLfoRetrigger);
}

TEST_F(ModMasterEditor, EachMenuListsItsTextsAndChoosesTheValue)
{
    struct Case
    {
        long child;
        int row;
        std::vector<std::string> titles;
        long perColumn;
        long choice;
    };
    // Each choice is the last index of its list, 3 of four modes, 5 of six shapes and 1 of two
    // sync states, so a menu that lost an entry could not deliver it. The titles are the short
    // menu forms; the parameter's own text for "RampUp" is "Ramp Up".
    const Case cases[] = {
        {kModeMenu, M::kMode, {"RingMod", "AutoPan", "FreqMod", "FrqM.Nasty"}, 5, 3},
        {kShapeMenu, M::kLfoShape, {"Sine", "Tri", "RampDwn", "RampUp", "DblSine", "AbsDblSin"}, 5, 5},
        {kSyncMenu, M::kLfoSync, {"Off", "On"}, 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.titles[0]);
        Pavo::COptionMenu* m = menu(c.child);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getNbItemsPerColumn(), c.perColumn);
        window.menus().clear();
        // The answer has to be queued before the click, because the request is already expected to
        // be complete when click() returns.
        window.menus().answer({c.choice});
        click(m);
        // Asserted rather than expected, since the next line reads element 0. The clear() above
        // keeps the count to this one click.
        ASSERT_EQ(window.menus().requests().size(), 1u);
        EXPECT_EQ(window.menus().requests()[0].titles, c.titles);
        EXPECT_FLOAT_EQ(param(c.row)->getCurrentValue(), float(c.choice));
        EXPECT_EQ(m->getCurrentIndex(), c.choice);
    }
    screenshot("editor-Wobblix-menus");
    // A dismissed menu changes nothing.
    window.menus().clear();
    click(menu(kModeMenu));
    // With no answer queued the menu closes without a choice, so the mode is still the 3 picked by
    // the first case of the loop.
    EXPECT_FLOAT_EQ(param(M::kMode)->getCurrentValue(), 3.0f);
}

TEST_F(ModMasterEditor, TheRateTextFollowsTheSyncMenu)
{
    param(M::kLfoRate)->setValue(3.0f);
    // The parameter was set from outside the editor, so time has to pass before the value box is
    // read. After the menu clicks below, the test reads the box without advancing the clock
    // itself.
    clock.advance(100);
    EXPECT_NE(rateText().find("Hz"), std::string::npos) << rateText();
    window.menus().answer({1});
    click(menu(kSyncMenu));
    EXPECT_EQ(rateText().find("Hz"), std::string::npos) << rateText();
    EXPECT_NE(rateText().find('/'), std::string::npos) << rateText();
    window.menus().answer({0});
    click(menu(kSyncMenu));
    EXPECT_NE(rateText().find("Hz"), std::string::npos) << rateText();
}

TEST_F(ModMasterEditor, AStateLoadShowsInEveryControl)
{
    // These five values are saved, then every one is overwritten with a different one before
    // loading, so a control that ignored the load would show the second set and fail.
    param(M::kMode)->setValue(1.0f);
    param(M::kLfoShape)->setValue(4.0f);
    param(M::kLfoSync)->setValue(1.0f);
    param(M::kFrequency)->setValue(0.6f);
    param(M::kLfoOffset)->setValue(-0.5f);
    const std::string state = saveState();
    param(M::kMode)->setValue(3.0f);
    param(M::kLfoShape)->setValue(0.0f);
    param(M::kLfoSync)->setValue(0.0f);
    param(M::kFrequency)->setValue(0.1f);
    param(M::kLfoOffset)->setValue(0.5f);
    loadState(state);
    // The controls are read only after the clock has moved on, as the editor needs time to take
    // over loaded values.
    clock.advance(300);
    EXPECT_EQ(menu(kModeMenu)->getCurrentIndex(), 1);
    EXPECT_EQ(menu(kShapeMenu)->getCurrentIndex(), 4);
    EXPECT_EQ(menu(kSyncMenu)->getCurrentIndex(), 1);
    // Child 1 is the frequency knob. Its position equals the parameter value, 0.6, with no
    // conversion.
    EXPECT_NEAR(control(1)->getValue(), 0.6f, 1e-5);
    EXPECT_NEAR(control(kOffsetKnob)->getValue(), param(M::kLfoOffset)->getCurrentValue_normalized(), 1e-5);
    // Comparing with the parameter alone would miss an error in the normalization itself, so the
    // position is pinned too: -0.5 on a range from -1 to 1 is (-0.5 + 1) / 2 = 0.25.
    EXPECT_NEAR(control(kOffsetKnob)->getValue(), 0.25f, 1e-5);
    EXPECT_EQ(rateText().find("Hz"), std::string::npos) << rateText();
}

TEST_F(ModMasterEditor, InstancesShareOneMiniKnobStrip)
{
    Pavo::CBitmap* strip = control(kOffsetKnob)->getBackground();
    ASSERT_NE(strip, nullptr);
    // The count with one editor open is the baseline; the inner scope has to bring it back to
    // exactly this.
    const long alone = strip->getNbReference();
    {
        NullCallback other;
        std::unique_ptr<Arvo::ArvoOS> second(createArvoInstance(&other, 0));
        auto* shell2 = static_cast<CFXEditorWrapper*>(second->getEditor());
        ASSERT_NE(shell2, nullptr);
        PlatformUI::HeadlessWindow window2(700, 450);
        ASSERT_TRUE(shell2->open(&window2));
        // getView() counts all views of the container, so the kLayout index is shifted by
        // firstControl().
        Pavo::CView* knob2 = shell2->getEffectView()->getView(kOffsetKnob + firstControl());
        ASSERT_NE(knob2, nullptr);
        EXPECT_EQ(static_cast<Pavo::CControl*>(knob2)->getBackground(), strip);
        EXPECT_GT(strip->getNbReference(), alone);
        // window2 is declared after second and is therefore destroyed first, so the editor has to
        // leave it before the scope ends.
        shell2->close();
    }
    EXPECT_EQ(strip->getNbReference(), alone);
}
