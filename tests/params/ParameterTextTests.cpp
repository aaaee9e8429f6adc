/*
 * Turns parameter values into display text and typed text back into values, and compares both with
 * known results. One helper sets up a property from unit, range and name, another renders it into
 * a prefilled buffer. The table of cases goes in one batch to a Python script, whose answers are
 * paired with the cases by position, with literal texts checked on top where given. Later tests
 * cover text hooks and their precedence, names that are long or hold percent signs, the rendering
 * helpers, parsing with clamping, and text kept in a caller's buffer.
 */
#include "core/params/ParameterText.h"

#include "tests/params/ParamsTestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using Arvo::ParameterProperty;
using Arvo::ParameterPropertySetup;

namespace
{

// Start value and default are both lo, so a property that has not been set yet sits at the bottom
// of its range.
void configure(ParameterProperty& p, int32_t unit, float lo, float hi, const char* name = "Drive")
{
    ParameterPropertySetup row{"kTest", name, name, lo, hi, lo, lo, true, 0.f, unit, 1};
    p.setup(&row);
}

// The '?' fill exposes a missing terminator or an unwritten buffer: zero bytes left on the stack
// could otherwise end the text by chance.
std::string render(const ParameterProperty& p, float v, long flags)
{
    char text[Arvo::kParameterTextSize];
    std::memset(text, '?', sizeof text);
    p.getStringFromValue(v, text, flags);
    return text;
}

struct TextCase
{
    int32_t unit;
    // The range shapes the text too: 0.5 in unit 1 reads "+50.00" for -1 to 1 but "50.00" for 0 to
    // 1.
    float lo, hi, value;
    // Bit 1 asks for the unit, bit 2 puts the name and ": " in front, bit 4 drops the decimals. So
    // 0.5 in unit 1 gives "50%" with 5 and "Drive: 50" with 6. Unit 6 writes its percent sign even
    // with 0.
    long flags;
    const char* expected; // the known text where there is one; every case is also checked by the oracle
};

// Every unit type, the sign and decimal variants, the name and unit flags, and the corner values.
const TextCase kTextCases[] = {
    {1, -1, 1, 0.5f, 0, "+50.00"},
    {1, -1, 1, -0.25f, 0, "-25.00"},
    {1, 0, 1, 0.5f, 0, "50.00"},
    {1, 0, 1, 0.5f, 5, "50%"},
    {1, -2, 4, 1.f / 3.f, 4, nullptr},
    {1, -1, 0, 0.f, 0, "+0.00"}, // a zero range end reads 0, not nan
    {2, 0, 100, 33.33f, 1, "33.3%"},
    {3, 0, 2, 1.f, 0, "+0.00"},
    {3, 0, 2, 0.5f, 0, "-6.02"},
    {3, 0, 2, 2.f, 1, "+6.02dB"},
    {3, 0, 2, 2.f, 5, "+ 6dB"}, // the width of "+%2.0f" pads one digit
    {3, 0, 2, 0.00001f, 1, "-oodB"},
    {3, 0, 2, 0.f, 0, "-oo"},
    {3, 0, 2, 1.2e-5f, 0, nullptr}, // just above -99 dB
    {3, 0, 2, 0.7f, 4, nullptr},
    {4, -24, 24, -3.25f, 1, "-3.2dB"},
    {5, 20, 18000, 1234.5f, 5, nullptr},
    {6, -1, 1, 0.5f, 0, "+50.00%"},
    {6, -1, 1, -0.5f, 4, "-50%"},
    {6, 0, 1, 0.f, 0, "0.00%"},
    {6, -2, 1, -1.f / 3.f, 0, nullptr},
    {7, -12, 12, 1.5f, 0, "+1 +50 cent"},
    {7, -12, 12, -1.5f, 0, "-1 -50 cent"},
    {7, -12, 12, 0.f, 0, "0 0 cent"},
    {7, -12, 12, 3.25f, 0, nullptr},
    {8, 0, 1, 0.5f, 0, "On"},
    {8, 0, 1, 0.49f, 1, "Off"},
    {9, -1, 1, 0.f, 0, "Center"},
    {9, -1, 1, 0.3f, 0, "Right 30"},
    {9, -1, 1, -0.3f, 0, "Left 30"},
    {9, -1, 1, 0.05f, 0, nullptr},
    {10, 0, 10, 2.25f, 0, nullptr},
    {11, 0, 10, 7.f, 1, "7.0"},
    {12, 0, 127, 60.f, 0, "C 3"},
    {12, 0, 127, 61.f, 0, "C#3"},
    {12, 0, 127, 0.f, 0, "C -2"},
    {12, 0, 127, 127.f, 0, "G 8"},
    {12, -24, 127, -1.f, 0, nullptr},
    {12, 0, 127, 61.02f, 0, "C#3"},
    {13, 0, 10, 2.99f, 0, "3"},
    {13, -10, 10, -2.99f, 0, "-3"},
    {13, 0, 10, 2.5f, 1, "2"},
    {14, 1, 20, 4.f, 0, " 1 : 4.00"},
    {14, 1, 20, 10.f, 0, " 1 : inf"},
    {14, 1, 20, 2.5f, 4, nullptr},
    {0, 0, 1000, 45.f, 1, "45.0ms"},
    {0, 0, 1000, 45.6f, 5, "46ms"},
    {99, 0, 10, 1.5f, 1, "1.5"},
    {1, 0, 1, 0.5f, 2, "Drive: 50.00"},
    {1, 0, 1, 0.5f, 6, "Drive: 50"},
    {3, 0, 2, 0.25f, 7, nullptr},
};

// The %a form is exact, so the script works on the same float. A rounded decimal could tip a case
// that sits near a rounding edge or the -99 dB limit.
std::string hexFloat(float v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(v));
    return buffer;
}

} // namespace

