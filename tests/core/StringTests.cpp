/*
 * Checks the text helpers: the growing String with its replace and shorten functions, the error
 * record built on it, and the fixed-size buffers and formatters. The growing type must keep long
 * text whole, while the fixed ones must cut it, stay terminated and, in the formatters, report the
 * cut. Several tests edit one object step by step, so the order of their lines matters.
 */
#include "core/text/CString.h"
#include "core/text/Format.h"
#include "core/text/String.h"

#include <gtest/gtest.h>

#include <string>

using bAudio::String;

TEST(String, FormatsAndEditsInPlace)
{
    String s("%s-%d", "ab", 7);
    EXPECT_TRUE(s == "ab-7");
    s.append_formated("/%.1f", 0.25);
    // 0.25 is exact in binary and lies halfway, so the usual rounding to even prints 0.2, not 0.3.
    EXPECT_TRUE(s == "ab-7/0.2");
    s.toUpper();
    EXPECT_TRUE(s == "AB-7/0.2");
    s.toLower();
    EXPECT_TRUE(s == "ab-7/0.2");
    EXPECT_FALSE(s == "AB-7/0.2");
    EXPECT_FALSE(s == nullptr);
    EXPECT_TRUE(String(std::string("a\0b", 3)) == "a"); // up to the first zero byte
}

TEST(String, LongFormattedTextIsKeptWhole)
{
    std::string big(40000, 'x');
    String s("%s!", big.c_str());
    EXPECT_EQ(s.length(), 40001u);
    s.append_formated("%s", big.c_str());
    EXPECT_EQ(s.length(), 80001u);
}

TEST(String, EndsWithAndRemoveChars)
{
    EXPECT_FALSE(String().endsWidth('/'));
    EXPECT_TRUE(String(std::string("a/")).endsWidth('/'));
    String spaced(std::string(" a b "));
    spaced.removeChars(' ');
    EXPECT_TRUE(spaced == "ab");
    String empty;
    empty.removeChars(' ');
    EXPECT_TRUE(empty == "");
}

// After each replacement the search starts again at the front, so new matches made by an earlier
// one are found: "aabb" becomes "aab" and then "aa". An empty search text leaves the string alone.
TEST(String, ReplaceRestartsFromTheBeginning)
{
    struct Case
    {
        const char *text, *search, *replacement, *expected;
    } cases[] = {
        {"aabb", "ab", "a", "aa"},
        {"same", "am", "am", "same"},
        {"Echo Delay VST", " ", "_", "Echo_Delay_VST"},
        {"loop", "o", "oo", "loop"}, // would never end: refused
        {"x", "", "y", "x"},
    };
    for (const Case& c : cases)
    {
        String s{std::string(c.text)};
        bAudio::replaceString(s, c.search, c.replacement);
        EXPECT_STREQ(s.c_str(), c.expected) << c.text;
    }
}

// The maximum is a goal, not a guarantee. "Echo Delay" still has 7 characters for a maximum of 5,
// and "XYZXYZ" stays whole at 0. Text that already fits is untouched. The last case uses single
// bytes above 127, which are negative where char is signed.
TEST(String, ShortenDeletesInOnePass)
{
    struct Case
    {
        const char* text;
        int maximum;
        const char* expected;
    } cases[] = {
        {"Echo Delay", 5, "Ech Dly"},
        {"Delay (AAX)", 8, "Dly(AAX)"},
        {"ea", 0, "a"},
        {"aeiou", 0, ""},
        {"XYZXYZ", 0, "XYZXYZ"},
        {"Short", 10, "Short"},
        {"", 0, ""},
        {"B\xE4r \xFC\xF6", 2, "Br"},
    };
    for (const Case& c : cases)
    {
        String s{std::string(c.text)};
        bAudio::shortenString(s, c.maximum);
        EXPECT_STREQ(s.c_str(), c.expected) << c.text;
    }
}

TEST(String, ErrorRecordKeepsItsTexts)
{
    bAudio::CError withDetail("message", "detail", -1);
    EXPECT_TRUE(withDetail.message == "message");
    EXPECT_TRUE(withDetail.detail == "detail");
    EXPECT_EQ(withDetail.code, -1);
    // The percent sign must survive, so the message is not to be treated as a format; a null
    // detail becomes empty text.
    bAudio::CError plain("100% sure", nullptr, 3);
    EXPECT_TRUE(plain.message == "100% sure");
    EXPECT_TRUE(plain.detail.empty());
}

TEST(CString, CutsAndComparesWithinItsCapacity)
{
    Core::CStringBufferd<64> id;
    EXPECT_STREQ(id.get(), "");
    // Capacity 64 leaves 63 characters plus the terminator. Both texts differ only in their 64th
    // character, so after the cut they compare as equal.
    std::string longA = std::string(63, 'i') + "A";
    std::string longB = std::string(63, 'i') + "B";
    id.set(longA.c_str());
    EXPECT_EQ(std::string(id.get()), std::string(63, 'i'));
    EXPECT_EQ(id.compare(longB.c_str()), 0);
    EXPECT_LT(id.compare(std::string(64, 'j').c_str()), 0);
    char copy[64];
    id.copyTo(copy);
    EXPECT_STREQ(copy, id.get());

    id.set("short");
    EXPECT_STREQ(id.get(), "short");
    // The bytes after the text are zeroed, not left over from the longer id.
    for (int i = 5; i < 64; ++i) EXPECT_EQ(id.get()[i], 0);
    id.set(nullptr);
    EXPECT_STREQ(id.get(), "");

    Core::CStringBufferd<64> copied(id);
    copied.set("other");
    EXPECT_STREQ(id.get(), ""); // each copy keeps its own buffer
}

TEST(Format, NeverOverflowsAndReportsCutting)
{
    char buf[8];
    EXPECT_TRUE(Core::formatText(buf, sizeof buf, "%d", 1234567));
    EXPECT_STREQ(buf, "1234567");
    // Eight digits need nine bytes. The cut text looks the same as the complete one above, so the
    // return value is the only sign of the loss.
    EXPECT_FALSE(Core::formatText(buf, sizeof buf, "%d", 12345678));
    EXPECT_STREQ(buf, "1234567");
    EXPECT_FALSE(Core::copyText(buf, sizeof buf, "100% and more"));
    EXPECT_STREQ(buf, "100% an");
    EXPECT_FALSE(Core::formatText(nullptr, 4, "x"));
}
