// Drives every built bundle the way an AAX host does, through dlopen and the exported entry glue only.
#include "tests/hosts/AaxHost.h"
#include "tests/hosts/BundleList.h"
#include "tests/hosts/HostTestSupport.h"
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace ZhAaxTest;
using ZhTest::Stereo;

namespace
{
// The stem values expected in component properties 51 (input) and 52 (output) by the first test's
// table.
constexpr uint32_t kMono = 1, kStereo = 0x10002;
constexpr int kFrames = 512;
// The one bundle whose components are expected to carry property 116 and a side-chain field; the
// side-chain test at the end uses it too.
const char* const kSideChainBundle = "Squeezel";

// The framework's rule for host names, in one left-to-right pass: at each place the deletable characters
// are tried in the order blank, a, e, i, o, u, and the character that moves in is tried only against the
// ones after the match; it stops as soon as the text fits.
std::string shortened(std::string s, std::size_t length)
{
    // The order of this list matters, because after a deletion the loop goes on with the next
    // entry and does not start again. With length 1, "aeb" loses the a, then the e that moved in,
    // and gives "b"; "aab" loses one a and gives "ab", since a has already been tried at that
    // place.
    const char deletable[] = {' ', 'a', 'e', 'i', 'o', 'u'};
    // Capitals and consonants are kept, so the result can stay longer than asked: "PssThrough
    // (AAX)" cut to 12 ends as "PssThrgh(AAX)", 13 characters, when the deletable ones run out.
    for (std::size_t pos = 0; pos < s.size() && s.size() > length; ++pos)
        for (char c : deletable)
            if (pos < s.size() && s[pos] == c)
            {
                // Erasing the last character leaves pos at the end of the text while the inner
                // loop still has letters to try, hence the bounds test repeated in the condition
                // above.
                s.erase(pos, 1);
                if (s.size() <= length) return s;
            }
    return s;
}

// A repeatable stereo test signal. The channels differ in level, rate and phase, so swapped or
// duplicated channels show up in a comparison, and the seed shifts the start: by 100 samples on
// the left and 70 on the right for each step.
struct Signal
{
    std::vector<float> l, r;
    explicit Signal(int n, int seed = 1) : l(n), r(n)
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = 0.4f * std::sin(0.013f * (i + seed * 100));
            r[i] = 0.3f * std::cos(0.021f * (i + seed * 70));
        }
    }
};

// The stereo component's output for `blocks` blocks of a fixed input signal.
std::vector<float> render(Instance& instance, int blocks)
{
    // Samples are collected block by block, 512 left then 512 right, so six blocks give 6144
    // floats. Two results can be compared as a whole if both were made with the same block count.
    std::vector<float> all;
    for (int b = 0; b < blocks; ++b)
    {
        // The block number is the seed, so each block differs, yet every call feeds the same
        // sequence. The left channel moves on by 100 samples per block and not by 512, so the
        // signal jumps at block borders; that is harmless for comparing two instances given the
        // same input.
        Signal s(kFrames, b);
        float* in[2] = {s.l.data(), s.r.data()};
        Stereo out(kFrames);
        instance.process(in, out.get(), kFrames);
        all.insert(all.end(), out.left.begin(), out.left.end());
        all.insert(all.end(), out.right.begin(), out.right.end());
    }
    return all;
}

// False for a NaN or an infinity anywhere. A bytewise comparison alone would accept two outputs
// holding identical NaNs.
bool allFinite(const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// The bundle loaded through its entry glue and one instance of its effect.
bool openWithInstance(Module& m, const std::string& bundle, Instance& p)
{
    // A load error is recorded here with its message, and false goes back so that the caller's
    // ASSERT ends the test. Callers declare the module before the instance: locals are destroyed
    // in reverse order, so the instance goes while its bundle is still loaded.
    std::string error;
    if (!m.open(bundleBinary(bundle), error))
    {
        ADD_FAILURE() << error;
        return false;
    }
    return m.effect() != nullptr && p.create(*m.effect());
}

// Settings away from the defaults for every parameter but the bypass, rising from `from` to `to` in
// parameter order (interlocked splits stay apart).
void moveParameters(Instance& instance, double from, double to)
{
    // The value for place j is from + (to - from) * j / count. With 0.2 to 0.8 and six parameters,
    // place 0 gets 0.2, place 3 gets 0.5 and place 5 gets 0.7, so `to` itself is not reached.
    const auto ids = instance.parameterIds();
    for (std::size_t j = 0; j < ids.size(); ++j)
    {
        // The bypass keeps its value but still takes up its place j, so the other values do not
        // depend on skipping it.
        if (ids[j] == "kBypass") continue;
        EXPECT_EQ(instance.set(ids[j], from + (to - from) * j / ids.size()), AAX_SUCCESS) << ids[j];
    }
}
} // namespace

