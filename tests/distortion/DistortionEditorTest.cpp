// Crunchel's editor in a headless window, as a user meets it: its knobs and value boxes where they
// belong with their tags, the algorithm menu choosing each algorithm, a disabled value box shaded,
// and the editor following a state load.
#include "tests/mbdistortion/BundleEditorFixture.h"

#include "core/plugin/BundleHooks.h"
#include "effects/distortion/DistortionEffect.h"
#include "effects/distortion/editor/CFXDistortionEditor.h"
#include "effects/distortion/editor/Pavo_TextEditWithDisabling.h"
#include "gui/menu/COptionMenu.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

#include <map>
#include <vector>

namespace
{
// Controls carry this base plus their parameter row as tag, so post gain at row 1 is expected to
// carry kTagBase + 1.
constexpr long kTagBase = 1413564208;
// A point inside the algorithm menu's box.
constexpr double kMenuX = 340, kMenuY = 109;

// Finds the editor's controls once per test and files them by parameter row, so a test can set a
// parameter or click in the window and then compare effect, control and picture. The pointers are
// borrowed from the editor and go stale when the shell closes it, because closing empties its view
// list.
class DistortionEditor : public EditorTest::BundleEditorFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first: plugin and shell, used just below, come from it.
        BundleEditorFixture::SetUp();
        fx = static_cast<CFXDistortion*>(plugin->getEffect());
        editor = static_cast<Pavo::CFXDistortionEditor*>(shell->getEffectView());
        // The cast above checks nothing at run time, so the class name is tested here; a failed
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(editor->isTypeOf("CFXDistortionEditor"));
        for (long i = 0; i < editor->getNbViews(); ++i)
        {
            Pavo::CView* v = editor->getView(i);
            // The key is the numeric ID of the property the knob is attached to, which the tests
            // use interchangeably with the row. Two knobs on one row would leave just the later
            // one in the map.
            if (auto* k = dynamic_cast<Pavo::Pavo_AnimKnob*>(v)) knobs[int(k->getAttachedProperty()->getNumericID())] = k;
            if (auto* b = dynamic_cast<Pavo::Pavo_TextEdit*>(v)) boxes[int(b->getValueProperty()->getNumericID())] = b;
        }
    }
    // Opens the menu with a click and picks entry i (or dismisses it for -1).
    void choose(long i)
    {
        // The answer is queued before the click because the menu asks for it while the click is
        // being handled. With -1 nothing is queued and the menu counts as dismissed.
        if (i >= 0) window.menus().answer({i});
        press(kMenuX, kMenuY);
        release(kMenuX, kMenuY);
    }

    CFXDistortion* fx = nullptr;
    Pavo::CFXDistortionEditor* editor = nullptr;
    std::map<int, Pavo::Pavo_AnimKnob*> knobs;
    std::map<int, Pavo::Pavo_TextEdit*> boxes;
};

