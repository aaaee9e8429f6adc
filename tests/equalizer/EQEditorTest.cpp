// The Tonalis editor in a headless window: the curve's plot against scipy's freqz of the same biquads,
// a band dragged over the curve against the axis mapping (both through our Python reference), Q on
// the wheel and by drag, the gain reset, the flip and reset menu, the analyser fed by the effect's
// hand-over against numpy's FFT (and nothing without audio), and the editor reading a loaded state.
#include "tests/gui/GuiTestSupport.h"

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "effects/equalizer/EQParams.h"
#include "effects/equalizer/FXEqualizer.h"
#include "effects/equalizer/SpectrumFeed.h"
#include "effects/equalizer/editor/CEQDisplay.h"
#include "effects/equalizer/editor/CFFTRenderer.h"
#include "effects/equalizer/editor/CFXEqEditor.h"
#include "effects/equalizer/editor/Pavo_EQPlot.h"
#include "gui/menu/COptionMenu.h"
#include "gui/text/Pavo_TextEdit.h"
#include "platform/ui/HeadlessSink.h"
#include "tests/dsp/PyCheck.h"
#include "tests/widgets/EditorInstance.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/shell/CFXEditorWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Pavo::CPoint;
using Pavo::CRect;

namespace
{
std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// One Tonalis instance with its editor open in a headless window of the window's size.
struct EditorFixture : EditorTest::EditorInstance<>
{
    void SetUp() override
    {
        EditorInstance::SetUp();
        if (HasFatalFailure()) return;
        fx = static_cast<CFXEqualizer*>(plugin->getEffect());
        ASSERT_NE(fx, nullptr);
        editor = static_cast<Pavo::CFXEqEditor*>(fx->getEditor());
        ASSERT_NE(editor, nullptr);
        display = editor->getDisplay();
        ASSERT_TRUE(shell->open(&window));
        tick();
    }
    // The editor's timer and a redraw.
    void tick(long ms = 30)
    {
        clock.advance(ms);
        shell->idle();
    }
    Arvo::ParameterProperty* prop(int band, int role) { return fx->getParameterProperty(band * kEQRolesPerBand + role); }
    CPoint centre(int band) { return display->getHandleRect(band).center(); }
    // A click that the frame cannot take for the second half of a double click.
    void press(const CPoint& p, long buttons, long modifiers = 0)
    {
        clock.advance(600);
        window.mouseMoved(p.x, p.y);
        window.mouseDown(p.x, p.y, buttons, modifiers);
    }
    std::string index(int band, int role) { return std::to_string(prop(band, role)->getAutomationIndex()); }

    CFXEqualizer* fx = nullptr;
    Pavo::CFXEqEditor* editor = nullptr;
    Pavo::CEQDisplay* display = nullptr;
};

void feed(CFXEqualizer* fx, const std::vector<float>& mono, std::vector<float>* outMono = nullptr)
{
    Arvo::CHostTimeInfo time{};
    for (size_t at = 0; at < mono.size(); at += 512)
    {
        std::vector<float> l(mono.begin() + long(at), mono.begin() + long(at) + 512), r = l, ol(512), orr(512);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        fx->process(in, out, time, 512);
        if (outMono)
            for (size_t i = 0; i < 512; ++i)
                outMono->push_back(0.5f * (ol[i] + orr[i]));
    }
}
} // namespace

