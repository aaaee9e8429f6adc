/*
 * Registers parameters in a manager, saves them as a binary chunk and loads them back, checking
 * which values move, which records are passed over and when listeners are told. Many tests share a
 * five-parameter fixture filled in table order, so one index serves for the row, the property and
 * the position in a value vector. Chunks come from the manager, from a helper that encodes records
 * directly, or from a Python script, and the malformed ones are mostly good chunks with a field or
 * byte overwritten. The last test follows changes across threads, from the setter to the listeners
 * that must wait for delivery.
 */
#include "core/params/ParameterChunk.h"
#include "core/params/PropertyManager.h"

#include "tests/params/ParamsTestSupport.h"

#include <climits>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using Arvo::CPropertyManager;
using Arvo::ParameterProperty;
using Arvo::ParameterPropertySetup;
using ParamsTest::RecordingListener;

namespace
{

// Hands each stored id back unchanged, so a load matches the ids exactly as they were saved, with
// no slot renumbering.
struct SameId : CPropertyManager::IIDConverter
{
    const char* convertID(const char* id) override { return id; }
};

// A small effect: four parameters of which the third is not automatable, then the shell's bypass.
const ParameterPropertySetup kRows[] = {
    {"#FX#kPad1FX0DelayTime", "DelayTime", "DelayTime", 0.01f, 1000.f, 137.f, 137.f, true, 0.f, 0, 0},
    {"#FX#kPad1FX0DelayFeedback", "Feedback", "DelayFB", 0.f, 1.f, 0.5f, 0.5f, true, 0.f, 1, 1},
    {"#FX#kPad1FX0DelayType", "Type", "DelayType", 0.f, 7.f, 3.f, 3.f, false, 0.f, 13, 2},
    {"_kInputGain", "Input Gain", "Input Gain", 0.f, 2.f, 1.f, 1.f, true, 0.f, 3, 0x0049474E},
    {"kBypass", "Bypass", "Bypass", 0.f, 1.f, 0.f, 0.f, true, 0.f, 8, 0x62797073},
};

struct Fixture
{
    Fixture()
    {
        for (const auto& row : kRows)
            manager.CreateProperty(&row);
    }
    std::vector<float> values() const
    {
        std::vector<float> out;
        for (int i = 0; i < manager.getPropertyCount(); ++i)
            out.push_back(manager.getProperty(i)->getCurrentValue());
        return out;
    }
    // v may be shorter than the property list, which leaves the rest alone, but not longer:
    // getProperty returns null past the end and the result is used unchecked.
    void set(const std::vector<float>& v)
    {
        for (size_t i = 0; i < v.size(); ++i)
            manager.getProperty(static_cast<int>(i))->setValue(v[i]);
    }
    // The length comes from getChunk because the bytes contain zeros, the first right after the
    // tag. The copy gives a test its own bytes to keep or alter while the manager goes on
    // changing.
    std::string chunk()
    {
        char* data = nullptr;
        long n = manager.getChunk(&data);
        return std::string(data, static_cast<size_t>(n));
    }
    bool read(const std::string& bytes)
    {
        SameId same;
        return manager.setChunkWithConverter(bytes.data(), bytes.size(), &same);
    }
    CPropertyManager manager;
};

// Hexadecimal text carries the exact float into the script's input, so the loaded values can be
// compared with ==.
std::string hexFloat(float v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(v));
    return buffer;
}

// Writes the low byte first, so 4096 becomes 00 10 00 00. It overwrites in place: the string must
// already reach at + 4.
void put32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i));
}

uint32_t get32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended where
    // char is signed, and would then set all the higher bits of v.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

// Builds a chunk without a manager, so a test can store ids that are not registered. Each record
// takes 64 bytes with the same value and a range of 0 to 1. The false argument stores the records
// as they are, which puts record k at offset 48 + k * 64.
std::string rawChunk(const std::vector<std::string>& ids, float value)
{
    std::vector<unsigned char> raw(ids.size() * 64);
    for (size_t i = 0; i < ids.size(); ++i)
        Arvo::encodeParameterRecord(raw.data() + i * 64, ids[i].c_str(), value, 0.f, 1.f);
    std::vector<unsigned char> out;
    Arvo::writeParameterChunk("ppCh", raw.data(), static_cast<uint32_t>(ids.size()), false, out);
    return std::string(out.begin(), out.end());
}

} // namespace

