// The Audio Unit face of the built bundles, driven only through their exported entry functions.
#include "tests/hosts/AuHost.h"
#include "tests/hosts/BundleList.h"
#include "tests/hosts/HostTestSupport.h"
#include "tests/hosts/Vst3Host.h"

#include "core/params/ParameterProperty.h"
#include "core/plugin/ArvoOS.h"
#include "core/plugin/VerdanPlugin.h"
#include "tests/plugin/PassThroughFX.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>

using namespace ZhTest;

namespace
{
// feed() fills and renderAll() reads kBlock * kBlocks = 2048 frames per channel, so the two
// constants must change together with any input a test builds by hand.
constexpr std::uint32_t kBlock = 256;
constexpr int kBlocks = 8;
// The same four characters as the id "Xpth" given to Vst3Side::open. A saved dictionary must carry
// this subtype to be accepted; RestoreRules shows another one being refused.
const std::int32_t kTestpassId = static_cast<std::int32_t>(fourCharCode("Xpth"));

// Gives the bundle's directory. AuModule::open takes it as it is, while the VST 3 loader and the
// symbol scan need the binary inside, which bundleBinary() finds.
std::string bundleDir(const std::string& name)
{
    return bundlesDir() + "/" + name + ".vst3";
}

// The fixed seed makes equal arguments give equal samples within one run, which the exact output
// comparisons rely on. Values lie in [-0.5, 0.5), so a sentinel such as 9.0 can't be mistaken for
// signal. The distribution's sequence differs between standard libraries, so don't compare against
// stored samples.
std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Element 0 is the main input and element 1 the side-chain. The four channels use seed to seed +
// 3, so seed 7 gives 7, 8, 9 and 10 and a swapped channel changes the result. Two units fed the
// same seed hear identical input.
void feed(AuUnit& u, unsigned seed)
{
    const std::size_t n = kBlock * kBlocks;
    u.inputs[0][0] = noise(n, seed);
    u.inputs[0][1] = noise(n, seed + 1);
    u.inputs[1][0] = noise(n, seed + 2);
    u.inputs[1][1] = noise(n, seed + 3);
}

// Stores whole blocks, left then right, not interleaved samples: block 3 puts its left side at
// 1536 and its right side at 1792. Every call starts again at sample time 0 and returns 4096
// values.
std::vector<float> renderAll(AuUnit& u)
{
    std::vector<float> out(2 * kBlock * kBlocks);
    std::vector<float> left(kBlock), right(kBlock);
    for (int b = 0; b < kBlocks; ++b)
    {
        // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
        // returns a value. The same holds for the other helpers here that return something.
        EXPECT_EQ(u.render(kBlock, left.data(), right.data(), b * kBlock), noErr);
        std::copy(left.begin(), left.end(), out.begin() + 2 * b * kBlock);
        std::copy(right.begin(), right.end(), out.begin() + (2 * b + 1) * kBlock);
    }
    return out;
}

// The caller owns the returned dictionary and releases it with CFRelease.
CFDictionaryRef saveState(AuUnit& u)
{
    CFPropertyListRef state = nullptr;
    EXPECT_EQ(u.get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    EXPECT_EQ(CFGetTypeID(state), kCFDictionaryTypeID);
    return static_cast<CFDictionaryRef>(state);
}

// Takes any CF object, or null, so that RestoreRules can hand over a string or nothing and look at
// the status. The property's payload is the reference itself, so set() gets the pointer variable
// and not the dictionary's contents.
OSStatus restoreState(AuUnit& u, CFTypeRef state)
{
    const CFPropertyListRef plist = state;
    return u.set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, plist);
}

// The count comes from the byte size of the parameter list; the list itself isn't read. The loop
// takes the IDs to be 0 to count - 1, the same numbers the framework uses as automation indices.
// Several tests call this just for the count.
std::vector<float> parameterValues(AuUnit& u)
{
    std::uint32_t size = 0;
    Boolean writable = 0;
    EXPECT_EQ(u.getPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, size, writable), noErr);
    std::vector<float> values(size / sizeof(AudioUnitParameterID));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(u.getParameter(static_cast<AudioUnitParameterID>(i), values[i]), noErr);
    return values;
}

// Text that doesn't fit into 512 bytes with its terminator, or can't be converted, comes back as
// an empty string.
std::string cfText(CFStringRef s)
{
    char text[512];
    return CFStringGetCString(s, text, sizeof text, kCFStringEncodingUTF8) ? text : "";
}

// A null value asks for the text of the parameter's current value, a pointer for the text of that
// value without setting it. The "?" marks a refused request, which the tests compare against. The
// returned string is owned here and released after copying.
std::string valueText(AuUnit& u, AudioUnitParameterID id, const float* value)
{
    AudioUnitParameterStringFromValue request{id, value, nullptr};
    if (u.get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, request) != noErr) return "?";
    const std::string text = cfText(request.outString);
    CFRelease(request.outString);
    return text;
}

// Property 70001 hands out the plug-in object living behind the unit in this process. Tests use it
// to compare what the host is told with what the framework holds. The pointer is borrowed: the
// tests don't delete it.
Arvo::ArvoOS* instanceOf(AuUnit& u)
{
    void* p = nullptr;
    EXPECT_EQ(u.get(70001u, kAudioUnitScope_Global, 0, p), noErr);
    return static_cast<Arvo::ArvoOS*>(p);
}

// The unit map as the format publishes it, stated apart from the adapter's.
std::uint32_t expectedUnit(std::int32_t unitType)
{
    // Plain numbers instead of a call into the code under test, so a changed mapping there fails
    // the comparison. Some types share a unit, for example 1 and 2 both give 3; types without a
    // case, such as 6 or 11, are expected as 0.
    switch (unitType)
    {
    case 0: return 24;
    case 1: case 2: return 3;
    case 3: case 4: return 13;
    case 5: return 8;
    case 8: return 2;
    case 9: return 18;
    case 10: case 12: return 11;
    case 13: return 1;
    case 14: return 25;
    default: return 0;
    }
}

// The output is the input delayed by the shell's latency (its limiter's look-ahead).
void expectDelayedCopy(AuUnit& u, const std::vector<float>& out, const std::vector<float>& in, std::size_t n)
{
    const auto latency = static_cast<std::size_t>(instanceOf(u)->getOutputLatency());
    // Without this the loop below would compare nothing when the latency reaches n, and the check
    // would pass empty.
    ASSERT_LT(latency, n);
    // With a latency of 64, out[64] is compared with in[0] and out[65] with in[1]. The first
    // latency samples of the output are not checked.
    for (std::size_t i = latency; i < n; ++i)
        ASSERT_NEAR(out[i], in[i - latency], 1e-6) << i;
}

