// Echora's editor in a headless window, inside the editor shell of a real instance: the menus' entries
// and what choosing them sets, the pattern menu taking the note menu's place, the free-time box with
// its typed texts and tempo note values, the dials, the filter slider with the effect's interlock,
// the momentary reset switch, and the views following a state load. A screenshot goes to the build.

#include "tests/widgets/EffectEditorFixture.h"

#include "core/plugin/BundleHooks.h"
#include "effects/delay/DelayEditor.h"
#include "effects/delay/DelayEngine.h"
#include "gui/menu/COptionMenu.h"
#include "gui/text/Pavo_BeatTimeEdit.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/sliders/CDualSlider.h"

#include <algorithm>
#include <cmath>
#include <thread>

using Pavo::CFXDelayEditor;
using Pavo::CRect;

namespace
{
constexpr long kBlock = 512;

using Param = libFX::libFXDelay;

struct DelayEditorFixture : EditorTest::EffectEditorFixture<CFXDelayEditor>
{
    void SetUp() override
    {
        ASSERT_STREQ(getPluginName(), "Echora");
        EffectEditorFixture::SetUp();
    }
    void click(Pavo::CView* v, long buttons = Pavo::kMouseLeft)
    {
        const auto [x, y] = centre(v);
        window.mouseDown(x, y, buttons);
        window.mouseUp(x, y, buttons);
        clock.advance(30);
    }
};

std::vector<std::string> titlesOf(const Pavo::COptionMenu* menu)
{
    std::vector<std::string> out;
    for (long i = 0; i < menu->getNbEntries(); ++i) out.emplace_back(menu->getEntry(i)->getTitle());
    return out;
}
} // namespace

TEST_F(DelayEditorFixture, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_STREQ(editor->getClassName(), "CFXDelayEditor");
    for (const char* type : {"CFXDelayEditor", "CFXGenericEditor", "CViewContainer", "CView"})
        EXPECT_TRUE(editor->isTypeOf(type)) << type;
    EXPECT_EQ(editor->getTypeMenu()->getViewSize(), CRect(285, 117, 345, 131));
    EXPECT_EQ(editor->getTimeMenu()->getViewSize(), CRect(355, 117, 415, 131));
    EXPECT_EQ(editor->getPatternMenu()->getViewSize(), CRect(355, 117, 415, 131));
    ASSERT_NE(editor->getFilterSlider(), nullptr);
    EXPECT_EQ(editor->getFilterSlider()->getViewSize(), CRect(196, 375, 507, 414));
    ASSERT_NE(editor->getResetButton(), nullptr);
    EXPECT_EQ(editor->getResetButton()->getViewSize(), CRect(334, 140, 366, 169));

    // Knobs: the mini Shift dial, four dials and the big Mix dial, each on its parameter.
    struct Knob
    {
        int row;
        double left, top;
        long frames;
    };
    const Knob knobs[] = {{Param::kShift, 357, 96, 65},    {Param::kFeedback, 193, 129, 65},   {Param::kLofi, 465, 129, 65},
                          {Param::kModulation, 166, 291, 65}, {Param::kGhostQ, 492, 291, 65}, {Param::kMix, 280, 180, 128}};
    ASSERT_EQ(viewsOf<Pavo::Pavo_AnimKnob>("Pavo_AnimKnob").size(), std::size(knobs));
    for (const Knob& k : knobs)
    {
        SCOPED_TRACE(k.row);
        Pavo::Pavo_AnimKnob* knob = controlOn<Pavo::Pavo_AnimKnob>("Pavo_AnimKnob", k.row);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getViewSize().left, k.left);
        EXPECT_EQ(knob->getViewSize().top, k.top);
        EXPECT_EQ(knob->getFrameCount(), k.frames);
    }
    // Every parameter has a control: the free time is the beat-time box beside the type menu.
    ASSERT_NE(editor->getFreeTimeBox(), nullptr);
    EXPECT_EQ(editor->getFreeTimeBox()->getValueProperty(), row(Param::kDelayTime));
    screenshot("echora-editor", true);
}

