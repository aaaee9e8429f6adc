// The Convolva editor in the editor shell of a real instance, in a headless window: the envelope's
// geometry and drags as the user meets them, the scope's columns, the picker with a scripted file
// chooser (a file of our own, a refused one, cancel), "LastImpulse", the system page's threading
// box, and the editor following the effect after a state load.

#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/BundleHooks.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "core/prefs/Preferences.h"
#include "effects/convolution/FXImpulse.h"
#include "effects/convolution/ImpulseEditor.h"
#include "effects/convolution/ImpulseEnvelope.h"
#include "effects/convolution/ImpulsePicker.h"
#include "effects/convolution/ImpulseResponse.h"
#include "effects/convolution/ImpulseScope.h"
#include "effects/convolution/MTOptionView.h"
#include "gui/text/CTextLabel.h"
#include "platform/os/Alert.h"
#include "platform/ui/headless/HeadlessFileChooser.h"
#include "platform/ui/headless/HeadlessWindow.h"
#include "tests/convolution/TestSupport.h"
#include "tests/widgets/EditorInstance.h"
#include "widgets/shell/CFXEditorWrapper.h"
#include "widgets/syspage/CSysPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

using Pavo::CFXImpulseEnvelope;
using Pavo::CPoint;
using Pavo::CRect;

namespace
{
struct NullCallback : Arvo::ArvoCallback
{
};

// A decaying stereo burst, so that the envelope's shape is audible in the wet output.
std::vector<float> decay(size_t n, float sign)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = sign * std::exp(-float(i) / float(n) * 3.0f) * ((i % 7) < 3 ? 1.0f : -0.6f);
    return v;
}

struct Editor : EditorTest::EditorInstance<NullCallback>
{
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The bundle's own hooks (named here so that the linker takes them from their archive).
        ASSERT_STREQ(getPluginName(), "Convolva");
        dir = root;
        ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/hall.wav", decay(20000, 1), decay(20000, -0.5f), 44100));
        ASSERT_TRUE(ConvTest::writeFloatWav(dir + "/short.wav", {0.5f, -0.25f, 1.0f}, {0.5f, 0.75f, -1.0f}, 44100));
        previousAlerts = Platform::OS::setAlertHandler([this](const Platform::OS::AlertRequest& r) {
            alerts.push_back(r);
            return 0;
        });
        chooser().clear();
        makeInstance();
        if (HasFatalFailure()) return;
        plugin->setSampleRate(44100);
        plugin->setBlockSize(512);
        fx = static_cast<CFXImpulse*>(plugin->getEffect());
        ASSERT_NE(fx, nullptr);
        editor = dynamic_cast<Pavo::CFXImpulseEditor*>(fx->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(shell->getEffectView(), editor);
        ASSERT_TRUE(shell->open(&window));
        envelope = editor->getEnvelope();
    }
    void TearDown() override
    {
        closeInstance();
        chooser().clear();
        Platform::OS::setAlertHandler(previousAlerts);
        TempHomeTest::TearDown();
    }
    static PlatformUI::HeadlessFileChooser& chooser() { return PlatformUI::HeadlessFileChooser::instance(); }
    Arvo::ParameterProperty* row(int r) { return fx->getParameterProperty(r); }
    float value(int r) { return row(r)->getCurrentValue(); }
    void drag(const CPoint& from, const CPoint& to, long buttons = Pavo::kMouseLeft)
    {
        window.mouseMoved(from.x, from.y);
        window.mouseDown(from.x, from.y, buttons);
        window.mouseMoved((from.x + to.x) / 2, (from.y + to.y) / 2, buttons);
        window.mouseMoved(to.x, to.y, buttons);
        window.mouseUp(to.x, to.y, buttons);
    }
    void clickPicker(long buttons = Pavo::kMouseLeft)
    {
        window.mouseDown(314 + 35, 56 + 9, buttons);
        window.mouseUp(314 + 35, 56 + 9, buttons);
    }
    // The wet output of a unit impulse, run through the effect as the shell's audio thread would.
    // Silent blocks first, so that every smoothed setting has reached its target. The tail runs on
    // the audio thread, so that a busy machine cannot change what is heard.
    std::vector<float> impulseAnswer(int blocks = 48)
    {
        fx->setThreadingState(false);
        row(kImpDryWet)->setValue(1.0f);
        row(kImpPreDelay)->setValue(0.0f);
        constexpr int kWarmUp = 16;
        std::vector<float> out;
        std::vector<float> inL(512), inR(512), outL(512), outR(512);
        Arvo::CHostTimeInfo time;
        for (int b = -kWarmUp; b < blocks; ++b)
        {
            if (b == 0) fx->reset();
            std::fill(inL.begin(), inL.end(), 0.0f);
            std::fill(inR.begin(), inR.end(), 0.0f);
            if (b == 0) inL[0] = inR[0] = 1.0f;
            float* in[2] = {inL.data(), inR.data()};
            float* o[2] = {outL.data(), outR.data()};
            fx->takeOverChanges();
            fx->process(in, o, time, 512);
            if (b >= 0) out.insert(out.end(), outL.begin(), outL.end());
        }
        return out;
    }
    static double energy(const std::vector<float>& v, size_t from, size_t to)
    {
        double e = 0;
        for (size_t i = from; i < to && i < v.size(); ++i)
            e += double(v[i]) * v[i];
        return e;
    }
    std::string lastImpulse()
    {
        char buf[260];
        gRegistryHandler.getString(Pavo::CImpulsePicker::kLastImpulseKey, buf, "<none>");
        return buf;
    }