// The framework's own values, normalised, and the same as the host should read them.
std::vector<float> frameworkValues(AuUnit& u)
{
    Arvo::ArvoOS* instance = instanceOf(u);
    std::vector<float> v(parameterValues(u).size());
    // Narrowed to float because the host side carries floats; the callers compare these vectors
    // exactly.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(instance->getParameterProperty_automateable(static_cast<int>(i))->getCurrentValue_normalized());
    return v;
}

std::vector<float> hostValues(AuUnit& u)
{
    Arvo::ArvoOS* instance = instanceOf(u);
    std::vector<float> v = frameworkValues(u);
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        Arvo::ParameterProperty* p = instance->getParameterProperty_automateable(static_cast<int>(i));
        // Integer parameters reach the host as plain numbers and the others normalised, so only
        // the integer ones are replaced here. The result can be compared directly with
        // parameterValues().
        if (p->getUnitType() == Arvo::kUnitInteger) v[i] = static_cast<float>(p->getCurrentValue_asINT());
    }
    return v;
}

// The automation index of a parameter by its short name, -1 when none has it.
int parameterIndex(AuUnit& u, const char* shortName)
{
    Arvo::ArvoOS* instance = instanceOf(u);
    // Searches the automatable parameters only, so one the host can't automate gives -1 even
    // though the effect has it. The match is exact and the first one wins. Callers check for -1
    // before casting to the unsigned parameter ID.
    for (int i = 0; i < instance->getParameterCount_automateable(); ++i)
        if (std::strcmp(instance->getParameterProperty_automateable(i)->getParamShortName(), shortName) == 0) return i;
    return -1;
}

// Moves every automatable parameter off its default, deterministically.
void moveParameters(AuUnit& u)
{
    const std::vector<float> now = parameterValues(u);
    for (std::size_t i = 0; i < now.size(); ++i)
    {
        AudioUnitParameterInfo info{};
        ASSERT_EQ(u.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, static_cast<AudioUnitElement>(i),
                        info),
                  noErr);
        const float span = info.maxValue - info.minValue;
        // The fraction runs from 0.30 to 0.60 in steps of 0.05 and repeats after seven parameters,
        // so neighbours get different positions in their ranges. Index 3 with a range of 0 to 1
        // gets 0.45.
        float v = info.minValue + span * (0.3f + 0.05f * static_cast<float>(i % 7));
        // Indexed parameters take whole steps: with a range of 0 to 4, index 0 computes 1.2 and
        // sends 1.
        if (info.unit == kAudioUnitParameterUnit_Indexed) v = std::round(v);
        EXPECT_EQ(u.setParameter(static_cast<AudioUnitParameterID>(i), v), noErr);
    }
}

// Our bundle's VST 3 side in the same process.
struct Vst3Side
{
    // Members are destroyed in reverse order, so the plug-in goes before the host it was
    // initialised with and before the module its code came from. Keep this order.
    Module module;
    HostApplication host;
    Plugin plugin;
    bool open(const std::string& name, const std::string& id)
    {
        // Returns false at the first step that fails. The id must have at least four characters,
        // since four bytes are copied from it.
        std::string error;
        if (!module.open(bundleBinary(bundleDir(name)), RTLD_NOW | RTLD_LOCAL, error)) return false;
        char cid[16];
        // The 16-byte class id is twelve fixed bytes followed by the plug-in's four-character id,
        // so for "Xpth" the last four bytes are X, p, t, h.
        std::memcpy(cid, "bAudTLLNWRPR", 12);
        std::memcpy(cid + 12, id.data(), 4);
        return plugin.create(module.factory, cid) && plugin.initialize(&host);
    }
    // The stream: chunk size, program, chunk.
    bool setChunk(const std::vector<std::uint8_t>& chunk, std::int32_t program)
    {
        // The header takes eight bytes: size at offset 0, program at 4, chunk from 8 on, with both
        // numbers in the machine's byte order. A 40-byte chunk makes a 48-byte stream.
        std::vector<char> bytes(8 + chunk.size());
        const auto size = static_cast<std::int32_t>(chunk.size());
        std::memcpy(bytes.data(), &size, 4);
        std::memcpy(bytes.data() + 4, &program, 4);
        std::memcpy(bytes.data() + 8, chunk.data(), chunk.size());
        MemoryStream s(bytes);
        return plugin.component->setState(&s) == kResultOk;
    }
    std::vector<std::uint8_t> chunk()
    {
        // Drops the eight header bytes that setChunk() writes and takes everything behind them;
        // the size field isn't consulted. A failed or too short state gives an empty vector.
        MemoryStream s;
        if (plugin.component->getState(&s) != kResultOk || s.data.size() < 8) return {};
        return std::vector<std::uint8_t>(s.data.begin() + 8, s.data.end());
    }
};

} // namespace

TEST(AuBundles, EachExportsOneEntryNamedAfterIt)
{
    for (const auto& [name, id] : builtBundles())
    {
        std::set<std::string> entries;
        // rfind with position 0 is a starts-with test. Symbols without the prefix are ignored,
        // while comparing whole sets catches a missing entry as well as an additional one.
        for (const std::string& symbol : exportedSymbols(bundleBinary(bundleDir(name))))
            if (symbol.rfind("ZUVO_HOLM_", 0) == 0) entries.insert(symbol);
        EXPECT_EQ(entries, std::set<std::string>{AuModule::entryName(name)}) << name;
    }
}