TEST(EQPlot, CurveIsTheProductOfTheBandsFreqzResponses)
{
    ZhTest::PyCheck check;
    const CRect area(141, 91, 560, 230);
    Pavo::CDrawContext context(nullptr, nullptr, nullptr);
    struct Band
    {
        int type;
        float freq, q, gain;
        bool on;
    };
    const std::vector<std::vector<Band>> sets = {
        {{0, 220, 0.9f, 9, true}, {1, 80, 0.707f, -6, true}, {2, 9000, 1.3f, 4.5f, true}, {0, 3000, 4.1f, -15, true}},
        {{3, 12000, 0.8f, 0, true}, {4, 60, 2.0f, 0, true}, {0, 1000, 0.1f, 12, false}, {5, 500, 1, 3, true}},
        {{0, 1000, 0.9f, 0, true}, {1, 200, 1, 0, true}},
    };
    for (const auto& bands : sets)
    {
        Pavo::Pavo_EQPlot plot;
        plot.setNumBands(int(bands.size()));
        plot.setMaxDB(20);
        plot.setMinFreq(16);
        plot.setMaxFreq(22050);
        std::string line = "plot 16 22050 " + num(area.width()) + " " + std::to_string(bands.size());
        for (size_t b = 0; b < bands.size(); ++b)
        {
            plot.setBandType(int(b), bands[b].type);
            plot.setBandFreq(int(b), bands[b].freq);
            plot.setBandQ(int(b), bands[b].q);
            plot.setBandGain(int(b), bands[b].gain);
            plot.setBandEnabled(int(b), bands[b].on);
            line += ' ';
            line += std::to_string(bands[b].type) + " " + num(bands[b].freq) + " " + num(bands[b].q) + " " +
                    num(bands[b].gain) + " " + (bands[b].on ? "1" : "0");
        }
        plot.draw(&context, area);
        const int n = plot.getColumnCount();
        ASSERT_EQ(n, 419);
        // The curve leaves and enters on the 0 dB line outside the area.
        EXPECT_DOUBLE_EQ(plot.getPoints()[0].x, area.left - 10);
        EXPECT_DOUBLE_EQ(plot.getPoints()[size_t(n)].y, area.top + area.height() / 2);
        std::vector<float> rows;
        for (int i = 1; i < n; ++i)
        {
            rows.push_back(float(i));
            rows.push_back(float(20.0 - (plot.getPoints()[size_t(i)].y - area.top) * 40.0 / area.height()));
        }
        check.line(line + " " + check.put(rows));
    }
    EXPECT_TRUE(check.run("check_eqeditor.py", ZH_TEST_DIR));
}

TEST(EQPlot, FlatWithoutBandsAndAtTheEdgesForThePlusMinusMaximum)
{
    const CRect area(0, 0, 200, 100);
    Pavo::CDrawContext context(nullptr, nullptr, nullptr);
    Pavo::Pavo_EQPlot plot;
    plot.setMinFreq(16);
    plot.setMaxFreq(22050);
    plot.setNumBands(1);
    plot.setBandType(0, 1);
    plot.setBandFreq(0, 20000);
    plot.setBandQ(0, 0.707f);
    plot.setBandGain(0, 20);
    plot.setBandEnabled(0, false);
    plot.draw(&context, area);
    for (int i = 0; i <= plot.getColumnCount(); ++i)
        EXPECT_DOUBLE_EQ(plot.getPoints()[size_t(i)].y, 50.0) << i;
    // +20 dB, the plot's maximum, on the top edge: a low shelf far above the columns shown.
    plot.setBandEnabled(0, true);
    plot.draw(&context, area);
    EXPECT_NEAR(plot.getPoints()[1].y, 0.0, 0.05);
    plot.setBandGain(0, -20);
    plot.draw(&context, area);
    EXPECT_NEAR(plot.getPoints()[1].y, 100.0, 0.05);
    // A wider area recomputes every band for its columns.
    plot.draw(&context, CRect(0, 0, 400, 100));
    EXPECT_EQ(plot.getColumnCount(), 400);
    EXPECT_EQ(plot.getBand(0)->response.size(), 401u);
}

