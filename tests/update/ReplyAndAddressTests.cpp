// The server's answer, version texts and web addresses: everything the update notifier reads
// from outside or puts on the wire, checked without a network.

#include "update/HttpAddress.h"
#include "update/HttpTransfer.h"
#include "update/ResultParser.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace Ombrin;

TEST(ResultParser, ReadsKeysAsTheServerWritesThem)
{
    // The three lines differ on purpose: blanks around '=', an ending of "\r\n", and no line end
    // at all on the last one. None of this may show up in a value.
    const std::string reply = "PRODUCT_PAGE = a\nUPDATE=1\r\nURL=http://h/x.dmg";
    CResultParser parser(reply.data(), int(reply.size()));
    EXPECT_STREQ(parser.getValueForKey_string("PRODUCT_PAGE"), "a");
    EXPECT_TRUE(parser.getValueForKey_bool("UPDATE"));
    EXPECT_STREQ(parser.getValueForKey_string("URL"), "http://h/x.dmg");
    EXPECT_STREQ(parser.getValueForKey_string("MISSING"), "");
    EXPECT_FALSE(parser.getValueForKey_bool("MISSING"));
}

TEST(ResultParser, EdgeCases)
{
    // Marks a case that uses the reply's full size. It has to be a number no case needs as a real
    // length, and -5 is one of those.
    constexpr int kWhole = INT_MIN;
    struct Case
    {
        std::string reply;
        int length;
        const char* key;
        const char* value;
    } cases[] = {
        {"UPDATE=10", kWhole, "UPDATE", "10"},           // not "1": no update
        {"UPDATE = = \t1\n", kWhole, "UPDATE", "1"},     // blanks, tabs and '=' skipped
        {"UPDATE=1", 7, "UPDATE", ""},               // the length bounds the read
        {"URL=abcdef", 7, "URL", "abc"},
        {"XURL=a\nURL=b", kWhole, "URL", "a"},           // first occurrence, plain substring search
        {std::string("URL=a\0b", 7), kWhole, "URL", "a"},// a zero byte ends the value
        {"URL=", kWhole, "URL", ""},
        {"", kWhole, "URL", ""},
        {"URL=x", -5, "URL", ""},                    // a negative length reads nothing
    };
    for (const auto& c : cases)
    {
        // The length, not a terminating zero, limits the parser: 7 bytes of "URL=abcdef" are
        // "URL=abc", and 7 bytes of "UPDATE=1" end at the '=', leaving an empty value.
        CResultParser parser(c.reply.data(), c.length == kWhole ? int(c.reply.size()) : c.length);
        EXPECT_STREQ(parser.getValueForKey_string(c.key), c.value) << c.reply;
    }
    // A null reply reads as empty even with a positive length.
    CResultParser none(nullptr, 10);
    EXPECT_STREQ(none.getValueForKey_string("URL"), "");
    EXPECT_FALSE(CResultParser("UPDATE=10", 9).getValueForKey_bool("UPDATE"));
}

TEST(ResultParser, NumbersAndVersions)
{
    EXPECT_EQ(read_ASCII_Number("1766000000"), 1766000000L);
    // Digits are read up to the first other character. A sign is no digit, so "-5" gives 0 just as
    // "abc" does, and callers cannot tell an unreadable text from a real zero.
    EXPECT_EQ(read_ASCII_Number("42abc"), 42L);
    EXPECT_EQ(read_ASCII_Number("-5"), 0L);
    EXPECT_EQ(read_ASCII_Number("abc"), 0L);
    EXPECT_EQ(read_ASCII_Number(""), 0L);
    EXPECT_EQ(read_ASCII_Number(nullptr), 0L);
    // Too large for a long: taken as no time at all rather than overflowing.
    EXPECT_EQ(read_ASCII_Number("99999999999999999999999"), 0L);
    EXPECT_EQ(read_ASCII_Number(std::to_string(LONG_MAX).c_str()), LONG_MAX);

    // Twelve bytes are exactly enough for the longest result, "255.255.255" with its terminating
    // zero.
    char text[12];
    // One byte per part: 65552 is 1 * 65536 + 0 * 256 + 16, hence "1.0.16". The top byte is left
    // out, as the next case shows.
    convert_int_version_to_string(text, 65552);
    EXPECT_STREQ(text, "1.0.16");
    convert_int_version_to_string(text, 0xFFFFFFFFu);
    EXPECT_STREQ(text, "255.255.255");
}