TEST_F(DelayEditorFixture, EachMenuListsItsEntriesAndChoosingOneSetsTheParameter)
{
    const std::vector<std::string> types = {"Mono L+R", "Stereo", "CrossOver", "PingPong",
                                            "Mono L",   "Mono R", "PngPng LR", "Pattern"};
    const std::vector<std::string> times = {"1/32", "1/16", "1/8",  "1/4",   "1/2",   "1/1",
                                            "1/32D", "1/16D", "1/8D", "1/4D", "1/2D", "1/1D",
                                            "1/32T", "1/16T", "1/8T", "1/4T", "1/2T", "1/1T"};
    const std::vector<std::string> patterns = {"1-3", "2-3", "2-5", "3-4", "3-5", "3-6",
                                               "4-5", "7-8", "2-2+1ms", "3-3+1ms", "4-4+1ms", "5-5+1ms"};
    EXPECT_EQ(titlesOf(editor->getTypeMenu()), types);
    EXPECT_EQ(titlesOf(editor->getTimeMenu()), times);
    EXPECT_EQ(titlesOf(editor->getPatternMenu()), patterns);
    EXPECT_EQ(editor->getTypeMenu()->getNbItemsPerColumn(), 4);
    EXPECT_EQ(editor->getTimeMenu()->getNbItemsPerColumn(), 6);
    EXPECT_EQ(editor->getPatternMenu()->getNbItemsPerColumn(), 6);

    // The defaults show: "PingPong" and "1/8".
    EXPECT_EQ(editor->getTypeMenu()->getCurrentIndex(), 3);
    EXPECT_EQ(editor->getTimeMenu()->getCurrentIndex(), 2);

    struct Choice
    {
        Pavo::COptionMenu* menu;
        int row;
        long entry;
        const char* valueText;
    };
    const Choice choices[] = {
        {editor->getTypeMenu(), Param::kType, 1, "Stereo"},  {editor->getTypeMenu(), Param::kType, 6, "PingPong Stereo"},
        {editor->getTimeMenu(), Param::kDelayTimeSynced, 9, "1/4D"}, {editor->getTimeMenu(), Param::kDelayTimeSynced, 17, "1/1T"},
        {editor->getTimeMenu(), Param::kDelayTimeSynced, 0, "1/32"},
    };
    for (const Choice& c : choices)
    {
        SCOPED_TRACE(c.valueText);
        window.menus().answer({c.entry});
        click(c.menu);
        EXPECT_FLOAT_EQ(row(c.row)->getCurrentValue(), float(c.entry));
        char text[Arvo::kParameterTextSize] = {};
        row(c.row)->getStringFromValue(row(c.row)->getCurrentValue(), text, 0);
        EXPECT_STREQ(text, c.valueText);
        EXPECT_EQ(c.menu->getCurrentIndex(), c.entry);
    }
    // A dismissed menu changes nothing.
    click(editor->getTimeMenu());
    EXPECT_FLOAT_EQ(row(Param::kDelayTimeSynced)->getCurrentValue(), 0.f);
}

TEST_F(DelayEditorFixture, PatternTypeSwapsTheNoteMenuForThePatternMenu)
{
    Pavo::COptionMenu* time = editor->getTimeMenu();
    Pavo::COptionMenu* pattern = editor->getPatternMenu();
    EXPECT_TRUE(time->isVisible());
    EXPECT_FALSE(pattern->isVisible());

    window.menus().answer({7});
    click(editor->getTypeMenu());
    EXPECT_FLOAT_EQ(row(Param::kType)->getCurrentValue(), 7.f);
    EXPECT_FALSE(time->isVisible());
    EXPECT_TRUE(pattern->isVisible());
    screenshot("echora-editor-pattern", true);

    // The same box now opens the pattern menu; its entry n is synced index n.
    window.menus().answer({11});
    click(pattern);
    const auto& requests = window.menus().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().menu, pattern);
    EXPECT_EQ(requests.back().titles.size(), 12u);
    EXPECT_FLOAT_EQ(row(Param::kDelayTimeSynced)->getCurrentValue(), 11.f);
    EXPECT_EQ(time->getCurrentIndex(), 11); // the hidden menu follows the same parameter

    // A type change from another thread (the audio thread's automation) swaps back on the next paint.
    std::thread([&] { row(Param::kType)->setValue(2.f); }).join();
    EXPECT_TRUE(pattern->isVisible());
    clock.advance(30);
    EXPECT_TRUE(time->isVisible());
    EXPECT_FALSE(pattern->isVisible());

    // Hidden and shown again (the system page), the rule still holds.
    row(Param::kType)->setValue(7.f);
    editor->setVisible(false);
    editor->setVisible(true);
    EXPECT_TRUE(pattern->isVisible());
    EXPECT_FALSE(time->isVisible());
}