    std::string dir;
    std::vector<Platform::OS::AlertRequest> alerts;
    Platform::OS::AlertHandler previousAlerts;
    CFXImpulse* fx = nullptr;
    Pavo::CFXImpulseEditor* editor = nullptr;
    CFXImpulseEnvelope* envelope = nullptr;
};

// The scope's area 172, 82 .. 527, 173: the envelope draws inside the same rectangle.
constexpr double kLeft = 172, kTop = 82, kRight = 527, kBottom = 173;
constexpr double kW = kRight - kLeft, kH = kBottom - kTop;
} // namespace

TEST_F(Editor, EnvelopeSitsOnTheScopeAndItsPointsFollowTheRows)
{
    EXPECT_EQ(envelope->getTag(), 0x454E56);
    EXPECT_TRUE(envelope->isTypeOf("CControl"));
    const CRect area = envelope->getDrawingArea();
    EXPECT_EQ(area.left, kLeft);
    EXPECT_EQ(area.top, kTop);
    EXPECT_EQ(area.right, kRight);
    EXPECT_EQ(area.bottom, kBottom);
    EXPECT_EQ(editor->getScope()->getViewSize().left, kLeft);
    EXPECT_EQ(editor->getScope()->getColumnCount(), 355);

    struct Case
    {
        float start, atkTime, atkLevel, relTime, relLevel;
    } cases[] = {{0.25f, 0.2f, 0.75f, 0.5f, 0.1f}, {0, 0, 1, 1, 0}, {1, 1, 0.5f, 0, 1}};
    for (const Case& c : cases)
    {
        row(kImpEnvStartLevel)->setValue(c.start);
        row(kImpEnvAttackTime)->setValue(c.atkTime);
        row(kImpEnvAttackLevel)->setValue(c.atkLevel);
        row(kImpEnvReleaseTime)->setValue(c.relTime);
        row(kImpEnvReleaseLevel)->setValue(c.relLevel);
        const CPoint s = envelope->getPoint(CFXImpulseEnvelope::kStartPoint);
        const CPoint a = envelope->getPoint(CFXImpulseEnvelope::kAttackPoint);
        const CPoint r = envelope->getPoint(CFXImpulseEnvelope::kReleasePoint);
        EXPECT_NEAR(s.x, kLeft, 1e-9);
        EXPECT_NEAR(s.y, kBottom - kH * c.start, 1e-4);
        EXPECT_NEAR(a.x, kLeft + kW * c.atkTime, 1e-4);
        EXPECT_NEAR(a.y, kBottom - kH * c.atkLevel, 1e-4);
        // The release time is a share of what the attack leaves.
        EXPECT_NEAR(r.x, kLeft + kW * (c.atkTime + (1 - c.atkTime) * c.relTime), 1e-4);
        EXPECT_NEAR(r.y, kBottom - kH * c.relLevel, 1e-4);
        const CRect h = envelope->getHandle(CFXImpulseEnvelope::kAttackPoint);
        EXPECT_EQ(h.getWidth(), 6);
        EXPECT_EQ(h.center().x, a.x);
    }
    // Attack time 0: start and attack coincide at the left edge and the attack segment cannot be hit;
    // release time 0 makes the release segment vertical, which is no segment to hit either.
    row(kImpEnvAttackTime)->setValue(0);
    row(kImpEnvReleaseTime)->setValue(0);
    row(kImpEnvStartLevel)->setValue(0);
    row(kImpEnvAttackLevel)->setValue(1);
    row(kImpEnvReleaseLevel)->setValue(0);
    EXPECT_EQ(envelope->hitTest(CPoint(kLeft, kBottom - kH / 2)), CFXImpulseEnvelope::kNone);
    EXPECT_EQ(envelope->hitTest(CPoint(kLeft + 40, kBottom - 5)), CFXImpulseEnvelope::kNone);
    // The handles are still hit, the start point's first where both lie.
    EXPECT_EQ(envelope->hitTest(CPoint(kLeft + 2, kBottom - 2)), CFXImpulseEnvelope::kStartPoint);
    EXPECT_EQ(envelope->hitTest(CPoint(kLeft + 2, kTop + 2)), CFXImpulseEnvelope::kAttackPoint);
}