TEST(ParameterText, UnitTextsAgreeWithIndependentOracle)
{
    std::string input;
    for (const TextCase& c : kTextCases)
        input += std::to_string(c.unit) + " " + hexFloat(c.lo) + " " + hexFloat(c.hi) + " " +
                 hexFloat(c.value) + " " + std::to_string(c.flags) + " Drive\n";
    bool ok = false;
    auto oracle = ParamsTest::splitLines(ParamsTest::runReference("value_text_oracle.py", "", input, ok));
    ASSERT_TRUE(ok);
    // Answer i belongs to case i, so a differing count has to stop the test here; the loop would
    // otherwise index past the end or compare with another case's line.
    ASSERT_EQ(oracle.size(), std::size(kTextCases));
    for (size_t i = 0; i < std::size(kTextCases); ++i)
    {
        const TextCase& c = kTextCases[i];
        ParameterProperty p;
        configure(p, c.unit, c.lo, c.hi);
        const std::string text = render(p, c.value, c.flags);
        EXPECT_EQ(text, oracle[i]) << "case " << i << " unit " << c.unit << " value " << c.value;
        // A null must not reach the comparison, because comparing a std::string with a char
        // pointer reads through that pointer.
        if (c.expected)
        {
            EXPECT_EQ(text, c.expected) << "case " << i;
        }
    }
}

