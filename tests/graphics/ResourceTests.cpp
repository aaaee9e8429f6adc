// Resource stores: an independent fixture read back exactly, damaged blobs refused, the build tool's
// blobs round-trip, and the fonts store compiled into the bundle carries the Debian faces.

#include "graphics/resources/CResourceStore.h"
#include "graphics/resources/CResourceStore2.h"
#include "graphics/resources/ResourceBlobs.h"
#include "graphics/resources/ResourceFormat.h"
#include "graphics/resources/Resources.h"
#include "tools/respack/ResourcePacker.h"

#include "tests/graphics/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <zlib.h>

using GraphicsTest::readFile;
using namespace ResourceFormat;

namespace
{

// What the Python script produced. Each blob's entries are kept in a vector, not a map, so order
// and repeated names survive.
struct Fixture
{
    std::string dir;
    // blob file -> (entry name -> expected bytes), in manifest order
    std::map<std::string, std::vector<std::pair<std::string, std::vector<uint8_t>>>> entries;
};

const Fixture& pythonFixture()
{
    // The static is initialised on the first call only, so the script runs once per test program
    // and all tests share its output.
    static Fixture f = []
    {
        Fixture out;
        out.dir = GraphicsTest::makeTempDir("resfix");
        // If the script fails, entries stays empty; ReadsThePythonFixtureBackExactly checks for
        // that and says so.
        if (!GraphicsTest::runPython(std::string(ZH_TEST_DIR) + "/make_resource_fixture.py", out.dir))
            return out;
        // The vectors returned by readFile() live until the end of this statement, by which time
        // the string has copied their bytes.
        std::istringstream manifest(
            std::string(reinterpret_cast<const char*>(readFile(out.dir + "/manifest.txt").data()),
                        readFile(out.dir + "/manifest.txt").size()));
        std::string line;
        while (std::getline(manifest, line))
        {
            // The fields are blob, entry name and number of the expected file. In a line with
            // fixture.res2, Case.txt and 3, the tabs are at 12 and 21, so the name is 21 - 12 - 1
            // = 8 characters from 13. Searching from both ends leaves everything between the outer
            // tabs to the name.
            const size_t a = line.find('\t'), b = line.rfind('\t');
            out.entries[line.substr(0, a)].push_back(
                {line.substr(a + 1, b - a - 1),
                 readFile(out.dir + "/expected/" + line.substr(b + 1) + ".bin")});
        }
        return out;
    }();
    return f;
}

std::vector<uint8_t> fixtureBlob(const std::string& name)
{
    return readFile(pythonFixture().dir + "/" + name);
}

// Copies an entry out and hands the store's buffer back at once, so callers have nothing to
// release. An empty entry and a missing one both give an empty vector; found tells them apart.
std::vector<uint8_t> fetch(const char* name, bool* found = nullptr)
{
    // An arbitrary non-zero start value, so the check in the null branch proves that GetResource()
    // sets the length to 0 when it fails.
    uint64_t length = 12345;
    uint8_t* buffer = GetResource(name, length);
    if (found) *found = buffer != nullptr;
    std::vector<uint8_t> out;
    if (buffer)
        out.assign(buffer, buffer + length);
    else
        EXPECT_EQ(length, 0u) << name;
    closeResource(buffer);
    return out;
}

// Inflates a RESOURCE2 index, lets the test change the records (or the header), and packs it again.
struct IndexEdit
{
    std::vector<uint8_t> records;
    int32_t count;
};

// Rebuilds the blob in three parts: everything up to and including the index header, the repacked
// index, and the data area copied unchanged. The edit can therefore damage single fields while the
// compression around them stays valid.
std::vector<uint8_t> editIndex(const std::vector<uint8_t>& blob, const std::function<void(IndexEdit&)>& edit)
{
    const int32_t indexOffset = readInt32(&blob[kHeaderIndexOffset]);
    const uint8_t* ih = &blob[indexOffset];
    const int32_t dataOffset = readInt32(ih + kIndexDataOffset);
    const int32_t packed = readInt32(ih + kIndexPackedLength);
    IndexEdit e;
    e.count = readInt32(ih + kIndexCount);
    // For uncompress(), length goes in as the room available and comes back as the bytes written;
    // the second resize cuts the slack off again.
    uLongf length = static_cast<uLongf>(e.count) * kEntrySize + kIndexSlack;
    e.records.resize(length);
    EXPECT_EQ(uncompress(e.records.data(), &length, ih + kIndexHeaderSize, static_cast<uLong>(packed)), Z_OK);
    e.records.resize(length);
    edit(e);
    // compressBound() gives the worst-case size for the buffer, and compress2() then sets
    // outLength to what was really used.
    uLongf outLength = compressBound(static_cast<uLong>(e.records.size()));
    std::vector<uint8_t> repacked(outLength);
    compress2(repacked.data(), &outLength, e.records.data(), static_cast<uLong>(e.records.size()), 6);
    repacked.resize(outLength);

    std::vector<uint8_t> out(blob.begin(), blob.begin() + indexOffset + kIndexHeaderSize);
    // nh points into out, so the header fields must be written before the inserts below, which may
    // move the vector's memory.
    uint8_t* nh = &out[indexOffset];
    // The repacked index may differ in length, so the data area may move. Its offset counts from
    // the start of the index, which is why indexOffset is added when the old data is copied below.
    writeInt32(nh + kIndexDataOffset, kIndexHeaderSize + static_cast<int32_t>(repacked.size()));
    // Derived from e.count and not from the size of the records. An edit that only raises the
    // count gives a header that agrees with itself but promises more than the stream holds.
    writeInt32(nh + kIndexUnpackedLength, e.count * kEntrySize);
    writeInt32(nh + kIndexPackedLength, static_cast<int32_t>(repacked.size()));
    writeInt32(nh + kIndexCount, e.count);
    out.insert(out.end(), repacked.begin(), repacked.end());
    out.insert(out.end(), blob.begin() + indexOffset + dataOffset, blob.end());
    return out;
}

// The selected store is global state. TearDown() also runs after a failed ASSERT, so a broken test
// does not leave its store selected for the next one.
class ResourceFacade : public ::testing::Test
{
protected:
    void TearDown() override { FreeResources(); }
};

} // namespace

