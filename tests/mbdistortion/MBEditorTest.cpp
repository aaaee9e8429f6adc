// Bandgrit's editor in a headless window, as a user meets it: the splits dragged on the band display
// against the display's own frequency axis and the effect's split interlock (a table of drags), the
// band gains dragged and reset, the solo and mute switches with their cross-fade, the hover readout,
// and the editor following a state load.
#include "tests/mbdistortion/BundleEditorFixture.h"

#include "core/plugin/BundleHooks.h"
#include "effects/mbdistortion/FXMBDistortion.h"
#include "effects/mbdistortion/editor/CFXMBDistortionEditor.h"
#include "effects/mbdistortion/editor/CMBDisplay.h"
#include "effects/mbdistortion/editor/CSoloMuteControl.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Pavo::CMBDisplay;

// The display as the editor places it.
constexpr double kLeft = 196, kTop = 293, kWidth = 308, kHeight = 88, kHalf = 44;

// The frequency axis, worked out here in double precision from its definition: o counts 2 % steps
// from 25 Hz up to 22050 Hz (0..1), and the screen position bends it as p = 2o / (1 + o) inverted.
double xOf(double hz)
{
    const double f = std::clamp(hz, 25.0, 22050.0);
    const double o = (std::log(f) / std::log(1.02) - 162.54807) * 0.0029197948;
    return kLeft + (1 + 2 * (o - 1) / (2 - o)) * kWidth;
}
double hzOf(double x)
{
    const double p = std::clamp((x - kLeft) / kWidth, 0.0, 1.0);
    return 25.0 * std::pow(1.02, 2 * p / (1 + p) * 342.48984);
}

class MBEditor : public EditorTest::BundleEditorFixture
{
protected:
    void SetUp() override
    {
        BundleEditorFixture::SetUp();
        fx = static_cast<CFXMBDistortion*>(plugin->getEffect());
        editor = static_cast<Pavo::CFXMBDistortionEditor*>(shell->getEffectView());
        ASSERT_TRUE(editor->isTypeOf("CFXMBDistortionEditor"));
        display = editor->getBandDisplay();
        ASSERT_NE(display, nullptr);
    }
    // Both splits back where a fresh instance has them; the lower one first, so the interlock allows it.
    void splitsAt(float lower, float upper)
    {
        row(kMBSplitLow)->setValue(lower);
        row(kMBSplitHigh)->setValue(upper);
        row(kMBSplitLow)->setValue(lower);
    }
    float value(int r) { return row(r)->getCurrentValue(); }
    bool muted(int band) { return row(kMBMute1 + band)->getCurrentValue_asBOOL(); }
    bool soloed(int band) { return row(kMBSolo1 + band)->getCurrentValue_asBOOL(); }
    // The middle of band b's solo or mute area, shrunk as the control's clicks are.
    double soloX(int band) { return editor->getSoloMute(band)->getSoloArea().left + 10; }
    double muteX(int band) { return editor->getSoloMute(band)->getMuteArea().left + 10; }
    static constexpr double kSwitchY = 397;

    CFXMBDistortion* fx = nullptr;
    Pavo::CFXMBDistortionEditor* editor = nullptr;
    CMBDisplay* display = nullptr;
};