TEST(ParameterText, EveryNoteNumberNamesItsNoteAndOctave)
{
    // Natural notes carry a trailing space to stay two characters wide. Note 61 gives index 1 and
    // octave 61 / 12 - 2 = 3, so "C#3", while 60 gives "C 3".
    static const char* names[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
    ParameterProperty p;
    configure(p, Arvo::kUnitNote, 0, 127);
    for (int n = 0; n <= 127; ++n)
        EXPECT_EQ(render(p, static_cast<float>(n), 0), names[n % 12] + std::to_string(n / 12 - 2));
}

namespace
{
// Global because a plain function hook receives no data pointer to count through; a test sets it
// back to 0 before it counts.
int hookCalls = 0;
void plainHook(float value, char* text, bool appendUnit)
{
    ++hookCalls;
    // The doubled percent leaves a single one in the text, which would be misread if the result
    // were used as a format again. The hook is not told the buffer size, so 64 is its own limit.
    std::snprintf(text, 64, "hook %.1f %s 100%%", value, appendUnit ? "unit" : "bare");
}
void dataHook(const ParameterProperty* p, char* text, bool appendUnit, void* data, float value)
{
    // data is what setDataPointer stored. The cast holds only while that is a terminated string,
    // as "payload" is here.
    std::snprintf(text, 64, "%s|%s|%d|%.0f", p->getID(), static_cast<const char*>(data), appendUnit, value);
}
struct ObjectHook : Arvo::IParameterTextRenderer
{
    void renderParameterText(char* text, bool appendUnit, float value) override
    {
        std::snprintf(text, 64, "obj %d %.2f", appendUnit, value);
    }
};
} // namespace

// A hook replaces number and unit alike: a gain of 2 would read "+6.02dB", but here the hook's
// text comes out with nothing added. The unit flag reaches the hook as appendUnit, and the name
// flag still puts "Release: " in front.
TEST(ParameterText, HookTextIsTheWholeValueText)
{
    ParameterProperty p;
    configure(p, Arvo::kUnitGain, 0, 2, "Release");
    p.setTextHook(plainHook);
    EXPECT_EQ(render(p, 2.f, 1), "hook 2.0 unit 100%");
    EXPECT_EQ(render(p, 2.f, 0), "hook 2.0 bare 100%");
    EXPECT_EQ(render(p, 2.f, 3), "Release: hook 2.0 unit 100%");

    // The first hook present wins.
    char data[] = "payload";
    p.setDataPointer(data);
    p.setTextHookWithData(dataHook);
    hookCalls = 0;
    EXPECT_EQ(render(p, 1.f, 1), "hook 1.0 unit 100%");
    EXPECT_EQ(hookCalls, 1);
    p.setTextHook(nullptr);
    EXPECT_EQ(render(p, 1.f, 1), "kTest|payload|1|1");
    ObjectHook object;
    // With the plain hook cleared above and the data hook cleared here, the object is the one hook
    // left to answer.
    p.setTextHookWithData(nullptr);
    p.setTextHookObject(&object);
    EXPECT_EQ(render(p, 0.5f, 0), "obj 0 0.50");
}

// Names and typed texts are data, never formats.
TEST(ParameterText, PercentSignsInNamesStayOrdinary)
{
    ParameterProperty p;
    // Used as a printf format, %s and %n in this name would read or write through arguments that
    // do not exist.
    configure(p, Arvo::kUnitPercent, 0, 1, "100% %s %n Wet");
    EXPECT_EQ(render(p, 0.5f, 3), "100% %s %n Wet: 50.00%");
}

TEST(ParameterText, LongestNameWithUnitFitsTheBuffer)
{
    ParameterProperty p;
    configure(p, Arvo::kUnitGain, 0, 3.4e38f, std::string(200, 'N').c_str());
    // The name is cut to 127 characters, so ": " starts at 127. The gain adds about 20 *
    // log10(3.4e38), "+770.63dB", for 138 characters in all.
    const std::string text = render(p, 3.4e38f, 3);
    EXPECT_LT(text.size(), Arvo::kParameterTextSize);
    EXPECT_EQ(text.substr(127, 2), ": ");
    EXPECT_EQ(text.substr(text.size() - 2), "dB");
}

TEST(ParameterText, RenderHelpersPickTheirFlags)
{
    ParameterProperty gain, pan;
    configure(gain, Arvo::kUnitGain, 0, 2, "Input Gain");
    configure(pan, Arvo::kUnitPan, -1, 1, "Pan");
    gain.setValue(2.f);
    pan.setValue(-0.3f);
    char text[Arvo::kDualParameterTextSize];
    // The middle bool asks for the unit. The outer two are set alike in these calls: both false
    // gives the name without decimals, both true gives decimals without the name.
    Arvo::renderPropertyText(&gain, text, false, true, false);
    EXPECT_STREQ(text, "Input Gain: + 6dB");
    Arvo::renderPropertyText(&gain, text, true, false, true);
    EXPECT_STREQ(text, "+6.02");
    // Renders the 1.0 passed in, which is 0 dB, and not the current value of 2.
    Arvo::renderPropertyTextValue(&gain, 1.f, text, true, true, true);
    EXPECT_STREQ(text, "+0.00dB");
    // The marker text shows that a null property leaves the buffer as it was, not even emptied.
    std::strcpy(text, "untouched");
    Arvo::renderPropertyText(nullptr, text, true, true, true);
    EXPECT_STREQ(text, "untouched");

    // Both sides come with name, unit and decimals. A null side drops out together with the " / "
    // between them.
    Arvo::renderDualPropertyText(&gain, &pan, text);
    EXPECT_STREQ(text, "Input Gain: +6.02dB / Pan: Left 30");
    Arvo::renderDualPropertyText(nullptr, &pan, text);
    EXPECT_STREQ(text, "Pan: Left 30");
    Arvo::renderDualPropertyText(&gain, nullptr, text);
    EXPECT_STREQ(text, "Input Gain: +6.02dB");

    Core::CStringBufferd<64> out;
    gain.getStringFromValue(0.5, &out);
    EXPECT_STREQ(out.get(), "-6.02");
}

TEST(ParameterText, TypedTextsBecomeValues)
{
    // Gain texts are decibels: -6 becomes 10^(-6/20), about 0.50119. A note is (octave + 2) * 12
    // plus its index, with 0.02 on top: "a#-1" is 12 + 10 + 0.02. The table above renders 61.02 as
    // "C#3", so the offset does not disturb the way back.
    struct Case
    {
        int32_t unit;
        float lo, hi;
        const char* text;
        float expected;
    } cases[] = {
        {1, -1, 1, "50", 0.5f},           {1, -1, 1, "-25 %", -0.25f},   {9, -1, 1, "-30", -0.3f},
        {3, 0, 2, "-6", 0.50119f},        {3, 0, 2, "+6.0206dB", 2.f},   {3, 0, 2, "-oo", 0.f},
        {3, 0, 2, "silence", 1.f}, // no number reads 0 dB
        {12, 0, 127, "c#3", 61.02f},      {12, 0, 127, "C 3", 60.02f},   {12, 0, 127, "a#-1", 22.02f},
        {12, 0, 127, "H5", 84.02f}, // unknown name counts as C
        {12, 0, 127, "7", 7.f},     // too short for a name
        {14, 1, 20, " 1 : inf", 20.f},    {14, 1, 20, " 1 : 4.00", 4.f}, {14, 1, 20, "1:3", 3.f},
        {14, 1, 20, "2.5", 2.5f},         {13, 0, 10, "3.7", 3.7f},      {5, 20, 18000, "1e3Hz", 1000.f},
        {0, 0, 1000, "5000", 1000.f}, // clamped
        {7, -12, 12, "+1 +50 cent", 1.f},
    };
    for (const auto& c : cases)
    {
        ParameterProperty p;
        configure(p, c.unit, c.lo, c.hi);
        ParamsTest::RecordingListener l;
        p.AddListener(&l, false);
        p.setValue(c.text);
        EXPECT_NEAR(p.getCurrentValue(), c.expected, 1e-4f) << c.unit << " '" << c.text << "'";
        // One call is due even when the value stays put: "-oo" yields 0, which is also where that
        // property starts.
        EXPECT_EQ(l.calls, 1);
    }
    ParameterProperty p;
    configure(p, Arvo::kUnitPlain, 0, 10);
    // Starting from 4 tells an ignored null apart from one read as 0.
    p.setValue(4.f);
    p.setValue(static_cast<const char*>(nullptr));
    EXPECT_EQ(p.getCurrentValue(), 4.f);
}

// A text parameter keeps its text in its owner's buffer: the copy never passes that buffer's end.
TEST(ParameterText, TextParameterCopiesWithinItsOwnersBuffer)
{
    ParameterProperty p;
    configure(p, Arvo::kUnitText, 0, 10);
    // Starting from 5 makes the change to 0 visible when a text arrives and there is no buffer to
    // take it.
    p.setValue(5.f);
    p.setValue("no buffer yet");
    EXPECT_EQ(p.getCurrentValue(), 0.f);

    // Two char arrays lie next to each other without padding, so a copy one byte too long would
    // land in guard. Eight bytes hold "impulse" and its terminator.
    struct
    {
        char text[8];
        char guard[8];
    } owner;
    std::memset(owner.guard, 'G', sizeof owner.guard);
    p.setDataPointer(owner.text, sizeof owner.text);
    p.setValue("impulse-response.wav");
    EXPECT_STREQ(owner.text, "impulse");
    EXPECT_EQ(std::string(owner.guard, 8), "GGGGGGGG");
    p.setValue("ok");
    EXPECT_STREQ(owner.text, "ok");
    // A data pointer without a capacity is not a text buffer.
    p.setDataPointer(owner.text);
    p.setValue("changed");
    EXPECT_STREQ(owner.text, "ok");
}