TEST_F(ResourceFacade, ReadsThePythonFixtureBackExactly)
{
    const Fixture& f = pythonFixture();
    ASSERT_FALSE(f.entries.empty()) << "fixture script failed";
    for (const auto& [blobName, list] : f.entries)
    {
        SCOPED_TRACE(blobName);
        const std::vector<uint8_t> blob = fixtureBlob(blobName);
        ASSERT_FALSE(blob.empty());
        SetResourcePtr(blob.data(), blob.size());
        for (const auto& [name, expected] : list)
        {
            bool found = false;
            const std::vector<uint8_t> got = fetch(name.c_str(), &found);
            EXPECT_TRUE(found) << name;
            EXPECT_EQ(got, expected) << name;
        }
        // Closes the store while blob is still alive; the vector ends with this round of the loop.
        FreeResources();
    }
}

TEST_F(ResourceFacade, IndexOrderNamesAndLookupRules)
{
    const std::vector<uint8_t> blob = fixtureBlob("fixture.res2");
    SetResourcePtr(blob.data(), blob.size());
    ASSERT_EQ(GetNumberOfResources(), 6);
    EXPECT_STREQ(GetResourceName(0), "presets/Default Preset.fxPreset");
    EXPECT_STREQ(GetResourceName(5), "knob.png"); // the duplicate; lookups find the first
    // Valid indexes run from 0 to 5. The count itself and negative values give null.
    EXPECT_EQ(GetResourceName(6), nullptr);
    EXPECT_EQ(GetResourceName(-1), nullptr);

    // Starts as true, so the check after the lookup fails if fetch() does not write to it.
    bool found = true;
    // The store holds Case.txt and knob.png; a difference in case alone makes the lookup fail.
    EXPECT_TRUE(fetch("case.txt", &found).empty());
    EXPECT_FALSE(found);
    EXPECT_TRUE(fetch("knob.PNG", &found).empty());
    EXPECT_FALSE(found);
    uint64_t length = 99;
    EXPECT_EQ(GetResource(nullptr, length), nullptr);

    // An empty entry is found, with length 0.
    fetch("empty.bin", &found);
    EXPECT_TRUE(found);

    // Handing a buffer back twice releases it once (the sanitizer build would catch a second delete).
    uint8_t* b = GetResource("Case.txt", length);
    ASSERT_NE(b, nullptr);
    closeResource(b);
    closeResource(b);
    // A buffer still out when the store closes is released with it.
    EXPECT_NE(GetResource("Case.txt", length), nullptr);
}

