/*
 * Pins down how a single ParameterProperty clamps, curves, rounds and copies its value, and when
 * it calls its listeners. Cases that need a certain range get it from setRange; others work in the
 * 0 to 1 range of a blank property. RecordingListener counts its calls, remembers the last
 * property, and can log the call order into a shared vector or run a callback. Setup itself
 * notifies, so the cases that count calls after setRange register their listeners once the range
 * is in place and start from zero.
 */
#include "core/params/ParameterProperty.h"

#include "tests/params/ParamsTestSupport.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using Arvo::ParameterProperty;
using Arvo::ParameterPropertySetup;
using ParamsTest::RecordingListener;

namespace
{

// Initial value and default are both lo and the curve is 0, so a test starts at the lower end with
// a straight mapping. Going through setup replaces the names, unit and numeric id as well.
void setRange(ParameterProperty& p, float lo, float hi)
{
    ParameterPropertySetup row{"kTest", "Test", "Test", lo, hi, lo, lo, true, 0.f, Arvo::kUnitPlain, 1};
    p.setup(&row);
}

} // namespace

// Several later cases skip setRange and depend on these defaults: values such as 0.5 or 0.7 pass
// unclamped because the blank range is 0 to 1.
TEST(ParameterProperty, BlankPropertyDefaults)
{
    ParameterProperty p;
    EXPECT_EQ(p.getMin(), 0.f);
    EXPECT_EQ(p.getMax(), 1.f);
    EXPECT_EQ(p.getCurrentValue(), 0.f);
    EXPECT_EQ(p.getUnitType(), Arvo::kUnitPercent);
    EXPECT_STREQ(p.getUnitName(), "%");
    EXPECT_TRUE(p.isAutomateable());
    EXPECT_EQ(p.getAutomationIndex(), -1);
    EXPECT_TRUE(p.getNotifySwitch());
    EXPECT_EQ(p.getDataPointer(), nullptr);
    EXPECT_STREQ(p.getID(), "");
    EXPECT_EQ(p.getParameterFlags(), 0);
}

// Setting 5 stores 2, and setting 2 again changes nothing, yet both calls reach both listeners. A
// shortcut that skips equal values would break this contract.
TEST(ParameterProperty, ClampingNotifiesEvenWithoutChange)
{
    ParameterProperty p;
    setRange(p, 0.f, 2.f);
    RecordingListener a, b;
    p.AddListener(&a, false);
    p.AddListener(&b, false);
    p.setValue(5.f);
    EXPECT_EQ(p.getCurrentValue(), 2.f);
    p.setValue(2.f);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(a.last, &p);
    p.setValue(0); // a plain number, not a null text
    EXPECT_EQ(p.getCurrentValue(), 0.f);
    EXPECT_EQ(a.calls, 3);
}

// With a minimum of 1 and a maximum of 0, 3 ends at 1 and -3 at 0, while 0.25 lies between the
// ends and is kept. Clamping that trusted the order of the two ends would fail here.
TEST(ParameterProperty, InvertedRangeClampsToItsEnds)
{
    ParameterProperty p;
    setRange(p, 1.f, 0.f);
    p.setValue(3.f);
    EXPECT_EQ(p.getCurrentValue(), 1.f);
    p.setValue(-3.f);
    EXPECT_EQ(p.getCurrentValue(), 0.f);
    p.setValue(0.25f);
    EXPECT_EQ(p.getCurrentValue(), 0.25f);
}

// NaN would pass every later clamp and reach the DSP.
TEST(ParameterProperty, NaNNeverBecomesTheValue)
{
    // The plain, normalised and default setters each have to turn NaN into the minimum. The range
    // starts at -2 so that this result can't be confused with a fallback to zero.
    ParameterProperty p;
    setRange(p, -2.f, 2.f);
    p.setValue(NAN);
    EXPECT_EQ(p.getCurrentValue(), -2.f);
    p.setValue_Normalized(NAN);
    EXPECT_EQ(p.getCurrentValue(), -2.f);
    p.setDefaultValue(NAN);
    EXPECT_EQ(p.getDefaultValue(), -2.f);
}