TEST_F(DistortionEditor, EveryParameterHasItsControlWhereItBelongs)
{
    EXPECT_STREQ(getPluginName(), "Crunchel");
    EXPECT_STREQ(editor->getClassName(), "CFXDistortionEditor");
    for (const char* base : {"CFXGenericEditor", "CViewContainer", "CView"}) EXPECT_TRUE(editor->isTypeOf(base));
    struct Place
    {
        int row;
        double knobX, knobY, boxX, boxY;
        bool big;
    };
    // Knob and box positions are top left corners; each box is 60 wide and 14 high, so the level
    // box spans 210 to 270 and 237 to 251.
    const Place places[] = {
        {CFXDistortion::kLevel, 155, 243, 210, 237, false},      {CFXDistortion::kTone, 501, 243, 428, 237, false},
        {CFXDistortion::kMix, 279, 132, 319, 257, true},         {CFXDistortion::kSymmetry, 175, 108, 227, 147, false},
        {CFXDistortion::kClipFilter, 480, 108, 412, 147, false}, {CFXDistortion::kPostGain, 282, 288, 348, 304, false},
    };
    for (const Place& p : places)
    {
        SCOPED_TRACE(p.row);
        // This check must precede the lookups below, since operator[] on a missing row would
        // insert a null pointer that is then dereferenced.
        ASSERT_TRUE(knobs.count(p.row) && boxes.count(p.row));
        EXPECT_EQ(knobs[p.row]->getViewSize().left, p.knobX);
        EXPECT_EQ(knobs[p.row]->getViewSize().top, p.knobY);
        EXPECT_EQ(boxes[p.row]->getViewSize(), Pavo::CRect(p.boxX, p.boxY, p.boxX + 60, p.boxY + 14));
        // The small knobs' boxes shade themselves when disabled and carry the row's tag with their knob.
        const bool shading = dynamic_cast<Pavo::Pavo_TextEditWithDisabling*>(boxes[p.row]) != nullptr;
        EXPECT_EQ(shading, !p.big);
        if (!p.big)
        {
            EXPECT_EQ(knobs[p.row]->getTag(), kTagBase + p.row);
            EXPECT_EQ(boxes[p.row]->getTag(), kTagBase + p.row);
            EXPECT_EQ(boxes[p.row]->getEditFontSize(), 12);
        }
    }
    // The loop compares tags with the enum itself and would still pass if the rows were
    // renumbered; these two lines pin post gain to 1 and the clip filter to 6.
    EXPECT_EQ(knobs[CFXDistortion::kPostGain]->getTag(), kTagBase + 1);
    EXPECT_EQ(boxes[CFXDistortion::kClipFilter]->getTag(), kTagBase + 6);
    // Every row but the algorithm has a knob; the algorithm has the menu.
    EXPECT_EQ(knobs.size(), 6u);
    Pavo::COptionMenu* menu = editor->getAlgorithmMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getViewSize(), Pavo::CRect(277, 100, 419, 118));
    EXPECT_EQ(menu->getAttachedProperty(), row(CFXDistortion::kAlgorithm));
    expectGolden("crunchel-editor");
}

TEST_F(DistortionEditor, TheAlgorithmMenuChoosesEachAlgorithm)
{
    // Indexed by menu entry, in the order of the titles checked below.
    const CFXDistortion::Algorithm expected[3] = {&CFXDistortion::processDigitalDistortion,
                                                  &CFXDistortion::processClipDistortion,
                                                  &CFXDistortion::processAlgoLogic};
    // Each choice differs from the one before it, so a menu that ignored a click would be noticed,
    // and the run ends on Logic for the dismissal check.
    for (long i : {1L, 2L, 0L, 2L})
    {
        SCOPED_TRACE(i);
        // Dropping the earlier requests makes entry 0 below the one from this click.
        window.menus().clear();
        choose(i);
        ASSERT_EQ(window.menus().requests().size(), 1u);
        EXPECT_EQ(window.menus().requests()[0].titles,
                  (std::vector<std::string>{"Digital", "Clip Distortion", "Logic"}));
        EXPECT_FLOAT_EQ(row(CFXDistortion::kAlgorithm)->getCurrentValue(), float(i));
        EXPECT_EQ(fx->getAlgorithm(), expected[i]);
        EXPECT_EQ(editor->getAlgorithmMenu()->getCurrentIndex(), i);
    }
    // The algorithm is not automatable: the host hears no gesture for it.
    EXPECT_EQ(countCalls("begin"), 0);
    // Dismissed: nothing changes.
    choose(-1);
    EXPECT_EQ(fx->getAlgorithm(), expected[2]);
    EXPECT_TRUE(snapshot("crunchel-logic"));
}