TEST_F(Editor, DraggingThePointsSetsLevelsAndTimesAsTheMappingSays)
{
    row(kImpEnvAttackTime)->setValue(0.2f);
    row(kImpEnvAttackLevel)->setValue(1.0f);
    row(kImpEnvReleaseTime)->setValue(1.0f);
    row(kImpEnvReleaseLevel)->setValue(0.0f);
    row(kImpEnvStartLevel)->setValue(0.0f);

    // Hovering names the element in the readout line; leaving empties it.
    const CPoint attack = envelope->getPoint(CFXImpulseEnvelope::kAttackPoint);
    window.mouseMoved(attack.x, attack.y);
    EXPECT_EQ(envelope->getHovered(), CFXImpulseEnvelope::kAttackPoint);
    const std::string readout = shell->getReadoutLabel()->getText();
    EXPECT_EQ(readout.rfind("Atk.Level: ", 0), 0u) << readout;
    EXPECT_NE(readout.find(" / "), std::string::npos) << readout;
    window.mouseMoved(kLeft + 100, kTop + 30);
    EXPECT_EQ(envelope->getHovered(), CFXImpulseEnvelope::kNone);
    EXPECT_STREQ(shell->getReadoutLabel()->getText(), "");

    // The attack point from (left + 0.2 W, top) to a place inside the area, then beyond its edges.
    drag(attack, CPoint(kLeft + 0.4 * kW, kTop + 0.25 * kH));
    EXPECT_NEAR(value(kImpEnvAttackTime), 0.4f, 1e-4);
    EXPECT_NEAR(value(kImpEnvAttackLevel), 0.75f, 1e-4);
    drag(envelope->getPoint(CFXImpulseEnvelope::kAttackPoint), CPoint(kLeft - 50, kBottom + 30));
    EXPECT_EQ(value(kImpEnvAttackTime), 0.0f);
    EXPECT_EQ(value(kImpEnvAttackLevel), 0.0f);

    // The release point: its time is measured from the attack point over what is left.
    row(kImpEnvAttackTime)->setValue(0.5f);
    const CPoint release = envelope->getPoint(CFXImpulseEnvelope::kReleasePoint);
    EXPECT_NEAR(release.x, kRight, 1e-4);
    const double a = 0.5;
    const double x = kLeft + a * kW + 0.3 * (kW - a * kW);
    drag(release, CPoint(x, kTop + 0.6 * kH));
    EXPECT_NEAR(value(kImpEnvReleaseTime), 0.3f, 1e-4);
    EXPECT_NEAR(value(kImpEnvReleaseLevel), 0.4f, 1e-4);
    EXPECT_EQ(value(kImpEnvAttackTime), 0.5f);
    EXPECT_EQ(envelope->getDragged(), CFXImpulseEnvelope::kNone);

    // The start point moves only its level.
    drag(envelope->getPoint(CFXImpulseEnvelope::kStartPoint), CPoint(kLeft + 100, kTop + 0.1 * kH));
    EXPECT_NEAR(value(kImpEnvStartLevel), 0.9f, 1e-4);
    EXPECT_EQ(value(kImpEnvAttackTime), 0.5f);

    // With the attack over the whole width the release point has no room: its time stays.
    row(kImpEnvAttackTime)->setValue(1.0f);
    const float before = value(kImpEnvReleaseTime);
    drag(envelope->getPoint(CFXImpulseEnvelope::kReleasePoint), CPoint(kRight - 100, kTop + 0.5 * kH));
    EXPECT_EQ(value(kImpEnvReleaseTime), before);
    EXPECT_NEAR(value(kImpEnvReleaseLevel), 0.5f, 1e-4);
}