// The setters clamp the position before mapping it: 1.5 gives 20 and -1 gives 10. Inside the
// range, 0.25 gives 10 + 0.25 * 10 = 12.5. The bare conversion extrapolates instead, so 2.0 gives
// 10 + 2 * 10 = 30, and its callers must bound the input themselves.
TEST(ParameterProperty, NormalisedInputIsClampedToUnitRange)
{
    ParameterProperty p;
    setRange(p, 10.f, 20.f);
    p.setValue_Normalized(1.5f);
    EXPECT_EQ(p.getCurrentValue(), 20.f);
    p.setValue_Normalized(-1.f);
    EXPECT_EQ(p.getCurrentValue(), 10.f);
    p.setNormalized(0.25);
    EXPECT_FLOAT_EQ(p.getCurrentValue(), 12.5f);
    EXPECT_DOUBLE_EQ(p.getNormalized(), 0.25);
    // denormalize does not clamp its input.
    EXPECT_FLOAT_EQ(static_cast<float>(p.denormalize(2.0)), 30.f);
}

TEST(ParameterProperty, CurveAndItsInverse)
{
    ParameterProperty p;
    setRange(p, 0.f, 3.f);
    p.setCurve(1.f);
    p.setValue_Normalized(0.5f);
    EXPECT_FLOAT_EQ(p.getCurrentValue(), 1.f); // a third of the range
    EXPECT_NEAR(p.getCurrentValue_normalized(), 0.5, 1e-6);

    // f and g are inverses for every curve factor, positive, zero and negative.
    for (float k : {-20.f, -2.9f, -1.f, -0.3f, 0.f, 0.5f, 1.f, 30.f})
    {
        p.setCurve(k);
        for (float x : {0.f, 0.1f, 0.37f, 0.5f, 0.9f, 1.f})
        {
            p.setValue_Normalized(x);
            // The position is recovered from a stored float, and steep curves magnify its rounding
            // on the way back, hence a tolerance instead of equality. The line below checks the
            // conversion pair without going through the stored value.
            EXPECT_NEAR(p.getCurrentValue_normalized(), x, 2e-5) << "k " << k << " x " << x;
            EXPECT_NEAR(p.normalize(p.denormalize(x)), x, 2e-5) << "k " << k << " x " << x;
        }
        // Whatever the curve factor, the two ends must still land on the minimum and maximum.
        p.setValue_Normalized(0.f);
        EXPECT_FLOAT_EQ(p.getCurrentValue(), 0.f);
        p.setValue_Normalized(1.f);
        EXPECT_FLOAT_EQ(p.getCurrentValue(), 3.f);
    }
    // A negative curve gives the lower travel the larger share of the range.
    p.setCurve(-1.f);
    p.setValue_Normalized(0.5f);
    EXPECT_FLOAT_EQ(p.getCurrentValue(), 2.f);
}

// Minimum and maximum are equal, so dividing by the width would be 0 / 0. The position is defined
// as 0 instead, and modulation has no room to move the value away from 4.
TEST(ParameterProperty, EmptyRangeHasNoPositionButNoNaN)
{
    ParameterProperty p;
    setRange(p, 4.f, 4.f);
    EXPECT_EQ(p.getCurrentValue_normalized(), 0.0);
    EXPECT_EQ(p.getDefaultValue_normalized(), 0.0);
    EXPECT_EQ(p.getCurrentValueModified(0.5f), 4.f);
}

// The plain value stays at 4, but its normalised position depends on the curve, so listeners that
// show a position have to be told.
TEST(ParameterProperty, CurveChangeNotifiesAndKeepsPlainValue)
{
    ParameterProperty p;
    setRange(p, 0.f, 10.f);
    p.setValue(4.f);
    RecordingListener a;
    p.AddListener(&a, false);
    p.setCurve(2.f);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(p.getCurrentValue(), 4.f);
}

TEST(ParameterProperty, MovingTheRangeNotifiesOnlyWhenTheValueMoves)
{
    ParameterProperty p;
    setRange(p, 0.f, 1.f);
    p.setValue(0.2f);
    RecordingListener a;
    p.AddListener(&a, false);
    p.setMin(0.5f);
    EXPECT_EQ(p.getCurrentValue(), 0.5f);
    EXPECT_EQ(a.calls, 1);
    p.setMin(0.1f);
    EXPECT_EQ(a.calls, 1);
    p.setMax(0.3f);
    EXPECT_EQ(p.getCurrentValue(), 0.3f);
    EXPECT_EQ(a.calls, 2);
    p.setMax(0.3f); // unchanged maximum: nothing happens
    EXPECT_EQ(a.calls, 2);
}