TEST_F(MBEditor, LayoutAndAxes)
{
    EXPECT_STREQ(getPluginName(), "Bandgrit");
    EXPECT_STREQ(editor->getClassName(), "CFXMBDistortionEditor");
    for (const char* base : {"CFXGenericEditor", "CViewContainer", "CView"}) EXPECT_TRUE(editor->isTypeOf(base));
    EXPECT_EQ(display->getViewSize(), Pavo::CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight));
    const double lefts[3] = {201, 324, 446};
    for (int b = 0; b < 3; ++b)
    {
        const Pavo::CSoloMuteControl* c = editor->getSoloMute(b);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getViewSize(), Pavo::CRect(lefts[b], 387, lefts[b] + 55, 407));
        // Mute is the left half; solo the whole width moved right by half less 3, only partly inside.
        EXPECT_EQ(c->getMuteArea(), Pavo::CRect(lefts[b], 387, lefts[b] + 27, 407));
        EXPECT_EQ(c->getSoloArea(), Pavo::CRect(lefts[b] + 24, 387, lefts[b] + 79, 407));
    }
    // Every parameter has its control: the display (splits, gains), a knob each (levels, mix), a switch
    // pair each (solo, mute).
    std::vector<int> knobRows;
    for (long i = 0; i < editor->getNbViews(); ++i)
        if (auto* k = dynamic_cast<Pavo::Pavo_AnimKnob*>(editor->getView(i)))
            knobRows.push_back(int(k->getAttachedProperty()->getNumericID()));
    EXPECT_EQ(knobRows, (std::vector<int>{kMBLevel1, kMBLevel2, kMBLevel3, kMBMix}));

    for (double hz : {25.0, 40.0, 80.0, 440.0, 2000.0, 7142.0, 10000.0, 18000.0, 22050.0})
    {
        EXPECT_NEAR(display->xOfFrequency(float(hz)), xOf(hz), 1e-3) << hz;
        EXPECT_NEAR(display->frequencyOfX(xOf(hz)), hz, hz * 2e-5) << hz;
    }
    EXPECT_NEAR(display->xOfFrequency(10.0f), kLeft, 1e-3);
    EXPECT_NEAR(display->frequencyOfX(9999), 22050.0, 0.5);
    // The gain axis: +24 dB at the top, -24 dB at the bottom; bands reach from their gain to the bottom.
    EXPECT_DOUBLE_EQ(display->yOfGain(24), kTop);
    EXPECT_DOUBLE_EQ(display->yOfGain(-24), kTop + kHeight);
    row(kMBGain2)->setValue(12.0f);
    const Pavo::CRect band2 = display->getBandRect(1);
    EXPECT_NEAR(band2.left, xOf(value(kMBSplitLow)), 1e-3);
    EXPECT_NEAR(band2.right, xOf(value(kMBSplitHigh)), 1e-3);
    EXPECT_DOUBLE_EQ(band2.top, kTop + kHalf / 2);
    EXPECT_DOUBLE_EQ(band2.bottom, kTop + kHeight);
    EXPECT_EQ(display->getHandleRect(1), Pavo::CRect(band2.left, band2.top - 2, band2.right, band2.top + 2));
    expectGolden("bandgrit-editor");
}

// A split drag: grabbed beside its line, moved by steps (offsets from the line, with modifiers), let go.
struct SplitDrag
{
    const char* what;
    bool upper;
    double grab;
    std::vector<std::pair<double, long>> moves;
    // Where the drag's arithmetic leaves the pointer, from the split's line.
    double effective;
};