// Works through each bundle in two parts. One unit that is never initialised answers the
// description checks; then, for each sample rate, fresh units pass one set of parameter values
// through the dictionary, the VST 3 chunk and back.
TEST(AuBundles, EveryBundleOpensDescribesRendersAndRestores)
{
    const auto bundles = builtBundles();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(bundles.empty());
    for (const auto& [name, id] : bundles)
    {
        SCOPED_TRACE(name);
        AuModule module;
        std::string error;
        // RTLD_LOCAL keeps a bundle's symbols from being used to resolve those of libraries loaded
        // later, which matters because this process loads several bundles one after another.
        ASSERT_TRUE(module.open(bundleDir(name), RTLD_NOW | RTLD_LOCAL, error)) << error;
        AuUnit a;
        ASSERT_EQ(a.open(module), noErr);
        EXPECT_EQ(a.call(kComponentVersionSelect), 65552);

        // Zeroed first, so an entry the unit leaves unwritten fails the checks below, all of which
        // expect non-zero counts.
        AUChannelInfo table[3] = {};
        EXPECT_EQ(a.getProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, table,
                                sizeof table),
                  noErr);
        EXPECT_EQ(table[0].inChannels, 1);
        EXPECT_EQ(table[0].outChannels, 1);
        EXPECT_EQ(table[1].outChannels, 2);
        EXPECT_EQ(table[2].inChannels, 2);
        std::uint32_t inputs = 0;
        EXPECT_EQ(a.get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, inputs), noErr);
        // Squeezel has a second input element, the side-chain that the AuSideChain test drives.
        EXPECT_EQ(inputs, name == "Squeezel" ? 2u : 1u);

        const std::size_t count = parameterValues(a).size();
        EXPECT_GT(count, 0u);
        for (std::size_t i = 0; i < count; ++i)
        {
            AudioUnitParameterInfo info{};
            ASSERT_EQ(a.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                            static_cast<AudioUnitElement>(i), info),
                      noErr);
            EXPECT_EQ(info.flags, 0xC8A00000u);
            EXPECT_EQ(cfText(info.cfNameString), std::string(info.name));
                EXPECT_NE(valueText(a, static_cast<AudioUnitParameterID>(i), nullptr), "?");

            // The unit map, and integer parameters travelling as plain values.
            Arvo::ParameterProperty* p = instanceOf(a)->getParameterProperty_automateable(static_cast<int>(i));
            EXPECT_EQ(info.unit, expectedUnit(p->getUnitType())) << i;
            if (p->getUnitType() == Arvo::kUnitInteger)
            {
                EXPECT_EQ(info.minValue, p->getMin());
                EXPECT_EQ(info.maxValue, p->getMax());
                // The rounded middle of the range, so 0 to 4 gives 2. This unit has not been
                // initialised and renders nothing, so the read-back shows that a set value is
                // visible at once, without waiting for a block.
                const float plain = std::round((p->getMin() + p->getMax()) / 2);
                ASSERT_EQ(a.setParameter(static_cast<AudioUnitParameterID>(i), plain), noErr);
                float back = -1;
                EXPECT_EQ(a.getParameter(static_cast<AudioUnitParameterID>(i), back), noErr);
                EXPECT_EQ(back, plain);
                // The framework must hold the same setting in normalised form, although the host
                // sent and read a plain number.
                EXPECT_NEAR(p->getCurrentValue_normalized(), p->normalize(plain), 1e-6);
            }
        }

        for (const double rate : {44100.0, 48000.0})
        {
            SCOPED_TRACE(rate);
            // One instance makes the settings; two fresh ones take them and must sound the same.
            AuUnit mover, source, copy;
            ASSERT_EQ(mover.open(module), noErr);
            ASSERT_EQ(source.open(module), noErr);
            ASSERT_EQ(copy.open(module), noErr);
            ASSERT_EQ(mover.setUp(rate, kBlock), noErr);
            ASSERT_EQ(source.setUp(rate, kBlock), noErr);
            ASSERT_EQ(copy.setUp(rate, kBlock), noErr);
            moveParameters(mover);
            CFDictionaryRef state = saveState(mover);
            ASSERT_NE(state, nullptr);
            // Both units restore from the same dictionary. The mover isn't rendered for the
            // comparison, because its parameters were set one by one after set-up and its history
            // would differ.
            ASSERT_EQ(restoreState(copy, state), noErr);
            ASSERT_EQ(restoreState(source, state), noErr);
            // Both units are reset before any input, so that each starts its first block from the
            // same processing state.
            source.call(kAudioUnitResetSelect, kAudioUnitScope_Global, 0u);
            copy.call(kAudioUnitResetSelect, kAudioUnitScope_Global, 0u);
            feed(source, 7);
            feed(copy, 7);
            const std::vector<float> heard = renderAll(source);
            const std::vector<float> again = renderAll(copy);
            // Compared exactly: same code, same settings and same input must give the same
            // samples, so any difference points to something the restore missed.
            EXPECT_EQ(heard, again);
            // Restored values land by the next block at the latest; the host reads what was restored.
            EXPECT_EQ(frameworkValues(copy), frameworkValues(source));
            // Integer parameters differ between the two views, so the host's readings are checked
            // against hostValues() and not against frameworkValues().
            EXPECT_EQ(parameterValues(copy), hostValues(copy));
            // Needed besides the equality check, because two infinities compare equal and would
            // pass it.
            bool finite = true;
            for (float x : heard)
                finite = finite && std::isfinite(x);
            EXPECT_TRUE(finite);

            // The same settings through the VST 3 chunk restore the same values.
            Vst3Side vst3;
            ASSERT_TRUE(vst3.open(name, id));
            ASSERT_TRUE(vst3.plugin.setup(rate, kBlock));
            ASSERT_EQ(vst3.plugin.component->setActive(1), kResultOk);
            // The dictionary's data and the VST 3 chunk are the same bytes; setChunk() only adds
            // the eight-byte header, here with program 0.
            ASSERT_TRUE(vst3.setChunk(classInfoData(state), 0));
            {
                // One silent block, processed in place, gives the restored values a block in which
                // to land before the chunk is read back.
                std::vector<float> l(kBlock, 0.0f), r(kBlock, 0.0f);
                float* in[2] = {l.data(), r.data()};
                float* out[2] = {l.data(), r.data()};
                ASSERT_EQ(vst3.plugin.processStereo(in, out, kBlock), kResultOk);
            }
            // And back: the VST 3 side's chunk of those settings restores the same values here.
            ClassInfo back;
            // Puts the first character into the highest byte: "Xpth" becomes 0x58707468. The casts
            // to unsigned char stop a character above 0x7F from being sign-extended over the other
            // bytes.
            back.subtype = static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                                                     static_cast<unsigned char>(id[3]));
            back.data = vst3.chunk();
            CFDictionaryRef viaVst3 = makeClassInfo(back);
            AuUnit third;
            ASSERT_EQ(third.open(module), noErr);
            ASSERT_EQ(third.setUp(rate, kBlock), noErr);
            ASSERT_EQ(restoreState(third, viaVst3), noErr);
            CFRelease(viaVst3);
            feed(third, 7);
            // The audio is thrown away; rendering is there so that the restored values have landed
            // before they are compared.
            renderAll(third);
            EXPECT_EQ(frameworkValues(third), frameworkValues(copy));
            EXPECT_EQ(parameterValues(third), parameterValues(copy));
            CFRelease(state);
        }
    }
}