// Calls run from the newest registration to the oldest. Adding a again keeps its old place at the
// end of the walk instead of moving it to the front. The true flag asks for an immediate call,
// which is why order is cleared before the first value is set.
TEST(ParameterProperty, ListenersLastRegisteredFirstWithoutDuplicates)
{
    std::vector<const RecordingListener*> order;
    RecordingListener a(&order), b(&order), c(&order);
    ParameterProperty p;
    p.AddListener(&a, false);
    p.AddListener(&b, false);
    p.AddListener(&c, false);
    p.AddListener(&a, true); // already there: no second entry, but called at once
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(p.listenerCount(), 3);
    order.clear();
    p.setValue(0.5f);
    EXPECT_EQ(order, (std::vector<const RecordingListener*>{&c, &b, &a}));

    order.clear();
    p.setValue(&b, 0.7f); // the sender is not told
    EXPECT_EQ(order, (std::vector<const RecordingListener*>{&c, &a}));
    order.clear();
    p.setValue_Normalized(&c, 0.1f);
    EXPECT_EQ(order, (std::vector<const RecordingListener*>{&b, &a}));

    p.ForgetListener(&b);
    order.clear();
    p.setValue(0.2f);
    EXPECT_EQ(order, (std::vector<const RecordingListener*>{&c, &a}));
    p.AddListener(nullptr, true); // ignored
    EXPECT_EQ(p.listenerCount(), 2);
}

// While the switch is off the value still changes, but the missed call is not queued: turning the
// switch on again calls nobody until notifyListeners is used.
TEST(ParameterProperty, NotifySwitchMutesListeners)
{
    ParameterProperty p;
    RecordingListener a;
    p.AddListener(&a, false);
    p.setNotifySwitch(false);
    p.setValue(0.3f);
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(p.getCurrentValue(), 0.3f);
    p.setNotifySwitch(true);
    p.notifyListeners();
    EXPECT_EQ(a.calls, 1);
}

// Listeners that register or unregister others (or themselves) from inside a callback: the walk
// calls exactly those present when it started and not yet removed.
TEST(ParameterProperty, ListenersMayChangeTheListDuringNotification)
{
    ParameterProperty p;
    std::vector<const RecordingListener*> order;
    RecordingListener a(&order), b(&order), c(&order), late(&order);
    p.AddListener(&a, false);
    p.AddListener(&b, false);
    p.AddListener(&c, false);
    // c runs first: it removes a, adds late and many more so the array has to grow meanwhile.
    std::vector<RecordingListener> extra(20);
    // In this first walk a is removed before its turn and late joins after the start, so neither
    // is called and the order is c, b. The extras live in a vector sized up front, since their
    // addresses are registered and must not move.
    c.onChange = [&](ParameterProperty* prop)
    {
        prop->ForgetListener(&a);
        prop->AddListener(&late, false);
        for (auto& e : extra)
            prop->AddListener(&e, false);
    };
    p.setValue(0.5f);
    EXPECT_EQ(order, (std::vector<const RecordingListener*>{&c, &b}));
    // Without this, c would register late and the extras again on the next change.
    c.onChange = nullptr;
    b.onChange = [&](ParameterProperty* prop) { prop->ForgetListener(&b); };
    order.clear();
    p.setValue(0.6f);
    // The 20 extras run before these three but log no order, so they do not appear here. b removes
    // itself during its own call and is still recorded for it.
    EXPECT_EQ(order, (std::vector<const RecordingListener*>{&late, &c, &b}));
    // Three listeners, less a, plus late and 20 extras, less b, gives 22.
    EXPECT_EQ(p.listenerCount(), 22);
    for (auto& e : extra)
        EXPECT_EQ(e.calls, 1);
}