TEST_F(MBEditor, DraggedSplitsFollowTheAxisTheDisplayLimitAndTheInterlock)
{
    const std::vector<SplitDrag> drags = {
        {"a click 2 px beside the lower split moves it there", false, 2, {}, 2},
        {"the lower split dragged into the upper one", false, 0, {{150, 0}}, 150},
        {"the lower split dragged off the left edge", false, 0, {{-300, 0}}, -300},
        {"the upper split dragged into the lower one", true, 0, {{-250, 0}}, -250},
        {"the upper split dragged off the right edge", true, 0, {{300, 0}}, 300},
        {"the upper split grabbed 3 px left of its line", true, -3, {{17, 0}}, 17},
        {"Shift continues finely from where the pointer is", false, 0, {{10, 0}, {10, Pavo::kModShift}, {30, Pavo::kModShift}}, 11},
        {"letting Shift go continues from the pointer", false, 0, {{20, Pavo::kModShift}, {20, 0}, {35, 0}}, 35},
    };
    for (const SplitDrag& d : drags)
    {
        SCOPED_TRACE(d.what);
        splitsAt(2000.0f, 10000.0f);
        const int dragged = d.upper ? kMBSplitHigh : kMBSplitLow;
        const double line = xOf(value(dragged));
        const double lowerX = xOf(value(kMBSplitLow)), upperX = xOf(value(kMBSplitHigh));
        callback.gestures.clear();
        press(line + d.grab, kTop + 30);
        EXPECT_EQ(display->getDragKind(), CMBDisplay::kSplitDrag);
        for (const auto& [dx, mods] : d.moves) drag(line + dx, kTop + 30, mods);
        release(d.moves.empty() ? line + d.grab : line + d.moves.back().first, kTop + 30);
        EXPECT_EQ(display->getDragKind(), CMBDisplay::kNoDrag);

        double expected = hzOf(line + d.effective);
        if (d.upper)
        {
            // Never within 4 px of the lower split, and never below 1.4 times it (the effect's rule).
            expected = std::max(expected, hzOf(lowerX + 4));
            expected = std::clamp(expected, 2000.0 * 1.4, 18000.0);
        }
        else
        {
            expected = std::min(expected, hzOf(upperX - 4));
            expected = std::clamp(expected, 40.0, 10000.0 / 1.4);
        }
        EXPECT_NEAR(value(dragged), expected, expected * 1e-4);
        // The other split kept its place, and the interlock stands.
        EXPECT_FLOAT_EQ(value(d.upper ? kMBSplitLow : kMBSplitHigh), d.upper ? 2000.0f : 10000.0f);
        EXPECT_NEAR(row(kMBSplitLow)->getMax(), value(kMBSplitHigh) / 1.4f, 0.01);
        EXPECT_NEAR(row(kMBSplitHigh)->getMin(), value(kMBSplitLow) * 1.4f, 0.01);
        // The crossover goes where the parameter went.
        fx->reset();
        EXPECT_FLOAT_EQ(fx->getSmoothedSplit(d.upper ? 1 : 0), value(dragged));
        // The display follows its parameter.
        EXPECT_FLOAT_EQ(d.upper ? display->getUpperSplit() : display->getLowerSplit(), value(dragged));
        // One gesture for the host: begin, performs, end.
        const std::string index = std::to_string(row(dragged)->getAutomationIndex());
        ASSERT_FALSE(callback.gestures.empty());
        EXPECT_EQ(callback.gestures.front(), "begin " + index);
        EXPECT_EQ(callback.gestures.back(), "end " + index);
        EXPECT_EQ(countCalls("perform " + index), int(d.moves.size()) + 1);
    }
}

TEST_F(MBEditor, GainDragsSnapToZeroAndAMiddleClickResets)
{
    splitsAt(2000.0f, 10000.0f);
    const double band2 = (xOf(2000) + xOf(10000)) / 2;
    struct GainDrag
    {
        double y;
        float expected;
    };
    // (h - (y - top)) / h * 24 dB; closer to 0 than 2 dB gives 0.
    for (const GainDrag& g : std::vector<GainDrag>{{kTop, 24.0f},
                                                   {kTop - 50, 24.0f},
                                                   {kTop + kHeight + 30, -24.0f},
                                                   {kTop + 20, 24.0f * 24 / 44},
                                                   {kTop + kHalf - 3, 0.0f},
                                                   {kTop + kHalf + 3.5, 0.0f},
                                                   {kTop + kHalf + 4, -24.0f * 4 / 44},
                                                   {kTop + 70, -24.0f * 26 / 44}})
    {
        SCOPED_TRACE(g.y);
        press(band2, kTop + kHalf);
        EXPECT_EQ(display->getDragKind(), CMBDisplay::kGainDrag);
        drag(band2, g.y);
        release(band2, g.y);
        EXPECT_NEAR(value(kMBGain2), g.expected, 1e-4);
        EXPECT_NEAR(display->getBandRect(1).top, display->yOfGain(g.expected), 1e-4);
    }
    // The band's level follows in the effect.
    row(kMBGain1)->setValue(12.0f);
    callback.gestures.clear();
    press((kLeft + xOf(2000)) / 2, kTop + 60, Pavo::kMouseMiddle);
    EXPECT_EQ(display->getDragKind(), CMBDisplay::kNoDrag);
    EXPECT_FLOAT_EQ(value(kMBGain1), 0.0f);
    EXPECT_EQ(countCalls("begin"), 1);
    EXPECT_EQ(countCalls("end"), 1);
    release((kLeft + xOf(2000)) / 2, kTop + 60);
    // Command-click arrives as the middle button.
    row(kMBGain3)->setValue(-9.0f);
    press((xOf(10000) + kLeft + kWidth) / 2, kTop + 10, Pavo::kMouseLeft, Pavo::kModCommand);
    EXPECT_FLOAT_EQ(value(kMBGain3), 0.0f);
}