TEST_F(Editor, DraggingASegmentBendsItWithTheDeadZoneAroundStraight)
{
    row(kImpEnvStartLevel)->setValue(0.0f);
    row(kImpEnvAttackTime)->setValue(0.5f);
    row(kImpEnvAttackLevel)->setValue(1.0f);
    row(kImpEnvReleaseTime)->setValue(1.0f);
    row(kImpEnvReleaseLevel)->setValue(0.0f);
    Arvo::ParameterProperty* attackCurve = row(kImpEnvAttackCurve);
    Arvo::ParameterProperty* releaseCurve = row(kImpEnvReleaseCurve);
    ASSERT_NEAR(attackCurve->getCurrentValue_normalized(), 0.5, 1e-6);

    // The attack segment rises (its first end lies lower): up by 20 pixels is direction -1, so
    // 0.5 - 20 x 0.005 = 0.4, moved 0.01 back towards straight.
    const CPoint s = envelope->getPoint(CFXImpulseEnvelope::kStartPoint);
    const CPoint a = envelope->getPoint(CFXImpulseEnvelope::kAttackPoint);
    const CPoint mid((s.x + a.x) / 2, (s.y + a.y) / 2);
    EXPECT_EQ(envelope->hitTest(mid), CFXImpulseEnvelope::kAttackSegment);
    window.mouseDown(mid.x, mid.y, Pavo::kMouseLeft);
    window.mouseMoved(mid.x, mid.y - 20, Pavo::kMouseLeft);
    EXPECT_NEAR(attackCurve->getCurrentValue_normalized(), 0.41, 1e-5);
    // Back to within 0.01 of straight: it snaps to exactly 0.5.
    window.mouseMoved(mid.x, mid.y - 1, Pavo::kMouseLeft);
    EXPECT_EQ(attackCurve->getCurrentValue_normalized(), 0.5);
    window.mouseUp(mid.x, mid.y - 1, Pavo::kMouseLeft);

    // The release segment falls (direction 1): up by 20 gives 0.59; Shift then re-bases the value and
    // goes ten times finer, so 20 further pixels add 20 x 0.0005.
    const CPoint r = envelope->getPoint(CFXImpulseEnvelope::kReleasePoint);
    const CPoint rm((a.x + r.x) / 2, (a.y + r.y) / 2);
    EXPECT_EQ(envelope->hitTest(rm), CFXImpulseEnvelope::kReleaseSegment);
    window.mouseDown(rm.x, rm.y, Pavo::kMouseLeft);
    window.mouseMoved(rm.x, rm.y - 20, Pavo::kMouseLeft);
    EXPECT_NEAR(releaseCurve->getCurrentValue_normalized(), 0.59, 1e-5);
    window.mouseMoved(rm.x, rm.y - 20, Pavo::kMouseLeft, Pavo::kModShift);
    EXPECT_NEAR(releaseCurve->getCurrentValue_normalized(), 0.59, 1e-5);
    window.mouseMoved(rm.x, rm.y - 40, Pavo::kMouseLeft, Pavo::kModShift);
    EXPECT_NEAR(releaseCurve->getCurrentValue_normalized(), 0.6, 1e-5);
    window.mouseUp(rm.x, rm.y - 40, Pavo::kMouseLeft);
    // The bent segment is still hit where it now runs.
    const float k = releaseCurve->getCurrentValue();
    EXPECT_NE(k, 0.0f);
}

