// Drives built bundles the way a VST 3 host does, through dlopen and our interface declarations only.
#include "core/params/ParameterChunk.h"
#include "tests/hosts/BundleList.h"
#include "tests/hosts/HostTestSupport.h"
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

using namespace ZhTest;
namespace fs = std::filesystem;

namespace
{
// The suite named Vst3Bundle loads this bundle directory; bundleBinary() turns it into the shared
// object that is opened. A changed path here moves all of those tests to another plug-in, with the
// expected names and numbers written into them.
const std::string kBundle = bundlesDir() + "/Testpass.vst3";

// Independently of the plug-in: "bAudTLLNWRPR" then the four characters in reading order.
void expectedClassId(const char* fourCC, char out[16])
{
    // The two copies fill the 16 bytes exactly, 12 + 4, and leave no terminator: "Xpth" gives
    // bAudTLLNWRPRXpth. So `fourCC` must have at least four characters, and the result is compared
    // with memcmp, not as a string.
    std::memcpy(out, "bAudTLLNWRPR", 12);
    std::memcpy(out + 12, fourCC, 4);
}

// One bundle taken through the host's start sequence, together with the host objects it is given.
// Most tests make one on the stack and wrap load() in ASSERT_TRUE.
struct Loaded
{
    // The host's objects outlive the plug-in, which releases them when it terminates.
    Module module;
    HostApplication host;
    ComponentHandler handler;
    // Declared last so that it is destroyed first: members go in reverse order, so the handler,
    // the host and the module are still there while the plug-in shuts down.
    Plugin plugin;
    char cid[16];

    // `start`: set up for 44100 Hz and 512 frames and activate, as most tests want.
    bool load(const std::string& bundle, const char* fourCC, int flags = RTLD_NOW | RTLD_LOCAL,
              bool start = true)
    {
        // Each step needs the one before it: the module gives the factory, the factory the
        // plug-in, and the plug-in is initialized before it gets a handler or a set-up. Only a
        // failed open adds a message of its own; the later steps just return false.
        std::string error;
        if (!module.open(bundleBinary(bundle), flags, error))
        {
            ADD_FAILURE() << bundle << ": " << error;
            return false;
        }
        expectedClassId(fourCC, cid);
        if (!plugin.create(module.factory, cid)) return false;
        if (!plugin.initialize(&host)) return false;
        plugin.controller->setComponentHandler(&handler);
        // With `start` false the result is true as soon as the plug-in is initialized, and the
        // test chooses its own set-up and activation. Otherwise the short circuit keeps setActive
        // from running after a failed setup.
        return !start || (plugin.setup(44100.0, 512) && plugin.component->setActive(1) == kResultOk);
    }
};

// The parameter records (id, plain value, minimum, maximum) in a setting blob the plug-in wrote: a
// 52-byte header ("ID_STORED_SETTING", then at 36 the stored and at 40 the raw length, at 44 the
// compression flag) and its item block, in which the effect's parameter block lies, maybe inside
// another such blob.
std::vector<Arvo::ParameterChunkRecord> blobRecords(const unsigned char* blob, size_t size, int depth = 0)
{
    std::vector<Arvo::ParameterChunkRecord> records;
    constexpr size_t kHeader = 52;
    // The header is read at fixed offsets, so anything shorter than it gives an empty list. The
    // depth check allows the outer blob and two nested ones (depths 0, 1 and 2), which bounds the
    // recursion on a malformed state.
    if (size < kHeader || depth > 2) return records;
    // Little-endian, put together byte by byte, so the blob needs no alignment and the machine's
    // own byte order plays no part: the bytes 10 02 00 00 (hex) give 0x210, that is 528.
    auto u32 = [&](size_t at)
    {
        return uint32_t(blob[at]) | uint32_t(blob[at + 1]) << 8 | uint32_t(blob[at + 2]) << 16 |
               uint32_t(blob[at + 3]) << 24;
    };
    const uint32_t stored = u32(36), raw = u32(40);
    // Bytes after the stored block are allowed, which the recursion below needs: it hands over the
    // rest of the items without knowing where the inner blob ends. The sum is formed in size_t.
    if (kHeader + stored > size) return records;
    std::vector<unsigned char> items(raw);
    // For zlib this is capacity on the way in and the unpacked size on the way out; a result
    // shorter than the header's raw length counts as a failure.
    uLongf length = raw;
    // A plain copy needs both a zero flag and equal lengths. A zero flag with differing lengths
    // still goes to uncompress, which then decides whether the data is valid.
    if (u32(44) == 0 && stored == raw)
        std::memcpy(items.data(), blob + kHeader, raw);
    else if (uncompress(items.data(), &length, blob + kHeader, stored) != Z_OK || length != raw)
        return records;
    // When the items hold the parameter block itself the search is over; otherwise it may lie
    // inside a nested blob, looked for next.
    if (Arvo::parseParameterChunk(items.data(), items.size(), "ppCh", Arvo::ParameterChunkLimits{}, records))
        return records;
    // The tag opens a blob's header, so the place where it is found is offset 0 of the inner blob.
    // With the tag at item byte 100, the inner stored length is read at 136.
    const std::string tag = "ID_STORED_SETTING";
    const auto inner = std::search(items.begin(), items.end(), tag.begin(), tag.end());
    if (inner == items.end()) return records;
    const size_t at = static_cast<size_t>(inner - items.begin());
    return blobRecords(items.data() + at, items.size() - at, depth + 1);
}

// A VST 3 state: chunk size and program number, then the setting blob.
std::vector<Arvo::ParameterChunkRecord> stateRecords(const std::vector<char>& state)
{
    // The two leading fields take four bytes each. The blob's offsets count from byte 8, so its
    // stored length, at 36 in the blob, lies at 44 in the state. A state too short for the fields
    // gives no records.
    if (state.size() < 8) return {};
    return blobRecords(reinterpret_cast<const unsigned char*>(state.data()) + 8, state.size() - 8);
}

} // namespace