TEST_F(ResourceFacade, NothingSelected)
{
    // -1 means that no store is selected. A store that was opened but refused its blob reports 0
    // instead, as DamagedIndexOpensAsAnEmptyStore expects.
    EXPECT_EQ(GetNumberOfResources(), -1);
    EXPECT_EQ(GetResourceName(0), nullptr);
    uint64_t length = 5;
    EXPECT_EQ(GetResource("x", length), nullptr);
    // Handing back null and closing when nothing is open must both pass without effect.
    closeResource(nullptr);
    FreeResources();
}

TEST_F(ResourceFacade, StoredEntryOfOddLengthUsesTheFirstPatternByteLast)
{
    // The tool scrambles; read the raw stored bytes back out of the blob to see the pattern.
    std::vector<ResPack::Entry> entries = {{"odd", {1, 2, 3}}};
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(ResPack::packBlob(entries, ResPack::Packing::Store, blob, error)) << error;
    ASSERT_GE(blob.size(), 3u);
    // The blob has a single entry and its data comes last, so the final three bytes are that entry
    // as stored.
    const uint8_t* raw = &blob[blob.size() - 3];
    EXPECT_EQ(raw[0], 1 ^ kStoredPattern[0]);
    EXPECT_EQ(raw[1], 2 ^ kStoredPattern[1]);
    EXPECT_EQ(raw[2], 3 ^ kStoredPattern[0]);
    // Applying the same XOR again restores the original bytes, so the facade must return 1, 2, 3.
    SetResourcePtr(blob.data(), blob.size());
    EXPECT_EQ(fetch("odd"), (std::vector<uint8_t>{1, 2, 3}));
}