TEST(PropertyManager, RegistrationOrderAndAutomationIndices)
{
    Fixture f;
    CPropertyManager& m = f.manager;
    ASSERT_EQ(m.getPropertyCount(), 5);
    EXPECT_EQ(m.getAutomateAblePropertyCount(), 4);
    // Automation indices count the automatable rows alone. The third row gets -1 and the later
    // ones move up, so automation index 2 is property 3.
    const int64_t expected[] = {0, 1, -1, 2, 3};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(m.getProperty(i)->getID(), kRows[i].id);
        EXPECT_EQ(m.getProperty(i)->getAutomationIndex(), expected[i]);
    }
    EXPECT_EQ(m.getProperty_automateable(2), m.getProperty(3));
    EXPECT_EQ(m.getProperty_automateable(4), nullptr);
    EXPECT_EQ(m.getProperty_automateable(-1), nullptr);
    EXPECT_EQ(m.getProperty(-1), nullptr);
    EXPECT_EQ(m.getProperty(5), nullptr);
    // The numeric id is the last field of the setup row, a separate key from the text id.
    EXPECT_EQ(m.getPropertyByID(0x62797073), m.getProperty(4));
    EXPECT_EQ(m.getPropertyByID(77), nullptr);
    EXPECT_EQ(m.getProperty("_kInputGain"), m.getProperty(3));
    EXPECT_EQ(m.getProperty("_kInputGai"), nullptr);
    EXPECT_EQ(m.getProperty(static_cast<const char*>(nullptr)), nullptr);

    // The same id again yields the first property, unchanged.
    ParameterPropertySetup again = kRows[1];
    again.maximum = 50.f;
    EXPECT_EQ(m.CreateProperty(&again), m.getProperty(1));
    EXPECT_EQ(m.getPropertyCount(), 5);
    EXPECT_EQ(m.getProperty(1)->getMax(), 1.f);

    // A copy of a property is registered without the id check.
    ParameterProperty* copy = m.CreateProperty(m.getProperty(2));
    EXPECT_EQ(m.getPropertyCount(), 6);
    EXPECT_EQ(copy->getAutomationIndex(), -1);
    // Two properties now share this id, and the lookup still finds the earlier one.
    EXPECT_EQ(m.getProperty(kRows[2].id), m.getProperty(2));
}

TEST(PropertyManager, TextIdsCompareOnSixtyThreeCharacters)
{
    CPropertyManager m;
    // X and Y are the 64th characters, one past the part that is compared, so both ids count as
    // the same and the second registration returns the first property.
    const std::string base(63, 'a');
    ParameterPropertySetup row{"", "", "", 0.f, 1.f, 0.f, 0.f, true, 0.f, 1, 1};
    // The row stores a bare pointer, so the string needs a name of its own to outlive the
    // registration call.
    const std::string first = base + "X";
    row.id = first.c_str();
    ParameterProperty* p = m.CreateProperty(&row);
    const std::string second = base + "Y";
    row.id = second.c_str();
    EXPECT_EQ(m.CreateProperty(&row), p);
    EXPECT_EQ(m.getProperty(second.c_str()), p);
}