// Builds a known state on the VST 3 side, wraps its chunk into an Audio Unit dictionary and reads
// the values back from a fresh unit.
TEST(AuBundles, AVst3ChunkRestoresTheSameValuesAsTheDictionary)
{
    Vst3Side vst3;
    ASSERT_TRUE(vst3.open("Testpass", "Xpth"));
    vst3.plugin.controller->setParamNormalized(0, 0.8);
    ParameterChanges changes;
    // The chunk comes from the component, so the values have to reach it through the process
    // call's parameter changes; setting the controller alone doesn't carry them there. Parameter 1
    // is sent by this route only.
    changes.add(0, 0, 0.8);
    changes.add(1, 0, 0.25);
    ASSERT_TRUE(vst3.plugin.setup(44100.0, 64));
    vst3.plugin.component->setActive(1);
    std::vector<float> l(64), r(64);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {l.data(), r.data()};
    // Parameter changes travel with a process call, so this block has to run before chunk() is
    // read.
    ASSERT_EQ(vst3.plugin.processStereo(in, out, 64, &changes), kResultOk);
    vst3.plugin.component->setActive(0);

    AuModule module;
    std::string error;
    ASSERT_TRUE(module.open(bundleDir("Testpass"), RTLD_NOW | RTLD_LOCAL, error)) << error;
    AuUnit u;
    ASSERT_EQ(u.open(module), noErr);
    ClassInfo info;
    info.subtype = kTestpassId;
    info.data = vst3.chunk();
    CFDictionaryRef d = makeClassInfo(info);
    ASSERT_EQ(restoreState(u, d), noErr);
    CFRelease(d);
    // The unit is neither initialised nor rendered, so the restored values must be readable
    // straight after the restore.
    EXPECT_NEAR(parameterValues(u)[0], 0.8f, 1e-6);
    EXPECT_NEAR(parameterValues(u)[1], 0.25f, 1e-6);
}

namespace
{
// Gives each test its own module and an opened unit that isn't initialised yet. Tests that render
// call setUp() themselves, and the others see the unit in its default state.
class AuTestpass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(module.open(bundleDir("Testpass"), RTLD_NOW | RTLD_LOCAL, error)) << error;
        ASSERT_EQ(unit.open(module), noErr);
        // Opening a unit already sends events, and the record is shared by all units. Clearing it
        // here lets a test count only what it causes itself.
        auNotifications().clear();
    }
    AudioStreamBasicDescription format(AudioUnitScope scope)
    {
        AudioStreamBasicDescription f{};
        EXPECT_EQ(unit.get(kAudioUnitProperty_StreamFormat, scope, 0, f), noErr);
        return f;
    }
    // Declared before the unit so that it is destroyed after it; the unit's code lives in this
    // module.
    AuModule module;
    AuUnit unit;
};
} // namespace

TEST_F(AuTestpass, ThreeChannelsAreRefusedWithNothingChanged)
{
    for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
    {
        AudioStreamBasicDescription f = format(scope);
        const AudioStreamBasicDescription before = f;
        f.mChannelsPerFrame = 3;
        // The rate is changed together with the unsupported channel count, to show that a refused
        // format isn't applied in part.
        f.mSampleRate = 48000.0;
        EXPECT_EQ(unit.set(kAudioUnitProperty_StreamFormat, scope, 0, f), kAudioUnitErr_FormatNotSupported);
        const AudioStreamBasicDescription after = format(scope);
        // The record is 40 bytes without padding, one 8-byte rate and eight 4-byte fields, so
        // comparing raw bytes compares exactly the fields.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
    // The refused rate never reached the instance.
    EXPECT_EQ(instanceOf(unit)->getSampleRate(), 44100.0f);
    // A short or missing record is refused too.
    const double shortRecord = 48000.0;
    EXPECT_EQ(unit.setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &shortRecord, 8),
              kAudioUnitErr_InvalidPropertyValue);
    // The size is right here and only the pointer is null, which gives a different status from the
    // short record above.
    EXPECT_EQ(unit.setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, nullptr, 40), paramErr);
}

TEST_F(AuTestpass, ChannelConfigurationsMonoAndRefusedLayouts)
{
    // {1 in, 1 out}: a mono input feeds both sides, the mono output gets the left.
    ASSERT_EQ(unit.setUp(44100.0, kBlock, 1), noErr);
    unit.inputs[0][0] = noise(kBlock, 3);
    // 9.0 lies outside the noise range, so the right buffer shows whether the mono output wrote to
    // it.
    std::vector<float> left(kBlock, 9.0f), right(kBlock, 9.0f);
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data()), noErr);
    expectDelayedCopy(unit, left, unit.inputs[0][0], kBlock);
    EXPECT_EQ(right, std::vector<float>(kBlock, 9.0f));

    // {2 in, 1 out} is no configuration of ours: initialising refuses it.
    AuUnit other;
    ASSERT_EQ(other.open(module), noErr);
    AudioStreamBasicDescription out{};
    ASSERT_EQ(other.get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, out), noErr);
    out.mChannelsPerFrame = 1;
    // A mono output is accepted by itself, since each element's format is set separately. The pair
    // of input and output counts is judged at initialisation, where 2 in and 1 out fails.
    ASSERT_EQ(other.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, out), noErr);
    EXPECT_EQ(other.call(kAudioUnitInitializeSelect), kAudioUnitErr_FormatNotSupported);
}

