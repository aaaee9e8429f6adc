// Capstop's editor and window in a headless window over a whole instance: the release dial and the
// reduction bar where the layout puts them, the bar following the gain the limiter publishes, the
// release texts, the editor reading a loaded state back, and the window built without the shell's
// output-limiter controls.
#include "tests/compressor/OpenInstance.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/plugin/AudioBus.h"
#include "core/plugin/BundleHooks.h"
#include "effects/limiter/LimiterEditor.h"
#include "effects/limiter/LimiterEffect.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/meters/Pavo_SimpleLED_VU2.h"
#include "widgets/syspage/CSysPage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using Pavo::CRect;

namespace
{
struct CapstopEditor : DynamicsTest::OpenInstance
{
    void SetUp() override
    {
        // The bundle's own hooks: the instance is Capstop's.
        ASSERT_STREQ(getPluginName(), "Capstop");
        OpenInstance::SetUp();
        effect = static_cast<CFXLimiter*>(plugin->getEffect());
        editor = dynamic_cast<Pavo::CFXLimiterEditor*>(shell->getEffectView());
        ASSERT_NE(editor, nullptr);
        release = effect->getParameterProperty(CFXLimiter::kRelease);
        for (Pavo::CView* v : viewsOf(editor, "Pavo_AnimKnob")) dial = static_cast<Pavo::Pavo_AnimKnob*>(v);
        for (Pavo::CView* v : viewsOf(editor, "Pavo_TextEdit")) box = static_cast<Pavo::Pavo_TextEdit*>(v);
        ASSERT_NE(dial, nullptr);
        ASSERT_NE(box, nullptr);
    }
    void play(float amplitude, int blocks)
    {
        constexpr long n = 512;
        std::vector<float> l(n, amplitude), r(n, -amplitude), ol(n), orr(n);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        Arvo::CHostTimeInfo time{};
        for (int b = 0; b < blocks; ++b) effect->process(in, out, time, n);
    }
    CFXLimiter* effect = nullptr;
    Pavo::CFXLimiterEditor* editor = nullptr;
    Arvo::ParameterProperty* release = nullptr;
    Pavo::Pavo_AnimKnob* dial = nullptr;
    Pavo::Pavo_TextEdit* box = nullptr;
};

// The frame's picture at a point: red, green, blue.
std::vector<int> colourAt(const PlatformUI::RecordedFrame& f, uint32_t x, uint32_t y)
{
    const uint8_t* p = f.pixel(x, y);
    return {p[2], p[1], p[0]};
}
} // namespace

TEST_F(CapstopEditor, DialAndBarWhereTheLayoutPutsThem)
{
    EXPECT_EQ(dial->getAttachedProperty(), release);
    EXPECT_EQ(dial->getViewSize().left, 280);
    EXPECT_EQ(dial->getViewSize().top, 122);
    EXPECT_EQ(box->getAttachedProperty(), release);
    EXPECT_EQ(box->getViewSize(), CRect(320, 247, 380, 261));
    EXPECT_EQ(editor->getMeter()->getViewSize(), CRect(201, 305, 498, 323));
    // 297 pixels of 4-pixel segments inside 3-pixel margins.
    EXPECT_EQ(editor->getMeter()->getSegmentCount(), 72);
    EXPECT_TRUE(editor->isTypeOf("CFXLimiterEditor") && editor->isTypeOf("CFXGenericEditor") &&
                editor->isTypeOf("CViewContainer") && editor->isTypeOf("CView"));

    // The window without the output limiter: no limiter button, no reduction meter in the top bar, no
    // limiter on the system page, and no empty slot where that meter would sit.
    EXPECT_FALSE(shell->hasLimiterControls());
    EXPECT_EQ(shell->getLimiterButton(), nullptr);
    EXPECT_EQ(shell->getGainReductionMeter(), nullptr);
    ASSERT_NE(shell->getSysPage(), nullptr);
    EXPECT_EQ(shell->getSysPage()->getLimiterView(), nullptr);
    clock.advance(500);
    const PlatformUI::RecordedFrame* frame = window.sink().lastFrame();
    ASSERT_NE(frame, nullptr);
    for (uint32_t y : {12u, 24u, 34u}) EXPECT_EQ(colourAt(*frame, 429, y), colourAt(*frame, 460, y)) << y;
    EXPECT_TRUE(screenshot("capstop-editor.png"));
    EXPECT_TRUE(matchesGolden(std::string(ZH_GOLDEN_DIR) + "/capstop-editor.png"))
        << "this run's picture: " << ZH_SCREENSHOT_DIR << "/capstop-editor.png";
    shell->getGearButton()->setValue(1.0f);
    shell->valueChanged(shell->getGearButton());
    clock.advance(500);
    EXPECT_TRUE(screenshot("capstop-syspage.png"));

    // Closed, the dial no longer listens to the release.
    const long listening = release->listenerCount();
    shell->close();
    EXPECT_EQ(editor->getMeter(), nullptr);
    EXPECT_EQ(release->listenerCount(), listening - 2);
}