TEST_F(DelayEditorFixture, FreeTimeBoxTakesTypedTextsAndTheTemposNoteValues)
{
    Pavo::Pavo_BeatTimeEdit* box = editor->getFreeTimeBox();
    ASSERT_NE(box, nullptr);
    const auto [x, y] = centre(box);
    struct Typed
    {
        const char* text;
        bool commit;
        float expected;
    };
    const Typed typed[] = {
        {"250", true, 250.f},   // accepted
        {"12.5", true, 12.5f},  // decimals
        {"5000", true, 1000.f}, // beyond the range: the longest time
        {"0", true, 0.01f},     // below it: the shortest
        {"400", false, 0.01f},  // Escape refuses it
    };
    for (const Typed& t : typed)
    {
        SCOPED_TRACE(t.text);
        window.mouseDown(x, y, Pavo::kMouseLeft | Pavo::kMouseDoubleClick);
        ASSERT_NE(window.textField(), nullptr);
        window.textField()->type(t.text);
        window.textField()->press(t.commit ? Pavo::VKEY_RETURN : Pavo::VKEY_ESCAPE);
        clock.advance(30);
        EXPECT_NEAR(row(Param::kDelayTime)->getCurrentValue(), t.expected, 1e-4);
    }

    // A right click offers the note values of the host's 120 BPM that fit 0.01 .. 1000 ms.
    window.menus().answer({5}); // "1/8": 250 ms
    window.mouseDown(x, y, Pavo::kMouseRight);
    clock.advance(30);
    ASSERT_FALSE(window.menus().requests().empty());
    const std::vector<std::string>& titles = window.menus().requests().back().titles;
    ASSERT_GE(titles.size(), 8u);
    EXPECT_EQ(titles[0], "1/256");
    EXPECT_EQ(titles[5], "1/8");
    // 1/2 is 1000 ms and fits; 1/1 (2000 ms) does not.
    EXPECT_NE(std::find(titles.begin(), titles.end(), "1/2"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "1/1"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "1/4D"), titles.end());
    EXPECT_NEAR(row(Param::kDelayTime)->getCurrentValue(), 250.f, 0.01);
}