// Checks what a bundle registers with the host against values worked out here from the bundle's
// own full name and its four-character code. The later tests depend on the component ids and field
// indexes fixed here.
TEST(AaxBundles, EveryBundleDescribesOneEffectWithThreeComponents)
{
    const auto bundles = ZhTest::builtBundles();
    // Without this an empty list would let every per-bundle loop in these tests pass without
    // checking anything.
    ASSERT_FALSE(bundles.empty());
    for (const auto& [bundle, code] : bundles)
    {
        SCOPED_TRACE(bundle);
        Module m;
        std::string error;
        ASSERT_TRUE(m.open(bundleBinary(bundle), error)) << error;
        EXPECT_EQ(m.describeResult, AAX_SUCCESS);
        // Starts at zero so that the check below shows the call really wrote a version.
        uint64_t version = 0;
        EXPECT_EQ(m.sdkVersion(&version), ACF_OK);
        EXPECT_NE(version, 0u);
        EXPECT_EQ(m.sdkVersion(nullptr), ACF_E_INVALIDARG);
        // Starts as a non-null pointer, so the null found afterwards proves that the refused
        // request cleared it.
        void* factory = &m;
        EXPECT_EQ(m.classFactory(&m.host, "any", "any", &factory), ACF_E_CLASSNOTREG);
        EXPECT_EQ(factory, nullptr);
        // No instance exists yet, so unloading is allowed; the parameter test below expects the
        // opposite answer while one is alive.
        EXPECT_EQ(m.canUnloadNow(&m.host), ACF_OK);

        const Collection& c = m.host.collection;
        ASSERT_EQ(c.effects.size(), 1u);
        const EffectDescriptor& e = *c.effects[0].second;
        // The full name followed by five shortened forms, one for each entry of `lengths`.
        ASSERT_EQ(e.names.size(), 6u);
        const std::string suffix = " (AAX)";
        ASSERT_GT(e.names[0].size(), suffix.size());
        ASSERT_EQ(e.names[0].substr(e.names[0].size() - suffix.size()), suffix);
        const std::string name = e.names[0].substr(0, e.names[0].size() - suffix.size());
        // Each short name is made from the one before, not from the full name. The results can
        // differ, since every new pass starts again at the first character and can delete a letter
        // that the previous pass stepped over.
        std::string running = e.names[0];
        const std::size_t lengths[] = {24, 16, 12, 8, 4};
        for (int i = 0; i < 5; ++i)
        {
            running = shortened(running, lengths[i]);
            EXPECT_EQ(e.names[i + 1], running);
        }
        // The effect id is a prefix plus the name in lower case with blanks turned into
        // underscores, so the name "PassThrough" ends the id as "passthrough". The cast to
        // unsigned char is needed because tolower is undefined for negative values other than EOF.
        std::string effectId = "com.tollan." + name;
        for (char& ch : effectId)
            ch = ch == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(c.effects[0].first, effectId);
        EXPECT_EQ(e.categories, std::vector<uint32_t>{0u});
        EXPECT_EQ(c.manufacturer, "Tollan");
        EXPECT_EQ(c.packageNames, std::vector<std::string>{name});
        EXPECT_EQ(c.packageVersion, 1u);
        ASSERT_TRUE(e.procedures.count(AAX_eProcPtrID_Create_EffectParameters));
        EXPECT_EQ(e.procedures.count(AAX_eProcPtrID_Create_EffectGUI), 1u) << "the editor's creation procedure";

        // The bundle's code read as a number whose lowest byte is the last character, so adding 1
        // or 2 steps that character: "Xcvl" is followed by "Xcvm" and "Xcvn".
        const uint32_t id = fourCC(code);
        const bool side = bundle == kSideChainBundle;
        // Row k belongs to component id + k. The other tests rely on this order: id is mono to
        // mono, id + 1 mono to stereo and id + 2 stereo to stereo.
        const uint32_t stems[3][2] = {{kMono, kMono}, {kMono, kStereo}, {kStereo, kStereo}};
        ASSERT_EQ(e.components.size(), 3u);
        for (int k = 0; k < 3; ++k)
        {
            SCOPED_TRACE(k);
            const Component& comp = e.components[k];
            // Compared as an ordered list, so a property that is added in another place fails just
            // like a wrong value.
            std::vector<std::pair<int32_t, int32_t>> expected = {{11, static_cast<int32_t>(fourCC("bAud"))},
                                                                 {12, static_cast<int32_t>(id)},
                                                                 {60, 1}};
            // The extra property has to come between 60 and 51 to match the order in which the
            // bundle adds them.
            if (side) expected.push_back({116, 1});
            expected.push_back({51, static_cast<int32_t>(stems[k][0])});
            expected.push_back({52, static_cast<int32_t>(stems[k][1])});
            expected.push_back({13, static_cast<int32_t>(id + k)});
            EXPECT_EQ(comp.properties, expected);
            EXPECT_NE(comp.process, nullptr);
            EXPECT_TRUE(comp.auxStems.empty());
            // The position of a field is its index in the context record that the process
            // procedure reads. The tests below fill record[1] and record[2] by these numbers and
            // reach the instance through field 8.
            ASSERT_EQ(comp.fields.size(), 9u);
            EXPECT_EQ(comp.fields.at(0).kind, Field::DataIn);
            EXPECT_EQ(comp.fields.at(0).bytes, 4);
            EXPECT_EQ(comp.fields.at(1).kind, Field::AudioIn);
            EXPECT_EQ(comp.fields.at(2).kind, Field::AudioOut);
            // Index 3 is taken in every bundle, by the side-chain or else by a 4-byte private
            // field, so fields 4 to 8 have the same index with and without a side-chain.
            EXPECT_EQ(comp.fields.at(3).kind, side ? Field::SideChain : Field::Private);
            if (!side)
            {
                EXPECT_EQ(comp.fields.at(3).bytes, 4);
            }
            EXPECT_EQ(comp.fields.at(4).kind, Field::BufferLength);
            EXPECT_EQ(comp.fields.at(5).kind, Field::SampleRate);
            EXPECT_EQ(comp.fields.at(6).kind, Field::Private);
            EXPECT_EQ(comp.fields.at(7).kind, Field::Midi);
            EXPECT_EQ(comp.fields.at(7).nodeType, AAX_eMIDINodeType_Transport);
            EXPECT_EQ(comp.fields.at(7).name, "Transport");
            EXPECT_EQ(comp.fields.at(7).channelMask, 0xFFFFu);
            EXPECT_EQ(comp.fields.at(8).kind, Field::Private);
            // Room for one 64-bit address: this field holds the pointer to the instance, as the
            // later tests on field 8 show.
            EXPECT_EQ(comp.fields.at(8).bytes, 8);
        }
        // The checks above derive what they expect from the bundle's own name and code. These
        // literals pin one bundle down independently, and with it the way component ids are
        // counted.
        if (bundle == "Convolva")
        {
            EXPECT_EQ(e.names[0], "Convolva (AAX)");
            EXPECT_NE(m.component(fourCC("Xcvl")), nullptr);
            EXPECT_NE(m.component(fourCC("Xcvm")), nullptr);
            EXPECT_NE(m.component(fourCC("Xcvn")), nullptr);
        }
    }
}