TEST(HttpAddress, ParsesWhatTheServerNames)
{
    // The path is kept as written, with its blanks; escaping happens later in escapePath. Without
    // a scheme the address is plain HTTP, and the port defaults to 80 or 443 by scheme.
    struct Case
    {
        const char* text;
        bool ok;
        bool secure;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"h/x.dmg", true, false, "h", 80, "/x.dmg"},
        {"http://h/x.dmg", true, false, "h", 80, "/x.dmg"},
        {"HTTPS://dl.example.com/a/b.pkg", true, true, "dl.example.com", 443, "/a/b.pkg"},
        {"127.0.0.1:8080/dl/My Setup.dmg", true, false, "127.0.0.1", 8080, "/dl/My Setup.dmg"},
        {"example.com", true, false, "example.com", 80, "/"},
        {"ftp://h/x", false, false, "", 0, ""},
        {"file:///etc/passwd", false, false, "", 0, ""},
        {"h:0/x", false, false, "", 0, ""},
        {"h:65536/x", false, false, "", 0, ""},
        {"h:8x/x", false, false, "", 0, ""},
        {"h:/x", false, false, "", 0, ""},
        {"/x.dmg", false, false, "", 0, ""},         // no host
        {"a..b/x", false, false, "", 0, ""},         // empty label
        {"a b/x", false, false, "", 0, ""},          // blank in the host
        {"user@h/x", false, false, "", 0, ""},
        {"h;rm -rf/x", false, false, "", 0, ""},
    };
    for (const auto& c : cases)
    {
        HttpAddress address;
        ASSERT_EQ(parseHttpAddress(c.text, address), c.ok) << c.text;
        // A refused text fills no fields, so the rest of such a row is only padding.
        if (!c.ok) continue;
        EXPECT_EQ(address.secure, c.secure) << c.text;
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
        EXPECT_EQ(address.path, c.path) << c.text;
    }
}

TEST(HttpAddress, RefusesWhatDoesNotFitInsteadOfCutting)
{
    HttpAddress address;
    const std::string label(63, 'a');
    std::string host = label + "." + label + "." + label + "." + label; // 255 bytes: fits
    ASSERT_EQ(host.size(), kHostFieldSize - 1);
    EXPECT_TRUE(parseHttpAddress(host + "/x", address));
    // The extra 'a' makes the host 256 bytes and its last label 64, so it breaks the field size
    // and the label limit at once.
    EXPECT_FALSE(parseHttpAddress(host + "a/x", address));
    EXPECT_EQ(address.host, host); // a refusal leaves the previous address

    // With the leading '/' the path has kPathFieldSize - 1 bytes, which leaves room for the
    // terminating zero; one more 'p' is refused.
    const std::string path = "/" + std::string(kPathFieldSize - 2, 'p');
    EXPECT_TRUE(parseHttpAddress("h" + path, address));
    EXPECT_FALSE(parseHttpAddress("h" + path + "p", address));
}

TEST(HttpAddress, EscapesEveryByteOutsideTheUrlRules)
{
    EXPECT_EQ(escapePath("/dl/My Setup.dmg"), "/dl/My%20Setup.dmg");
    EXPECT_EQ(escapePath("/a%20b%zz"), "/a%20b%zz"); // '%' is sent unchanged
    EXPECT_EQ(escapePath("/q?a=1&b=c;d"), "/q?a=1&b=c;d");
    // Escaping CR and LF keeps a path from starting a header line of its own in the request.
    EXPECT_EQ(escapePath("/x\r\nHost: evil"), "/x%0D%0AHost:%20evil");
    EXPECT_EQ(escapePath("/\"<>\\^`{|}#"), "/%22%3C%3E%5C%5E%60%7B%7C%7D%23");
    EXPECT_EQ(escapePath("/Gr\xC3\xBC\xC3\x9F"), "/Gr%C3%BC%C3%9F");
    EXPECT_EQ(escapePath(std::string("/a\0b", 4)), "/a%00b");

    EXPECT_EQ(escapeQueryValue("VST 3"), "VST%203");
    // A query value is escaped more strictly than a path: a raw '&' or '=' would add another
    // parameter, and '#' would cut the query short.
    EXPECT_EQ(escapeQueryValue("a&INTERFACE=b#c?/"), "a%26INTERFACE%3Db%23c%3F%2F");
    EXPECT_EQ(escapeQueryValue("Holm-1.0_x~"), "Holm-1.0_x~");
    // Incomplete or non-hex escapes such as "%zz" and a trailing "%4" stay as they are, while
    // "%2e" decodes in lower case too.
    EXPECT_EQ(unescape("My%20Setup%2e%zz%4"), "My Setup.%zz%4");
}

TEST(HttpTransfer, ContentLengthIsANumberWithinTheLimit)
{
    // The limit passed below is 1000 and is itself allowed. An absent header is acceptable and
    // gives kUnknownLength, whereas a header that is present but empty is an error.
    struct Case
    {
        const char* text;
        bool present;
        bool ok;
        long long length;
    } cases[] = {
        {"", false, true, HttpTransfer::kUnknownLength},
        {"0", true, true, 0},
        {"1000", true, true, 1000},
        {"1001", true, false, 0},
        {"", true, false, 0},
        {"-5", true, false, 0},
        {"12abc", true, false, 0},
        {" 12", true, false, 0},
        {"99999999999999999999999999", true, false, 0},
    };
    for (const auto& c : cases)
    {
        // Starting from -7 shows that an accepted length was really written; from 0, the "0" case
        // would pass without that.
        long long length = -7;
        ASSERT_EQ(HttpTransfer::parseContentLength(c.text, c.present, 1000, length), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(length, c.length) << c.text; }
    }
}
