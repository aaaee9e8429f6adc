// Squeezel's editor in a headless window over a whole instance: every parameter on its control where
// the layout puts it, the meters following what the audio thread publishes, the transfer curve and
// the value texts, the threshold slider's gestures, and the editor reading a loaded state back.
#include "tests/compressor/OpenInstance.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/plugin/BundleHooks.h"
#include "core/plugin/AudioBus.h"
#include "effects/compressor/CompressorEditor.h"
#include "effects/compressor/CompressorEffect.h"
#include "effects/compressor/RatioDisplay.h"
#include "gui/text/Pavo_BeatTimeEdit.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/meters/Pavo_SimpleLED_VU2.h"
#include "widgets/sliders/Pavo_HorizontalSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using Pavo::CRect;

namespace
{
struct SqueezelEditor : DynamicsTest::OpenInstance
{
    void SetUp() override
    {
        // The bundle's own hooks: the instance is Squeezel's.
        ASSERT_STREQ(getPluginName(), "Squeezel");
        OpenInstance::SetUp();
        effect = static_cast<CFXCompressor*>(plugin->getEffect());
        editor = dynamic_cast<Pavo::CFXCompressorEditor*>(shell->getEffectView());
        ASSERT_NE(editor, nullptr);
    }
    Arvo::ParameterProperty* row(int r) { return effect->getParameterProperty(r); }
    // Steady stereo sine blocks through the effect, the side-chain a copy scaled by scGain.
    void play(float amplitude, int blocks, float scGain = 1.0f)
    {
        constexpr long n = 512;
        std::vector<float> l(n), r(n), sl(n), sr(n), ol(n), orr(n);
        float* in[2] = {l.data(), r.data()};
        float* sc[2] = {sl.data(), sr.data()};
        float* out[2] = {ol.data(), orr.data()};
        Arvo::CHostTimeInfo time{};
        for (int b = 0; b < blocks; ++b)
        {
            for (long i = 0; i < n; ++i)
            {
                l[i] = r[i] = amplitude * float(std::sin(2 * M_PI * 441.0 * double(phase++) / 44100.0));
                sl[i] = sr[i] = l[i] * scGain;
            }
            effect->process(in, sc, out, time, n);
        }
    }
    CFXCompressor* effect = nullptr;
    Pavo::CFXCompressorEditor* editor = nullptr;
    long phase = 0;
};

Arvo::ParameterProperty* boundTo(Pavo::CView* v)
{
    auto* c = dynamic_cast<Pavo::CControl*>(v);
    return c ? c->getAttachedProperty() : nullptr;
}
} // namespace