TEST(AaxBundles, ParametersTheirTextsAndTheMasterBypass)
{
    for (const auto& [bundle, code] : ZhTest::builtBundles())
    {
        SCOPED_TRACE(bundle);
        Module m;
        Instance p;
        ASSERT_TRUE(openWithInstance(m, bundle, p));
        // The counterpart of the check made before any instance existed: the live instance must
        // keep the host from unloading the bundle.
        EXPECT_EQ(m.canUnloadNow(&m.host), ACF_FALSE) << "an instance is alive";
        char bypass[64] = {};
        ASSERT_EQ(p.effect->GetMasterBypassParameter(bypass, sizeof(bypass)), AAX_SUCCESS);
        EXPECT_STREQ(bypass, "kBypass") << "the framework's bypass is the master bypass";
        const auto ids = p.parameterIds();
        ASSERT_GE(ids.size(), 5u);
        int bypassCount = 0;
        for (const std::string& id : ids)
        {
            SCOPED_TRACE(id);
            EXPECT_NE(id, "MasterBypassID");
            EXPECT_LE(id.size(), 31u);
            // Adds one for a match and zero otherwise; the check after the loop wants exactly one
            // bypass.
            bypassCount += id == "kBypass";
            char name[128] = {};
            ASSERT_EQ(p.effect->GetParameterName(id.c_str(), name, sizeof(name)), AAX_SUCCESS);
            // An id is the parameter's name cut to 31 characters, so a name of 31 or fewer is its
            // own id.
            EXPECT_EQ(id, std::string(name).substr(0, 31));
            // The three starting values are the opposite of what is expected, so a call that
            // reports success without writing its result is caught.
            int32_t steps = 0;
            AAX_EParameterType type = AAX_eParameterType_Discrete;
            bool automatable = false;
            ASSERT_EQ(p.effect->GetParameterNumberOfSteps(id.c_str(), &steps), AAX_SUCCESS);
            ASSERT_EQ(p.effect->GetParameterType(id.c_str(), &type), AAX_SUCCESS);
            ASSERT_EQ(p.effect->GetParameterIsAutomatable(id.c_str(), &automatable), AAX_SUCCESS);
            EXPECT_EQ(steps, 128);
            EXPECT_EQ(type, AAX_eParameterType_Continuous);
            EXPECT_TRUE(automatable);
            // The display text is the current normalised value with two decimals, so 0.25 reads
            // "0.25".
            char expected[32];
            std::snprintf(expected, sizeof(expected), "%.2f", p.value(id));
            EXPECT_EQ(p.text(id), expected);
            // Starts outside the range of a normalised value, so an untouched result cannot pass.
            double parsed = -1;
            ASSERT_EQ(p.effect->GetParameterValueFromString(id.c_str(), &parsed, "0.25"), AAX_SUCCESS);
            EXPECT_NEAR(parsed, 0.25, 1e-6);
            EXPECT_EQ(p.effect->GetParameterValueFromString(id.c_str(), &parsed, "loud"),
                      AAX_ERROR_INVALID_STRING_CONVERSION);
            char text[32] = {};
            // Formats a value that is passed in, which need not be the parameter's current one.
            ASSERT_EQ(p.effect->GetParameterStringFromValue(id.c_str(), 0.5, text, sizeof(text)), AAX_SUCCESS);
            EXPECT_STREQ(text, "0.50");
        }
        EXPECT_EQ(bypassCount, 1);
        ASSERT_EQ(p.set(ids[0], 0.25), AAX_SUCCESS);
        EXPECT_NEAR(p.value(ids[0]), 0.25, 1e-6);
        EXPECT_EQ(p.text(ids[0]), "0.25");
        // An update marked as coming from a chunk is accepted but has no effect. 0.9 is far enough
        // from the 0.25 set above to show it if it were applied.
        EXPECT_EQ(p.set(ids[0], 0.9, AAX_eUpdateSource_Chunk), AAX_SUCCESS);
        EXPECT_NEAR(p.value(ids[0]), 0.25, 1e-6) << "values a chunk names are not applied one by one";
        EXPECT_EQ(p.set("no such id", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ(p.text("no such id"), "<none>");
        // The framework's bypass is "kBypass", so this id must be as unknown as an invented one.
        EXPECT_EQ(p.set("MasterBypassID", 1.0), AAX_ERROR_INVALID_PARAMETER_ID);
    }
}

// Saves a chunk from one instance, restores it into a second one left at its defaults and compares
// first the parameter values and then the rendered samples, which also covers state that no
// parameter shows.
TEST(AaxBundles, EveryLayoutProcessesAndTheChunkRestoresTheSameOutput)
{
    for (const auto& [bundle, code] : ZhTest::builtBundles())
    {
        SCOPED_TRACE(bundle);
        Module m;
        std::string error;
        ASSERT_TRUE(m.open(bundleBinary(bundle), error)) << error;
        const uint32_t id = fourCC(code);
        Instance a, b;
        ASSERT_TRUE(a.create(*m.effect()));
        ASSERT_TRUE(b.create(*m.effect()));
        moveParameters(a, 0.2, 0.8);
        std::vector<char> chunk = a.saveChunk();
        ASSERT_FALSE(chunk.empty());
        const auto* record = reinterpret_cast<const AAX_SPlugInChunk*>(chunk.data());
        EXPECT_EQ(record->version, 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->name)), "ArvoOSChunk");
        // The rest of the fixed-size name field must be zero, not leftover memory.
        for (std::size_t i = std::strlen("ArvoOSChunk"); i < sizeof(record->name); ++i)
            ASSERT_EQ(record->name[i], 0);
        ASSERT_EQ(b.restoreChunk(chunk), AAX_SUCCESS);
        for (const std::string& pid : a.parameterIds())
            EXPECT_NEAR(b.value(pid), a.value(pid), 1e-6) << pid;

        // The first instance takes its own chunk too, so both reached their settings the same way (one by
        // one, interlocked parameters may leave order-dependent state); a setting the chunk lacks would
        // still differ.
        ASSERT_EQ(a.restoreChunk(chunk), AAX_SUCCESS);
        // Both take the stereo component, the layout that `render` expects with its two inputs and
        // two outputs.
        ASSERT_TRUE(a.bind(*m.component(id + 2)));
        ASSERT_TRUE(b.bind(*m.component(id + 2)));
        // Silence first, so the first instance's parameter ramps have ended as the restored one's have.
        for (Instance* p : {&a, &b})
            for (int i = 0; i < 8; ++i)
            {
                // Eight blocks of 512 make 4096 silent frames for each instance. Both get the same
                // number, so their internal positions stay in step as well.
                Stereo silence(kFrames), out(kFrames);
                p->process(silence.get(), out.get(), kFrames);
            }
        const std::vector<float> outA = render(a, 6), outB = render(b, 6);
        // Checked first because the comparison below looks at bytes and would accept the same NaN
        // on both sides. Bytes are compared, not rounded values: both instances run the same code
        // from the same state, so no tolerance is called for.
        ASSERT_TRUE(allFinite(outA));
        EXPECT_EQ(std::memcmp(outA.data(), outB.data(), outA.size() * sizeof(float)), 0)
            << "the restored instance renders the same samples";

        // Mono inserts of the restored instance.
        for (uint32_t native : {id, id + 1})
        {
            // The same restored instance is bound again to another component, so this also covers
            // a change of layout after it has already processed audio.
            ASSERT_TRUE(b.bind(*m.component(native)));
            Signal s(kFrames);
            float* in[1] = {s.l.data()};
            // Both outputs are filled with 9, far above the input's peak of 0.4, so a channel that
            // the procedure does not write can be told from one it does.
            Stereo out(kFrames, 9.0f);
            b.process(in, out.get(), kFrames);
            ASSERT_TRUE(allFinite(out.left));
            if (native == id + 1)
            {
                ASSERT_TRUE(allFinite(out.right));
            }
            else
            {
                for (float v : out.right)
                    ASSERT_EQ(v, 9.0f) << "a mono output has one channel";
            }
        }
    }
}