// The audio thread sets values while the main thread registers listeners, drops them and destroys
// them at once (a GUI control going away); under the address sanitizer this catches a walk over a
// freed array or a call into a destroyed listener.
TEST(ParameterProperty, ConcurrentRegistrationWhileValuesAreSet)
{
    ParameterProperty p;
    RecordingListener fixed;
    p.AddListener(&fixed, false);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        float x = 0.f;
        do // at least once, however soon the main thread is done
        {
            p.setValue_Normalized(x);
            x = x > 1.f ? 0.f : x + 0.01f;
        } while (!stop.load());
    });
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<RecordingListener*> gui;
        for (int i = 0; i < 16; ++i)
        {
            gui.push_back(new RecordingListener);
            p.AddListener(gui.back(), false);
        }
        for (RecordingListener* g : gui)
        {
            p.ForgetListener(g);
            delete g;
        }
    }
    stop.store(true);
    audio.join();
    // Read after the join, so the audio thread is finished. The 16 listeners of every round are
    // gone and only the fixed one is left; the loop body runs at least once, so its count can't be
    // zero.
    EXPECT_EQ(p.listenerCount(), 1);
    EXPECT_GT(fixed.calls, 0);
}

// Readings round to the nearest integer, with 2.5 going to the even 2, and stop at the int limits
// instead of overflowing. The range is widened to 1e13 so that 1e12 reaches the conversion
// unclamped. As a switch, 0.5 already counts as on.
TEST(ParameterProperty, IntegerAndSwitchReadings)
{
    struct Case
    {
        float value;
        int expected;
    } cases[] = {{2.99f, 3},  {-2.99f, -3},     {2.5f, 2},        {0.f, 0},
                 {-0.01f, 0}, {1e12f, INT_MAX}, {-1e12f, INT_MIN}};
    ParameterProperty p;
    setRange(p, -1e13f, 1e13f);
    for (const Case& c : cases)
    {
        p.setValue(c.value);
        EXPECT_EQ(p.getCurrentValue_asINT(), c.expected) << c.value;
    }
    p.setValue(0.5f);
    EXPECT_TRUE(p.getCurrentValue_asBOOL());
    p.setValue(0.49f);
    EXPECT_FALSE(p.getCurrentValue_asBOOL());
}

// The amount is a share of the distance left to the end it points at: 4 + 0.5 * (10 - 4) = 7, and
// 4 - 0.5 * (4 - 0) = 2. Thus an amount of 1 or -1 lands on the end itself, and the stored value
// is not touched.
TEST(ParameterProperty, ModulatedValueMovesTowardsTheRangeEnds)
{
    ParameterProperty p;
    setRange(p, 0.f, 10.f);
    p.setValue(4.f);
    EXPECT_FLOAT_EQ(p.getCurrentValueModified(0.5f), 7.f);
    EXPECT_FLOAT_EQ(p.getCurrentValueModified(-0.5f), 2.f);
    EXPECT_FLOAT_EQ(p.getCurrentValueModified(1.f), 10.f);
    EXPECT_FLOAT_EQ(p.getCurrentValueModified(-1.f), 0.f);
    EXPECT_EQ(p.getCurrentValue(), 4.f);
}

TEST(ParameterProperty, SetupFromTableRow)
{
    // The limiter-release row of the common table, with an initial value beyond its range.
    ParameterPropertySetup row{"_kLimiterRelease",
                               "Output Limiter Release",
                               "Output Limiter RLS",
                               0.9f,
                               1000.f,
                               5000.f,
                               2000.f,
                               true,
                               0.f,
                               Arvo::kUnitMilliseconds,
                               0x4C524C53};
    ParameterProperty p;
    RecordingListener a;
    p.AddListener(&a, false);
    int marker = 0;
    p.setDataPointer(&marker);
    // The listener and data pointer are set beforehand to show that setup keeps both and notifies
    // once. The initial 5000 is clamped to 1000, while the default of 2000 is stored unclamped.
    p.setup(&row);
    EXPECT_EQ(p.getCurrentValue(), 1000.f);
    EXPECT_EQ(p.getDefaultValue(), 2000.f); // as the row holds it
    EXPECT_EQ(p.getNumericID(), 0x4C524C53);
    EXPECT_STREQ(p.getID(), "_kLimiterRelease");
    EXPECT_STREQ(p.getParamLongName(), "Output Limiter Release");
    EXPECT_STREQ(p.getParamShortName(), "Output Limiter RLS");
    EXPECT_STREQ(p.getUnitName(), "ms");
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(p.getDataPointer(), &marker); // left as it was
    p.setValueToDefault();
    EXPECT_EQ(p.getCurrentValue(), 1000.f); // restoring clamps

    ParameterPropertySetup negative{"kNeg", "", "", 0.f, 1.f, 0.f, 0.f, false, 0.f, 99, -7};
    p.setup(&negative);
    EXPECT_EQ(p.getNumericID(), -7); // sign-extended
    EXPECT_FALSE(p.isAutomateable());
    EXPECT_STREQ(p.getUnitName(), ""); // unknown unit type
}