TEST_F(DistortionEditor, ADisabledValueBoxIsShaded)
{
    Pavo::Pavo_TextEdit* box = boxes[CFXDistortion::kTone];
    const Pavo::CRect r = box->getViewSize();
    // A corner of the box, away from its centred text.
    const uint32_t x = uint32_t(r.left + 2), y = uint32_t(r.top + 2);
    clock.advance(60);
    const PlatformUI::RecordedFrame* before = window.sink().lastFrame();
    ASSERT_NE(before, nullptr);
    // The three colour bytes are copied so that the comparison does not depend on the earlier
    // frame outliving the next drawing.
    const std::vector<uint8_t> lit(before->pixel(x, y), before->pixel(x, y) + 3);
    box->setEnabled(false);
    clock.advance(60);
    const PlatformUI::RecordedFrame* after = window.sink().lastFrame();
    // Shading scales each channel by 120/255, like black laid over it at alpha 135: a lit value of
    // 200 should become about 94.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(after->pixel(x, y)[c], lit[size_t(c)] * (255 - 135) / 255.0, 2.0) << c;
    box->setEnabled(true);
    clock.advance(60);
    EXPECT_NEAR(window.sink().lastFrame()->pixel(x, y)[0], lit[0], 1.0);
}

TEST_F(DistortionEditor, FollowsAStateLoadAndKeepsItsViewOfABadOne)
{
    std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&callback, 0));
    CInsertFX* source = static_cast<CVerdan_ArvoPlugin*>(other.get())->getEffect();
    source->getParameterProperty(CFXDistortion::kAlgorithm)->setValue(1.0f);
    source->getParameterProperty(CFXDistortion::kLevel)->setValue(0.6f);
    source->getParameterProperty(CFXDistortion::kSymmetry)->setValue(-0.5f);
    source->setPresetName("Fuzz Box");
    char* data = nullptr;
    const long size = other->getDataChunk(&data);
    ASSERT_GT(size, 0);
    // A copy of its own lets the chunk be loaded here and cut in half later, whatever the source
    // instance does with its buffer.
    std::vector<char> chunk(data, data + size);

    ASSERT_TRUE(plugin->setDataChunk(chunk.data(), long(chunk.size())));
    // The preset name travels with the state.
    EXPECT_STREQ(editor->getPresetName(), "Fuzz Box");
    EXPECT_EQ(editor->getAlgorithmMenu()->getCurrentIndex(), 1);
    EXPECT_EQ(fx->getAlgorithm(), &CFXDistortion::processClipDistortion);
    EXPECT_NEAR(knobs[CFXDistortion::kLevel]->getValue(), 0.6f, 1e-6);
    // The knob holds a normalised position: a symmetry of -0.5 reads 0.25, as (-0.5 + 1) / 2 gives
    // for a range of -1 to 1.
    EXPECT_NEAR(knobs[CFXDistortion::kSymmetry]->getValue(), 0.25f, 1e-6);
    EXPECT_TRUE(snapshot("crunchel-state"));

    // Half a chunk stands for a damaged state. Its return value is left unchecked; what counts is
    // that the menu and the level keep what the good chunk set.
    std::vector<char> bad(chunk.begin(), chunk.begin() + long(chunk.size()) / 2);
    plugin->setDataChunk(bad.data(), long(bad.size()));
    EXPECT_EQ(editor->getAlgorithmMenu()->getCurrentIndex(), 1);
    EXPECT_NEAR(knobs[CFXDistortion::kLevel]->getValue(), 0.6f, 1e-6);

    shell->close();
    // Closing drops the child views and the menu but keeps the editor object, so reopening must
    // return the same pointer with the menu again on entry 1. The knobs and boxes maps are not
    // refreshed and must not be used from here on.
    EXPECT_EQ(editor->getNbViews(), 0);
    EXPECT_EQ(editor->getAlgorithmMenu(), nullptr);
    ASSERT_TRUE(shell->open(&window));
    EXPECT_EQ(shell->getEffectView(), editor);
    EXPECT_EQ(editor->getAlgorithmMenu()->getCurrentIndex(), 1);
}

} // namespace