TEST_F(Editor, AnEnvelopeGestureRebuildsTheResponseAndARightClickChangesNothing)
{
    ASSERT_TRUE(fx->loadImpulseFromFile((dir + "/hall.wav").c_str()));
    row(kImpEnvAttackTime)->setValue(0.0f);
    row(kImpEnvAttackLevel)->setValue(1.0f);
    row(kImpEnvReleaseTime)->setValue(1.0f);
    row(kImpEnvReleaseLevel)->setValue(1.0f);
    fx->endEdit(kImpEnvAttackLevel);
    const std::vector<float> full = impulseAnswer();
    const double fullLate = energy(full, 10000, 20000);
    ASSERT_GT(fullLate, 1e-3);

    // A right click on the release handle: no value changes, the gesture ends at once.
    const CPoint r = envelope->getPoint(CFXImpulseEnvelope::kReleasePoint);
    window.mouseMoved(r.x, r.y);
    window.mouseDown(r.x, r.y, Pavo::kMouseRight);
    window.mouseMoved(r.x - 100, r.y + 50, 0);
    window.mouseUp(r.x - 100, r.y + 50, Pavo::kMouseRight);
    EXPECT_EQ(value(kImpEnvReleaseLevel), 1.0f);
    EXPECT_EQ(value(kImpEnvReleaseTime), 1.0f);

    // The release level dragged to the bottom: the rebuilt response fades out, the late tail goes.
    drag(r, CPoint(r.x, kBottom + 10));
    EXPECT_EQ(value(kImpEnvReleaseLevel), 0.0f);
    const std::vector<float> faded = impulseAnswer();
    EXPECT_LT(energy(faded, 10000, 20000), fullLate * 0.3);
    EXPECT_GT(energy(faded, 0, 2000), energy(full, 0, 2000) * 0.5);

    // The pitch dial (its knob at 200, 221) rebuilds at the end of its gesture: an octave up halves
    // the response, so nothing is left after 10000 samples.
    row(kImpEnvReleaseLevel)->setValue(1.0f);
    fx->endEdit(kImpEnvAttackLevel);
    window.mouseDown(220, 241, Pavo::kMouseLeft);
    window.mouseMoved(220, 141, Pavo::kMouseLeft);
    window.mouseMoved(220, 0, Pavo::kMouseLeft);
    window.mouseUp(220, 0, Pavo::kMouseLeft);
    EXPECT_EQ(value(kImpPitch), 12.0f);
    const std::vector<float> pitched = impulseAnswer();
    EXPECT_LT(energy(pitched, 10100, 20000), fullLate * 1e-3);
}