TEST_F(EditorFixture, LayoutAndHandlesWhereTheAxesPutThem)
{
    EXPECT_EQ(editor->getViewSize(), CRect(0, 0, 700, 450));
    EXPECT_EQ(display->getViewSize(), CRect(141, 91, 560, 230));
    EXPECT_TRUE(editor->isTypeOf("CFXEqEditor") && editor->isTypeOf("CFXGenericEditor") && editor->isTypeOf("CView"));
    EXPECT_STREQ(editor->getClassName(), "CFXEqEditor");
    EXPECT_STREQ(display->getClassName(), "CEQDisplay");
    // 16 Hz on the left edge, 22050 Hz on the right edge; 0 dB half a pixel above the centre line.
    EXPECT_NEAR(display->freqToX(16), 141, 1e-3);
    EXPECT_NEAR(display->freqToX(22050), 560, 1e-3);
    EXPECT_NEAR(display->gainToY(0), 91 + 69.5 - 0.5, 1e-9);
    EXPECT_NEAR(display->gainToY(-20), 230.5, 1e-4);
    const float freqs[4] = {220, 1000, 4000, 12000};
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_NEAR(centre(b).x, display->freqToX(freqs[b]), 1e-9);
        EXPECT_NEAR(centre(b).y, 160, 1e-9);
    }
    // The band controls: an on/off button, three value boxes and a type menu each.
    int buttons = 0, boxes = 0, menus = 0;
    for (long i = 0; i < editor->getNbViews(); ++i)
    {
        Pavo::CView* v = editor->getView(i);
        if (v->isTypeOf("Pavo_ActionButton")) ++buttons;
        if (v->isTypeOf("Pavo_TextEdit")) ++boxes;
        if (v->isTypeOf("COptionMenu")) ++menus;
    }
    EXPECT_EQ(buttons, 4);
    EXPECT_EQ(boxes, 12);
    EXPECT_EQ(menus, 4);
    tick(600);
    auto* typeMenu = static_cast<Pavo::COptionMenu*>(editor->getViewAt(CPoint(214 + 30, 307 + 7)));
    ASSERT_NE(typeMenu, nullptr);
    ASSERT_TRUE(typeMenu->isTypeOf("COptionMenu"));
    ASSERT_EQ(typeMenu->getNbEntries(), 5);
    EXPECT_STREQ(typeMenu->getEntry(4)->getTitle(), "Highpass");
    ASSERT_TRUE(writeScreenshot("eq-editor.png"));
}

TEST_F(EditorFixture, ADraggedHandleFollowsTheAxisMapping)
{
    const CPoint c = centre(1);
    window.mouseMoved(c.x, c.y);
    EXPECT_EQ(display->getHoveredBand(), 1);
    EXPECT_EQ(display->getHoverKind(), Pavo::CEQDisplay::kHoverHandle);
    window.mouseDown(c.x, c.y, Pavo::kMouseLeft);
    EXPECT_EQ(display->getSelectedBand(), 1);
    // Across the area, above its top (the maximum gain), into the snap band around the centre line,
    // past the right edge (22050 Hz, clamped to 18000 Hz) and to the left.
    const CPoint targets[] = {{300, 120}, {420, 70}, {200, 161.2}, {250, 158.4}, {559, 200}, {600, 240},
                              {150, 95},  {141, 229}, {380, 131.7}};
    std::vector<float> rows;
    for (const CPoint& p : targets)
    {
        window.mouseMoved(p.x, p.y, Pavo::kMouseLeft);
        for (float v : {float(p.x), float(p.y), prop(1, kEQFreq)->getCurrentValue(), prop(1, kEQGain)->getCurrentValue()})
            rows.push_back(v);
    }
    window.mouseUp(380, 131.7, Pavo::kMouseLeft);
    EXPECT_EQ(display->getSelectedBand(), -1);
    // Leaving the curve takes the info box away.
    window.mouseMoved(380, 300);
    EXPECT_EQ(display->getHoveredBand(), -1);
    ZhTest::PyCheck check;
    check.line("drag 141 91 419 139 " + check.put(rows));
    EXPECT_TRUE(check.run("check_eqeditor.py", ZH_TEST_DIR));
    // Above the top the gain is the maximum and the handle sits at three quarters of the half height.
    EXPECT_FLOAT_EQ(rows[4 + 3], 15.0f);
    EXPECT_FLOAT_EQ(rows[4 * 4 + 2], 18000.0f);
    // One gesture on both properties, seen by the host.
    EXPECT_TRUE(callback.saw("begin " + index(1, kEQFreq)));
    EXPECT_TRUE(callback.saw("begin " + index(1, kEQGain)));
    EXPECT_TRUE(callback.saw("perform " + index(1, kEQFreq)));
    EXPECT_EQ(callback.gestures.back().rfind("end ", 0), 0u);
    tick();
    EXPECT_NEAR(centre(1).y, display->gainToY(prop(1, kEQGain)->getCurrentValue()), 1e-6);
    prop(1, kEQGain)->setValue(15.0f);
    tick();
    EXPECT_NEAR(centre(1).y - 91, 69.5 - 0.75 * 69.5 - 0.5, 1e-4);
}