TEST_F(AuTestpass, MaximumFramesResizeBeforeRenderingAndTooManyFramesAfter)
{
    ASSERT_EQ(unit.setUp(44100.0, 4096), noErr);
    EXPECT_EQ(instanceOf(unit)->getBlockSize(), 4096);
    feed(unit, 11);
    // feed() supplies 2048 samples, so the rest of this channel is zeros. The delayed copy is
    // therefore checked over noise followed by silence.
    unit.inputs[0][0].resize(4097);
    std::vector<float> left(4097), right(4097);
    EXPECT_EQ(unit.render(4096, left.data(), right.data()), noErr);
    expectDelayedCopy(unit, left, unit.inputs[0][0], 4096);
    EXPECT_EQ(instanceOf(unit)->getBlockSize(), 4096);
    // The render thread never resizes: a block beyond the announced maximum is refused.
    EXPECT_EQ(unit.render(4097, left.data(), right.data()), kAudioUnitErr_TooManyFramesToProcess);
    const std::uint32_t more = 8192;
    // Refused with its own status while initialised. The same value is accepted after
    // uninitialising, so the state decides here and not the size.
    EXPECT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, more),
              kAudioUnitErr_Initialized);
    ASSERT_EQ(unit.call(kAudioUnitUninitializeSelect), noErr);
    EXPECT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, more), noErr);
    // The new size reaches the instance when the property is set, without another initialisation.
    EXPECT_EQ(instanceOf(unit)->getBlockSize(), 8192);
    const std::uint32_t none = 0;
    EXPECT_EQ(unit.set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, none),
              kAudioUnitErr_InvalidPropertyValue);
    // Rendering while uninitialised is refused.
    EXPECT_EQ(unit.render(64, left.data(), right.data()), kAudioUnitErr_Uninitialized);
}

TEST_F(AuTestpass, LatencyIsReportedAsAPropertyChangeAndFollowsTheRate)
{
    auNotifications().clear();
    // The fixture's unit was opened before the record was cleared, so the latency event has to
    // come from opening this one.
    AuUnit other;
    ASSERT_EQ(other.open(module), noErr);
    bool latencyEvent = false;
    for (const auto& e : auNotifications().events)
        latencyEvent = latencyEvent || (e.mEventType == kAudioUnitEvent_PropertyChange &&
                                        e.mArgument.mProperty.mPropertyID == kAudioUnitProperty_Latency);
    EXPECT_TRUE(latencyEvent);

    // The static function matches the plain C callback the unit expects; refCon carries the
    // address of this object back to it. The object must outlive the calls, so it stays in the
    // test's scope.
    struct Heard
    {
        int streamFormat = 0;
        static void listener(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement)
        {
            if (id == kAudioUnitProperty_StreamFormat) ++static_cast<Heard*>(refCon)->streamFormat;
        }
    } heard;
    ASSERT_EQ(other.call(kAudioUnitAddPropertyListenerSelect, kAudioUnitProperty_StreamFormat,
                         &Heard::listener, static_cast<void*>(&heard)),
              noErr);
    ASSERT_EQ(other.setUp(48000.0, kBlock), noErr);
    EXPECT_EQ(heard.streamFormat, 2); // the input and the output element
    EXPECT_EQ(instanceOf(other)->getSampleRate(), 48000.0f);
    Float64 latency = 0;
    EXPECT_EQ(other.get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), noErr);
    // The property is in seconds and the instance reports samples: 96 samples at 48000 Hz would
    // read as 0.002.
    EXPECT_DOUBLE_EQ(latency, instanceOf(other)->getOutputLatency() / 48000.0);
    // A rate change while initialised is refused: the instance is not set up while audio may run.
    AudioStreamBasicDescription f = format(kAudioUnitScope_Output);
    // Replaces the fixture unit's format with this unit's own, so that the rate is the only field
    // that differs in the request below.
    ASSERT_EQ(other.get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f), noErr);
    f.mSampleRate = 96000.0;
    EXPECT_EQ(other.set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f), kAudioUnitErr_Initialized);
    EXPECT_EQ(instanceOf(other)->getSampleRate(), 48000.0f);
}

TEST_F(AuTestpass, ParametersTheirUnitsValuesAndTexts)
{
    // The shell's five and the effect's trim (gain 0..2 shown in dB) and time (ms); mode is not automatable.
    const std::size_t count = parameterValues(unit).size();
    EXPECT_EQ(count, 7u);
    const int trimIndex = parameterIndex(unit, "Trim");
    const int timeIndex = parameterIndex(unit, "Time");
    ASSERT_GE(trimIndex, 0);
    ASSERT_GE(timeIndex, 0);
    EXPECT_EQ(parameterIndex(unit, "Mode"), -1);
    const auto trim = static_cast<AudioUnitParameterID>(trimIndex);
    // A negative default marks a row whose default value isn't checked.
    const struct
    {
        AudioUnitParameterID id;
        std::uint32_t unit;
        float defaultValue;
    } rows[] = {{trim, kAudioUnitParameterUnit_Decibels, 0.5f},
                {static_cast<AudioUnitParameterID>(timeIndex), kAudioUnitParameterUnit_Milliseconds, -1.0f}};
    for (const auto& row : rows)
    {
        AudioUnitParameterInfo info{};
        ASSERT_EQ(unit.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, row.id, info), noErr);
        EXPECT_EQ(info.unit, row.unit);
        EXPECT_EQ(info.minValue, 0.0f);
        // The host sees the normalised range 0 to 1 even where the plain range is 0 to 2, as for
        // the trim; a plain gain of 1.0 then reads as 0.5.
        EXPECT_EQ(info.maxValue, 1.0f);
        if (row.defaultValue >= 0)
        {
            EXPECT_FLOAT_EQ(info.defaultValue, row.defaultValue);
        }
    }
    AudioUnitParameterInfo info{};
    // IDs start at 0, so the count itself is the first one that doesn't exist.
    const auto past = static_cast<AudioUnitParameterID>(count);
    EXPECT_EQ(unit.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, past, info),
              kAudioUnitErr_InvalidPropertyValue);

    Arvo::ParameterProperty* property = instanceOf(unit)->getParameterProperty_automateable(trimIndex);
    ASSERT_EQ(unit.setParameter(trim, 0.5f), noErr);
    EXPECT_FLOAT_EQ(static_cast<float>(property->getCurrentValue_normalized()), 0.5f);
    float v = 0;
    EXPECT_EQ(unit.getParameter(trim, v), noErr);
    EXPECT_FLOAT_EQ(v, 0.5f);
    ASSERT_EQ(unit.setParameter(trim, 7.0f), noErr); // clamped where it enters
    EXPECT_EQ(unit.getParameter(trim, v), noErr);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(unit.setParameter(past, 0.5f), kAudioUnitErr_InvalidPropertyValue);
    // NaN is refused and not clamped: it compares false with both limits. The previous value, 1.0,
    // has to stay.
    EXPECT_EQ(unit.setParameter(trim, std::nanf("")), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(unit.getParameter(trim, v), noErr);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(unit.getParameter(past, v), kAudioUnitErr_InvalidPropertyValue);
    // ID 0 exists, so it is the input scope that is refused here, with a different status from
    // that of an unknown ID.
    EXPECT_EQ(unit.call(kAudioUnitGetParameterSelect, 0u, kAudioUnitScope_Input, 0u, &v),
              kAudioUnitErr_InvalidParameter);

    // Texts: the current value without a pointer, the maximum for 1.0.
    const std::string current = valueText(unit, trim, nullptr);
    // The clamped set above left the trim at 1.0, so the text for this pointer must equal the text
    // of the current value.
    const float top = 1.0f;
    EXPECT_EQ(valueText(unit, trim, &top), current);
    const float half = 0.5f;
    // A different text shows that the value behind the pointer is really used.
    EXPECT_NE(valueText(unit, trim, &half), current);
    EXPECT_EQ(valueText(unit, past, nullptr), "?");
}