// The lengths of 63 and 127 leave one byte for the terminator in fields of 64 and 128. The '#'
// filling shows that copying the long name out does not pad the rest of the caller's buffer.
TEST(ParameterProperty, NamesAreCutToTheirFields)
{
    ParameterProperty p;
    std::string longText(300, 'x');
    p.setID(longText.c_str());
    p.setParamLongName(longText.c_str());
    p.setParamShortName(longText.c_str());
    EXPECT_EQ(std::strlen(p.getID()), 63u);
    EXPECT_EQ(std::strlen(p.getParamLongName()), 127u);
    EXPECT_EQ(std::strlen(p.getParamShortName()), 63u);
    char buffer[200];
    std::memset(buffer, '#', sizeof buffer);
    p.getParamLongName(buffer);
    EXPECT_EQ(std::strlen(buffer), 127u);
    EXPECT_EQ(buffer[129], '#');
    EXPECT_STREQ(p.getParameterID()->get(), p.getID());
}

// The text is a number inside the range, so the refusal is not due to bad input: the call returns
// false and leaves the value at 0.4.
TEST(ParameterProperty, HostStringInputIsRefused)
{
    ParameterProperty p;
    p.setValue(0.4f);
    Core::CStringBufferd<64> text("0.9");
    EXPECT_FALSE(p.setValueFromString(&text));
    EXPECT_EQ(p.getCurrentValue(), 0.4f);
}

namespace
{
// Overrides the value operations; the base must reach them virtually.
struct Doubling : ParameterProperty
{
    using ParameterProperty::setValue;
    void setValue(float v) override { ParameterProperty::setValue(v * 2.f); }
    float getCurrentValue() const override { return ParameterProperty::getCurrentValue() + 100.f; }
};
} // namespace

// Restoring the default goes through the overridden setter, which stores 3 * 2 = 6, and the
// overridden getter reads 106. Assignment reads the source through that getter too, so the plain
// copy really stores 106. That fits only because the 0 to 1000 range is copied along with it.
TEST(ParameterProperty, DerivedValueOperationsAreHonoured)
{
    Doubling d;
    setRange(d, 0.f, 1000.f);
    d.setDefaultValue(3.f);
    d.setValueToDefault();
    EXPECT_EQ(d.getCurrentValue(), 106.f);

    ParameterProperty copy;
    copy = d;
    EXPECT_EQ(copy.getCurrentValue(), 106.f);
}

// Listener lists belong to the object and are not copied: the target keeps its one listener, which
// is called once, and the source's listener hears nothing. The value 6 lies outside the target's
// blank 0 to 1 range, so it survives only if the new range applies to it.
TEST(ParameterProperty, AssignmentCopiesIdentityAndNotifiesOwnListeners)
{
    ParameterPropertySetup row{"#FX#kPad1FX0Gain", "Gain", "G", -24.f, 24.f, 6.f, 0.f, false, 0.5f,
                               Arvo::kUnitDecibel, 12};
    ParameterProperty source;
    source.setup(&row);
    RecordingListener sourceListener, targetListener;
    source.AddListener(&sourceListener, false);
    ParameterProperty target;
    target.AddListener(&targetListener, false);
    target = source;
    EXPECT_STREQ(target.getID(), "#FX#kPad1FX0Gain");
    EXPECT_EQ(target.getNumericID(), 12);
    EXPECT_EQ(target.getMin(), -24.f);
    EXPECT_EQ(target.getMax(), 24.f);
    EXPECT_EQ(target.getCurve(), 0.5f);
    EXPECT_EQ(target.getCurrentValue(), 6.f);
    EXPECT_FALSE(target.isAutomateable());
    EXPECT_STREQ(target.getUnitName(), "dB");
    EXPECT_EQ(target.getAutomationIndex(), -1);
    EXPECT_EQ(targetListener.calls, 1);
    EXPECT_EQ(sourceListener.calls, 0);
    EXPECT_EQ(target.listenerCount(), 1);
}