TEST(AaxBundles, ChunkAndVst3StateRestoreTheSameValues)
{
    using namespace ZhTest;
    for (const auto& [bundle, code] : ZhTest::builtBundles())
    {
        SCOPED_TRACE(bundle);
        ZhAaxTest::Module m;
        std::string error;
        ASSERT_TRUE(m.open(ZhAaxTest::bundleBinary(bundle), error)) << error;
        ZhTest::Module v;
        // RTLD_LOCAL keeps this library's symbols out of the lookup for libraries loaded later,
        // which matters with two plug-in formats of one bundle in the same process; RTLD_NOW makes
        // an unresolved symbol fail here and not in mid-test.
        ASSERT_TRUE(v.open(ZhTest::bundleBinary(ZhTest::bundlesDir() + "/" + bundle + ".vst3"),
                           RTLD_NOW | RTLD_LOCAL, error))
            << error;
        HostApplication host;
        Plugin vst;
        char cid[16];
        // The 16-byte class id is 12 fixed bytes followed by the four characters of the bundle's
        // code, so the code must be at least four characters long.
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, code.c_str(), 4);
        ASSERT_TRUE(vst.create(v.factory, cid));
        ASSERT_TRUE(vst.initialize(&host));

        Instance a, b;
        ASSERT_TRUE(a.create(*m.effect()));
        ASSERT_TRUE(b.create(*m.effect()));
        const auto ids = a.parameterIds();

        // The chunk's data is the state the VST 3 stream carries after its size and program: A's chunk
        // into the VST 3 side, its state back into B.
        moveParameters(a, 0.3, 0.9);
        const std::vector<char> chunk = a.saveChunk();
        ASSERT_FALSE(chunk.empty());
        const auto* record = reinterpret_cast<const AAX_SPlugInChunk*>(chunk.data());
        // Eight header bytes, the size in the first four and zeros in the other four, then the
        // data: a chunk of 100 data bytes becomes a stream of 108.
        std::vector<char> stream(8, 0);
        std::memcpy(stream.data(), &record->size, 4);
        stream.insert(stream.end(), record->data, record->data + record->size);
        MemoryStream in(stream);
        ASSERT_EQ(vst.component->setState(&in), kResultOk);
        MemoryStream out;
        ASSERT_EQ(vst.component->getState(&out), kResultOk);
        int32_t size = 0;
        std::memcpy(&size, out.data.data(), 4);
        // The stream must hold the header and exactly `size` bytes. This has to stop the test on a
        // mismatch, because the copy further down reads that many bytes from it.
        ASSERT_EQ(static_cast<std::size_t>(size) + 8, out.data.size());
        // A new record with size, version and data filled in and the rest of its header left zero;
        // the restore is expected to accept it like that.
        std::vector<char> fromVst(aaxChunkRecordSize(size), 0);
        auto* back = reinterpret_cast<AAX_SPlugInChunk*>(fromVst.data());
        back->size = size;
        back->version = 1;
        std::memcpy(back->data, out.data.data() + 8, size);
        ASSERT_EQ(b.restoreChunk(fromVst), AAX_SUCCESS);
        for (std::size_t j = 0; j < ids.size(); ++j)
        {
            EXPECT_NEAR(b.value(ids[j]), a.value(ids[j]), 1e-6) << ids[j];
            // The VST 3 side shows them by automation index too. Bandgrit narrows its split ranges
            // after a load without telling listeners, so its VST 3 parameters show values normalised
            // over the wider ranges: left to that bundle.
            if (bundle != "Bandgrit")
            {
                // The AAX order of parameters doubles as the VST 3 parameter id, so inserting or
                // reordering a parameter on one side alone breaks this check.
                EXPECT_NEAR(vst.controller->getParamNormalized(static_cast<ParamID>(j)), a.value(ids[j]), 1e-6)
                    << ids[j];
            }
        }
    }
}

