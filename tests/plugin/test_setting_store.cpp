// The "ID_STORED_SETTING" container: items, round trip, and damaged blobs from outside.

#include "core/plugin/SettingStore.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Copies the bytes out at once, since the pointer from getSettings belongs to the store. An empty
// store reports size 0, which gives an empty vector.
std::vector<uint8_t> blobOf(CSettingStore& store)
{
    char* blob = nullptr;
    long size = 0;
    store.getSettings(&blob, size);
    return std::vector<uint8_t>(blob, blob + size);
}

// Reads four bytes, lowest first. The top byte is widened before its shift because a byte of 0x80
// or more shifted by 24 would not fit a signed int. The caller must make sure that at + 4 bytes
// exist.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Overwrites four bytes in place, lowest first, the inverse of u32. It does not grow the vector,
// so the field must already exist.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A container with a raw (uncompressed) payload we can edit byte by byte.
std::vector<uint8_t> rawContainer(const std::vector<uint8_t>& payload, uint32_t count)
{
    // The zero fill matters: it ends the 17-character identifier and leaves the unset header bytes
    // at 0.
    std::vector<uint8_t> b(52 + payload.size(), 0);
    std::memcpy(b.data(), "ID_STORED_SETTING", 17);
    if (!payload.empty()) std::memcpy(b.data() + 52, payload.data(), payload.size());
    // The total counts the 52-byte header, while the two fields after it count the payload alone.
    // Stored and raw size are equal because nothing is compressed.
    put32(b, 32, uint32_t(payload.size() + 52));
    put32(b, 36, uint32_t(payload.size()));
    put32(b, 40, uint32_t(payload.size()));
    put32(b, 44, 0);
    put32(b, 48, count);
    return b;
}

// Builds one item as an 84-byte header followed by its data. The name starts at 20, which leaves
// 64 bytes for it; copying at most 63 keeps a closing zero. item("A", "12") has item size 86 and
// data size 2.
std::vector<uint8_t> item(const char* name, const std::string& data)
{
    std::vector<uint8_t> it(84 + data.size(), 0);
    std::memcpy(it.data(), "CSET", 4);
    put32(it, 8, uint32_t(84 + data.size()));
    put32(it, 12, 64);
    put32(it, 16, uint32_t(data.size()));
    std::strncpy(reinterpret_cast<char*>(it.data() + 20), name, 63);
    std::memcpy(it.data() + 84, data.data(), data.size());
    return it;
}

bool load(CSettingStore& store, const std::vector<uint8_t>& blob)
{
    return store.setSettings(reinterpret_cast<const char*>(blob.data()), long(blob.size()));
}

} // namespace

TEST(SettingStore, LookupsTakeTheLastItemOfAName)
{
    CSettingStore store;
    const char one = 1, two = 2;
    store.addData("A", &one, 1);
    store.addData("A", &two, 1);
    void* data = nullptr;
    long size = 0;
    store.getData("A", &data, size);
    ASSERT_EQ(size, 1);
    EXPECT_EQ(*static_cast<char*>(data), 2);
    // A failed lookup must overwrite both outputs, which still hold the result of the previous
    // one.
    store.getData("missing", &data, size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);

    // A name of 70 characters is found by its first 63 and also by its full length, so stored and
    // requested names have to be cut alike.
    const std::string longName(70, 'n');
    store.addData(longName.c_str(), &one, 1);
    EXPECT_TRUE(store.checkSetting(longName.substr(0, 63).c_str()));
    EXPECT_TRUE(store.checkSetting(longName.c_str()));

    // An item without data counts as not set, although it was added.
    store.addData("empty", nullptr, 0);
    EXPECT_FALSE(store.checkSetting("empty"));
    store.addString("PRESET_NAME", "Init");
    store.getData("PRESET_NAME", &data, size);
    // Four letters plus the closing zero, which addString stores as part of the data.
    EXPECT_EQ(size, 5);
}

TEST(SettingStore, RoundTripKeepsItemsAndOrder)
{
    CSettingStore store;
    EXPECT_TRUE(blobOf(store).empty()); // an empty store gives no blob
    store.addData("FX_DATA", "\x01\x02\x03", 3);
    store.addString("PRESET_NAME", "Warm Room");
    store.addData("FX_DATA", "\x04", 1);
    const auto blob = blobOf(store);
    // Fatal on purpose: the u32 reads below go up to byte 51 and have no bounds check.
    ASSERT_GE(blob.size(), 52u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data())), "ID_STORED_SETTING");
    EXPECT_EQ(u32(blob, 32), blob.size());
    // Three item headers take 252 bytes and the data 3 + 10 + 1, where 10 is "Warm Room" with its
    // zero. The raw size is therefore 266, whatever the compressed size is.
    EXPECT_EQ(u32(blob, 40), 3u * 84 + 3 + 10 + 1);
    EXPECT_EQ(u32(blob, 44), 1u);
    EXPECT_EQ(u32(blob, 48), 3u);

    CSettingStore copy;
    ASSERT_TRUE(load(copy, blob));
    EXPECT_EQ(copy.getItemCount(), 3);
    EXPECT_STREQ(copy.getString("PRESET_NAME"), "Warm Room");
    void* data = nullptr;
    long size = 0;
    copy.getData("FX_DATA", &data, size);
    ASSERT_EQ(size, 1);
    EXPECT_EQ(*static_cast<char*>(data), 4);
    // Saving the loaded copy must reproduce the blob byte for byte, which covers the item order
    // and the duplicate FX_DATA as well.
    EXPECT_EQ(blobOf(copy), blob);
}