// Every damage to the header or the index gives an empty store: nothing is read outside the blob.
TEST_F(ResourceFacade, DamagedIndexOpensAsAnEmptyStore)
{
    const std::vector<uint8_t> good = fixtureBlob("fixture.res2");
    ASSERT_FALSE(good.empty());
    // Builds an edit that overwrites one 32-bit field of one record. The inner lambda captures by
    // value because it is called after recordField has returned.
    auto recordField = [](size_t entry, size_t field, int32_t value)
    { return [=](IndexEdit& e) { writeInt32(&e.records[entry * kEntrySize + field], value); }; };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
    };
    std::vector<Case> cases;
    {
        // Each case starts from a fresh copy of the good blob, so it carries one kind of damage
        // only.
        std::vector<uint8_t> b = good;
        b[40] ^= 0xff; // inside the compressed index
        b[41] ^= 0x55;
        cases.push_back({"index stream damaged", b});
    }
    {
        std::vector<uint8_t> b = good;
        writeInt32(&b[kHeaderIndexOffset], static_cast<int32_t>(good.size()));
        cases.push_back({"index offset past the end", b});
    }
    {
        std::vector<uint8_t> b = good;
        writeInt32(&b[kHeaderIndexOffset], -8);
        cases.push_back({"negative index offset", b});
    }
    {
        std::vector<uint8_t> b = good;
        // In this fixture the index starts right behind the file header, so its fields are found
        // at kHeaderSize. 0x7fffff00 is only 255 below the largest int32, so adding an offset of
        // 256 or more to it in 32 bits would overflow.
        writeInt32(&b[kHeaderSize + kIndexPackedLength], 0x7fffff00);
        cases.push_back({"compressed index longer than the blob", b});
    }
    {
        std::vector<uint8_t> b = good;
        writeInt32(&b[kHeaderSize + kIndexDataOffset], 0x7fffff00);
        cases.push_back({"data offset past the end", b});
    }
    {
        std::vector<uint8_t> b = good;
        writeInt32(&b[kHeaderSize + kIndexUnpackedLength], 0x7fffffff);
        cases.push_back({"absurd unpacked index length", b});
    }
    // The index still inflates to six records while the header announces seven.
    cases.push_back({"more entries than records", editIndex(good, [](IndexEdit& e) { e.count += 1; })});
    cases.push_back({"negative count", editIndex(good, [](IndexEdit& e) { e.count = -1; })});
    cases.push_back({"entry offset past the data", editIndex(good, recordField(1, kEntryOffset, 1 << 20))});
    cases.push_back({"negative entry offset", editIndex(good, recordField(1, kEntryOffset, -4))});
    // For a stored entry the unpacked size is also the number of bytes taken from the blob, so it
    // must fit the data area. Record 0 is compressed, and there the packed length has to fit.
    cases.push_back(
        {"stored size past the data", editIndex(good, recordField(2, kEntryUnpackedSize, 1 << 20))});
    cases.push_back({"negative size", editIndex(good, recordField(2, kEntryUnpackedSize, -1))});
    cases.push_back(
        {"packed length past the data", editIndex(good, recordField(0, kEntryPackedLength, 1 << 20))});
    // The packed length stays valid here and only the claimed result is huge. Deflate expands by
    // roughly 1032 to 1 at most, so a claim of nearly 2 GiB from a small entry can be refused
    // without allocating it.
    cases.push_back(
        {"size beyond any inflation", editIndex(good, recordField(0, kEntryUnpackedSize, 0x7ffffff0))});
    // Fills the whole name field of record 3, leaving no zero byte; reading it as a C string would
    // run on into the fields behind it.
    cases.push_back(
        {"name without terminator",
         editIndex(good, [](IndexEdit& e) { std::memset(&e.records[3 * kEntrySize], 'x', kNameSize); })});
    cases.push_back({"truncated blob", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetResourcePtr(c.blob.data(), c.blob.size());
        // 0 and not -1: the blob is selected, but none of its entries are offered, not even the
        // undamaged ones.
        EXPECT_EQ(GetNumberOfResources(), 0);
        EXPECT_EQ(GetResourceName(0), nullptr);
        EXPECT_TRUE(fetch("Case.txt").empty());
        FreeResources();
    }
    // The unedited round trip of the editing helper still opens.
    const std::vector<uint8_t> same = editIndex(good, [](IndexEdit&) {});
    // Serves as the control for the table: editIndex() alone does no harm, so the refusals above
    // come from the edits.
    SetResourcePtr(same.data(), same.size());
    EXPECT_EQ(GetNumberOfResources(), 6);
}

TEST_F(ResourceFacade, DamagedCompressedEntryGivesNullButKeepsTheStore)
{
    std::vector<uint8_t> blob = fixtureBlob("fixture.res2");
    // The first entry in the data area is the compressed preset: break its stream.
    const int32_t dataStart = kHeaderSize + readInt32(&blob[kHeaderSize + kIndexDataOffset]);
    // Changes bytes 2 to 17 of the entry. The first two, where a zlib stream has its header, stay
    // as they are, so the fault lies in the compressed data itself.
    for (int i = 0; i < 16; ++i)
        blob[static_cast<size_t>(dataStart + 2 + i)] ^= 0xA5;
    SetResourcePtr(blob.data(), blob.size());
    // The index is intact, so opening succeeds with all six entries; the damage only shows when
    // this entry is fetched, and the others stay readable.
    EXPECT_EQ(GetNumberOfResources(), 6);
    bool found = true;
    EXPECT_TRUE(fetch("presets/Default Preset.fxPreset", &found).empty());
    EXPECT_FALSE(found);
    EXPECT_EQ(fetch("Case.txt").size(), 32u);
}