namespace
{
const std::string kTestBundle = "Testpass";
const uint32_t kTestId = fourCC("Xpth");

// Loads the small test bundle. `load` records the loader's message on failure and returns false
// also when no effect was described, so callers can assert on it and then use `effect()` freely.
struct TestBundle
{
    Module m;
    bool load()
    {
        std::string error;
        const bool ok = m.open(bundleBinary(kTestBundle), error);
        EXPECT_TRUE(ok) << error;
        return ok && m.effect() != nullptr;
    }
};

// A chunk record of `data`, with `claimed` as its size field.
std::vector<char> recordOf(const std::vector<char>& data, int32_t claimed)
{
    // The buffer is sized from the real data and not from `claimed`, so a record may claim far
    // more than it holds. Reading by the claimed size without checking it would run past the end.
    std::vector<char> r(aaxChunkRecordSize(data.size()), 0);
    auto* c = reinterpret_cast<AAX_SPlugInChunk*>(r.data());
    c->size = claimed;
    c->version = 1;
    std::memcpy(c->data, data.data(), data.size());
    return r;
}
} // namespace

// Follows the host's chunk calls in and out of order, then feeds damaged records to an instance
// with known settings and requires each to be refused with every value left as it was.
TEST(AaxTestpass, ChunksFromTheHostAreCheckedAndABadOneChangesNothing)
{
    TestBundle t;
    ASSERT_TRUE(t.load());
    Instance fresh;
    ASSERT_TRUE(fresh.create(*t.m.effect()));
    // Large enough to be written to, so the refusal below comes from the missing size request and
    // not from a missing buffer.
    std::vector<char> record(aaxChunkRecordSize(64), 0);
    EXPECT_EQ(fresh.effect->GetChunk(aaxFourCC("bAUD"), reinterpret_cast<AAX_SPlugInChunk*>(record.data())),
              AAX_ERROR_INCORRECT_CHUNK_SIZE)
        << "the size is asked first";
    int32_t count = 0;
    AAX_CTypeID chunkId = 0;
    ASSERT_EQ(fresh.effect->GetNumberOfChunks(&count), AAX_SUCCESS);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(fresh.effect->GetChunkIDFromIndex(0, &chunkId), AAX_SUCCESS);
    // The four characters "bAUD" as bytes 62 41 55 44, the first one highest.
    EXPECT_EQ(chunkId, 0x62415544u);
    EXPECT_NE(fresh.effect->GetChunkIDFromIndex(1, &chunkId), AAX_SUCCESS);
    uint32_t size = 0;
    EXPECT_EQ(fresh.effect->GetChunkSize(aaxFourCC("elck"), &size), AAX_ERROR_INVALID_CHUNK_ID);
    // Every query must return one more than the last, so a host that compares against an earlier
    // count always finds a change.
    int32_t changes[3] = {};
    for (int32_t& c : changes)
        ASSERT_EQ(fresh.effect->GetNumberOfChanges(&c), AAX_SUCCESS);
    EXPECT_EQ(changes[1], changes[0] + 1);
    EXPECT_EQ(changes[2], changes[1] + 1);

    Instance uninitialised;
    // The false argument leaves out the initialisation. Asking such an instance for a size is an
    // error, while restoring into it is accepted and does nothing.
    ASSERT_TRUE(uninitialised.create(*t.m.effect(), false));
    EXPECT_EQ(uninitialised.effect->GetChunkSize(aaxFourCC("bAUD"), &size), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(uninitialised.restoreChunk(record), AAX_SUCCESS) << "nothing to restore into";

    Instance a, b;
    ASSERT_TRUE(a.create(*t.m.effect()));
    ASSERT_TRUE(b.create(*t.m.effect()));
    moveParameters(a, 0.3, 0.6);
    const std::vector<char> saved = a.saveChunk();
    ASSERT_FALSE(saved.empty());
    const auto* header = reinterpret_cast<const AAX_SPlugInChunk*>(saved.data());
    const std::vector<char> data(header->data, header->data + header->size);
    // The ranges of the two instances do not overlap (0.3 to 0.6 against 0.1 to 0.2), so even one
    // value taken over from a refused chunk would show.
    moveParameters(b, 0.1, 0.2);
    const auto ids = b.parameterIds();
    std::vector<double> before;
    for (const auto& id : ids)
        before.push_back(b.value(id));

    // As long as the real data, so its size gives nothing away and the content itself has to be
    // rejected.
    std::vector<char> garbage(data.size(), 'x');
    std::vector<char> cut(data.begin(), data.begin() + data.size() / 2);
    struct Bad
    {
        const char* what;
        std::vector<char> record;
    };
    // The first three carry genuine data under a wrong size; the last three have a correct size
    // over data that is wrong or incomplete.
    const Bad bad[] = {
        {"zero size", recordOf(data, 0)},
        {"negative size", recordOf(data, -4)},
        {"hostile size", recordOf(data, 0x7FFFFFFF)},
        {"not our data", recordOf(garbage, static_cast<int32_t>(garbage.size()))},
        {"cut short", recordOf(cut, static_cast<int32_t>(cut.size()))},
        {"one byte", recordOf({'p'}, 1)},
    };
    for (const Bad& c : bad)
    {
        EXPECT_NE(b.restoreChunk(c.record), AAX_SUCCESS) << c.what;
        // Compared exactly, without a tolerance: a refused chunk must not even set a value again
        // with rounding.
        for (std::size_t j = 0; j < ids.size(); ++j)
            EXPECT_EQ(b.value(ids[j]), before[j]) << c.what << " " << ids[j];
    }
    EXPECT_EQ(b.effect->SetChunk(aaxFourCC("bAUD"), nullptr), AAX_ERROR_NULL_OBJECT);
    // The same data with its true size is accepted. This shows that the refusals above came from
    // the damage and not from the way `recordOf` builds records, and that they left the instance
    // able to load.
    ASSERT_EQ(b.restoreChunk(recordOf(data, static_cast<int32_t>(data.size()))), AAX_SUCCESS);
    for (const auto& id : ids)
        EXPECT_NEAR(b.value(id), a.value(id), 1e-6) << id;

    // The instance field is host memory: one too small for an address is not written.
    unsigned char small[4] = {1, 2, 3, 4};
    EXPECT_EQ(b.effect->ResetFieldData(8, small, sizeof(small)), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(small[0], 1);
    EXPECT_EQ(b.effect->ResetFieldData(8, nullptr, 8), AAX_ERROR_NULL_OBJECT);
}

// The test bundle passes its input through unchanged apart from the delay, so each output sample
// can be predicted exactly from the input and the reported latency.
TEST(AaxTestpass, LongBuffersAndEveryLayoutPassTheSignalThroughDelayed)
{
    TestBundle t;
    ASSERT_TRUE(t.load());
    struct Case
    {
        // The component to bind, how many input channels differ, and whether the right output is
        // checked.
        uint32_t native;
        int inputs;
        bool stereoOut;
    };
    const Case cases[] = {{kTestId + 2, 2, true}, {kTestId + 1, 1, true}, {kTestId, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.native - kTestId);
        Instance p;
        ASSERT_TRUE(p.create(*t.m.effect()));
        ASSERT_TRUE(p.bind(*t.m.component(c.native)));
        ASSERT_GT(p.latency, 0) << "the latency reaches the host";
        // One call has to deal with more frames than were announced, without dropping, repeating
        // or clearing samples where it splits the work.
        const int n = 3000; // beyond the 1024 frames the instance is set up for
        Signal s(n);
        // With a mono input both pointers refer to the left signal, so the expected values for
        // left and right are then the same.
        float* in[2] = {s.l.data(), c.inputs == 2 ? s.r.data() : s.l.data()};
        // Filled with 7, which the signal cannot reach, so frames that were not written stand out.
        Stereo out(n, 7.0f);
        p.process(in, out.get(), n);
        for (int i = 0; i < n; ++i)
        {
            // Output i is input i minus the latency, and silence before that. If the latency were
            // 100, output 99 would have to be 0 and output 100 equal to input 0.
            const float el = i < p.latency ? 0.0f : in[0][i - p.latency];
            const float er = i < p.latency ? 0.0f : in[1][i - p.latency];
            ASSERT_NEAR(out.left[i], c.stereoOut ? el : er, 1e-6f) << i;
            if (c.stereoOut)
            {
                ASSERT_NEAR(out.right[i], er, 1e-6f) << i;
            }
        }
    }
}

// A host may pass several records to one process call. The test fills the records by hand and
// calls the procedure itself, so that both instances share a call.
TEST(AaxTestpass, TwoContextsInOneCallEachWithItsOwnInstance)
{
    TestBundle t;
    ASSERT_TRUE(t.load());
    Instance a, b;
    ASSERT_TRUE(a.create(*t.m.effect()));
    ASSERT_TRUE(b.create(*t.m.effect()));
    const Component& stereo = *t.m.component(kTestId + 2);
    ASSERT_TRUE(a.bind(stereo));
    ASSERT_TRUE(b.bind(stereo));
    // The first instance gets quieter input, the second a muted output stage.
    ASSERT_EQ(b.set("_kOutputGain", 0.0), AAX_SUCCESS);
    const int n = 400;
    Stereo inA(n, 0.5f), inB(n, 0.5f), outA(n), outB(n, 3.0f);
    for (Instance* p : {&a, &b})
    {
        // Done for each instance before the shared call, so that the new gain is on its way to the
        // process procedure when it runs.
        p->effect->GenerateCoefficients();
        p->frames = n;
        p->record[1] = p == &a ? inA.get() : inB.get();
        p->record[2] = p == &a ? outA.get() : outB.get();
    }
    void* contexts[3] = {a.record, nullptr, b.record}; // an empty slot is skipped
    // The second argument points one past the last slot, not at it.
    stereo.process(contexts, contexts + 3);
    EXPECT_NEAR(outA.left[n - 1], 0.5f, 1e-6f);
    EXPECT_NEAR(outA.right[n - 1], 0.5f, 1e-6f);
    // The gain falls gradually, so after 400 frames the output need not be zero yet; below half
    // the input level is enough. The 3 that the buffer started with would fail here, so this also
    // proves that the second record was reached in spite of the empty slot.
    EXPECT_LT(std::fabs(outB.left[n - 1]), 0.25f) << "on its way down";
    EXPECT_LT(std::fabs(outB.right[n - 1]), 0.25f);

    // A context whose instance field holds no address is skipped, its outputs untouched.
    std::memset(b.privateData[8].data(), 0, 8);
    Stereo untouched(n, 3.0f);
    b.record[2] = untouched.get();
    void* one[1] = {b.record};
    stereo.process(one, one + 1);
    EXPECT_EQ(untouched.left[0], 3.0f);
}

// Each block withholds one kind of object from the bundle and checks how much of the description
// survives. The switches must be set before `open`, because the description runs during it.
TEST(AaxTestpass, DescriptionsWhenTheHostIsShortOfObjects)
{
    {
        Module m;
        m.host.offerCollection = false;
        std::string error;
        // Without a collection the load itself fails. In the next two cases it succeeds and the
        // problem shows in `describeResult`.
        EXPECT_FALSE(m.open(bundleBinary(kTestBundle), error));
        EXPECT_EQ(m.registerComponent(&m.host, 0, nullptr), ACF_E_INVALIDARG);
        const ACFComponentDefinition* d = nullptr;
        // Index 0 is the one valid component, so it reports the missing interface; a null result
        // pointer and index 1 are argument errors.
        EXPECT_EQ(m.registerComponent(&m.host, 0, &d), ACF_E_NOINTERFACE);
        EXPECT_EQ(m.registerComponent(&m.host, 1, &d), ACF_E_INVALIDARG);
    }
    {
        Module m;
        m.host.collection.giveDescriptors = false;
        std::string error;
        ASSERT_TRUE(m.open(bundleBinary(kTestBundle), error)) << error;
        // The error does not stop the rest: the collection still gets its manufacturer, package
        // name and version, while no effect is added.
        EXPECT_EQ(m.describeResult, AAX_ERROR_NULL_OBJECT);
        EXPECT_TRUE(m.host.collection.effects.empty());
        EXPECT_EQ(m.host.collection.manufacturer, "Tollan") << "still given";
        EXPECT_EQ(m.host.collection.packageNames, std::vector<std::string>{"PassThrough"});
        EXPECT_EQ(m.host.collection.packageVersion, 1u);
    }
    {
        Module m;
        m.host.collection.giveComponents = false;
        std::string error;
        ASSERT_TRUE(m.open(bundleBinary(kTestBundle), error)) << error;
        EXPECT_EQ(m.describeResult, AAX_ERROR_NULL_OBJECT);
        EXPECT_TRUE(m.host.collection.effects.empty());
    }
    {
        Module m;
        // A missing property map does not drop the effect. Each component keeps its nine fields
        // but has neither properties nor a process procedure, so code that walks the components
        // must expect a null `process`.
        m.host.collection.givePropertyMaps = false;
        std::string error;
        ASSERT_TRUE(m.open(bundleBinary(kTestBundle), error)) << error;
        ASSERT_EQ(m.host.collection.effects.size(), 1u);
        for (const Component& c : m.effect()->components)
        {
            EXPECT_EQ(c.fields.size(), 9u);
            EXPECT_TRUE(c.properties.empty());
            EXPECT_EQ(c.process, nullptr);
        }
    }
    {
        Module m;
        std::string error;
        ASSERT_TRUE(m.open(bundleBinary(kTestBundle), error)) << error;
        EXPECT_EQ(m.shutdown(&m.host), ACF_OK);
        EXPECT_EQ(m.shutdown(&m.host), ACF_E_UNEXPECTED) << "one shutdown per startup";
        const ACFPluginDefinition* d = nullptr;
        EXPECT_EQ(m.registerPlugin(&m.host, &d), ACF_E_UNEXPECTED);
        // The shutdown was already done by hand above, so the flag is cleared to match.
        m.started = false;
    }
}

// Runs the compressor with a constant main signal and different side-chain levels, in all three
// layouts, and judges by the output level which signal its detector follows.
TEST(AaxSqueezel, AConnectedSideChainDrivesTheDetector)
{
    bool built = false;
    for (const auto& b : ZhTest::builtBundles())
        built = built || b.name == kSideChainBundle;
    // The bundle may be left out of a build; the test then counts as skipped and not as failed.
    if (!built) GTEST_SKIP() << "Squeezel not built";
    Module m;
    std::string error;
    ASSERT_TRUE(m.open(bundleBinary(kSideChainBundle), error)) << error;
    const uint32_t id = fourCC("Xsqz");
    // Finds an id by its ending, so a prefix does not matter: "Ratio" would match an id such as
    // "_kRatio" from position 2. The length test comes first because the unsigned subtraction
    // would wrap for an id shorter than the ending. Gives an empty string if nothing matches.
    auto findId = [](Instance& p, const char* tail)
    {
        for (const auto& i : p.parameterIds())
            if (i.size() >= std::strlen(tail) && i.compare(i.size() - std::strlen(tail), std::string::npos, tail) == 0)
                return i;
        return std::string();
    };
    for (uint32_t native : {id + 2, id + 1, id})
    {
        SCOPED_TRACE(native - id);
        Instance p;
        ASSERT_TRUE(p.create(*m.effect()));
        ASSERT_TRUE(p.bind(*m.component(native)));
        const std::string side = findId(p, "Sidechain"), threshold = findId(p, "Threshold"), ratio = findId(p, "Ratio");
        ASSERT_FALSE(side.empty());
        ASSERT_FALSE(threshold.empty());
        ASSERT_FALSE(ratio.empty());
        // Side-chain on, a low threshold and the highest ratio make the reduction large enough to
        // measure; the limiter is off so that it cannot lower the level as well.
        ASSERT_EQ(p.set(side, 1.0), AAX_SUCCESS);
        ASSERT_EQ(p.set(threshold, 0.05), AAX_SUCCESS);
        ASSERT_EQ(p.set(ratio, 1.0), AAX_SUCCESS);
        ASSERT_EQ(p.set("_kLimiterEnable", 0.0), AAX_SUCCESS);
        const int mainChannels = native == id + 2 ? 2 : 1;
        // Plays a steady 0.2 into the main input and `sideLevel` into the side-chain and returns
        // the last left sample. `index` is the channel that carries the side-chain, with 0
        // standing for no connection.
        auto level = [&](float sideLevel, int32_t index)
        {
            Stereo in(kFrames, 0.2f), out(kFrames);
            std::vector<float> sc(kFrames, sideLevel);
            float* channels[3] = {in.left.data(), in.right.data(), sc.data()};
            // The side-chain comes right after the main channels: channel 2 for a stereo input,
            // channel 1 for a mono one.
            if (mainChannels == 1) channels[1] = sc.data();
            // 100 blocks of 512 are 51200 frames, giving the detector time to settle. The calls
            // share one instance, so each must also outlast what the previous one left behind.
            for (int i = 0; i < 100; ++i)
                p.process(channels, out.get(), kFrames, index);
            return out.left.back();
        };
        const float silentSide = level(0.0f, mainChannels);
        const float loudSide = level(0.8f, mainChannels);
        // The 0.8 is still in the buffer, but index 0 says it is not connected. The detector then
        // follows the main input at 0.2, which calls for less reduction than 0.8 does.
        const float unconnected = level(0.8f, 0);
        EXPECT_NEAR(silentSide, 0.2f, 1e-3f) << "a silent side-chain: no reduction";
        EXPECT_LT(loudSide, 0.5f * silentSide) << "the side-chain's level decides";
        EXPECT_GT(unconnected, loudSide) << "without a connection the main input is the detector's";
    }
}

// The host's main thread updates parameters and restores chunks while its audio thread runs the process
// procedure: under ThreadSanitizer this finds races between the two; everywhere the output stays finite.
TEST(AaxBundles, UpdatesAndChunksWhileAudioRuns)
{
    // Small blocks mean many process calls in the run time, and so many chances to meet an update
    // halfway.
    constexpr int kBlock = 32;
    constexpr auto kRunTime = std::chrono::milliseconds(250);
    for (const auto& [bundle, code] : ZhTest::builtBundles())
    {
        SCOPED_TRACE(bundle);
        Module m;
        Instance p;
        ASSERT_TRUE(openWithInstance(m, bundle, p));
        ASSERT_TRUE(p.bind(*m.component(fourCC(code) + 2)));
        moveParameters(p, 0.2, 0.8);
        const std::vector<char> chunk = p.saveChunk();
        ASSERT_FALSE(chunk.empty());
        const auto ids = p.parameterIds();

        // The record as the audio thread reads it, set before it starts.
        Signal s(kBlock);
        Stereo out(kBlock);
        float* in[2] = {s.l.data(), s.r.data()};
        // Written before the thread starts, and starting a thread makes earlier writes visible to
        // it, so these plain fields need no lock. They must not change until the join.
        p.record[1] = in;
        p.record[2] = out.get();
        p.frames = kBlock;
        std::atomic<bool> stop{false};
        std::atomic<bool> finite{true};
        // The lambda holds references to locals of this loop pass, so the thread has to be joined
        // before the pass ends.
        std::thread audio(
            [&]
            {
                void* contexts[1] = {p.record};
                while (!stop.load())
                {
                    p.bound->process(contexts, contexts + 1);
                    // The outcome goes into an atomic flag, and the main thread reports it once
                    // after the join.
                    for (int i = 0; i < kBlock; ++i)
                        if (!std::isfinite(out.left[i]) || !std::isfinite(out.right[i])) finite = false;
                }
            });
        const auto end = std::chrono::steady_clock::now() + kRunTime;
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round)
        {
            // Walks through the parameters in turn. The value cycles through seven steps from 0 to
            // 1: round 3 gives 0.5, round 6 gives 1 and round 7 starts at 0 again.
            const std::string& id = ids[static_cast<std::size_t>(round) % ids.size()];
            if (id != "kBypass") p.set(id, (round % 7) / 6.0);
            if (round % 8 == 0)
            {
                // EXPECT and not ASSERT: leaving the test here would destroy a thread that is
                // still joinable, which ends the whole program.
                EXPECT_EQ(p.restoreChunk(chunk), AAX_SUCCESS);
            }
            // The pause limits this loop to about a thousand rounds and lets audio blocks run
            // between the updates.
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        // Must come before the join, since the audio loop ends on nothing but this flag.
        stop = true;
        audio.join();
        EXPECT_TRUE(finite.load());
    }
}