TEST_F(DelayEditorFixture, DialsSwitchAndFilterSliderDriveTheirParameters)
{
    // Dragging each dial up raises its parameter, inside one gesture the host hears.
    struct Dial
    {
        int row;
        double x, y;
    };
    const Dial dials[] = {{Param::kFeedback, 213, 149}, {Param::kLofi, 485, 149}, {Param::kModulation, 186, 311},
                          {Param::kGhostQ, 512, 311},   {Param::kMix, 350, 240},  {Param::kShift, 364, 103}};
    for (const Dial& d : dials)
    {
        SCOPED_TRACE(d.row);
        const float before = row(d.row)->getCurrentValue();
        callback.gestures.clear();
        drag(d.x, d.y, -60);
        EXPECT_GT(row(d.row)->getCurrentValue(), before);
        ASSERT_FALSE(callback.gestures.empty());
        EXPECT_EQ(callback.gestures.front().rfind("begin", 0), 0u);
        EXPECT_EQ(callback.gestures.back().rfind("end", 0), 0u);
    }

    // The low-pass handle dragged below 1.3 times the high-pass snaps back to it.
    row(Param::kHighPass)->setValue(1000.f);
    clock.advance(500);
    Pavo::CDualSlider* slider = editor->getFilterSlider();
    const CRect upper = slider->getUpperHandle();
    const double ux = (upper.left + upper.right) / 2, uy = (upper.top + upper.bottom) / 2;
    window.mouseDown(ux, uy, Pavo::kMouseLeft);
    for (double dx = -20; dx >= -300; dx -= 20) window.mouseMoved(ux + dx, uy, Pavo::kMouseLeft);
    window.mouseUp(ux - 300, uy, Pavo::kMouseLeft);
    clock.advance(500);
    EXPECT_NEAR(row(Param::kLowPass)->getCurrentValue(), 1300.f, 1.f);
    EXPECT_NEAR(row(Param::kHighPass)->getCurrentValue(), 1000.f, 1.f);
    EXPECT_NEAR(slider->getShownUpper(), float(row(Param::kLowPass)->getCurrentValue_normalized()), 0.02f);

    // "Reset Feedback" is on only while held: pressed, the repeats in the rings are gone; released,
    // the delay repeats again.
    for (int r = 0; r < Param::kNumParameters; ++r) row(r)->setValueToDefault();
    CInsertFX* fx = plugin->getEffect();
    fx->setSampleRate(44100.f);
    fx->setBlockSize(kBlock);
    row(Param::kMix)->setValue(1.f);
    const auto repeats = [&](float impulse) {
        std::vector<float> l(kBlock, 0.f), r(kBlock, 0.f), ol(kBlock), orr(kBlock);
        l[0] = r[0] = impulse;
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        Arvo::CHostTimeInfo time;
        time.tempo = 120.f;
        float loudest = 0.f;
        // 1/32 at 120 BPM is 62.5 ms: the first repeats fall within three blocks.
        for (int b = 0; b < 12; ++b)
        {
            fx->process(in, out, time, kBlock);
            for (long i = (b == 0 ? 1 : 0); i < kBlock; ++i) loudest = std::max({loudest, std::fabs(ol[size_t(i)]), std::fabs(orr[size_t(i)])});
            l[0] = r[0] = 0.f;
        }
        return loudest;
    };
    row(Param::kDelayTimeSynced)->setValue(0.f);
    EXPECT_GT(repeats(1.f), 0.1f);
    const auto [bx, by] = centre(editor->getResetButton());
    window.mouseDown(bx, by, Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(row(Param::kKill)->getCurrentValue(), 1.f);
    EXPECT_LT(repeats(0.f), 1e-6f);
    window.mouseUp(bx, by, Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(row(Param::kKill)->getCurrentValue(), 0.f);
    EXPECT_LT(repeats(0.f), 1e-6f); // nothing was left to repeat
    EXPECT_GT(repeats(1.f), 0.1f);
}

TEST_F(DelayEditorFixture, ViewsFollowAStateLoad)
{
    // A second instance makes the state: pattern type, pattern "4-4+1ms", other settings moved.
    const std::vector<char> saved = stateOfAnotherInstance([](auto otherRow) {
        otherRow(Param::kType)->setValue(7.f);
        otherRow(Param::kDelayTimeSynced)->setValue(10.f);
        otherRow(Param::kFeedback)->setValue(0.8f);
        otherRow(Param::kMix)->setValue(0.9f);
        otherRow(Param::kHighPass)->setValue(200.f);
        otherRow(Param::kLowPass)->setValue(5000.f);
        otherRow(Param::kDelayTime)->setValue(333.f);
    });
    ASSERT_FALSE(saved.empty());
    std::vector<char> copy = saved;
    ASSERT_TRUE(instance->setDataChunk(copy.data(), long(copy.size())));
    clock.advance(500);
    EXPECT_EQ(editor->getTypeMenu()->getCurrentIndex(), 7);
    EXPECT_TRUE(editor->getPatternMenu()->isVisible());
    EXPECT_FALSE(editor->getTimeMenu()->isVisible());
    EXPECT_EQ(editor->getPatternMenu()->getCurrentIndex(), 10);
    const auto knobs = viewsOf<Pavo::Pavo_AnimKnob>("Pavo_AnimKnob");
    for (auto* k : knobs)
    {
        if (k->getAttachedProperty() != row(Param::kFeedback) && k->getAttachedProperty() != row(Param::kMix)) continue;
        EXPECT_NEAR(k->getShownValue(), float(k->getAttachedProperty()->getCurrentValue_normalized()), 0.01f);
    }
    EXPECT_NEAR(row(Param::kFeedback)->getCurrentValue(), 0.8f, 1e-6);
    EXPECT_NEAR(editor->getFilterSlider()->getShownLower(), float(row(Param::kHighPass)->getCurrentValue_normalized()), 0.02f);
    EXPECT_NEAR(editor->getFilterSlider()->getShownUpper(), float(row(Param::kLowPass)->getCurrentValue_normalized()), 0.02f);
    EXPECT_NEAR(row(Param::kDelayTime)->getCurrentValue(), 333.f, 1e-3);

    // A malformed chunk leaves the state and the views as they were.
    std::vector<char> broken(saved.begin(), saved.begin() + long(saved.size() / 2));
    EXPECT_FALSE(instance->setDataChunk(broken.data(), long(broken.size())));
    clock.advance(100);
    EXPECT_EQ(editor->getTypeMenu()->getCurrentIndex(), 7);
    EXPECT_NEAR(row(Param::kFeedback)->getCurrentValue(), 0.8f, 1e-6);

    // Closed, the view holds no controls (nothing of it hears changes from other threads); a state
    // loaded meanwhile shows when the same view opens again.
    shell->close();
    EXPECT_EQ(editor->getNbViews(), 0);
    EXPECT_EQ(editor->getTypeMenu(), nullptr);
    const std::vector<char> stereo = stateOfAnotherInstance([](auto otherRow) {
        otherRow(Param::kType)->setValue(1.f);
        otherRow(Param::kDelayTimeSynced)->setValue(9.f);
    });
    copy = stereo;
    ASSERT_TRUE(instance->setDataChunk(copy.data(), long(copy.size())));
    ASSERT_TRUE(shell->open(&window));
    clock.advance(100);
    EXPECT_EQ(shell->getEffectView(), editor);
    ASSERT_NE(editor->getTypeMenu(), nullptr);
    EXPECT_EQ(editor->getTypeMenu()->getCurrentIndex(), 1);
    EXPECT_TRUE(editor->getTimeMenu()->isVisible());
    EXPECT_FALSE(editor->getPatternMenu()->isVisible());
    EXPECT_EQ(editor->getTimeMenu()->getCurrentIndex(), 9);
}