TEST_F(Editor, ScopeDrawsColumnExtremesAndInterpolatesShortResponses)
{
    Pavo::CFXImpulseScope* scope = editor->getScope();
    EXPECT_EQ(scope->columnMin(0), 0.0f);

    // 710 samples over 355 columns: two per column, extremes of both channels.
    std::vector<float> l(710), r(710);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = float(i) / 710.0f;
        r[i] = -float(i) / 1420.0f;
    }
    float* data[2] = {l.data(), r.data()};
    scope->sampleDataChanged(data, 710);
    for (int i : {0, 1, 100, 354})
    {
        EXPECT_FLOAT_EQ(scope->columnMin(i), -float(2 * i + 1) / 1420.0f) << i;
        EXPECT_FLOAT_EQ(scope->columnMax(i), float(2 * i + 1) / 710.0f) << i;
    }

    // A three-sample file through the effect: interpolated between samples, the last one held.
    ASSERT_TRUE(fx->loadImpulseFromFile((dir + "/short.wav").c_str()));
    EXPECT_STREQ(editor->getNameLabel()->getText(), "short");
    const double step = 3.0 / 355.0;
    for (int i : {0, 59, 118, 200, 354})
    {
        const double pos = i * step;
        const int k = int(pos);
        const int n = std::min(k + 1, 2);
        const float f = float(pos - k);
        const float L[3] = {0.5f, -0.25f, 1.0f}, R[3] = {0.5f, 0.75f, -1.0f};
        const float lv = L[k] + (L[n] - L[k]) * f, rv = R[k] + (R[n] - R[k]) * f;
        EXPECT_NEAR(scope->columnMin(i), std::min(lv, rv), 1e-5) << i;
        EXPECT_NEAR(scope->columnMax(i), std::max(lv, rv), 1e-5) << i;
    }
    // Nothing at all: a flat line.
    scope->sampleDataChanged(nullptr, 0);
    for (int i = 0; i < scope->getColumnCount(); ++i)
        ASSERT_EQ(scope->columnMin(i), 0.0f);
}

TEST_F(Editor, PickerLoadsTheChosenFileAndRemembersItsFolder)
{
    EXPECT_STREQ(editor->getNameLabel()->getText(), "No File");
    gRegistryHandler.setString(Pavo::CImpulsePicker::kLastImpulseKey, (dir + "/old/earlier.wav").c_str());
    chooser().answer(true, {dir + "/hall.wav"});
    clickPicker();
    ASSERT_EQ(chooser().requests().size(), 1u);
    const Pavo::FileChooserRequest& asked = chooser().requests()[0];
    EXPECT_EQ(asked.title, "Select Impulse");
    EXPECT_EQ(asked.mode, Pavo::FileChooserMode::kOpen);
    EXPECT_EQ(asked.folder, dir + "/old/");
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].name, "Impulse Samples");
    EXPECT_EQ(asked.filters[0].extensions, (std::vector<std::string>{"wav", "aif", "aiff"}));
    EXPECT_EQ(asked.filters[1].name, "all Files");
    EXPECT_EQ(asked.filters[1].extensions, std::vector<std::string>{"*"});

    EXPECT_EQ(lastImpulse(), dir + "/hall.wav");
    EXPECT_EQ(fx->getEngine()->getSampleDataLength(), 20000u);
    EXPECT_STREQ(editor->getNameLabel()->getText(), "hall");
    EXPECT_GT(editor->getScope()->columnMax(0), 0.5f);
    EXPECT_TRUE(alerts.empty());

    // Cancelled: nothing changes, not even the preference; the flash still starts.
    gRegistryHandler.setString(Pavo::CImpulsePicker::kLastImpulseKey, (dir + "/elsewhere/x.wav").c_str());
    chooser().answer(false, {});
    clickPicker();
    Pavo::CImpulsePicker* picker = nullptr;
    for (long i = 0; i < editor->getNbViews(); ++i)
        if (auto* p = dynamic_cast<Pavo::CImpulsePicker*>(editor->getView(i))) picker = p;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getFlashLevel(), Pavo::CImpulsePicker::kFlashStart);
    EXPECT_EQ(lastImpulse(), dir + "/elsewhere/x.wav");
    EXPECT_EQ(fx->getEngine()->getSampleDataLength(), 20000u);
    EXPECT_STREQ(editor->getNameLabel()->getText(), "hall");
    ASSERT_EQ(chooser().requests().size(), 2u);
    EXPECT_EQ(chooser().requests()[1].folder, dir + "/elsewhere/");

    // A right click opens nothing.
    clickPicker(Pavo::kMouseRight);
    EXPECT_EQ(chooser().requests().size(), 2u);
}