TEST_F(AuTestpass, GesturesFromTheEditorReachTheHost)
{
    Arvo::ArvoOS* instance = instanceOf(unit);
    const int i = parameterIndex(unit, "Trim");
    const auto id = static_cast<AudioUnitParameterID>(i);
    Arvo::ParameterProperty* trim = instance->getParameterProperty_automateable(i);
    instance->beginEdit(i);
    // setValue() takes the plain gain and performEdit() the normalised value, so 1.5 in a range of
    // 0 to 2 goes with 0.75, and 2.0 with 1.0.
    trim->setValue(1.5f);
    instance->performEdit(i, 0.75f);
    trim->setValue(2.0f);
    instance->performEdit(i, 1.0f);
    instance->endEdit(i);
    const auto& n = auNotifications();
    // One begin, two value changes and one end. The setValue() calls add no events of their own.
    ASSERT_EQ(n.events.size(), 4u);
    EXPECT_EQ(n.events[0].mEventType, kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(n.events[1].mEventType, kAudioUnitEvent_ParameterValueChange);
    EXPECT_EQ(n.events[2].mEventType, kAudioUnitEvent_ParameterValueChange);
    EXPECT_EQ(n.events[3].mEventType, kAudioUnitEvent_EndParameterChangeGesture);
    for (const auto& e : n.events)
    {
        EXPECT_EQ(e.mArgument.mParameter.mParameterID, id);
        EXPECT_EQ(e.mArgument.mParameter.mAudioUnit, unit.unit());
    }
    EXPECT_EQ(n.parameterChanges.size(), 2u);
    float v = 0;
    EXPECT_EQ(unit.getParameter(id, v), noErr);
    EXPECT_FLOAT_EQ(v, 1.0f);

    // Outside a gesture (a preset loaded in the editor) the host's value stays; so do stray indices.
    auNotifications().clear();
    // The framework now holds 0.5 plain, 0.25 normalised, while the host must go on reading 1.0,
    // the last value sent inside a gesture.
    trim->setValue(0.5f);
    instance->performEdit(i, 0.25f);
    instance->beginEdit(-1);
    // The unit has seven parameters, 0 to 6, so 9 lies above the valid indices as -1 lies below
    // them.
    instance->beginEdit(9);
    instance->performEdit(9, 0.1f);
    EXPECT_TRUE(auNotifications().events.empty());
    EXPECT_EQ(unit.getParameter(id, v), noErr);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(AuTestpass, GlobalPropertiesAndPrivateOnes)
{
    // Latency starts at -1 so that a getter which succeeds without writing anything is noticed.
    Float64 tail = 0, latency = -1;
    EXPECT_EQ(unit.get(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail), noErr);
    EXPECT_EQ(tail, 3600.0);
    EXPECT_EQ(unit.get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), noErr);
    EXPECT_DOUBLE_EQ(latency, instanceOf(unit)->getOutputLatency() / 44100.0);
    std::uint32_t value = 0;
    EXPECT_EQ(unit.get(kAudioUnitProperty_RenderQuality, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 127u);
    EXPECT_EQ(unit.get(kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0, value), noErr);
    EXPECT_EQ(value, 1u);
    const std::uint32_t on = 1;
    EXPECT_EQ(unit.set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, on), noErr);
    EXPECT_TRUE(instanceOf(unit)->getBypass());
    // Two bytes of a four-byte value are refused, so a short write can't be taken for a setting.
    EXPECT_EQ(unit.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, 2),
              kAudioUnitErr_InvalidPropertyValue);
    ComponentDescription list{};
    EXPECT_EQ(unit.set(kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, list),
              kAudioUnitErr_PropertyNotWritable);
    // The editor view is offered: its factory's bundle and class, and the editor dispatcher.
    AudioUnitCocoaViewInfo view{};
    EXPECT_EQ(unit.get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, view), noErr);
    // Both CF objects of the view record belong to the caller once the property has been read.
    CFRelease(view.mCocoaAUViewBundleLocation);
    CFRelease(view.mCocoaAUViewClass[0]);
    void* dispatcher = nullptr;
    EXPECT_EQ(unit.get(70003u, kAudioUnitScope_Global, 0, dispatcher), noErr);
    EXPECT_NE(dispatcher, nullptr);

    // 70002 keeps the address it was given.
    int local = 0;
    // The address itself is the payload, not the data behind it: local is an int, usually smaller
    // than the pointer size passed here, so it must not be read through.
    EXPECT_EQ(unit.setProperty(70002u, kAudioUnitScope_Global, 0, &local, sizeof(void*)), noErr);
    void* stored = nullptr;
    // Stored through element 0 and read through element 1, so this property makes no difference
    // between elements.
    EXPECT_EQ(unit.get(70002u, kAudioUnitScope_Global, 1, stored), noErr);
    EXPECT_EQ(stored, &local);

    // The host's name, "com.ArvoAU" until the host names itself.
    char product[64] = {};
    instanceOf(unit)->getCallback()->CB_getHostProductString(product);
    EXPECT_STREQ(product, "com.ArvoAU");
    AUHostIdentifier id{CFStringCreateWithCString("Our Host", kCFStringEncodingUTF8), {0, 0, 0, 1}};
    EXPECT_EQ(unit.set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, id), noErr);
    // Released before the name is read again, so the unit can't depend on the caller's reference.
    CFRelease(id.hostName);
    instanceOf(unit)->getCallback()->CB_getHostProductString(product);
    EXPECT_STREQ(product, "Our Host");
    const std::int32_t seven = 7;
    CFNumberRef number = CFNumberCreate(kCFNumberSInt32Type, &seven);
    // A number passed off as a string. The object's CF type has to be checked before it is used as
    // text, and the refusal must leave the earlier name in place.
    AUHostIdentifier bad{reinterpret_cast<CFStringRef>(number), {}};
    EXPECT_EQ(unit.set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, bad),
              kAudioUnitErr_InvalidPropertyValue);
    CFRelease(number);
    instanceOf(unit)->getCallback()->CB_getHostProductString(product);
    EXPECT_STREQ(product, "Our Host");

    // Size checks of the dispatcher: a too-small buffer and a short parameter block.
    Float64 small = 0;
    EXPECT_EQ(unit.getProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &small, sizeof small),
              kAudioUnitErr_InvalidPropertyValue);
    // Three different answers: too few parameters give paramErr, an unknown selector gives
    // badComponentSelector, and a can-do query answers 1 instead of a status.
    EXPECT_EQ(unit.call(kAudioUnitGetPropertySelect, 0u), paramErr);
    EXPECT_EQ(unit.call(0x7F00), badComponentSelector);
    EXPECT_EQ(unit.call(kComponentCanDoSelect, static_cast<std::int16_t>(kAudioUnitRenderSelect)), 1);
}