TEST_F(EditorFixture, QOnTheWheelAndByDragAndTheMiddleClickResetsGain)
{
    Arvo::ParameterProperty* q = prop(2, kEQQ);
    const CPoint ring(centre(2).x, centre(2).y - 8);
    window.mouseMoved(ring.x, ring.y);
    EXPECT_EQ(display->getHoverKind(), Pavo::CEQDisplay::kHoverRing);
    window.wheel(ring.x, ring.y, 0, 1);
    EXPECT_NEAR(q->getCurrentValue_normalized(), 0.25, 1e-6);
    window.wheel(ring.x, ring.y, 0, -2, Pavo::kModShift);
    EXPECT_NEAR(q->getCurrentValue_normalized(), 0.24, 1e-6);
    EXPECT_TRUE(callback.saw("begin " + index(2, kEQQ)) && callback.saw("end " + index(2, kEQQ)));
    // Off every ring the wheel does nothing here.
    window.wheel(300, 100, 0, 1);
    EXPECT_NEAR(q->getCurrentValue_normalized(), 0.24, 1e-6);

    // 200 pixels upwards cover the whole range; 40 are a fifth of it.
    press(ring, Pavo::kMouseLeft);
    window.mouseMoved(ring.x + 3, ring.y - 40, Pavo::kMouseLeft);
    window.mouseUp(ring.x + 3, ring.y - 40, Pavo::kMouseLeft);
    EXPECT_NEAR(q->getCurrentValue_normalized(), 0.44, 1e-5);
    window.mouseMoved(ring.x, ring.y);
    press(ring, Pavo::kMouseLeft);
    window.mouseMoved(ring.x, ring.y - 300, Pavo::kMouseLeft);
    window.mouseUp(ring.x, ring.y - 300, Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(q->getCurrentValue(), 1.0f);
    tick();

    Arvo::ParameterProperty* gain = prop(0, kEQGain);
    gain->setValue(9.0f);
    tick();
    const float freq = prop(0, kEQFreq)->getCurrentValue();
    press(centre(0), Pavo::kMouseMiddle);
    window.mouseUp(centre(0).x, centre(0).y, Pavo::kMouseMiddle);
    EXPECT_FLOAT_EQ(gain->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ(prop(0, kEQFreq)->getCurrentValue(), freq);
}

TEST_F(EditorFixture, RightClickOnTheCurveFlipsOrResetsTheBands)
{
    for (int b = 0; b < 4; ++b)
        prop(b, kEQGain)->setValue(float(3 * b - 4));
    prop(1, kEQFreq)->setValue(2500.0f);
    prop(2, kEQQ)->setValue(0.9f);
    prop(3, kEQType)->setValue(2.0f);
    prop(2, kEQEnable)->setValue(0.0f);
    tick();

    // On the area's right edge (x = 560) the menu still opens.
    window.menus().answer({0});
    press(CPoint(560, 150), Pavo::kMouseRight);
    window.mouseUp(560, 150, Pavo::kMouseRight);
    ASSERT_EQ(window.menus().requests().size(), 1u);
    EXPECT_EQ(window.menus().requests()[0].titles, (std::vector<std::string>{"Flip EQ", "Reset EQ"}));
    for (int b = 0; b < 4; ++b)
        EXPECT_FLOAT_EQ(prop(b, kEQGain)->getCurrentValue(), -float(3 * b - 4)) << b;
    EXPECT_TRUE(callback.saw("begin " + index(3, kEQGain)));

    // Shift held, or outside the area: the click goes on to the controls.
    press(CPoint(300, 150), Pavo::kMouseRight, Pavo::kModShift);
    window.mouseUp(300, 150, Pavo::kMouseRight);
    press(CPoint(561, 150), Pavo::kMouseRight);
    window.mouseUp(561, 150, Pavo::kMouseRight);
    EXPECT_EQ(window.menus().requests().size(), 1u);

    window.menus().answer({1});
    press(CPoint(141, 91), Pavo::kMouseRight);
    window.mouseUp(141, 91, Pavo::kMouseRight);
    ASSERT_EQ(window.menus().requests().size(), 2u);
    for (int b = 0; b < 4; ++b)
        for (int role : {kEQFreq, kEQGain, kEQQ, kEQType})
            EXPECT_FLOAT_EQ(prop(b, role)->getCurrentValue(), prop(b, role)->getDefaultValue()) << b << " " << role;
    // The Enables stay as they were.
    EXPECT_FLOAT_EQ(prop(2, kEQEnable)->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ(prop(1, kEQEnable)->getCurrentValue(), 1.0f);
    tick();
    EXPECT_FALSE(display->getMainPlot().getBand(2)->enabled);
    EXPECT_TRUE(display->getFaintPlot().getBand(2)->enabled);
}

TEST_F(EditorFixture, TheEditorShowsAStateLoadedIntoTheInstance)
{
    EditorTest::GestureRecorder otherCallback;
    std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&otherCallback, 0));
    const float values[4][5] = {{90, -7, 0.6f, 1, 1}, {700, 4, 0.1f, 0, 0}, {5000, 11, 0.35f, 2, 1},
                                {15000, -2, 0.8f, 4, 1}};
    for (int b = 0; b < 4; ++b)
        for (int r = 0; r < 5; ++r)
            other->getParameterProperty(b * 5 + r)->setValue(values[b][r]);
    static_cast<CVerdan_ArvoPlugin*>(other.get())->getEffect()->setPresetName("Warm Air");
    char* chunk = nullptr;
    const long size = other->getDataChunk(&chunk);
    ASSERT_GT(size, 0);
    std::vector<char> copy(chunk, chunk + size);
    ASSERT_TRUE(plugin->setDataChunk(copy.data(), long(copy.size())));
    tick();
    EXPECT_STREQ(editor->getPresetName(), "Warm Air");
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_NEAR(centre(b).x, display->freqToX(values[b][0]), 1e-6) << b;
        EXPECT_NEAR(centre(b).y, display->gainToY(values[b][1]), 1e-6) << b;
        const Pavo::Pavo_EQPlot::CEQData* band = display->getMainPlot().getBand(b);
        EXPECT_EQ(band->type, int(values[b][3]));
        EXPECT_EQ(band->enabled, values[b][4] > 0.5f);
        EXPECT_FLOAT_EQ(band->q, convertQ(values[b][2]));
    }
    // The band controls read the loaded values too.
    for (long i = 0; i < editor->getNbViews(); ++i)
    {
        Pavo::CView* v = editor->getView(i);
        if (v->isTypeOf("COptionMenu"))
        {
            auto* m = static_cast<Pavo::COptionMenu*>(v);
            EXPECT_FLOAT_EQ(m->getValue(), m->getAttachedProperty() ? m->getAttachedProperty()->getCurrentValue()
                                                                     : m->getValue());
        }
        if (v->isTypeOf("Pavo_ActionButton"))
        {
            auto* button = static_cast<Pavo::Pavo_ActionButton*>(v);
            const int band = int((button->getViewSize().left - 192) / 94.5 + 0.5);
            EXPECT_EQ(button->isOn(), values[band][4] > 0.5f) << band;
        }
    }
    // The window's buttons finish their fades before the picture.
    tick(600);
    ASSERT_TRUE(writeScreenshot("eq-editor-loaded.png"));

    // Closed, only the curve display listens (into its atomics); a state loaded meanwhile shows when
    // the window opens again.
    shell->close();
    EXPECT_EQ(editor->getNbViews(), 1);
    other->getParameterProperty(3)->setValue(3.0f);
    other->getParameterProperty(0)->setValue(440.0f);
    copy.clear();
    const long again = other->getDataChunk(&chunk);
    copy.assign(chunk, chunk + again);
    ASSERT_TRUE(plugin->setDataChunk(copy.data(), long(copy.size())));
    ASSERT_TRUE(shell->open(&window));
    tick();
    EXPECT_NEAR(centre(0).x, display->freqToX(440.0f), 1e-6);
    auto* typeMenu = static_cast<Pavo::COptionMenu*>(editor->getViewAt(CPoint(214 + 30, 307 + 7)));
    ASSERT_TRUE(typeMenu && typeMenu->isTypeOf("COptionMenu"));
    EXPECT_EQ(typeMenu->getCurrentIndex(), 3);
}