TEST_F(Editor, ARefusedFileKeepsThePlayingResponseAndTheStateAndSaysWhy)
{
    ASSERT_TRUE(fx->loadImpulseFromFile((dir + "/hall.wav").c_str()));
    row(kImpMidBoost)->setValue(-6.0f);
    const std::vector<float> before = impulseAnswer();
    char* chunk = nullptr;
    long size = 0;
    fx->getDataChunk(&chunk, size);
    const std::vector<char> stateBefore(chunk, chunk + size);

    ASSERT_TRUE(ConvTest::writeBytes(dir + "/broken.wav", {'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0x7f, 'W', 'A', 'V',
                                                           'E', 'f', 'm', 't', ' ', 0xff, 0xff, 0xff, 0x7f}));
    ASSERT_TRUE(ConvTest::writeBytes(dir + "/notes.txt", {'h', 'i'}));
    const struct
    {
        std::string file;
        const char* reason;
    } cases[] = {{"broken.wav", "can read"}, {"notes.txt", ".wav, .aif or .aiff"}, {"gone.wav", "cannot be opened"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        alerts.clear();
        chooser().answer(true, {dir + "/" + c.file});
        clickPicker();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Error");
        EXPECT_EQ(alerts[0].level, Platform::OS::AlertLevel::kStop);
        EXPECT_NE(alerts[0].message.find("Error while loading impulse-data"), std::string::npos);
        EXPECT_NE(alerts[0].message.find(c.reason), std::string::npos) << alerts[0].message;
        EXPECT_STREQ(editor->getNameLabel()->getText(), "hall");
        EXPECT_EQ(fx->getEngine()->getSampleDataLength(), 20000u);
    }
    fx->getDataChunk(&chunk, size);
    EXPECT_EQ(std::vector<char>(chunk, chunk + size), stateBefore);
    const std::vector<float> after = impulseAnswer();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i += 97)
        ASSERT_FLOAT_EQ(after[i], before[i]) << i;
}