TEST_F(AuTestpass, SamplePositionFromBeatTempoAndTransport)
{
    // The casts rely on the bundle being Testpass, whose shell holds a CPassThroughFX; that effect
    // records the sample position it was given.
    auto* shell = static_cast<CVerdan_ArvoPlugin*>(instanceOf(unit));
    auto* effect = static_cast<CPassThroughFX*>(shell->getEffect());
    // With no transport offered, the position has to be worked out from beat and tempo.
    unit.transport.offerTransport = false;
    unit.transport.tempo = 120.0;
    unit.transport.beat = 4.0;
    ASSERT_EQ(unit.setUp(48000.0, kBlock), noErr);
    feed(unit, 9);
    std::vector<float> left(kBlock), right(kBlock);
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data(), 1234.0), noErr);
    // Beat 4 at 120 beats per minute is 4 * 60 / 120 = 2 seconds, which is 96000 samples at 48000
    // Hz. The time stamp's 1234 is not used.
    EXPECT_EQ(effect->lastSamplePosition, 96000.0);
    // Without a usable tempo the time stamp's position stands.
    unit.transport.tempo = 0.0;
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data(), 1234.0), noErr);
    EXPECT_EQ(effect->lastSamplePosition, 1234.0);
    unit.transport.tempo = -3.0;
    // A new time stamp, so a position left over from the previous block can't pass for this one.
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data(), 4321.0), noErr);
    EXPECT_EQ(effect->lastSamplePosition, 4321.0);
}

TEST_F(AuTestpass, TheTransportsTimeLinePositionWins)
{
    auto* effect = static_cast<CPassThroughFX*>(static_cast<CVerdan_ArvoPlugin*>(instanceOf(unit))->getEffect());
    // Differs from the time stamp's 5.0 below, so the recorded position shows which source was
    // taken.
    unit.transport.sampleInTimeLine = 777.0;
    ASSERT_EQ(unit.setUp(44100.0, kBlock), noErr);
    feed(unit, 9);
    std::vector<float> left(kBlock), right(kBlock);
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data(), 5.0), noErr);
    EXPECT_EQ(effect->lastSamplePosition, 777.0);
}

TEST_F(AuTestpass, HostTimeAndTempoOnAndOffTheRenderThread)
{
    Arvo::ArvoOS* instance = instanceOf(unit);
    // The value reported before any render has asked the host for a tempo.
    EXPECT_EQ(instance->getCurrentHostTempo(), 10.0f);
    unit.transport.tempo = 133.0;
    unit.transport.beat = 4.0;
    ASSERT_EQ(unit.setUp(48000.0, kBlock), noErr);
    feed(unit, 5);
    std::vector<float> left(kBlock), right(kBlock);
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data()), noErr);
    // Taken after the render, so that the tempo query below can be shown to add no call to the
    // host.
    const int calls = unit.transport.beatCalls;
    // Off the render thread: the last render's tempo, without calling the host.
    EXPECT_EQ(instance->getCurrentHostTempo(), 133.0f);
    EXPECT_EQ(unit.transport.beatCalls, calls);
    // A tempo of zero or below renders without dividing by it.
    unit.transport.tempo = 0.0;
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data()), noErr);
    unit.transport.tempo = -5.0;
    ASSERT_EQ(unit.render(kBlock, left.data(), right.data()), noErr);
    for (float x : left)
        ASSERT_TRUE(std::isfinite(x));
    // MIDI is queued for the next render.
    EXPECT_EQ(unit.call(kMusicDeviceMIDIEventSelect, 0x90u, 60u, 100u, 0u), noErr);
    // Only the status is checked: the render that follows the queued event must succeed, here with
    // the tempo still at -5.
    EXPECT_EQ(unit.render(kBlock, left.data(), right.data()), noErr);
}