// Checked in both directions: each required entry point must be present, and each other symbol
// must match a short list of tolerated names. A new export therefore fails here until it is
// listed.
TEST(Vst3Bundle, ExportsOnlyTheEntryPoints)
{
    const std::set<std::string> symbols = exportedSymbols(bundleBinary(kBundle));
    const std::set<std::string> expected = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry",
                                            "bundleExit"};
    for (const auto& s : expected)
        EXPECT_TRUE(symbols.count(s)) << s;
    // rfind(prefix, 0) == 0 is a "starts with" test: it looks for the prefix at position 0 only,
    // without scanning the rest of the name.
    for (const auto& s : symbols)
        if (!expected.count(s) && s.rfind("VSTPluginMain", 0) != 0 && s.rfind("ZUVO_HOLM_", 0) != 0 &&
            s.rfind("ACF", 0) != 0 && s != "main")
            ADD_FAILURE() << "unexpected export " << s;
}

// Reads the factory the way a host does while scanning, before any instance exists. The names,
// categories and version strings are exact expectations, so a change to the test bundle's
// description has to be made here as well.
TEST(Vst3Bundle, FactoryDescribesOneClassAndAnswersFactory2)
{
    Module m;
    std::string error;
    ASSERT_TRUE(m.open(bundleBinary(kBundle), RTLD_NOW | RTLD_LOCAL, error)) << error;

    PFactoryInfo info{};
    ASSERT_EQ(m.factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Tollan");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(m.factory->countClasses(), 1);

    void* f2 = nullptr;
    // A successful query hands over a reference, which is given back by the release() further down
    // once the class information has been read.
    ASSERT_EQ(m.factory->queryInterface(IPluginFactory2::iid.bytes, &f2), kResultOk);
    PClassInfo2 c{};
    ASSERT_EQ(static_cast<IPluginFactory2*>(f2)->getClassInfo2(0, &c), kResultOk);
    char cid[16];
    expectedClassId("Xpth", cid);
    EXPECT_EQ(std::memcmp(c.cid, cid, 16), 0);
    EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(c.category, "Audio Module Class");
    EXPECT_STREQ(c.name, "PassThrough");
    EXPECT_STREQ(c.subCategories, "Fx|Tollan");
    EXPECT_STREQ(c.vendor, "Tollan");
    EXPECT_STREQ(c.version, "1.0.10");
    EXPECT_STREQ(c.sdkVersion, "VST 3.1.0");
    // The factory has one class, so index 1 is the first one out of range.
    EXPECT_EQ(static_cast<IPluginFactory2*>(f2)->getClassInfo2(1, &c), kInvalidArgument);
    static_cast<IPluginFactory2*>(f2)->release();

    // Starts as a non-null pointer on purpose: the null check afterwards then proves that the
    // plug-in cleared the output itself on refusal. The same trick is used for `obj` below.
    void* f3 = reinterpret_cast<void*>(1);
    EXPECT_EQ(m.factory->queryInterface(IPluginFactory3::iid.bytes, &f3), kNoInterface);
    EXPECT_EQ(f3, nullptr);

    // A second call hands out the same factory and registers nothing again.
    IPluginFactory* again = m.getFactory();
    // The repeated call also returns a counted reference, hence the release() that follows; the
    // module's own pointer stays in use after it.
    EXPECT_EQ(again, m.factory);
    EXPECT_EQ(again->countClasses(), 1);
    again->release();

    void* obj = reinterpret_cast<void*>(1);
    char wrong[16];
    expectedClassId("Nope", wrong);
    // For an unknown class any failure code will do. The later call uses the right class with an
    // interface the component does not have, and there the exact code kNoInterface is expected.
    EXPECT_NE(m.factory->createInstance(wrong, IComponent::iid.bytes, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(m.factory->createInstance(cid, IPluginFactory::iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

// Calls the component directly instead of going through Loaded, because the second initialize and
// the second terminate have to be seen being refused.
TEST(Vst3Bundle, InitializeAndTerminateOnlyOnce)
{
    Module m;
    std::string error;
    ASSERT_TRUE(m.open(bundleBinary(kBundle), RTLD_NOW | RTLD_LOCAL, error)) << error;
    char cid[16];
    expectedClassId("Xpth", cid);
    HostApplication host;
    Plugin p;
    ASSERT_TRUE(p.create(m.factory, cid));
    EXPECT_EQ(p.component->initialize(&host), kResultOk);
    EXPECT_NE(p.component->initialize(&host), kResultOk);
    EXPECT_EQ(p.component->terminate(), kResultOk);
    EXPECT_NE(p.component->terminate(), kResultOk);
    // A later initialize makes a new instance with its parameters again.
    EXPECT_EQ(p.component->initialize(&host), kResultOk);
    EXPECT_GT(p.controller->getParameterCount(), 0);
    // Plugin::initialize was not used here, so the flag is set by hand to match the state the
    // component is left in after the last successful initialize.
    p.initialized = true;

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(p.component->queryInterface(IPlugView::iid.bytes, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    // The component must answer for these three interfaces too. Each successful query adds a
    // reference, which is dropped through FUnknown, whatever the interface asked for.
    for (const InterfaceId* iid : {&IUnitInfo::iid, &IProgramListData::iid, &IMidiMapping::iid})
    {
        void* obj = nullptr;
        EXPECT_EQ(p.component->queryInterface(iid->bytes, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        static_cast<FUnknown*>(obj)->release();
    }
}

// Starts from the default stereo buses, switches to mono, and then makes calls that must be
// refused, reading the arrangement back to see that mono is still in force.
TEST(Vst3Bundle, BusesAndArrangementsIncludingMono)
{
    Loaded l;
    ASSERT_TRUE(l.load(kBundle, "Xpth"));
    IComponent* c = l.plugin.component;
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 0);
    BusInfo bus{};
    ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
    EXPECT_EQ(toUtf8(bus.name), "Stereo In");
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
    ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(toUtf8(bus.name), "PassThrough Stereo Out 1");
    EXPECT_NE(c->getBusInfo(kAudio, kOutput, 1, bus), kResultOk);

    IAudioProcessor* ap = l.plugin.processor;
    // A speaker arrangement has one bit per speaker, so 0x3F asks for six channels.
    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo, surround = 0x3F;
    EXPECT_EQ(ap->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
    SpeakerArrangement got = 0;
    EXPECT_EQ(ap->getBusArrangement(kInput, 0, got), kResultOk);
    EXPECT_EQ(got, SpeakerArr::kMono);
    // The component's bus description has to follow the arrangement set on the processor: the same
    // query gave two channels above.
    ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 1);
    // More channels than a stereo bus, or the wrong number of buses, are refused and change nothing.
    EXPECT_EQ(ap->setBusArrangements(&surround, 1, &stereo, 1), kResultFalse);
    // A count of 0 announces no input bus at all, while the output side is valid; the whole call
    // must fail, not just the input half.
    EXPECT_EQ(ap->setBusArrangements(&stereo, 0, &stereo, 1), kResultFalse);
    EXPECT_EQ(ap->getBusArrangement(kInput, 0, got), kResultOk);
    EXPECT_EQ(got, SpeakerArr::kMono);
    // Set-ups no host could mean are refused; the one in force stays.
    ProcessSetup bad[] = {{kRealtime, kSample32, 0, 44100.0},
                          {kRealtime, kSample32, 512, 0.0},
                          {kRealtime, kSample64, 512, 44100.0},
                          {kRealtime, kSample32, 1 << 30, 44100.0}};
    // One fault per entry: no frames, no sample rate, 64-bit samples, and a block of 2^30 frames.
    // The printed block size tells the first and last entries apart, but it is 512 for both of the
    // middle ones.
    for (ProcessSetup& setup : bad)
        EXPECT_EQ(ap->setupProcessing(setup), kResultFalse) << setup.maxSamplesPerBlock;
    EXPECT_EQ(ap->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(ap->canProcessSampleSize(kSample64), kResultFalse);
    // One second at the 44100 Hz that load() set up; another rate in load() would call for a
    // second look at this number.
    EXPECT_EQ(ap->getTailSamples(), 44100u);
}

TEST(Vst3Bundle, MonoBusesFeedBothSidesAndKeepOnlyTheLeft)
{
    Loaded l;
    ASSERT_TRUE(l.load(kBundle, "Xpth"));
    SpeakerArrangement mono = SpeakerArr::kMono;
    ASSERT_EQ(l.plugin.processor->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
    const int n = 256;
    const int latency = static_cast<int>(l.plugin.processor->getLatencySamples());
    // Needed for the check at the end. In the second block frame i comes from input frame i -
    // latency, which reaches back into the first block but not beyond it as long as the latency is
    // shorter than a block.
    ASSERT_LT(latency, n);
    // The output starts at 9.0, a value the plug-in has no reason to produce, so a buffer that was
    // not written fails the comparison.
    std::vector<float> in(n, 0.25f), out(n, 9.0f);
    float* inPtr[1] = {in.data()};
    float* outPtr[1] = {out.data()};
    AudioBusBuffers inBus{1, 0, {inPtr}};
    AudioBusBuffers outBus{1, 0, {outPtr}};
    ProcessData d{};
    d.numSamples = n;
    d.numInputs = d.numOutputs = 1;
    d.inputs = &inBus;
    d.outputs = &outBus;
    // The first block fills the delay line; its output, silent at the start, is overwritten by the
    // second, and only that one is compared.
    for (int block = 0; block < 2; ++block)
        ASSERT_EQ(l.plugin.processor->process(d), kResultOk);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], 0.25f, 1e-6f) << i;
}

// Walks the whole parameter list first, then uses "Trim 0" for the conversions. Its plain range
// runs from 0 to 2, so a normalized value is half the plain one.
TEST(Vst3Bundle, ParametersTheirFlagsAndTexts)
{
    Loaded l;
    ASSERT_TRUE(l.load(kBundle, "Xpth"));
    IEditController* ec = l.plugin.controller;
    int bypassCount = 0, programCount = 0;
    for (int32 i = 0; i < ec->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(ec->getParameterInfo(i, info), kResultOk);
        EXPECT_NE(info.id, 0x4D427970u) << "no substitute bypass when the shell has one";
        if (info.flags & ParameterInfo::kIsBypass)
        {
            ++bypassCount;
            EXPECT_EQ(info.stepCount, 1);
            EXPECT_EQ(toUtf8(info.title), "Bypass");
            EXPECT_EQ(info.defaultNormalizedValue, 0.0);
        }
        // This one parameter is exempt from the rule that the id equals the index. Other code in
        // this test relies on that rule when it passes a parameter's id as its index.
        if (info.id == 0x506C7374)
        {
            ++programCount;
            EXPECT_EQ(info.flags, 0x8008);
        }
        else
            EXPECT_EQ(info.id, static_cast<ParamID>(i)) << "automatable parameters come first, by index";
    }
    EXPECT_EQ(bypassCount, 1);
    EXPECT_EQ(programCount, 1);
    // Indices run from 0 to count - 1, so the count itself is the first invalid one.
    ParameterInfo past{};
    EXPECT_NE(ec->getParameterInfo(ec->getParameterCount(), past), kResultOk);

    const ParamID trim = l.plugin.findParameter("Trim 0");
    ASSERT_NE(trim, kNoParamId);
    ParameterInfo info{};
    ASSERT_EQ(ec->getParameterInfo(static_cast<int32>(trim), info), kResultOk);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    EXPECT_NEAR(info.defaultNormalizedValue, 0.5, 1e-6);
    // 0.25 x 2 = 0.5 one way, 1.5 / 2 = 0.75 the other.
    EXPECT_NEAR(ec->normalizedParamToPlain(trim, 0.25), 0.5, 1e-6);
    EXPECT_NEAR(ec->plainParamToNormalized(trim, 1.5), 0.75, 1e-6);
    // The text is the plain gain in decibels: normalized 0.5 is gain 1, or 0 dB, and 1.0 is gain
    // 2, for which 20 log10(2) = 6.02.
    EXPECT_EQ(l.plugin.valueText(trim, 0.5), "+0.00dB");
    EXPECT_EQ(l.plugin.valueText(trim, 1.0), "+6.02dB");
    EXPECT_EQ(l.plugin.valueText(l.plugin.findParameter("Time"), 0.5), "334.0ms") << "through the curve";
    EXPECT_EQ(l.plugin.valueText(l.plugin.findParameter("Bypass"), 1.0), "On");
    EXPECT_EQ(l.plugin.valueText(0xFFFF0000u, 0.5), "<none>");

    // Texts both ways: a number is read as a plain value, the property clamps it.
    std::u16string typed = toUtf16("0.5");
    ParamValue v = -1;
    // Besides converting the text, the call sets the parameter, as the getParamNormalized check
    // shows. Other tests use it for that effect, as a way to set a value without processing a
    // block.
    ASSERT_EQ(ec->getParamValueByString(trim, typed.data(), v), kResultOk);
    EXPECT_NEAR(v, 0.25, 1e-6);
    EXPECT_NEAR(ec->getParamNormalized(trim), 0.25, 1e-6);
    typed = toUtf16("5");
    ASSERT_EQ(ec->getParamValueByString(trim, typed.data(), v), kResultOk);
    // The returned number is not clamped, 5 / 2 = 2.5, while the value the controller then reports
    // stops at 1.0.
    EXPECT_NEAR(v, 2.5, 1e-5);
    EXPECT_NEAR(ec->getParamNormalized(trim), 1.0, 1e-6);
    typed = toUtf16("loud");
    // Text that is not a number is refused, and so is an id that no parameter has.
    EXPECT_EQ(ec->getParamValueByString(trim, typed.data(), v), kResultFalse);
    EXPECT_EQ(ec->getParamValueByString(0xFFFF0000u, typed.data(), v), kResultFalse);

    // Host values reach ordinary parameters only through process, but the controller reports what
    // the host set.
    EXPECT_EQ(ec->setParamNormalized(trim, 0.1), kResultOk);
    EXPECT_NEAR(ec->getParamNormalized(trim), 0.1, 1e-9);

    void* obj = nullptr;
    ASSERT_EQ(l.plugin.component->queryInterface(IMidiMapping::iid.bytes, &obj), kResultOk);
    auto* mapping = static_cast<IMidiMapping*>(obj);
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 7, id), kResultFalse);
    mapping->release();

    ASSERT_EQ(l.plugin.component->queryInterface(IUnitInfo::iid.bytes, &obj), kResultOk);
    auto* units = static_cast<IUnitInfo*>(obj);
    // A single root unit without a parent. It names a program list id equal to the id of the
    // program parameter met in the loop above, yet the list count is 0 and asking for list 0
    // fails.
    EXPECT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(toUtf8(unit.name), "Root");
    EXPECT_EQ(unit.programListId, 0x506C7374);
    EXPECT_EQ(units->getUnitInfo(1, unit), kResultFalse);
    EXPECT_EQ(units->getProgramListCount(), 0);
    ProgramListInfo list{};
    EXPECT_EQ(units->getProgramListInfo(0, list), kResultFalse);
    EXPECT_EQ(units->selectUnit(0), 0);
    units->release();
}

// Compares the output sample by sample with the input shifted by the latency. With a latency of
// 10, out[10] must equal in[0], and out[0] to out[9] must be zero because the instance has just
// been activated.
TEST(Vst3Bundle, ProcessDelaysByTheReportedLatency)
{
    Loaded l;
    ASSERT_TRUE(l.load(kBundle, "Xpth"));
    const int n = 512;
    const int latency = static_cast<int>(l.plugin.processor->getLatencySamples());
    ASSERT_GT(latency, 0);
    ASSERT_LT(latency, n);
    Stereo in(n), out(n);
    for (int i = 0; i < n; ++i)
    {
        // The sides differ in level, frequency and phase, so swapped or mixed channels cannot
        // pass.
        in.left[i] = 0.5f * std::sin(0.01f * i);
        in.right[i] = 0.25f * std::cos(0.013f * i);
    }
    ASSERT_EQ(l.plugin.processStereo(in.get(), out.get(), n), kResultOk);
    for (int i = 0; i < n; ++i)
    {
        const float el = i < latency ? 0.0f : in.left[i - latency];
        const float er = i < latency ? 0.0f : in.right[i - latency];
        ASSERT_NEAR(out.left[i], el, 1e-6f) << i;
        ASSERT_NEAR(out.right[i], er, 1e-6f) << i;
    }
}

TEST(Vst3Bundle, ParameterChangesTakeEffectAtTheirSampleOffsets)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32, ParamValue>> trimPoints;
        int32 otherOffset; // a change of another parameter in the same block, -1 for none
        // The frame of the block from which the new trim holds, counted on the input side; the
        // latency is added when the output is compared.
        int32 expectedStep;
        float expectedTrim;
    };
    // In the second case the point at 5 must not be heard at all: the samples stay at the old trim
    // until 100. In the last one 700 lies beyond a block of 256 frames and is moved to 255.
    const Case cases[] = {
        {"one change at 10", {{10, normalizedTrim(0.5f)}}, -1, 10, 0.5f},
        {"only the last point counts",
         {{5, normalizedTrim(0.1f)}, {100, normalizedTrim(1.5f)}},
         -1,
         100,
         1.5f},
        {"another change at 10 leaves 100 exact", {{100, normalizedTrim(0.5f)}}, 10, 100, 0.5f},
        {"an offset past the block lands on its last frame", {{700, normalizedTrim(0.5f)}}, -1, 255, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new instance for each case, so that the trim starts at its default gain of 1 and no
        // case inherits the one before.
        Loaded l;
        ASSERT_TRUE(l.load(kBundle, "Xpth"));
        const ParamID trim = l.plugin.findParameter("Trim 0");
        const ParamID time = l.plugin.findParameter("Time");
        ASSERT_NE(time, kNoParamId);
        const int n = 256;
        const int latency = static_cast<int>(l.plugin.processor->getLatencySamples());
        // Prime the delay line so that the output is the trimmed input, delayed.
        Stereo prime(n, 0.25f), in(n, 0.25f), out(n), out2(n);
        ASSERT_EQ(l.plugin.processStereo(prime.get(), out.get(), n), kResultOk);
        ParameterChanges changes;
        for (auto& pt : c.trimPoints)
            changes.add(trim, pt.first, pt.second);
        if (c.otherOffset >= 0) changes.add(time, c.otherOffset, 0.9);
        // Only this block carries the changes. The next one runs without them, so that a late step
        // still shows: one at frame 255 comes out at 255 + latency, which is past the end of this
        // block.
        ASSERT_EQ(l.plugin.processStereo(in.get(), out.get(), n, &changes), kResultOk);
        ASSERT_EQ(l.plugin.processStereo(in.get(), out2.get(), n), kResultOk);
        std::vector<float> all(out.left);
        all.insert(all.end(), out2.left.begin(), out2.left.end());
        for (int i = 0; i < 2 * n; ++i)
        {
            // For the first case the joined output is 0.25 up to frame 10 + latency and 0.125 from
            // there on.
            const float expected = i < c.expectedStep + latency ? 0.25f : 0.25f * c.expectedTrim;
            ASSERT_NEAR(all[i], expected, 1e-6f) << "sample " << i;
        }
        EXPECT_NEAR(l.plugin.controller->getParamNormalized(trim), normalizedTrim(c.expectedTrim), 1e-6);
    }
}

TEST(Vst3Bundle, EqualValueQueuesNothing)
{
    Loaded l;
    ASSERT_TRUE(l.load(kBundle, "Xpth"));
    const ParamID trim = l.plugin.findParameter("Trim 0");
    const int n = 64;
    Stereo in(n, 0.25f), out(n);
    ParameterChanges same;
    // Sends the value the controller already reports, at an offset inside the block. The block
    // must be accepted and the value stay at the default.
    same.add(trim, 3, l.plugin.controller->getParamNormalized(trim));
    ASSERT_EQ(l.plugin.processStereo(in.get(), out.get(), n, &same), kResultOk);
    EXPECT_NEAR(l.plugin.controller->getParamNormalized(trim), 0.5, 1e-6);
}

TEST(Vst3Bundle, ParameterFlushWithoutAudioAndNullPointers)
{
    Loaded l;
    ASSERT_TRUE(l.load(kBundle, "Xpth"));
    const ParamID trim = l.plugin.findParameter("Trim 0");
    ParameterChanges changes;
    changes.add(trim, 0, normalizedTrim(0.5f));
    changes.nullQueue = true;
    EventList noEvents;
    // Zero-initialized, so there are no buses and no channel pointers: a block of no frames that
    // brings parameter changes alone.
    ProcessData d{};
    d.numSamples = 0;
    d.inputParameterChanges = &changes;
    d.inputEvents = &noEvents;
    ASSERT_EQ(l.plugin.processor->process(d), kResultOk);
    EXPECT_NEAR(l.plugin.controller->getParamNormalized(trim), 0.25, 1e-6) << "a flush applies at once";

    // Buses with null channel arrays, channels left null, no context, no changes, no events.
    const int n = 128;
    std::vector<float> left(n, 0.25f);
    float* inChannels[2] = {left.data(), nullptr};
    float* outChannels[2] = {nullptr, nullptr};
    AudioBusBuffers inBus{2, 0, {inChannels}};
    AudioBusBuffers outBus{2, 0, {outChannels}};
    // Reset so that the changes and the event list of the flush are not sent again with the
    // following blocks.
    d = ProcessData{};
    d.numSamples = n;
    d.numInputs = d.numOutputs = 1;
    d.inputs = &inBus;
    d.outputs = &outBus;
    EXPECT_EQ(l.plugin.processor->process(d), kResultOk);
    // More buses claimed than declared: only the declared one is read (the sanitizer build watches).
    d.numInputs = d.numOutputs = 5;
    // The claim is five buses, but `inBus` and `outBus` are single objects: reading a second one
    // would run past them.
    EXPECT_EQ(l.plugin.processor->process(d), kResultOk);
    d.numInputs = d.numOutputs = 1;
    // Now the channel arrays themselves are null. The input also announces no channels, while the
    // output still claims two that it cannot deliver.
    AudioBusBuffers emptyIn{0, 0, {nullptr}};
    AudioBusBuffers emptyOut{2, 0, {nullptr}};
    d.inputs = &emptyIn;
    d.outputs = &emptyOut;
    EXPECT_EQ(l.plugin.processor->process(d), kResultOk);
    // Last, no input bus at all, with an output bus still present.
    d.numInputs = 0;
    d.inputs = nullptr;
    EXPECT_EQ(l.plugin.processor->process(d), kResultOk);
}

TEST(Vst3Bundle, BlockLongerThanTheMaximumIsRefusedUntouched)
{
    Loaded l;
    ASSERT_TRUE(l.load(kBundle, "Xpth"));
    SpeakerArrangement mono = SpeakerArr::kMono;
    ASSERT_EQ(l.plugin.processor->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
    // One frame more than the 512 that load() set up.
    const int n = 513;
    std::vector<float> in(n, 0.5f), out(n, 7.0f);
    float* inPtr[1] = {in.data()};
    float* outPtr[1] = {out.data()};
    AudioBusBuffers inBus{1, 0, {inPtr}};
    AudioBusBuffers outBus{1, 0, {outPtr}};
    ProcessData d{};
    d.numSamples = n;
    d.numInputs = d.numOutputs = 1;
    d.inputs = &inBus;
    d.outputs = &outBus;
    // The refusal must come before anything is written: each output sample still has its filler
    // value of 7.0 afterwards.
    EXPECT_EQ(l.plugin.processor->process(d), kResultFalse);
    for (float v : out)
        ASSERT_EQ(v, 7.0f);
    // The same buffers with an allowed length must go through, so a refused block does not leave
    // the instance unusable.
    d.numSamples = 512;
    EXPECT_EQ(l.plugin.processor->process(d), kResultOk);
}

// Hosts differ in what they do before the first block (Ardour: set up, activate, processing on; a
// restart around each export), and some process before activating or send a block of no frames. In
// every order the first block after the last activation starts from silence: the input delayed by the
// reported latency, times the trim, with nothing from before the activation in it.
TEST(Vst3Bundle, FirstBlockAfterActivationWhateverTheHostDidBefore)
{
    // The host actions an order is made of, run one after another by the switch below. A new step
    // needs a case there.
    enum Step
    {
        Setup,
        Activate,
        Deactivate,
        ProcessingOn,
        ProcessingOff,
        ZeroFrames,
        OldAudio
    };
    struct Order
    {
        const char* what;
        std::vector<Step> steps;
    };
    const Order orders[] = {
        {"set up, activate, processing on", {Setup, Activate, ProcessingOn}},
        {"no processing calls", {Setup, Activate}},
        {"never set up", {Activate, ProcessingOn}},
        {"never activated", {Setup, ProcessingOn}},
        {"a block of no frames first", {Setup, Activate, ProcessingOn, ZeroFrames}},
        {"audio before the activation", {Setup, OldAudio, Activate, ProcessingOn}},
        {"a restart after audio",
         {Setup, Activate, ProcessingOn, OldAudio, ProcessingOff, Deactivate, Activate, ProcessingOn}},
        {"a restart without processing off",
         {Setup, Activate, ProcessingOn, OldAudio, Deactivate, ZeroFrames, Activate}},
    };
    struct Path
    {
        const char* what;
        bool limiter;
        bool bypass;
    };
    // Chosen so that each way through the output stage is covered. All of them must give the same
    // delay, since the comparison below uses one formula and only the gain depends on the path.
    const Path paths[] = {
        {"limiter on", true, false}, {"limiter off", false, false}, {"bypassed", true, true}};
    for (const Path& path : paths)
        for (const Order& order : orders)
        {
            SCOPED_TRACE(std::string(path.what) + ", " + order.what);
            // Each of the 24 combinations of 3 paths and 8 orders gets its own instance, loaded
            // without being set up or activated, because that is what the order itself does.
            Loaded l;
            ASSERT_TRUE(l.load(kBundle, "Xpth", RTLD_NOW | RTLD_LOCAL, false));
            IAudioProcessor* p = l.plugin.processor;
            const ParamID trim = l.plugin.findParameter("Trim 0");
            const ParamID limiter = l.plugin.findParameter("Output Limiter");
            const ParamID bypass = l.plugin.findParameter("Bypass");
            ASSERT_NE(limiter, kNoParamId);
            ASSERT_NE(bypass, kNoParamId);
            // Limiter and bypass are set by a block of no frames, before the first step of the
            // order. They are therefore in place before any set-up or activation, and have to
            // survive both.
            ProcessData flush{};
            ParameterChanges settings;
            settings.add(limiter, 0, path.limiter ? 1.0 : 0.0);
            settings.add(bypass, 0, path.bypass ? 1.0 : 0.0);
            flush.inputParameterChanges = &settings;
            ASSERT_EQ(p->process(flush), kResultOk);

            const int n = 256;
            Stereo old(n, 0.0f), in(n), out(n, 9.0f);
            for (int i = 0; i < n; ++i)
            {
                // The old audio is constant and louder than the new input, which peaks at 0.5 on
                // the left and 0.25 on the right, so a remainder in the delay line stands out.
                old.left[i] = old.right[i] = 0.75f;
                in.left[i] = 0.5f * std::sin(0.05f * i);
                in.right[i] = 0.25f * std::cos(0.03f * i);
            }
            for (Step step : order.steps)
            {
                ProcessData empty{};
                switch (step)
                {
                case Setup:
                    ASSERT_TRUE(l.plugin.setup(44100.0, 512));
                    break;
                case Activate:
                    ASSERT_EQ(l.plugin.component->setActive(1), kResultOk);
                    break;
                case Deactivate:
                    ASSERT_EQ(l.plugin.component->setActive(0), kResultOk);
                    break;
                case ProcessingOn:
                case ProcessingOff:
                    ASSERT_EQ(p->setProcessing(step == ProcessingOn ? 1 : 0), kResultOk);
                    break;
                case ZeroFrames:
                    ASSERT_EQ(p->process(empty), kResultOk);
                    break;
                case OldAudio:
                {
                    // Takes the output of the old block, so that `out` keeps its filler of 9.0
                    // until the block that is judged.
                    Stereo scrap(n);
                    ASSERT_EQ(l.plugin.processStereo(old.get(), scrap.get(), n), kResultOk);
                    break;
                }
                }
            }
            const int latency = static_cast<int>(p->getLatencySamples());
            ASSERT_GT(latency, 0);
            ASSERT_LT(latency, n);
            ParameterChanges changes;
            // The trim arrives with the judged block itself at offset 0, so it must already act on
            // its first input sample: out[latency] is 0.5 x in[0].
            changes.add(trim, 0, normalizedTrim(0.5f));
            ASSERT_EQ(l.plugin.processStereo(in.get(), out.get(), n, &changes), kResultOk);
            // Bypassed, the trim is not applied.
            const float gain = path.bypass ? 1.0f : 0.5f;
            // The loop stops at the first mismatch and keeps its index, so a broken combination
            // reports one failure and not one for each following sample. -1 means that all frames
            // agree.
            int firstWrong = -1;
            for (int i = 0; i < n && firstWrong < 0; ++i)
            {
                const float left = i < latency ? 0.0f : gain * in.left[i - latency];
                const float right = i < latency ? 0.0f : gain * in.right[i - latency];
                if (std::fabs(out.left[i] - left) > 1e-6f || std::fabs(out.right[i] - right) > 1e-6f)
                    firstWrong = i;
            }
            // The message is built from the index, hence the test for -1 before `out` is read.
            EXPECT_EQ(firstWrong, -1) << "left there " << (firstWrong < 0 ? 0.0f : out.left[firstWrong]);
        }
}

// Instance `a` writes a state, `b` loads it, and then `b` is given damaged variants. The two come
// from the same bundle and live side by side.
TEST(Vst3Bundle, StateRoundTripAndHostileStreams)
{
    Loaded a, b;
    ASSERT_TRUE(a.load(kBundle, "Xpth"));
    ASSERT_TRUE(b.load(kBundle, "Xpth"));
    const ParamID trim = a.plugin.findParameter("Trim 0");
    std::u16string typed = toUtf16("1.25");
    ParamValue v = 0;
    // Used for its side effect: it sets the trim to a plain 1.25, which is 0.625 normalized and
    // away from the default of 0.5.
    ASSERT_EQ(a.plugin.controller->getParamValueByString(trim, typed.data(), v), kResultOk);

    MemoryStream saved;
    ASSERT_EQ(a.plugin.component->getState(&saved), kResultOk);
    ASSERT_GT(saved.data.size(), 8u);
    int32 size = 0;
    std::memcpy(&size, saved.data.data(), 4);
    // The leading size counts the blob alone, without the 8 bytes of the two header fields.
    EXPECT_EQ(static_cast<size_t>(size) + 8, saved.data.size());

    // Writing left the position at the end of the stream; without the rewind the load would find
    // nothing to read.
    saved.position = 0;
    ASSERT_EQ(b.plugin.component->setState(&saved), kResultOk);
    EXPECT_NEAR(b.plugin.controller->getParamNormalized(trim), 1.25 / 2, 1e-6);
    // A null stream is treated differently in the two directions: saving fails, while loading
    // reports success.
    EXPECT_EQ(b.plugin.component->getState(nullptr), kResultFalse);
    EXPECT_EQ(b.plugin.component->setState(nullptr), kResultOk);

    // Each bad stream is refused and leaves the settings as they were.
    typed = toUtf16("0.5");
    // Moves `b` to 0.25 normalized, away from the 0.625 in the saved state, so that a bad stream
    // applied even in part would show.
    ASSERT_EQ(b.plugin.controller->getParamValueByString(trim, typed.data(), v), kResultOk);
    // Makes a damaged copy of the saved state: cut to `keep` bytes, with the size field replaced
    // by `claimed`. The size is written only if its four bytes are still there.
    auto withSize = [&](int32 claimed, size_t keep)
    {
        std::vector<char> bytes(saved.data.begin(), saved.data.begin() + std::min(keep, saved.data.size()));
        if (bytes.size() >= 4) std::memcpy(bytes.data(), &claimed, 4);
        return bytes;
    };
    struct Bad
    {
        const char* what;
        std::vector<char> bytes;
    };
    // The length and the size field are right and the content is not, so the plug-in has to reject
    // this one by looking at the chunk, not at its size.
    std::vector<char> garbage(saved.data.size(), 'x');
    std::memcpy(garbage.data(), &size, 4);
    const Bad bad[] = {
        {"empty", {}},
        {"short header", withSize(size, 6)},
        {"size past the stream", withSize(size, saved.data.size() - 1)},
        {"hostile size", withSize(0x7FFFFFFF, saved.data.size())},
        {"negative size", withSize(-5, saved.data.size())},
        {"zero size", withSize(0, 8)},
        {"not our chunk", garbage},
    };
    for (const Bad& c : bad)
    {
        MemoryStream s(c.bytes);
        EXPECT_EQ(b.plugin.component->setState(&s), kResultFalse) << c.what;
        EXPECT_NEAR(b.plugin.controller->getParamNormalized(trim), 0.25, 1e-6) << c.what;
        // With the claim of 0x7FFFFFFF a single read of the stated size would ask for almost 2
        // GiB; each read has to stay within 64 KiB instead.
        EXPECT_LE(s.largestRead, 64 * 1024) << c.what << ": reads follow the bytes, not the claim";
    }
}

TEST(Vst3Bundle, TwoBundlesInOneProcessShareNoGlobal)
{
    // A second bundle of our own: the test bundle's object copied under another name and path, so the
    // loader maps it as a separate image with its own globals.
    const fs::path temp = fs::temp_directory_path() / ("zh_vst3_copy_" + std::to_string(getpid()));
    fs::create_directories(temp / "Testcopy.vst3/Contents/x86_64-linux");
    // The object inside takes the name of its bundle, as in the original layout, so that
    // bundleBinary() finds it from the bundle's path.
    fs::copy_file(bundleBinary(kBundle), temp / "Testcopy.vst3/Contents/x86_64-linux/Testcopy.so");
    const std::string other = (temp / "Testcopy.vst3").string();
    // The copy is the same object, so it answers to the same class id; only its name and path
    // differ.
    const std::string otherId = "Xpth";
    {
        // RTLD_GLOBAL is the worst case: any exported or interposable global would be shared.
        Loaded a, b;
        // Both instances live in this inner scope, so they are gone before the copied files are
        // removed at the end.
        ASSERT_TRUE(a.load(kBundle, "Xpth", RTLD_NOW | RTLD_GLOBAL));
        ASSERT_TRUE(b.load(other, otherId.c_str(), RTLD_NOW | RTLD_GLOBAL));
        // Different factory addresses show that the loader really mapped two images; without that
        // the rest of the test would compare a module with itself.
        ASSERT_NE(a.module.factory, b.module.factory);
        const ParamID gainA = a.plugin.findParameter("Input Gain");
        const ParamID gainB = b.plugin.findParameter("Input Gain");
        ASSERT_NE(gainA, kNoParamId);
        ASSERT_NE(gainB, kNoParamId);
        // Read before the other plug-in is changed. The comparison afterwards is exact, since
        // nothing in this block sets a value in `b`.
        const ParamValue untouched = b.plugin.controller->getParamNormalized(gainB);
        std::u16string typed = toUtf16("0.3");
        ParamValue v = 0;
        ASSERT_EQ(a.plugin.controller->getParamValueByString(gainA, typed.data(), v), kResultOk);
        EXPECT_NE(a.plugin.controller->getParamNormalized(gainA), untouched);
        EXPECT_EQ(b.plugin.controller->getParamNormalized(gainB), untouched);
        // Each module counts its own entries and factory.
        EXPECT_EQ(a.module.factory->countClasses(), 1);
        EXPECT_EQ(b.module.factory->countClasses(), 1);
    }
    if (!temp.empty()) fs::remove_all(temp);
}

// Some effects move one parameter's range with another's value without changing its own value. After a
// state load the controller must still name the values the instance holds: in every bundle, each
// automatable parameter's controller value, turned to plain, is the value in the instance's own state,
// right after the load and after the first block.
TEST(Vst3Bundles, ControllerValuesAfterAStateLoadAreTheInstancesValues)
{
    const auto bundles = builtBundles();
    ASSERT_FALSE(bundles.empty());
    const int n = 256;
    for (const BundleEntry& bundle : bundles)
    {
        SCOPED_TRACE(bundle.name);
        RunningPlugin source(bundle, 44100.0, n), loaded(bundle, 44100.0, n);
        ASSERT_TRUE(source.ok) << source.error;
        ASSERT_TRUE(loaded.ok) << loaded.error;
        // Every parameter off its default, through process as a host automates.
        ParameterChanges moves;
        // The values run from 0.30 to 0.60 in steps of 0.05 and repeat after seven: i = 9 gives 9
        // % 7 = 2 and so 0.40. Neighbours differ, which helps to expose values that end up one
        // parameter off.
        for (size_t i = 0; i < source.automatable.size(); ++i)
            moves.add(source.automatable[i], 0, 0.3 + 0.05 * static_cast<double>(i % 7));
        Stereo in(n), out(n);
        ASSERT_EQ(source.plugin.processStereo(in.get(), out.get(), n, &moves), kResultOk);
        const std::vector<char> state = source.saveState();
        ASSERT_TRUE(loaded.loadState(state));
        std::vector<ParamID> ids = loaded.automatable;
        if (loaded.bypass < 0x40000000u) ids.push_back(loaded.bypass); // not the substitute 'MByp'
        // The ids must be ascending because the search below moves through the records in one
        // direction, and the bypass was appended at the end regardless of its id.
        std::sort(ids.begin(), ids.end());

        for (const char* moment : {"after the load", "after the first block"})
        {
            SCOPED_TRACE(moment);
            // The state is saved again in each pass. The block processed at the end of the first
            // pass is what makes the second one look at the values after a block.
            const std::vector<Arvo::ParameterChunkRecord> records = stateRecords(loaded.saveState());
            IEditController* ec = loaded.plugin.controller;
            // The state holds every property in registry order, the automatable ones in automation
            // order, and a parameter's id is its automation index; records of properties a host does
            // not see lie between them. So each parameter must find, after the last one's, a record of
            // its range holding its value.
            size_t next = 0;
            for (const ParamID id : ids)
            {
                // The range is asked for anew for each parameter and in each pass, since another
                // parameter's value may have moved it.
                const double lo = ec->normalizedParamToPlain(id, 0.0),
                             hi = ec->normalizedParamToPlain(id, 1.0);
                const double plain = ec->normalizedParamToPlain(id, ec->getParamNormalized(id));
                // Scales with the range but not below 1e-4: a range of 2000 allows a deviation of
                // 0.2, a range of 1 or less allows 0.0001.
                const double tolerance = 1e-4 * std::max(1.0, std::fabs(hi - lo));
                auto holds = [&](const Arvo::ParameterChunkRecord& r)
                {
                    return std::fabs(lo - r.minimum) < 1e-3 && std::fabs(hi - r.maximum) < 1e-3 &&
                           std::fabs(plain - r.value) <= tolerance;
                };
                // Passes over records that do not fit. These may belong to properties the host
                // does not see, so a mismatch alone is no failure; running out of records is.
                while (next < records.size() && !holds(records[next]))
                    ++next;
                EXPECT_LT(next, records.size()) << "parameter " << id << " reads " << plain << " in " << lo
                                                << ".." << hi << ", which the instance does not hold";
                // After a failed search there is nothing left to compare, and going on would
                // report each remaining parameter as well.
                if (next == records.size()) break;
                // A matched record is used up, so two parameters with the same range and value
                // need two records.
                ++next;
            }
            ASSERT_EQ(loaded.plugin.processStereo(in.get(), out.get(), n), kResultOk);
        }
    }
}