TEST_F(SqueezelEditor, EveryParameterHasItsControlWhereTheLayoutPutsIt)
{
    struct Place
    {
        int row;
        const char* type;
        double left, top;
    };
    const Place places[] = {
        {CFXCompressor::kRatio, "Pavo_AnimKnob", 329, 95},        {CFXCompressor::kAttack, "Pavo_AnimKnob", 169, 164},
        {CFXCompressor::kRelease, "Pavo_AnimKnob", 489, 164},     {CFXCompressor::kMix, "Pavo_AnimKnob", 280, 170},
        {CFXCompressor::kRatio, "Pavo_TextEdit", 320, 145},       {CFXCompressor::kAttack, "Pavo_BeatTimeEdit", 220, 191},
        {CFXCompressor::kRelease, "Pavo_BeatTimeEdit", 420, 191}, {CFXCompressor::kMix, "Pavo_TextEdit", 320, 295},
        {CFXCompressor::kAutoGain, "Pavo_ActionButton", 395, 359}, {CFXCompressor::kSidechain, "Pavo_ActionButton", 395, 376},
        {CFXCompressor::kThreshold, "Pavo_HorizontalSlider", 234, 350},
    };
    std::vector<int> rowsSeen;
    for (const Place& p : places)
    {
        SCOPED_TRACE(std::string(p.type) + " of row " + std::to_string(p.row));
        // The beat-time box names itself a text edit; its own class tells it apart.
        const bool beatTime = std::string(p.type) == "Pavo_BeatTimeEdit";
        const auto views = viewsOf(editor, beatTime ? "Pavo_TextEdit" : p.type);
        const auto it = std::find_if(views.begin(), views.end(), [&](Pavo::CView* v) {
            return boundTo(v) == row(p.row) && v->getViewSize().left == p.left && v->getViewSize().top == p.top &&
                   (dynamic_cast<Pavo::Pavo_BeatTimeEdit*>(v) != nullptr) == beatTime;
        });
        EXPECT_NE(it, views.end());
        rowsSeen.push_back(p.row);
    }
    for (int r = 0; r < CFXCompressor::kNumRows; ++r)
        EXPECT_NE(std::find(rowsSeen.begin(), rowsSeen.end(), r), rowsSeen.end()) << "row " << r << " unreachable";
    EXPECT_EQ(editor->getRatioDisplay()->getViewSize(), CRect(428, 327, 504, 403));
    EXPECT_EQ(editor->getClipLED()->getViewSize(), CRect(372, 349, 384, 361));
    EXPECT_EQ(editor->getGainReductionMeter()->getViewSize(), CRect(243, 381, 378, 395));
    EXPECT_EQ(editor->getThresholdMeter()->getViewSize(), CRect(194, 344, 377, 366));
    // The two switches overlap; their mouse areas do not.
    CRect a = editor->getAutoGainButton()->getMouseableArea(), b = editor->getSidechainButton()->getMouseableArea();
    EXPECT_EQ(a, CRect(403, 367, 419, 380));
    EXPECT_EQ(b, CRect(403, 384, 419, 397));
    EXPECT_TRUE(editor->isTypeOf("CFXCompressorEditor") && editor->isTypeOf("CFXGenericEditor") &&
                editor->isTypeOf("CViewContainer") && editor->isTypeOf("CView"));
    clock.advance(500);
    EXPECT_TRUE(screenshot("squeezel-editor.png"));
    EXPECT_TRUE(matchesGolden(std::string(ZH_GOLDEN_DIR) + "/squeezel-editor.png"))
        << "this run's picture: " << ZH_SCREENSHOT_DIR << "/squeezel-editor.png";

    // Closed, nothing of the editor listens to the parameters (as in an instance never opened);
    // opened again, every control is back.
    DynamicsTest::RecordingCallback otherCallback;
    std::unique_ptr<Arvo::ArvoOS> other(createArvoInstance(&otherCallback, 0));
    CInsertFX* otherFx = static_cast<CVerdan_ArvoPlugin*>(other.get())->getEffect();
    const long views = editor->getNbViews();
    shell->close();
    EXPECT_EQ(editor->getRatioDisplay(), nullptr);
    for (int r = 0; r < CFXCompressor::kNumRows; ++r)
        EXPECT_EQ(row(r)->listenerCount(), otherFx->getParameterProperty(r)->listenerCount()) << r;
    ASSERT_TRUE(shell->open(&window));
    EXPECT_EQ(editor->getNbViews(), views);
    EXPECT_NE(editor->getRatioDisplay(), nullptr);
}