TEST(PropertyManager, ChunkRoundTripRestoresEveryValue)
{
    Fixture f;
    // Each value differs from its row's default (137, 0.5, 3, 1, 0), so the reset below moves them
    // all and a record that was not restored would show.
    const std::vector<float> saved{512.25f, 0.125f, 6.f, 0.5f, 1.f};
    f.set(saved);
    const std::string bytes = f.chunk();
    EXPECT_EQ(bytes.substr(0, 5), std::string("ppCh\0", 5));
    // The payload follows a 48-byte header. The fields checked are header size at 20, version at
    // 24, stored payload size at 32, raw size at 36, record size at 40 and record count at 44.
    // Five records of 64 bytes make a raw size of 320, and the stored size plus 48 must account
    // for the whole chunk.
    EXPECT_EQ(get32(bytes, 20), 48u);
    EXPECT_EQ(get32(bytes, 24), 4096u);
    EXPECT_EQ(get32(bytes, 28), 1u);
    EXPECT_EQ(get32(bytes, 32) + 48, bytes.size());
    EXPECT_EQ(get32(bytes, 36), 5u * 64);
    EXPECT_EQ(get32(bytes, 40), 64u);
    EXPECT_EQ(get32(bytes, 44), 5u);

    f.manager.setAllParamsToDefault();
    EXPECT_NE(f.values(), saved);
    ASSERT_TRUE(f.read(bytes));
    EXPECT_EQ(f.values(), saved);

    // Found after other data, without a converter and with a slot that does not renumber the shell ids.
    f.manager.setAllParamsToDefault();
    const std::string embedded = std::string(100, '\x01') + bytes;
    ASSERT_TRUE(f.manager.setChunk(embedded.data(), embedded.size(), -1, {}, nullptr));
    EXPECT_EQ(f.values(), saved);
}

TEST(PropertyManager, EmptyManagerWritesHeaderAndEmptyStream)
{
    CPropertyManager m;
    char* data = nullptr;
    // The 48-byte header is followed by 8 bytes of stream that hold no records. Loading it must
    // count as success, not as a missing payload.
    EXPECT_EQ(m.getChunk(&data), 56);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(m.setChunkWithConverter(data, 56, nullptr));
}

TEST(PropertyManager, UnmatchedRecordsSkippedAndValuesClamped)
{
    Fixture f;
    CPropertyManager other;
    // The first row shares its id with a fixture property but has a wider range, so 3 is a legal
    // value here and too large there. The second id has no match in the fixture; its record is
    // passed over and the load still succeeds.
    ParameterPropertySetup rows[] = {
        {"#FX#kPad1FX0DelayFeedback", "", "", -5.f, 5.f, 3.f, 0.f, true, 0.f, 1, 1},
        {"kSomethingElse", "", "", 0.f, 1.f, 0.7f, 0.f, true, 0.f, 1, 9},
    };
    for (const auto& r : rows)
        other.CreateProperty(&r);
    char* data = nullptr;
    long n = other.getChunk(&data);
    std::vector<float> before = f.values();
    ASSERT_TRUE(f.read(std::string(data, static_cast<size_t>(n))));
    before[1] = 1.f; // 3 clamped to the property's own range
    EXPECT_EQ(f.values(), before);
}

TEST(PropertyManager, SlotRenumberingExclusionsAndConverter)
{
    CPropertyManager m;
    ParameterPropertySetup rows[] = {
        {"#FX#kPad3FX0Gain", "", "", 0.f, 1.f, 0.f, 0.f, true, 0.f, 1, 1},
        {"_kOutputGain", "", "", 0.f, 2.f, 1.f, 1.f, true, 0.f, 3, 0x004F474E},
        {"kBypass", "", "", 0.f, 1.f, 0.f, 0.f, true, 0.f, 8, 0x62797073},
    };
    for (const auto& r : rows)
        m.CreateProperty(&r);
    // The stored pad id differs from the registered one, so 0.75 can reach property 0 only through
    // renumbering: kPad1 becomes kPad3. The other two ids contain no number and match as they
    // stand.
    const std::string bytes = rawChunk({"#FX#kPad1FX0Gain", "_kOutputGain", "kBypass"}, 0.75f);

    // Slot 3: the first non-zero number in each stored id becomes 3.
    ASSERT_TRUE(m.setChunk(bytes.data(), bytes.size(), 3, {0x62797073}, nullptr));
    EXPECT_EQ(m.getProperty(0)->getCurrentValue(), 0.75f);
    EXPECT_EQ(m.getProperty(1)->getCurrentValue(), 0.75f);
    EXPECT_EQ(m.getProperty(2)->getCurrentValue(), 0.f); // excluded

    // A converter takes the place of renumbering; an empty result skips the record.
    struct DropUnderscore : CPropertyManager::IIDConverter
    {
        const char* convertID(const char* id) override
        {
            if (id[0] == '_') return "";
            if (id[0] == '#') return "#FX#kPad3FX0Gain";
            return id;
        }
    } converter;
    const std::string second = rawChunk({"#FX#kPad9FX9Gain", "_kOutputGain", "kBypass"}, 0.25f);
    ASSERT_TRUE(m.setChunkWithConverter(second.data(), second.size(), &converter));
    EXPECT_EQ(m.getProperty(0)->getCurrentValue(), 0.25f);
    // Still 0.75 from the first load, because the converter's empty result skipped this record.
    // Property 2 does change this time, as this call passes no exclusion list.
    EXPECT_EQ(m.getProperty(1)->getCurrentValue(), 0.75f);
    EXPECT_EQ(m.getProperty(2)->getCurrentValue(), 0.25f);
}

