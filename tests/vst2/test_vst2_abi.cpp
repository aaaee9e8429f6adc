// What the declarations add to the facts: texts handed to a host are cut whole characters at a time.
#include "platform/vst2/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Vst2Texts, CutToTheHostSizeWithoutSplittingACharacter)
{
    struct Case
    {
        const char* text;
        std::size_t capacity;
        const char* expected;
    };
    const Case cases[] = {
        {"Trim", 8, "Trim"},
        {"1234567", 8, "1234567"},
        {"12345678", 8, "1234567"},
        {"Pegl \xC3\xBC", 8, "Pegl \xC3\xBC"},            // "ü" ends at the seventh byte
        {"Pegel1\xC3\xBC", 8, "Pegel1"},                  // 'ü' would need the eighth
        {"Gain \xE2\x80\x94 dB", 8, "Gain "},             // a three-byte dash
        {"\xF0\x9F\x8E\x9A\xF0\x9F\x8E\x9A", 8, "\xF0\x9F\x8E\x9A"},
        {nullptr, 8, ""},
        {"anything", 1, ""},
    };
    for (const Case& c : cases)
    {
        char out[16];
        std::memset(out, 0x7F, sizeof(out));
        Vst2::copyTextToHost(out, c.capacity, c.text);
        EXPECT_STREQ(out, c.expected) << (c.text ? c.text : "(null)");
        for (std::size_t i = c.capacity; i < sizeof(out); ++i)
            ASSERT_EQ(out[i], 0x7F) << "byte " << i << " past the host's buffer";
    }
    Vst2::copyTextToHost(nullptr, 8, "nothing to write into");
}