TEST_F(SqueezelEditor, MetersFollowWhatTheAudioPublishes)
{
    Pavo::Pavo_SimpleLED_VU2* gr = editor->getGainReductionMeter();
    Pavo::Pavo_SimpleLED_VU2* level = editor->getThresholdMeter();
    clock.advance(40);
    // Silence: no reduction, no level.
    EXPECT_FLOAT_EQ(gr->channel(0).value, 0.0f);
    EXPECT_FLOAT_EQ(level->channel(0).value, 0.0f);

    // -24 dB threshold, 4:1, instant attack: a 0.9 sine settles at (0.9 / thr)^(1/4 - 1).
    row(CFXCompressor::kThreshold)->setValue(std::pow(10.0f, -24.0f / 20.0f));
    row(CFXCompressor::kRatio)->setValue(4.0f);
    row(CFXCompressor::kAttack)->setValue(0.0f);
    play(0.9f, 40);
    clock.advance(31);
    const float published = effect->getEngine().getMeterGain();
    const float expectedDb = 0.75f * (20.0f * std::log10(0.9f) + 24.0f);
    EXPECT_NEAR(-20.0f * std::log10(published), expectedDb, 0.3f);
    // A reduction meter drops at once.
    EXPECT_NEAR(gr->channel(0).value, -20.0f * std::log10(published), 0.01f);
    // The level meter jumps up to the peak, on a 48 dB scale; 0.9 lights no clip.
    EXPECT_NEAR(level->channel(0).value, 20.0f * std::log10(0.9f) + 48.0f, 0.1f);
    EXPECT_NEAR(level->channel(1).value, 20.0f * std::log10(0.9f) + 48.0f, 0.1f);
    EXPECT_EQ(editor->getClipLED()->getAlpha(), 0);

    // An over lights the lamp; the peaks read are cleared, so silence lets the level fall.
    play(1.2f, 2);
    clock.advance(31);
    EXPECT_EQ(editor->getClipLED()->getAlpha(), 255);
    const float before = level->channel(0).value;
    clock.advance(31);
    EXPECT_LT(level->channel(0).value, before);
    EXPECT_LT(editor->getClipLED()->getAlpha(), 255);

    // With the side-chain on and silent there, the loud input goes uncompressed.
    row(CFXCompressor::kSidechain)->setValue(1.0f);
    play(0.9f, 80, 0.0f);
    EXPECT_GT(effect->getEngine().getMeterGain(), Pavo::CFXCompressorEditor::kNoReduction);
    for (int i = 0; i < 20; ++i) clock.advance(31);
    EXPECT_LT(gr->channel(0).value, 0.1f);
}

TEST_F(SqueezelEditor, TransferCurveAndValueTexts)
{
    Pavo::CRatioDisplay* curve = editor->getRatioDisplay();
    const CRect r = curve->getViewSize();
    // The threshold's minimum is 0: the axis spans the slider's 48 dB and 10 more.
    EXPECT_FLOAT_EQ(curve->getSpan(), 58.0f);
    row(CFXCompressor::kThreshold)->setValue(std::pow(10.0f, -24.0f / 20.0f));
    struct Case
    {
        float ratio, engineSlope, shownSlope;
    };
    // 10 means limiting: the engine at 1/10000, the curve at 1/55.
    for (const Case& c : {Case{4.0f, 0.25f, 0.25f}, Case{10.0f, 0.0001f, 1.0f / 55.0f}, Case{9.99f, 1.0f / 9.99f, 1.0f / 9.99f}})
    {
        SCOPED_TRACE(c.ratio);
        row(CFXCompressor::kRatio)->setValue(c.ratio);
        EXPECT_NEAR(effect->getEngine().getSlope(), c.engineSlope, 1e-6);
        EXPECT_NEAR(curve->getSlopeTarget(), c.shownSlope, 1e-6);
        // Half way per frame: settled within a second of frames.
        clock.advance(1000);
        EXPECT_NEAR(curve->getSlopeShown(), c.shownSlope, 0.002);
        EXPECT_NEAR(curve->getDepthShown(), 24.0f, 0.002);
        const auto k = curve->curve();
        const double knee = (r.right - r.left) / 58.0 * (58.0 - 24.0);
        EXPECT_NEAR(k.knee.x, r.left + knee, 0.05);
        EXPECT_NEAR(k.knee.y, r.bottom - knee, 0.05);
        EXPECT_NEAR(k.end.y, r.bottom - (24.0 / 58.0 * c.shownSlope * r.getHeight() + knee), 0.1);
    }

    // Value boxes show the parameters' own texts; release below 25 ms is the automatic release.
    auto boxOf = [&](int rowIndex) -> Pavo::Pavo_TextEdit* {
        for (const char* type : {"Pavo_TextEdit"})
            for (Pavo::CView* v : viewsOf(editor, type))
                if (boundTo(v) == row(rowIndex)) return static_cast<Pavo::Pavo_TextEdit*>(v);
        return nullptr;
    };
    struct Text
    {
        int row;
        float value;
        const char* shown;
    };
    for (const Text& t : {Text{CFXCompressor::kRelease, 24.5f, "Auto"}, Text{CFXCompressor::kRelease, 25.0f, "25.00"},
                          Text{CFXCompressor::kRatio, 4.0f, nullptr}, Text{CFXCompressor::kMix, 0.5f, nullptr}})
    {
        row(t.row)->setValue(t.value);
        clock.advance(40);
        Pavo::Pavo_TextEdit* box = boxOf(t.row);
        ASSERT_NE(box, nullptr);
        char own[Arvo::kParameterTextSize] = {};
        Arvo::renderPropertyText(row(t.row), own, true, true, true);
        EXPECT_STREQ(box->getText(), own);
        if (t.shown)
        {
            EXPECT_NE(std::string(box->getText()).find(t.shown), std::string::npos) << box->getText();
        }
    }
    EXPECT_TRUE(effect->getEngine().getAutoReleaseTime() >= 0.0f);
}