TEST_F(CapstopEditor, BarFollowsTheGainTheLimiterPublishes)
{
    Pavo::Pavo_SimpleLED_VU2* bar = editor->getMeter();
    clock.advance(40);
    EXPECT_FLOAT_EQ(bar->channel(0).value, 0.0f);
    // A level 6 dB over full scale: the bar drops at once to the published reduction.
    play(2.0f, 20);
    clock.advance(31);
    const float gain = effect->getGainFactor();
    ASSERT_LT(gain, 0.7f);
    EXPECT_NEAR(bar->channel(0).value, -20.0f * std::log10(gain), 0.01f);
    // 20 dB over is more than the bar's 12 dB: it shows its whole range.
    play(10.0f, 20);
    clock.advance(31);
    EXPECT_FLOAT_EQ(bar->channel(0).value, 12.0f);
    // Quiet again: the limiter lets go and the bar climbs back by three tenths a tick.
    play(0.1f, 200);
    EXPECT_FLOAT_EQ(effect->getGainFactor(), 1.0f);
    for (int i = 0; i < 30; ++i) clock.advance(31);
    EXPECT_LT(bar->channel(0).value, 0.1f);
    // Hidden (the system page shows), the editor feeds nothing.
    shell->getGearButton()->setValue(1.0f);
    shell->valueChanged(shell->getGearButton());
    play(2.0f, 20);
    clock.advance(31);
    EXPECT_LT(bar->channel(0).value, 0.1f);
}

TEST_F(CapstopEditor, ReleaseTextsAndTheDialsGesture)
{
    struct Case
    {
        float ms;
        const char* text;
    };
    for (const Case& c : {Case{0.95f, "Auto"}, Case{1.0f, "Auto"}, Case{1.01f, "1.01"}, Case{250.0f, "250.00"}})
    {
        SCOPED_TRACE(c.ms);
        release->setValue(c.ms);
        clock.advance(40);
        char own[Arvo::kParameterTextSize] = {};
        Arvo::renderPropertyText(release, own, true, true, true);
        EXPECT_STREQ(box->getText(), own);
        EXPECT_NE(std::string(box->getText()).find(c.text), std::string::npos) << box->getText();
    }
    // Dragging the big dial up lengthens the release inside one gesture the host hears.
    release->setValue_Normalized(0.2f);
    callback.gestures.clear();
    window.mouseDown(350, 182, Pavo::kMouseLeft);
    window.mouseMoved(350, 150, Pavo::kMouseLeft);
    window.mouseMoved(350, 120, Pavo::kMouseLeft);
    window.mouseUp(350, 120, Pavo::kMouseLeft);
    EXPECT_GT(release->getCurrentValue_normalized(), 0.3f);
    ASSERT_GE(callback.gestures.size(), 3u);
    EXPECT_EQ(callback.gestures.front().rfind("begin ", 0), 0u);
    EXPECT_EQ(callback.gestures.back().rfind("end ", 0), 0u);
    EXPECT_FLOAT_EQ(callback.lastPerformed, release->getCurrentValue_normalized());
    clock.advance(300);
    EXPECT_TRUE(screenshot("capstop-editor-dragged.png"));
}

TEST_F(CapstopEditor, ReadsALoadedStateBack)
{
    std::vector<char> bytes =
        stateOfAnotherInstance([](CInsertFX* fx) { fx->getParameterProperty(CFXLimiter::kRelease)->setValue(400.0f); });
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(plugin->setDataChunk(bytes.data(), long(bytes.size())));
    clock.advance(1000);
    EXPECT_NEAR(release->getCurrentValue(), 400.0f, 0.01f);
    EXPECT_NEAR(dial->getValue(), release->getCurrentValue_normalized(), 1e-4);
    EXPECT_NE(std::string(box->getText()).find("400.00"), std::string::npos) << box->getText();
    // Bytes that are no state leave the dial where it was.
    std::vector<char> junk(64, 'x');
    plugin->setDataChunk(junk.data(), long(junk.size()));
    clock.advance(100);
    EXPECT_NEAR(release->getCurrentValue(), 400.0f, 0.01f);
}

TEST_F(CapstopEditor, ReadsAFactoryPresetBack)
{
    ASSERT_TRUE(loadFactoryPreset("Broadcast Leveler"));
    clock.advance(1000);
    EXPECT_STREQ(editor->getPresetName(), "Broadcast Leveler");
    EXPECT_NEAR(release->getCurrentValue(), 800.0f, 0.01f);
    EXPECT_NEAR(dial->getValue(), release->getCurrentValue_normalized(), 1e-4);
    EXPECT_NE(std::string(box->getText()).find("800.00"), std::string::npos) << box->getText();
}