TEST_F(ResourceFacade, LegacyBlobsThatLieAreRefusedOrCutShort)
{
    const std::vector<uint8_t> good = fixtureBlob("legacy_stored.res");
    ASSERT_FALSE(good.empty());
    // Used directly and not through the facade, because the test needs the result codes of
    // loadResources(): 0 for a loaded blob and 2 for a refused one.
    Arvo::Resource::CResourceStore store;
    {
        std::vector<uint8_t> b = good;
        EXPECT_EQ(store.loadResources(b.data(), b.size()), 0);
        EXPECT_EQ(store.getNumResources(), 3);
        const uint8_t* data = nullptr;
        EXPECT_EQ(store.getResource("a", data), 1);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data[0], 'x');
        // data still points at entry a from the call above, so the null check after this shows
        // that a failed lookup clears it.
        EXPECT_EQ(store.getResource("nothing", data), 0);
        EXPECT_EQ(data, nullptr);
        EXPECT_STREQ(store.getResourceName(2)->name, "presets/p1.fxPreset");
    }
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        int result;
    };
    // The second column is a byte offset into the 32-byte header, the third the value written
    // there. 4097 is the first value above the limit.
    const Case header[] = {
        {"payload past the end", 24, 1 << 20, 2}, {"negative payload offset", 12, -1, 2},
        {"limit field over 4096", 16, 4097, 2},   {"stored payload longer than unpacked", 28, 10, 2},
        {"negative unpacked length", 28, -5, 2},
    };
    for (const Case& c : header)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        writeInt32(&b[c.at], c.value);
        // The same store object is used throughout and held three resources before the first case,
        // so a refused blob must also clear what was loaded earlier.
        EXPECT_EQ(store.loadResources(b.data(), b.size()), c.result);
        EXPECT_EQ(store.getNumResources(), 0);
    }
    // One byte less than the 32-byte header.
    std::vector<uint8_t> shortBlob(good.begin(), good.begin() + 31);
    EXPECT_EQ(store.loadResources(shortBlob.data(), shortBlob.size()), 2);

    // A chunk whose step would not move the walk forward ends it (instead of looping for ever).
    std::vector<uint8_t> payload(good.begin() + 32, good.end());
    // The payload is stored scrambled, so it is unscrambled for the edit and scrambled again
    // afterwards. Its length does not change, and the old header can be put in front of it as it
    // is.
    legacyUnscramble(payload.data(), payload.size());
    writeInt32(&payload[1001 + 280 + kChunkStepOffset], 0);
    legacyScramble(payload.data(), payload.size());
    std::vector<uint8_t> looping(good.begin(), good.begin() + 32);
    looping.insert(looping.end(), payload.begin(), payload.end());
    EXPECT_EQ(store.loadResources(looping.data(), looping.size()), 0);
    // The blob still counts as loaded. Of the three entries only the one met before the walk ended
    // is left.
    EXPECT_EQ(store.getNumResources(), 1);
}