TEST_F(MBEditor, HoverNamesWhatAClickWouldMove)
{
    splitsAt(2000.0f, 10000.0f);
    window.clearRecords();
    drag(xOf(10000) + 2, kTop + 5, 0);
    EXPECT_EQ(window.cursors().back(), Pavo::kCursorHSize);
    EXPECT_NE(readout().find("Split Freq. B2-B3"), std::string::npos) << readout();
    drag(xOf(2000) - 3, kTop + 5, 0);
    EXPECT_NE(readout().find("Split Freq. B1-B2"), std::string::npos) << readout();
    row(kMBGain1)->setValue(6.0f);
    drag(kLeft + 30, display->yOfGain(6.0f) + 2, 0);
    EXPECT_EQ(window.cursors().back(), Pavo::kCursorVSize);
    EXPECT_NE(readout().find("Gain Band 1"), std::string::npos) << readout();
    drag(kLeft + 30, kTop + 80, 0);
    EXPECT_EQ(window.cursors().back(), Pavo::kCursorDefault);
    EXPECT_EQ(readout(), "");
    // The display's exit empties the readout after the first move over the switches.
    drag(soloX(0), kSwitchY, 0);
    drag(soloX(0), kSwitchY, 0);
    EXPECT_EQ(readout(), "Solo Band");
    drag(muteX(0), kSwitchY, 0);
    EXPECT_EQ(readout(), "Mute Band");
}

TEST_F(MBEditor, SoloAndMuteSwitchesDriveTheEffectsLogicAndFade)
{
    // Solo band 2 alone: bands 1 and 3 are muted.
    press(soloX(1), kSwitchY);
    release(soloX(1), kSwitchY);
    EXPECT_TRUE(soloed(1));
    EXPECT_TRUE(muted(0) && !muted(1) && muted(2));
    EXPECT_TRUE(editor->getSoloMute(1)->isSoloOn());
    EXPECT_TRUE(editor->getSoloMute(0)->isMuteOn());
    EXPECT_EQ(fx->getBandEnable(0), 0.0f);
    // The on picture fades in, 20 per redraw.
    clock.advance(30);
    EXPECT_GT(editor->getSoloMute(1)->getSoloOpacity(), 0);
    EXPECT_LT(editor->getSoloMute(1)->getSoloOpacity(), 255);
    clock.advance(600);
    EXPECT_EQ(editor->getSoloMute(1)->getSoloOpacity(), 255);
    EXPECT_EQ(editor->getSoloMute(0)->getMuteOpacity(), 255);
    EXPECT_TRUE(snapshot("bandgrit-solo2"));

    // Solo band 3 too: band 2 stays soloed, band 3 is heard, band 1 stays muted.
    press(soloX(2), kSwitchY);
    EXPECT_TRUE(soloed(1) && soloed(2) && !soloed(0));
    EXPECT_TRUE(muted(0) && !muted(1) && !muted(2));
    // Band 1 as well: all three soloed means none, and every band sounds.
    press(soloX(0), kSwitchY);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_FALSE(soloed(b) || muted(b)) << b;
        EXPECT_EQ(fx->getBandEnable(b), 1.0f);
    }
    // Mute is a plain toggle; a click between the areas' insets changes nothing.
    press(muteX(2), kSwitchY);
    EXPECT_TRUE(muted(2));
    EXPECT_TRUE(editor->getSoloMute(2)->isMuteOn());
    press(muteX(2), kSwitchY);
    EXPECT_FALSE(muted(2));
    press(muteX(2), 388);
    EXPECT_FALSE(muted(2));
    clock.advance(600);
    EXPECT_EQ(editor->getSoloMute(2)->getMuteOpacity(), 0);
}