TEST(PropertyManager, BulkLoadTellsEachListenerOnceAtTheEnd)
{
    Fixture f;
    // Sized once up front: the properties keep the listeners' addresses, and a vector that grew
    // later would move them.
    std::vector<RecordingListener> listeners(5);
    for (int i = 0; i < 5; ++i)
        f.manager.getProperty(i)->AddListener(&listeners[static_cast<size_t>(i)], false);
    f.set({1.f, 0.2f, 1.f, 0.1f, 1.f});
    const std::string bytes = f.chunk();
    // The set above already called the listeners, so the counts start again from 0.
    for (auto& l : listeners)
        l.calls = 0;

    f.manager.beginSetProgram();
    // The reset and the load change each property twice inside the bracket, since none of the
    // stored values equals its default. One call per listener at the end shows that the changes
    // were merged.
    f.manager.setAllParamsToDefault();
    ASSERT_TRUE(f.read(bytes));
    for (auto& l : listeners)
        EXPECT_EQ(l.calls, 0);
    f.manager.endSetProgram();
    for (auto& l : listeners)
        EXPECT_EQ(l.calls, 1);
    EXPECT_EQ(f.values(), (std::vector<float>{1.f, 0.2f, 1.f, 0.1f, 1.f}));
}

// Ids longer than the record's field are cut so the value fields behind them stay intact.
TEST(PropertyManager, LongIdsAreCutToTheRecordField)
{
    CPropertyManager m;
    // A record gives the id 52 bytes: 51 characters and a terminator. The remaining 12 of its 64
    // bytes hold value, minimum and maximum, so an uncut id of 63 characters would run over them.
    const std::string id(63, 'L');
    ParameterPropertySetup row{id.c_str(), "", "", 0.f, 10.f, 7.5f, 0.f, true, 0.f, 10, 1};
    m.CreateProperty(&row);
    char* data = nullptr;
    const long n = m.getChunk(&data);
    std::vector<Arvo::ParameterChunkRecord> records;
    // Parsing the bytes directly shows the stored id itself, which a load through the manager
    // would not reveal.
    ASSERT_TRUE(Arvo::parseParameterChunk(reinterpret_cast<unsigned char*>(data), static_cast<size_t>(n),
                                          "ppCh", {}, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::string(records[0].id), id.substr(0, 51));
    EXPECT_EQ(records[0].value, 7.5f);
    EXPECT_EQ(records[0].minimum, 0.f);
    EXPECT_EQ(records[0].maximum, 10.f);
}

// Every id the parameter tables form, filled with the widest numbers printf can put in the two
// fields, fits the 51 characters of a record, so each restores its own parameter.
TEST(PropertyManager, EveryTableIdFitsTheRecordField)
{
    // The longest name, CompressorSidechain with 19 characters, fits exactly: 8 for "#FX#kPad", 2
    // for "FX" and twice 11 for INT_MIN make 32, and 32 + 19 = 51. A longer name added here would
    // break the limit.
    static const char* const padNames[] = {"CompressorMix",
                                           "CompressorSidechain",
                                           "ComprssorAttack",
                                           "ComprssorAutoGain",
                                           "ComprssorRatio",
                                           "ComprssorRelease",
                                           "ComprssorThreshold",
                                           "DelayFBKill",
                                           "DelayFeedback",
                                           "DelayHPF",
                                           "DelayLOFI",
                                           "DelayLPF",
                                           "DelayMIX",
                                           "DelayQ",
                                           "DelaySwing",
                                           "DelayTime",
                                           "DelayTimeSynced",
                                           "DelayType",
                                           "DelayVDepth",
                                           "DistAlgorithm",
                                           "DistClipFilter",
                                           "DistLevel",
                                           "DistLevelB0",
                                           "DistLevelB1",
                                           "DistLevelB2",
                                           "DistMix",
                                           "DistPostGain",
                                           "DistPostGainB0",
                                           "DistPostGainB1",
                                           "DistPostGainB2",
                                           "DistSymmetry",
                                           "DistTone",
                                           "EQ1_Enable",
                                           "EQ1_Freq",
                                           "EQ1_Gain",
                                           "EQ1_Q",
                                           "EQ1_Type",
                                           "EQ2_Enable",
                                           "EQ2_Freq",
                                           "EQ2_Gain",
                                           "EQ2_Q",
                                           "EQ2_Type",
                                           "EQ3_Enable",
                                           "EQ3_Freq",
                                           "EQ3_Gain",
                                           "EQ3_Q",
                                           "EQ3_Type",
                                           "EQ4_Enable",
                                           "EQ4_Freq",
                                           "EQ4_Gain",
                                           "EQ4_Q",
                                           "EQ4_Type",
                                           "FreqB0B1",
                                           "FreqB1B2",
                                           "GatedRevTime",
                                           "HPFilter",
                                           "LimiterRelease",
                                           "MuteB0",
                                           "MuteB1",
                                           "MuteB2",
                                           "PhaserDepth",
                                           "PhaserFeedback",
                                           "PhaserGain",
                                           "PhaserMax",
                                           "PhaserMin",
                                           "PhaserMix",
                                           "PhaserOffset",
                                           "PhaserPhase",
                                           "PhaserSpeed",
                                           "PhaserSpeedSnc",
                                           "PhaserSpread",
                                           "PhaserStages",
                                           "PhaserSync",
                                           "Rev.PreDly",
                                           "ReverbDamp",
                                           "ReverbLPF",
                                           "ReverbMix",
                                           "ReverbModD",
                                           "ReverbTime",
                                           "ReverbWidth",
                                           "SoloB0",
                                           "SoloB1",
                                           "SoloB2",
                                           ""};
    static const char* const plainIds[] = {"_kInputGain",        "_kOutputGain",     "_kLimiterEnable",
                                           "_kLimiterRelease",   "kBypass",          "FlangerLFOSpeedSnc",
                                           "FlangerPhaseOutput", "FlangerLFODepth!", "RingModLFOStrth",
                                           "kEnvReleaseCurve",   "kEnvReleaseLevel"};

    CPropertyManager m;
    std::vector<std::string> ids;
    // INT_MIN prints widest, ten digits and a minus sign. The last pair stands for numbers of
    // ordinary width.
    const std::pair<int, int> widest[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {100, 99}};
    for (const char* name : padNames)
        for (auto [pad, index] : widest)
        {
            // The name becomes part of the format, so no entry of the table may contain a percent
            // sign.
            const std::string format = std::string("#FX#kPad%iFX%i") + name;
            char id[128];
            std::snprintf(id, sizeof id, format.c_str(), pad, index);
            ids.push_back(id);
        }
    for (const char* id : plainIds)
        ids.push_back(id);

    int numeric = 0;
    for (const std::string& id : ids)
    {
        EXPECT_LE(id.size(), 51u) << id;
        // The maximum of 1e6 keeps the index-based values below from being clamped, and numeric++
        // gives each row a numeric id of its own.
        ParameterPropertySetup row{id.c_str(), "", "", 0.f, 1e6f, 0.f, 0.f, true, 0.f, 10, numeric++};
        m.CreateProperty(&row);
    }
    // Registering an id twice returns the first property, so a full count proves that no two of
    // these ids were taken as equal.
    ASSERT_EQ(m.getPropertyCount(), static_cast<int>(ids.size()));
    // Each property gets a different value, so a record that restored the wrong one would show.
    // Starting at 1 avoids the default of 0, and whole numbers this small are exact in a float.
    for (int i = 0; i < m.getPropertyCount(); ++i)
        m.getProperty(i)->setValue(static_cast<float>(i + 1));
    char* data = nullptr;
    const long n = m.getChunk(&data);
    const std::string bytes(data, static_cast<size_t>(n));
    m.setAllParamsToDefault();
    SameId same;
    ASSERT_TRUE(m.setChunkWithConverter(bytes.data(), bytes.size(), &same));
    for (int i = 0; i < m.getPropertyCount(); ++i)
        EXPECT_EQ(m.getProperty(i)->getCurrentValue(), static_cast<float>(i + 1))
            << ids[static_cast<size_t>(i)];
}

// Malformed chunks: each is rejected whole and no parameter moves.
TEST(PropertyManager, MalformedChunksChangeNothing)
{
    Fixture f;
    f.set({512.25f, 0.125f, 6.f, 0.5f, 1.f});
    const std::string good = f.chunk();
    // Both records carry 0 while the fixture holds 1 and 0.5 for these ids, so applying either by
    // mistake would be noticed.
    const std::string raw = rawChunk({"kBypass", "_kInputGain"}, 0.f);
    const size_t stored = get32(good, 32);

    // make runs later, in the loop, and reads good, raw and stored by reference. Each case alters
    // its own copy, so the cases stay independent of one another.
    struct Case
    {
        const char* what;
        std::function<std::string()> make;
    } cases[] = {
        {"empty", [] { return std::string(); }},
        {"shorter than the tag", [] { return std::string("ppC"); }},
        {"tag without terminator at the end", [] { return std::string("xxppCh"); }},
        {"no tag",
         [&]
         {
             // Breaks the one tag in the data, so the search for it comes up empty.
             std::string s = good;
             s[2] = 'X';
             return s;
         }},
        {"short header", [&] { return good.substr(0, 47); }},
        {"payload cut", [&] { return good.substr(0, good.size() - 1); }},
        {"header size past the data",
         [&]
         {
             std::string s = good;
             put32(s, 20, 4096);
             return s;
         }},
        {"header size below 48",
         [&]
         {
             std::string s = good;
             // A header of 20 bytes would end before the size and count fields that the reader
             // needs.
             put32(s, 20, 20);
             return s;
         }},
        {"stored size past the data",
         [&]
         {
             std::string s = good;
             // One byte more than is there: the payload has to end within the data.
             put32(s, 32, stored + 1);
             return s;
         }},
        {"stored size huge",
         [&]
         {
             std::string s = good;
             // Adding 48 to this wraps to 32 in 32 bits, so a sum of that width would seem to fit
             // the data.
             put32(s, 32, 0xFFFFFFF0u);
             return s;
         }},
        {"record size not 64",
         [&]
         {
             std::string s = good;
             put32(s, 40, 32);
             return s;
         }},
        {"count one larger",
         [&]
         {
             std::string s = good;
             // Six records need 384 bytes while the raw size still says 320.
             put32(s, 44, 6);
             return s;
         }},
        {"count and raw size one larger",
         [&]
         {
             std::string s = good;
             // Count and raw size agree here at 384 bytes, so the fault shows only when the stream
             // yields 320.
             put32(s, 44, 6);
             put32(s, 36, 6 * 64);
             return s;
         }},
        {"count times 64 overflows to the raw size",
         [&]
         {
             std::string s = good;
             // 0x04000005 * 64 is 0x100000140, which wraps to 320 in 32 bits and would match the
             // raw size written below.
             put32(s, 44, 0x04000005u);
             put32(s, 36, 5 * 64);
             return s;
         }},
        {"count beyond any effect",
         [&]
         {
             std::string s = good;
             // The two fields agree without overflow, at 1 GiB of records, so comparing their
             // product is not enough to refuse this one.
             put32(s, 44, 0x01000000u);
             put32(s, 36, 0x40000000u);
             return s;
         }},
        {"raw size smaller than the stream",
         [&]
         {
             std::string s = good;
             // The fields agree on 256 bytes, but the stream still holds 320 and must not be cut
             // short or run past the buffer.
             put32(s, 44, 4);
             put32(s, 36, 4 * 64);
             return s;
         }},
        {"corrupted stream",
         [&]
         {
             std::string s = good;
             // XOR with a non-zero value is certain to change the byte, here in the middle of the
             // stream that starts at 48.
             s[48 + stored / 2] ^= 0x5A;
             return s;
         }},
        {"corrupted checksum",
         [&]
         {
             std::string s = good;
             // The records themselves are untouched; one flipped bit in the final byte has to be
             // enough for rejection.
             s[s.size() - 1] ^= 1;
             return s;
         }},
        {"version too new",
         [&]
         {
             std::string s = good;
             put32(s, 24, 0x1000000u);
             return s;
         }},
        {"version negative",
         [&]
         {
             std::string s = good;
             // Read as a signed number this is -1, which would pass a check against an upper limit
             // alone.
             put32(s, 24, 0xFFFFFFFFu);
             return s;
         }},
        {"raw stored larger than raw size",
         [&]
         {
             // The 64 extra bytes keep the stored size of 192 within the data, so what is left to
             // object to is the mismatch with the raw size of 128.
             std::string s = raw + std::string(64, '\0');
             put32(s, 32, 3 * 64);
             return s;
         }},
        {"raw stored smaller than raw size",
         [&]
         {
             std::string s = raw;
             // A payload stored as it is must be as long as the raw size; 64 bytes cover just one
             // of the two records.
             put32(s, 32, 64);
             return s;
         }},
        {"raw id without terminator",
         [&]
         {
             std::string s = raw;
             // Fills the whole id field of the second record. Reading it as a string would run on
             // into the value behind it, and the valid first record must not be applied either.
             std::memset(&s[48 + 64], 'k', 52);
             return s;
         }},
    };
    // Taken once for all cases, so a change that slipped through in one case also fails the later
    // ones.
    const std::vector<float> before = f.values();
    for (const Case& c : cases)
    {
        const std::string bytes = c.make();
        EXPECT_FALSE(f.read(bytes)) << c.what;
        EXPECT_EQ(f.values(), before) << c.what;
    }
    // The raw form itself is valid and read as written.
    EXPECT_TRUE(f.read(raw));
    EXPECT_EQ(f.manager.getProperty(3)->getCurrentValue(), 0.f);
    // A null pointer is refused even though the length claims 100 bytes.
    EXPECT_FALSE(f.manager.setChunkWithConverter(nullptr, 100, nullptr));
}

TEST(PropertyManager, ChunkAgreesWithIndependentPythonCodec)
{
    Fixture f;
    // The first and third values sit on the ends of their ranges, 0.01 and 7, and 0.01 has no
    // exact binary form, which tests the decoder's printed digits.
    f.set({0.01f, 0.3f, 7.f, 1.75f, 1.f});
    const std::string bytes = f.chunk();
    ParamsTest::TempDir dir;
    ParamsTest::writeFile(dir.file("ours.bin"), bytes);

    // Ours decoded by the reference.
    bool ok = false;
    auto lines = ParamsTest::splitLines(
        ParamsTest::runReference("ppch_reference.py", "decode '" + dir.file("ours.bin") + "'", "", ok));
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        const ParameterProperty* p = f.manager.getProperty(i);
        char id[64];
        char value[64], lo[64], hi[64];
        // The widths of 63 leave room for the terminator in each 64-byte buffer. Splitting on
        // blanks works because none of the fixture's ids contains one.
        ASSERT_EQ(
            std::sscanf(lines[static_cast<size_t>(i)].c_str(), "%63s %63s %63s %63s", id, value, lo, hi), 4);
        EXPECT_STREQ(id, p->getID());
        // Compared exactly, so the printed number needs enough digits to give the same float back.
        EXPECT_EQ(std::strtof(value, nullptr), p->getCurrentValue()) << id;
        EXPECT_EQ(std::strtof(lo, nullptr), p->getMin()) << id;
        EXPECT_EQ(std::strtof(hi, nullptr), p->getMax()) << id;
    }

    // The reference's chunk, behind other data and in both payload forms, read by ours.
    const std::vector<float> wanted{250.5f, 0.875f, 2.f, 0.25f, 0.f};
    std::string input;
    for (int i = 4; i >= 0; --i) // another order than ours, plus a record nobody has
        input +=
            std::string(kRows[i].id) + "\t" + hexFloat(wanted[static_cast<size_t>(i)]) + "\t0x0p+0\t0x1p+0\n";
    input += "#FX#kPad1FX0Unknown\t0x1p+0\t0x0p+0\t0x1p+0\n";
    for (const char* mode : {"--prefix 100", "--raw"})
    {
        // Without this reset the second mode could pass on the values that the first one loaded.
        f.manager.setAllParamsToDefault();
        ParamsTest::runReference("ppch_reference.py", "encode '" + dir.file("theirs.bin") + "' " + mode,
                                 input, ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(f.read(ParamsTest::readFile(dir.file("theirs.bin")))) << mode;
        EXPECT_EQ(f.values(), wanted) << mode;
    }
}

// The fuzzer's seeds must stay valid chunks, or the fuzzer starts from nothing.
TEST(PropertyManager, SeedCorpusHoldsValidChunks)
{
    const std::string folder = std::string(ZH_TEST_DIR) + "/corpus";
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    int seeds = 0;
    while (dirent* entry = readdir(dir))
    {
        // Skips the "." and ".." entries that readdir reports, along with hidden files.
        if (entry->d_name[0] == '.') continue;
        const std::string bytes = ParamsTest::readFile(folder + "/" + entry->d_name);
        std::vector<Arvo::ParameterChunkRecord> records;
        EXPECT_TRUE(Arvo::parseParameterChunk(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size(), "ppCh", {}, records))
            << entry->d_name;
        ++seeds;
    }
    closedir(dir);
    // An empty folder would pass the loop without a single check, so the count is tested as well.
    EXPECT_GE(seeds, 3);
}

// The hand-over: while processing runs, a change from another thread reaches the effect's own
// listeners (registered during set-up) only when the audio thread takes it, and the others at once;
// a bulk load is taken whole; once processing is off changes apply at once again.
TEST(PropertyManager, HandOverMovesEffectListenersToTheAudioThread)
{
    CPropertyManager registry;
    ParameterProperty* a = registry.CreateProperty(&kRows[0]);
    ParameterProperty* b = registry.CreateProperty(&kRows[1]);
    RecordingListener effect, editor;
    // Added before endEffectSetUp, which makes it one of the effect's listeners. The editor's is
    // added after that call and so is told at once from whichever thread sets the value.
    a->AddListener(&effect, false);
    b->AddListener(&effect, false);
    registry.handOver().endEffectSetUp();
    a->AddListener(&editor, false);

    registry.handOver().enterAudioThread(); // this thread processes; processing is on
    EXPECT_TRUE(registry.handOver().isProcessing());
    a->setValue(5.f); // on the audio thread itself: at once
    EXPECT_EQ(effect.calls, 1);

    // Joining before the checks makes the plain counters readable without a race. The editor has
    // now heard of 5 and 7, the effect of 5 alone.
    std::thread([&] { a->setValue(7.f); }).join();
    EXPECT_EQ(editor.calls, 2);
    EXPECT_EQ(effect.calls, 1);
    // The value itself changes at once; what waits is the call to the effect's listener.
    EXPECT_EQ(a->getCurrentValue(), 7.f);
    EXPECT_TRUE(registry.deliverPendingChanges());
    EXPECT_EQ(effect.calls, 2);
    EXPECT_EQ(effect.last, a);
    EXPECT_FALSE(registry.deliverPendingChanges()) << "nothing waits twice";

    std::thread(
        [&]
        {
            registry.beginSetProgram();
            a->setValue(9.f);
            b->setValue(0.25f);
            registry.endSetProgram();
            // Opened on top of the finished load, this one holds back the changes of both until it
            // is closed too.
            registry.beginSetProgram(); // a second load, still open
        })
        .join();
    EXPECT_FALSE(registry.deliverPendingChanges()) << "an open load holds everything back";
    EXPECT_EQ(effect.calls, 2);
    std::thread([&] { registry.endSetProgram(); }).join();
    EXPECT_TRUE(registry.deliverPendingChanges());
    // Two calls on top of the earlier two: the listener is attached to both properties, and each
    // had one change waiting.
    EXPECT_EQ(effect.calls, 4) << "each property once";

    // Nothing would collect waiting changes once processing has stopped, so the next set from
    // another thread calls the listener directly and brings the count to 5.
    registry.handOver().setProcessing(false);
    std::thread([&] { b->setValue(0.5f); }).join();
    EXPECT_EQ(effect.calls, 5);
}