TEST_F(SqueezelEditor, ControlsEditThroughOneGestureEach)
{
    Arvo::ParameterProperty* threshold = row(CFXCompressor::kThreshold);
    Pavo::CMySlider* slider = editor->getThresholdSlider();
    clock.advance(100);
    // At 0 dB the handle rests at the right end of its travel; dragged 62.5 px left it stands at -24 dB.
    const CRect handle = slider->getHandleRect();
    EXPECT_DOUBLE_EQ(handle.left, 234 + 2 + 125);
    const double x = handle.left + 7, y = 365;
    callback.gestures.clear();
    window.mouseDown(x, y, Pavo::kMouseLeft);
    window.mouseMoved(x - 30, y, Pavo::kMouseLeft);
    window.mouseMoved(x - 62.5, y, Pavo::kMouseLeft);
    window.mouseUp(x - 62.5, y, Pavo::kMouseLeft);
    EXPECT_NEAR(20.0f * std::log10(threshold->getCurrentValue()), -24.0f, 0.01f);
    const auto& g = callback.gestures;
    ASSERT_GE(g.size(), 3u);
    EXPECT_EQ(g.front().rfind("begin ", 0), 0u);
    EXPECT_EQ(g.back().rfind("end ", 0), 0u);
    EXPECT_GE(std::count_if(g.begin(), g.end(), [](const std::string& s) { return s.rfind("perform", 0) == 0; }), 2);
    EXPECT_FLOAT_EQ(callback.lastPerformed, threshold->getCurrentValue_normalized());
    // The wheel moves the handle, not the linear value: a tenth of the travel is 4.8 dB.
    window.wheel(x - 62.5, y, 0, 1.0f);
    EXPECT_NEAR(20.0f * std::log10(threshold->getCurrentValue()), -28.8f, 0.05f);

    // Each switch answers only inside its own inset area.
    window.mouseDown(411, 373, Pavo::kMouseLeft);
    window.mouseUp(411, 373, Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(row(CFXCompressor::kAutoGain)->getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ(row(CFXCompressor::kSidechain)->getCurrentValue(), 0.0f);
    window.mouseDown(411, 390, Pavo::kMouseLeft);
    window.mouseUp(411, 390, Pavo::kMouseLeft);
    EXPECT_FLOAT_EQ(row(CFXCompressor::kAutoGain)->getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ(row(CFXCompressor::kSidechain)->getCurrentValue(), 1.0f);

    // Knobs: ratio and the big mix dial, dragged upwards.
    for (const auto& [rowIndex, cx, cy] : {std::tuple{int(CFXCompressor::kRatio), 349.0, 115.0},
                                           std::tuple{int(CFXCompressor::kMix), 350.0, 230.0}})
    {
        SCOPED_TRACE(rowIndex);
        Arvo::ParameterProperty* p = row(rowIndex);
        p->setValue_Normalized(0.2f);
        const float before = p->getCurrentValue_normalized();
        window.mouseDown(cx, cy, Pavo::kMouseLeft);
        window.mouseMoved(cx, cy - 50, Pavo::kMouseLeft);
        window.mouseUp(cx, cy - 50, Pavo::kMouseLeft);
        EXPECT_GT(p->getCurrentValue_normalized(), before + 0.1f);
    }
    EXPECT_NEAR(effect->getEngine().getSlope(), 1.0f / std::min(row(CFXCompressor::kRatio)->getCurrentValue(), 9.999f), 0.01);
    clock.advance(300);
    EXPECT_TRUE(screenshot("squeezel-editor-edited.png"));
}

TEST_F(SqueezelEditor, ReadsALoadedStateBack)
{
    // The state of a second instance with every parameter moved.
    const float values[CFXCompressor::kNumRows] = {0.1f, 60.0f, 24.2f, 10.0f, 1.0f, 0.25f, 1.0f};
    std::vector<char> bytes = stateOfAnotherInstance([&](CInsertFX* fx) {
        for (int r = 0; r < CFXCompressor::kNumRows; ++r) fx->getParameterProperty(r)->setValue(values[r]);
    });
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(plugin->setDataChunk(bytes.data(), long(bytes.size())));
    clock.advance(1000);
    for (int r = 0; r < CFXCompressor::kNumRows; ++r) EXPECT_NEAR(row(r)->getCurrentValue(), values[r], 1e-3) << r;
    for (Pavo::CView* v : viewsOf(editor, "Pavo_AnimKnob"))
    {
        auto* knob = static_cast<Pavo::Pavo_AnimKnob*>(v);
        EXPECT_NEAR(knob->getValue(), knob->getAttachedProperty()->getCurrentValue_normalized(), 1e-4);
    }
    EXPECT_TRUE(editor->getAutoGainButton()->isOn());
    EXPECT_TRUE(editor->getSidechainButton()->isOn());
    EXPECT_NEAR(editor->getThresholdSlider()->getValue(), 1.0f - 20.0f / 48.0f, 1e-3);
    EXPECT_NEAR(editor->getThresholdSlider()->getShownValue(), 1.0f - 20.0f / 48.0f, 2e-3);
    EXPECT_NEAR(editor->getRatioDisplay()->getSlopeShown(), 1.0f / 55.0f, 1e-3);
    EXPECT_NEAR(editor->getRatioDisplay()->getDepthShown(), 20.0f, 2e-3);
    // A malformed chunk changes nothing the editor shows.
    std::vector<char> broken(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    plugin->setDataChunk(broken.data(), long(broken.size()));
    clock.advance(100);
    EXPECT_TRUE(editor->getSidechainButton()->isOn());
    EXPECT_NEAR(row(CFXCompressor::kThreshold)->getCurrentValue(), 0.1f, 1e-4);
}

TEST_F(SqueezelEditor, ReadsAFactoryPresetBack)
{
    ASSERT_TRUE(loadFactoryPreset("Sidechain Duck"));
    clock.advance(1000);
    EXPECT_STREQ(editor->getPresetName(), "Sidechain Duck");
    EXPECT_TRUE(editor->getSidechainButton()->isOn());
    EXPECT_NEAR(editor->getThresholdSlider()->getValue(), Pavo::CMySlider::positionOf(0.2f), 1e-4);
    EXPECT_NEAR(editor->getRatioDisplay()->getSlopeShown(), 1.0f / 8.0f, 1e-3);
    for (Pavo::CView* v : viewsOf(editor, "Pavo_AnimKnob"))
    {
        auto* knob = static_cast<Pavo::Pavo_AnimKnob*>(v);
        EXPECT_NEAR(knob->getValue(), knob->getAttachedProperty()->getCurrentValue_normalized(), 1e-4);
    }
    EXPECT_NEAR(row(CFXCompressor::kRelease)->getCurrentValue(), 180.0f, 0.01f);
}