TEST_F(AuTestpass, RestoreRules)
{
    // Taken before any parameter is touched, so the chunk holds the default trim of 0.5 that
    // accepted cases must bring back.
    CFDictionaryRef saved = saveState(unit);
    const std::vector<std::uint8_t> chunk = classInfoData(saved);
    ASSERT_FALSE(chunk.empty());
    CFRelease(saved);
    const auto trim = static_cast<AudioUnitParameterID>(parameterIndex(unit, "Trim"));

    struct Case
    {
        const char* what;
        OSStatus result;
        void (*change)(ClassInfo&);
    };
    // Each entry starts from a valid record and alters at most one thing, so the status belongs to
    // that change. Lambdas without captures convert to the plain function pointer in Case.
    const Case cases[] = {
        {"version 0", noErr, [](ClassInfo&) {}},
        {"version 4097", noErr, [](ClassInfo& c) { c.version = 4097; }},
        {"version 1", kAudioUnitErr_InvalidPropertyValue, [](ClassInfo& c) { c.version = 1; }},
        {"no version", kAudioUnitErr_InvalidPropertyValue, [](ClassInfo& c) { c.withVersion = false; }},
        {"another plug-in", kAudioUnitErr_InvalidPropertyValue,
         [](ClassInfo& c) { c.subtype = static_cast<std::int32_t>(fourCharCode("Xcvl")); }},
        {"no manufacturer", kAudioUnitErr_InvalidPropertyValue, [](ClassInfo& c) { c.withManufacturer = false; }},
        {"data not data", -1, [](ClassInfo& c) { c.dataAsString = true; }},
        {"no program", kAudioUnitErr_InvalidPropertyValue, [](ClassInfo& c) { c.withProgram = false; }},
        {"garbage data", kAudioUnitErr_InvalidPropertyValue, [](ClassInfo& c) { c.data.assign(40, 0xAB); }},
        {"cut data", kAudioUnitErr_InvalidPropertyValue, [](ClassInfo& c) { c.data.resize(c.data.size() / 2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 0.9 differs from the saved 0.5, so reading the trim afterwards tells a restore from a
        // refusal.
        ASSERT_EQ(unit.setParameter(trim, 0.9f), noErr);
        ClassInfo info;
        info.subtype = kTestpassId;
        info.name = "Named";
        info.data = chunk;
        c.change(info);
        CFDictionaryRef d = makeClassInfo(info);
        EXPECT_EQ(restoreState(unit, d), c.result);
        CFRelease(d);
        float v = 0;
        unit.getParameter(trim, v);
        CFDictionaryRef now = saveState(unit);
        const std::string name = cfText(static_cast<CFStringRef>(CFDictionaryGetValueForText(now, "name")));
        CFRelease(now);
        if (c.result == noErr)
        {
            EXPECT_FLOAT_EQ(v, 0.5f); // the saved default trim
            EXPECT_EQ(name, "Named");
        }
        else
        {
            EXPECT_FLOAT_EQ(v, 0.9f); // nothing changed
            EXPECT_EQ(name, "untitled");
        }
        // Puts the name back after each case. Without it, "Named" from an accepted case would
        // still be there when a later refusal expects "untitled". It carries no data, so the
        // settings stay, and the trim is set anew at the top of the loop.
        ClassInfo reset;
        reset.subtype = kTestpassId;
        reset.name = "untitled";
        reset.withData = false;
        CFDictionaryRef r = makeClassInfo(reset);
        EXPECT_EQ(restoreState(unit, r), noErr);
        CFRelease(r);
    }

    // Without a name the name is "untitled"; without data the settings stay and the program applies.
    ClassInfo bare;
    bare.subtype = kTestpassId;
    bare.withName = false;
    bare.withData = false;
    bare.program = 0;
    ASSERT_EQ(unit.setParameter(trim, 0.9f), noErr);
    CFDictionaryRef d = makeClassInfo(bare);
    EXPECT_EQ(restoreState(unit, d), noErr);
    CFRelease(d);
    float v = 0;
    unit.getParameter(trim, v);
    EXPECT_FLOAT_EQ(v, 0.9f);
    CFDictionaryRef now = saveState(unit);
    EXPECT_EQ(cfText(static_cast<CFStringRef>(CFDictionaryGetValueForText(now, "name"))), "untitled");
    std::int32_t type = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValueForText(now, "type")),
                                 kCFNumberSInt32Type, &type));
    // The code is stored as a signed 32-bit number and cast back to the unsigned OSType for the
    // comparison.
    EXPECT_EQ(static_cast<OSType>(type), kAudioUnitType_Effect);
    CFRelease(now);

    // Not a dictionary, or none at all.
    CFStringRef text = CFStringCreateWithCString("x", kCFStringEncodingUTF8);
    EXPECT_EQ(restoreState(unit, text), kAudioUnitErr_InvalidPropertyValue);
    CFRelease(text);
    // A null reference gets a different status from an object of the wrong type.
    EXPECT_EQ(restoreState(unit, nullptr), kAudioUnitErr_InvalidParameter);
}

TEST(AuSideChain, AFailedSideChainPullReadsSilence)
{
    AuModule module;
    std::string error;
    ASSERT_TRUE(module.open(bundleDir("Squeezel"), RTLD_NOW | RTLD_LOCAL, error)) << error;
    // Three units with the same settings and main input. They differ in the side-chain: one whose
    // pull fails, one that hears silence after the first block, and one that hears a constant 1.0.
    AuUnit failing, silent, loud;
    for (AuUnit* u : {&failing, &silent, &loud})
    {
        ASSERT_EQ(u->open(module), noErr);
        ASSERT_EQ(u->setUp(44100.0, kBlock), noErr);
        const int detector = parameterIndex(*u, "CmpsrSC");
        // The index is cast to an unsigned ID below, so -1 has to be stopped here.
        ASSERT_GE(detector, 0);
        ASSERT_EQ(u->setParameter(static_cast<AudioUnitParameterID>(detector), 1.0f), noErr);
        const int threshold = parameterIndex(*u, "CmpsrTrhsld");
        ASSERT_GE(threshold, 0);
        // A low threshold, so that the side-chain's level has an effect that can be heard in the
        // output.
        ASSERT_EQ(u->setParameter(static_cast<AudioUnitParameterID>(threshold), 0.05f), noErr);
        // The same seed for all three, so any difference in the output comes from the side-chain.
        feed(*u, 21);
    }
    // Both first hear a loud side-chain, so a pointer left from that block would show in the failing one.
    std::vector<float> left(kBlock), right(kBlock);
    for (AuUnit* u : {&failing, &silent})
    {
        u->inputs[1][0].assign(kBlock * kBlocks, 0.0f);
        u->inputs[1][1].assign(kBlock * kBlocks, 0.0f);
        // The side-chain is 256 samples of 1.0 followed by 1792 zeros on both channels.
        std::fill(u->inputs[1][0].begin(), u->inputs[1][0].begin() + kBlock, 1.0f);
        std::fill(u->inputs[1][1].begin(), u->inputs[1][1].begin() + kBlock, 1.0f);
        ASSERT_EQ(u->render(kBlock, left.data(), right.data()), noErr);
    }
    // Set after the loud block, so the first pull succeeds and the later ones fail.
    failing.failSideChain = true;
    loud.inputs[1][0].assign(kBlock * kBlocks, 1.0f);
    loud.inputs[1][1].assign(kBlock * kBlocks, 1.0f);
    // Gives this unit one block before the comparison too, so all three have rendered equally
    // often.
    ASSERT_EQ(loud.render(kBlock, left.data(), right.data()), noErr);
    const std::vector<float> quiet = renderAll(silent);
    EXPECT_EQ(renderAll(failing), quiet);
    // Guards the check above: if the side-chain had no effect at all, the failing and the silent
    // unit would agree for the wrong reason.
    EXPECT_NE(renderAll(loud), quiet); // the side-chain is heard

}