TEST_F(ResourceFacade, PackerBlobsRoundTripWithEveryPacking)
{
    std::vector<ResPack::Entry> entries;
    // The entries are added out of order on purpose, to show that the packer sorts them.
    entries.push_back({"z/last.bin", std::vector<uint8_t>(9000, 7)});
    entries.push_back({"a.txt", {'h', 'i'}});
    std::vector<uint8_t> noise(5000);
    // Spreads the index over the byte range in a repeatable way: 1 gives 187 and 2 gives 119. This
    // is the counterpart to the 9000 equal bytes above, which compress very well.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    entries.push_back({"presets/Default Preset.fxPreset", noise});
    entries.push_back({"empty", {}});
    for (ResPack::Packing packing :
         {ResPack::Packing::Automatic, ResPack::Packing::Compress, ResPack::Packing::Store})
    {
        std::vector<uint8_t> blob;
        std::string error;
        ASSERT_TRUE(ResPack::packBlob(entries, packing, blob, error)) << error;
        SetResourcePtr(blob.data(), blob.size());
        // The count matters for the entry named empty, because fetch() returns an empty vector for
        // a missing entry too.
        ASSERT_EQ(GetNumberOfResources(), 4);
        EXPECT_STREQ(GetResourceName(0), "a.txt"); // sorted by name
        EXPECT_STREQ(GetResourceName(3), "z/last.bin");
        for (const ResPack::Entry& e : entries)
            EXPECT_EQ(fetch(e.name.c_str()), e.data) << e.name;
        FreeResources();
    }
    std::vector<uint8_t> blob;
    std::string error;
    entries.push_back({"a.txt", {}});
    // The packer refuses a repeated name even though the store can open a blob that has one, as
    // the fixture with two knob.png entries shows.
    EXPECT_FALSE(ResPack::packBlob(entries, ResPack::Packing::Automatic, blob, error));
    // A name of 256 characters is too long for the packer.
    EXPECT_FALSE(ResPack::packBlob({{std::string(256, 'n'), {}}}, ResPack::Packing::Automatic, blob, error));
}

TEST_F(ResourceFacade, PackerReadsFoldersAndEmitsSource)
{
    const std::string dir = GraphicsTest::makeTempDir("pack");
    std::filesystem::create_directories(dir + "/presets/.hidden");
    GraphicsTest::writeFile(dir + "/presets/One.fxPreset", {1, 2, 3});
    // Files in a folder whose name starts with a dot are skipped, and so are dot files such as
    // .gitkeep below. Neither may appear in the list of names.
    GraphicsTest::writeFile(dir + "/presets/.hidden/skip", {9});
    GraphicsTest::writeFile(dir + "/.gitkeep", {});
    GraphicsTest::writeFile(dir + "/back.png", {4, 5});
    std::vector<ResPack::Entry> entries;
    std::string error;
    ASSERT_TRUE(ResPack::collectFolder(dir, entries, error)) << error;
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    // Sorted here so that the comparison does not depend on the order in which the folder was
    // read.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"back.png", "presets/One.fxPreset"}));
    EXPECT_FALSE(ResPack::collectFolder(dir + "/missing", entries, error));

    const std::string source = ResPack::emitSource({'R', '"', '\\', 0, '7', 200}, "kResource");
    // Six bytes need an array of seven, because the data is written as a string literal and its
    // terminating zero needs room. The size constant below still says 6.
    EXPECT_NE(source.find("alignas(16) const unsigned char kResource[7] ="), std::string::npos);
    // Escapes have three octal digits, and 200 becomes 310 (3 * 64 + 8). The zero must be written
    // as 000: a shorter escape followed by the character 7 would be read as one escape with the
    // value 7.
    EXPECT_NE(source.find("\"R\\042\\134\\0007\\310\""), std::string::npos);
    EXPECT_NE(source.find("const unsigned long kResource_size = 6ul;"), std::string::npos);
}

// The fonts store compiled by the build carries the two Liberation Sans faces under the names asked for.
TEST_F(ResourceFacade, FontsStoreCarriesTheDebianFaces)
{
    const std::vector<uint8_t> regular = readFile(ZH_FONT_REGULAR);
    const std::vector<uint8_t> bold = readFile(ZH_FONT_BOLD);
    // Stops with a clear message when the font package is not installed, before the comparisons
    // below.
    ASSERT_GT(regular.size(), 10000u) << "fonts-liberation missing";
    SetResourcePtr(kFonts2, kFonts2_size);
    // Exactly the two faces fetched below, so a file added to the fonts store makes this check
    // fail.
    EXPECT_EQ(GetNumberOfResources(), 2);
    EXPECT_EQ(fetch("arial.ttf"), regular);
    EXPECT_EQ(fetch("arialbd.ttf"), bold);
}