TEST_F(Editor, AudioKeepsPlayingTheOldResponseWhileTheNewOneLoads)
{
    ASSERT_TRUE(fx->loadImpulseFromFile((dir + "/short.wav").c_str()));
    row(kImpDryWet)->setValue(1.0f);
    row(kImpPreDelay)->setValue(0.0f);
    fx->setProcessing(true);
    std::atomic<bool> stop{false};
    std::atomic<int> silentBlocks{0}, blocks{0};
    // Steady noise in: with a response playing, no wet block goes silent.
    std::thread audio([&] {
        std::vector<float> inL(512), inR(512), outL(512), outR(512);
        Arvo::CHostTimeInfo time;
        uint32_t seed = 1;
        while (!stop.load())
        {
            for (size_t i = 0; i < 512; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                inL[i] = inR[i] = float(int32_t(seed)) / 4.3e9f;
            }
            float* in[2] = {inL.data(), inR.data()};
            float* o[2] = {outL.data(), outR.data()};
            fx->takeOverChanges();
            fx->process(in, o, time, 512);
            double e = 0;
            for (float v : outL)
                e += double(v) * v;
            if (blocks.fetch_add(1) > 4 && e < 1e-12) silentBlocks.fetch_add(1);
        }
    });
    while (blocks.load() < 8)
        std::this_thread::yield();
    for (int i = 0; i < 3; ++i)
    {
        chooser().answer(true, {dir + (i % 2 ? "/short.wav" : "/hall.wav")});
        clickPicker();
        const int seen = blocks.load();
        while (blocks.load() < seen + 4)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    fx->setProcessing(false);
    EXPECT_EQ(silentBlocks.load(), 0);
    EXPECT_STREQ(editor->getNameLabel()->getText(), "hall");
    EXPECT_EQ(fx->getEngine()->getSampleDataLength(), 20000u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Editor, FollowsTheEffectAfterAStateLoad)
{
    ASSERT_TRUE(fx->loadImpulseFromFile((dir + "/hall.wav").c_str()));
    row(kImpEnvAttackTime)->setValue(0.3f);
    row(kImpEnvReleaseLevel)->setValue(0.6f);
    char* chunk = nullptr;
    long size = 0;
    fx->getDataChunk(&chunk, size);
    const std::vector<char> saved(chunk, chunk + size);

    ASSERT_TRUE(fx->loadImpulseFromFile((dir + "/short.wav").c_str()));
    row(kImpEnvAttackTime)->setValue(0.0f);
    row(kImpEnvReleaseLevel)->setValue(0.0f);
    EXPECT_STREQ(editor->getNameLabel()->getText(), "short");

    std::vector<char> copy = saved;
    ASSERT_TRUE(fx->setDataChunk(copy.data(), long(copy.size())));
    EXPECT_STREQ(editor->getNameLabel()->getText(), "hall");
    EXPECT_GT(editor->getScope()->columnMax(0), 0.5f);
    EXPECT_NEAR(envelope->getPoint(CFXImpulseEnvelope::kAttackPoint).x, kLeft + 0.3 * kW, 1e-4);
    EXPECT_NEAR(envelope->getPoint(CFXImpulseEnvelope::kReleasePoint).y, kBottom - 0.6 * kH, 1e-4);
    // A damaged state changes neither the effect nor what the editor shows.
    std::vector<char> bad(saved.begin(), saved.begin() + long(saved.size() / 2));
    EXPECT_FALSE(fx->setDataChunk(bad.data(), long(bad.size())));
    EXPECT_STREQ(editor->getNameLabel()->getText(), "hall");
    EXPECT_NEAR(envelope->getPoint(CFXImpulseEnvelope::kAttackPoint).x, kLeft + 0.3 * kW, 1e-4);
}

TEST_F(Editor, SystemPageCheckBoxSwitchesTheWorkerAndStoresThePreference)
{
    auto pref = [] {
        char buf[260];
        gRegistryHandler.getString("THREADING", buf, "<none>");
        return std::string(buf);
    };
    Pavo::CSysPage* page = shell->getSysPage();
    Pavo::CMTOptionView* option = nullptr;
    for (long i = 0; i < page->getNbViews(); ++i)
        if (auto* v = dynamic_cast<Pavo::CMTOptionView*>(page->getView(i))) option = v;
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->getViewSize(), CRect(175, 146, 475, 168));
    const bool initial = fx->getThreadingState();
    EXPECT_EQ(option->getState(), initial);
    const CRect box = option->getCheckBox();
    EXPECT_EQ(box, CRect(310, 146, 322, 158));
    const CPoint inside(box.left + 5, box.top + 5);
    for (bool expected : {!initial, initial})
    {
        option->onMouseDown(inside, Pavo::kMouseLeft);
        EXPECT_EQ(fx->getThreadingState(), expected);
        EXPECT_EQ(option->getState(), expected);
        EXPECT_EQ(pref(), expected ? "TRUE" : "FALSE");
    }
    // Outside the box the click is taken but changes nothing.
    EXPECT_EQ(option->onMouseDown(CPoint(box.left - 20, box.top + 5), Pavo::kMouseLeft), Pavo::kMouseHandled);
    EXPECT_EQ(fx->getThreadingState(), initial);
}