TEST_F(MBEditor, FollowsAStateLoadAndKeepsItsViewOfABadOne)
{
    // A state of another instance with splits close together, a gain, a level and band 3 soloed.
    std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&callback, 0));
    CInsertFX* source = static_cast<CVerdan_ArvoPlugin*>(other.get())->getEffect();
    source->getParameterProperty(kMBSplitLow)->setValue(7000.0f);
    source->getParameterProperty(kMBSplitHigh)->setValue(9000.0f);
    source->getParameterProperty(kMBSplitLow)->setValue(7000.0f);
    source->getParameterProperty(kMBGain2)->setValue(-12.0f);
    source->getParameterProperty(kMBLevel3)->setValue(0.75f);
    source->getParameterProperty(kMBSolo1 + 2)->setValue(1.0f);
    source->setPresetName("Gritty Mids");
    char* data = nullptr;
    const long size = other->getDataChunk(&data);
    ASSERT_GT(size, 0);
    std::vector<char> chunk(data, data + size);

    ASSERT_TRUE(plugin->setDataChunk(chunk.data(), long(chunk.size())));
    // The preset name travels with the state.
    EXPECT_STREQ(editor->getPresetName(), "Gritty Mids");
    EXPECT_FLOAT_EQ(display->getLowerSplit(), value(kMBSplitLow));
    EXPECT_FLOAT_EQ(display->getUpperSplit(), value(kMBSplitHigh));
    EXPECT_FLOAT_EQ(display->getBandGain(1), -12.0f);
    EXPECT_NEAR(display->getBandRect(1).left, xOf(value(kMBSplitLow)), 1e-3);
    EXPECT_TRUE(editor->getSoloMute(2)->isSoloOn());
    EXPECT_TRUE(editor->getSoloMute(0)->isMuteOn());
    for (long i = 0; i < editor->getNbViews(); ++i)
    {
        auto* k = dynamic_cast<Pavo::Pavo_AnimKnob*>(editor->getView(i));
        if (k && k->getAttachedProperty() == row(kMBLevel3))
        {
            EXPECT_NEAR(k->getValue(), 0.75f, 1e-6);
        }
    }
    clock.advance(600);
    EXPECT_TRUE(snapshot("bandgrit-state"));

    // A damaged state changes nothing the editor shows.
    const float lower = display->getLowerSplit();
    std::vector<char> bad(chunk.begin(), chunk.begin() + long(chunk.size()) / 2);
    plugin->setDataChunk(bad.data(), long(bad.size()));
    EXPECT_FLOAT_EQ(display->getLowerSplit(), lower);
    EXPECT_TRUE(editor->getSoloMute(2)->isSoloOn());

    // The same state loaded on another thread while audio runs reaches the effect at the next block,
    // switches as saved; the editor has shown it at once.
    press(soloX(2), kSwitchY);
    ASSERT_FALSE(soloed(2));
    fx->setProcessing(true);
    fx->takeOverChanges();
    std::thread loader([&] { EXPECT_TRUE(plugin->setDataChunk(chunk.data(), long(chunk.size()))); });
    loader.join();
    EXPECT_TRUE(editor->getSoloMute(2)->isSoloOn());
    fx->takeOverChanges();
    fx->setProcessing(false);
    EXPECT_TRUE(soloed(2) && muted(0) && muted(1) && !muted(2));
    EXPECT_TRUE(fx->isSoloed(2) && fx->isMuted(0) && fx->isMuted(1) && !fx->isMuted(2));

    // Closed, nothing of the editor listens to the parameters; opened again, the same editor shows
    // the same values.
    const int listening = row(kMBSplitLow)->listenerCount();
    shell->close();
    EXPECT_EQ(editor->getNbViews(), 0);
    EXPECT_EQ(editor->getBandDisplay(), nullptr);
    EXPECT_LT(row(kMBSplitLow)->listenerCount(), listening);
    ASSERT_TRUE(shell->open(&window));
    EXPECT_EQ(shell->getEffectView(), editor);
    display = editor->getBandDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_FLOAT_EQ(display->getLowerSplit(), lower);
    EXPECT_TRUE(editor->getSoloMute(2)->isSoloOn());
}

} // namespace