TEST_F(EditorFixture, TheAnalyserShowsTheSpectrumTheHandOverBrings)
{
    Pavo::CFFTRenderer* analyser = editor->getAnalyser();
    CSpectrumFeed& spectrum = fx->getSpectrumFeed();
    // No audio: no snapshot, and the curve stays on the floor (below the drawn area).
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(spectrum.getSnapshotCount(), 0);
    for (long i = 0; i < analyser->getFFTSize() / 2; ++i)
        ASSERT_FLOAT_EQ(analyser->getDisplay()[i], -Pavo::CFFTRenderer::kFloorDb) << i;
    EXPECT_TRUE(fx->isAnalyserVisible());

    // A sine on bin 93 (about 2 kHz) over a little noise.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    std::vector<float> input(4096), output;
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * float(std::sin(2 * M_PI * 93 * double(i) / 2048)) + noise(rng);
    feed(fx, input, &output);
    EXPECT_EQ(spectrum.getSnapshotCount(), 2);
    tick();
    ZhTest::PyCheck check;
    const long n = analyser->getFFTSize();
    check.line("levels " + std::to_string(n) + " " + check.put(output.data() + 2048, 2048) + " " +
               check.put(analyser->getLevels(), size_t(n)));
    // The shown curve rose to the levels at once; each column draws the bin the axis puts under it.
    std::vector<float> columns;
    for (int x = 0; x < 419; ++x)
    {
        columns.push_back(float(x));
        columns.push_back(analyser->columnValue(analyser->getDisplay(), n / 2, n, x, 419));
    }
    check.line("column 16 22050 " + std::to_string(n) + " 419 " + check.put(analyser->getDisplay(), size_t(n) / 2) +
               " " + check.put(columns));
    EXPECT_TRUE(check.run("check_eqeditor.py", ZH_TEST_DIR));
    EXPECT_GT(analyser->getDisplay()[93], 0.0f);
    ASSERT_TRUE(writeScreenshot("eq-editor-spectrum.png"));

    // The audio stops: the curve sinks to the floor and the redraws stop.
    for (int i = 0; i < 120; ++i)
        tick();
    EXPECT_FALSE(analyser->isSettling());
    EXPECT_LT(analyser->getDisplay()[93], -89.0f);

    // Closed, the editor takes nothing from the audio thread.
    shell->close();
    EXPECT_FALSE(fx->isAnalyserVisible());
    feed(fx, input);
    EXPECT_EQ(spectrum.getSnapshotCount(), 2);
    ASSERT_TRUE(shell->open(&window));
    tick();
    EXPECT_TRUE(fx->isAnalyserVisible());
}