TEST(SettingStore, ReadsItsOwnLastBlobBack)
{
    CSettingStore store;
    store.addString("PRESET_NAME", "Self");
    char* blob = nullptr;
    long size = 0;
    // Keeps the raw pointer instead of using blobOf, because a copy would hide the overlap between
    // source and target.
    store.getSettings(&blob, size);
    // The blob belongs to the store that is being replaced; it must be read before it is freed.
    ASSERT_TRUE(store.setSettings(blob, size));
    EXPECT_STREQ(store.getString("PRESET_NAME"), "Self");
}

// Text data without a closing zero must not be read past its end. It reads as "", which stays
// distinct from the null pointer for a missing name, and the rule holds for added and for loaded
// items.
TEST(SettingStore, UnterminatedTextReadsEmpty)
{
    CSettingStore store;
    store.addData("PRESET_NAME", "abc", 3);
    EXPECT_STREQ(store.getString("PRESET_NAME"), "");
    EXPECT_EQ(store.getString("nothing"), nullptr);
    CSettingStore loaded;
    ASSERT_TRUE(load(loaded, rawContainer(item("PRESET_NAME", "xyz"), 1)));
    EXPECT_STREQ(loaded.getString("PRESET_NAME"), "");
}

TEST(SettingStore, DamagedBlobsAreRejectedAndLeaveTheStoreEmpty)
{
    CSettingStore good;
    good.addData("FX_DATA", std::string(300, 'x').data(), 300);
    good.addString("PRESET_NAME", "P");
    const auto valid = blobOf(good);

    auto two = item("A", "12");
    auto three = item("B", "345");
    std::vector<uint8_t> payload = two;
    payload.insert(payload.end(), three.begin(), three.end());
    const auto raw = rawContainer(payload, 2);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
    };
    std::vector<Case> cases;
    // One byte less than the 52-byte header.
    cases.push_back({"shorter than the header", std::vector<uint8_t>(valid.begin(), valid.begin() + 51)});
    {
        auto b = valid;
        b[3] = 'X';
        cases.push_back({"another identifier", b});
    }
    {
        auto b = valid;
        // Both sizes rise together so that they still agree with each other and just the real blob
        // length contradicts them.
        put32(b, 36, u32(b, 36) + 1);
        put32(b, 32, u32(b, 32) + 1);
        cases.push_back({"stored size past the blob", b});
    }
    {
        auto b = valid;
        put32(b, 32, u32(b, 32) - 1);
        cases.push_back({"total size disagrees", b});
    }
    {
        auto b = valid;
        // The stream unpacks to 470 bytes (84 + 300 + 84 + 2), but the header now says 471.
        put32(b, 40, u32(b, 40) + 1);
        cases.push_back({"uncompress gives another length", b});
    }
    {
        auto b = valid;
        put32(b, 40, u32(b, 40) - 1);
        cases.push_back({"raw size too small for the stream", b});
    }
    {
        auto b = valid;
        // Byte 60 lies behind the 52-byte header, inside the compressed stream.
        b[60] ^= 0x55;
        cases.push_back({"corrupt stream", b});
    }
    {
        auto b = valid;
        put32(b, 44, 7);
        cases.push_back({"unknown compression", b});
    }
    {
        auto b = valid;
        // Deflate expands by roughly 1032 to 1 at best, so this short stream cannot yield
        // 2147483647 bytes.
        put32(b, 40, 0x7FFFFFFF);
        cases.push_back({"raw size no stream can reach", b});
    }
    {
        auto b = raw;
        put32(b, 52 + 8, 80);
        cases.push_back({"item size below the item header", b});
    }
    {
        auto b = raw;
        // The whole payload is 86 + 87 = 173 bytes.
        put32(b, 52 + 8, 5000);
        cases.push_back({"item size past the rest", b});
    }
    {
        auto b = raw;
        // An item size of 86 leaves 2 bytes of data, not 1.
        put32(b, 52 + 16, 1);
        cases.push_back({"data size does not match the item", b});
    }
    {
        auto b = raw;
        put32(b, 48, 3);
        cases.push_back({"more items counted than present", b});
    }
    {
        auto b = raw;
        put32(b, 48, 1);
        cases.push_back({"bytes left after the counted items", b});
    }
    cases.push_back({"null", {}});

    for (const auto& c : cases)
    {
        CSettingStore store;
        // The old item shows that a failed load clears the store rather than keeping what it held.
        store.addString("KEEP", "old");
        EXPECT_FALSE(load(store, c.blob)) << c.what;
        EXPECT_EQ(store.getItemCount(), 0) << c.what;
    }
    // The unedited raw container loads, so the rejections above come from the edits and not from
    // the way it was built.
    CSettingStore store;
    EXPECT_TRUE(load(store, raw));
    EXPECT_EQ(store.getItemCount(), 2);
}

TEST(SettingStore, RawContainerIsReadBack)
{
    // A writer whose compression failed stores the items raw with the compressed field 0.
    CSettingStore store;
    // The explicit length 4 keeps the closing zero in the string; without it the text would read
    // as "".
    ASSERT_TRUE(load(store, rawContainer(item("PRESET_NAME", std::string("Raw\0", 4)), 1)));
    EXPECT_STREQ(store.getString("PRESET_NAME"), "Raw");
}
