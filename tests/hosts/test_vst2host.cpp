// Drives built bundles the way a Linux VST 2.4 host does, through dlopen and our declarations only.
#include "platform/vst2/Editor.h"
#include "platform/vst2/TextSizes.h"
#include "tests/hosts/HostTestSupport.h"
#include "tests/hosts/Vst2Host.h"
#include "tests/hosts/Vst3Host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace ZhTest::Vst2Host;
using ZhTest::normalizedTrim;
using ZhTest::Stereo;
namespace fs = std::filesystem;

namespace
{
// Path of the test bundle's shared object. It is the default that `Loaded::load` opens, and the
// copy in the two-bundle test is made from it.
const std::string kObject = bundleObject("Testpass");
// The same four characters end the VST 3 class id built in the state test further down. Here they
// are the expected `uniqueID` and the id the shell enumeration hands out.
constexpr int32 kTestpassId = fourCC("Xpth");

// A host with one started plug-in, the set-up that the tests below share. Members are destroyed in
// reverse order, so the plug-in goes first while the host it calls back and the module holding its
// code still exist; keep `module` first and `plugin` last.
struct Loaded
{
    Module module;
    Host host;
    Plugin plugin;

    // Opens the module, creates the plug-in through the `VSTPluginMain` entry and starts it at
    // 44.1 kHz. The result must be checked: on false there is no started plug-in, and `effect` is
    // not fit to be used by the helpers below.
    bool load(const std::string& path = kObject, int flags = RTLD_NOW | RTLD_LOCAL, int32 block = 512)
    {
        std::string error;
        if (!module.open(path, flags, error))
        {
            ADD_FAILURE() << path << ": " << error;
            return false;
        }
        if (!plugin.create(module.pluginMain, host)) return false;
        plugin.start(44100.0f, block);
        return true;
    }
    int32 trim() { return plugin.findParameter("Trim 0"); }
    // Goes straight through the record's function pointer and leaves the index unchecked, so a
    // test can pass -1 or `numParams` and see how the plug-in itself answers.
    float get(int32 index) { return plugin.effect->getParameter(plugin.effect, index); }
    void set(int32 index, float value) { plugin.effect->setParameter(plugin.effect, index, value); }
    // The plug-in answers with a size and a pointer to its own memory. The bytes are copied out at
    // once, so the result does not depend on what later calls do to that memory. A refusal or an
    // empty chunk comes back as an empty vector.
    std::vector<char> chunk(bool program)
    {
        void* data = nullptr;
        const intptr_t size = plugin.dispatch(effGetChunk, program ? kChunkProgram : kChunkBank, 0, &data);
        if (size <= 0 || data == nullptr) return {};
        return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
    }
    // `claimed` lets a test announce a size that differs from the bytes it passes: 0 or more is
    // sent as it is, a negative value means the real size. A negative size can therefore not be
    // sent through here. The bytes are taken by value because the dispatcher wants a writable
    // pointer.
    intptr_t setChunk(std::vector<char> bytes, bool program, intptr_t claimed = -1)
    {
        return plugin.dispatch(effSetChunk, program ? kChunkProgram : kChunkBank,
                               claimed >= 0 ? claimed : static_cast<intptr_t>(bytes.size()),
                               bytes.empty() ? nullptr : bytes.data());
    }
};

} // namespace

TEST(Vst2Entry, HostVersionZeroGetsNoPlugin)
{
    Module m;
    std::string error;
    ASSERT_TRUE(m.open(kObject, RTLD_NOW | RTLD_LOCAL, error)) << error;
    // Without a callback there is no host to ask for its version, so the entry has to return null
    // before it calls anything.
    EXPECT_EQ(m.pluginMain(nullptr), nullptr);
    Host silent;
    silent.version = 0;
    Plugin none;
    EXPECT_FALSE(none.create(m.pluginMain, silent));
    EXPECT_FALSE(none.create(m.legacyMain, silent));
}

TEST(Vst2Entry, TheRecordBothEntriesHandOut)
{
    // Both exported entries must hand out the same record, so every expectation runs once for
    // each, with a module, host and plug-in of its own per round.
    for (bool legacy : {false, true})
    {
        SCOPED_TRACE(legacy ? "main" : "VSTPluginMain");
        Module m;
        std::string error;
        ASSERT_TRUE(m.open(kObject, RTLD_NOW | RTLD_LOCAL, error)) << error;
        Host host;
        Plugin p;
        ASSERT_TRUE(p.create(legacy ? m.legacyMain : m.pluginMain, host));
        const AEffect& e = *p.effect;
        EXPECT_EQ(e.uniqueID, kTestpassId);
        EXPECT_EQ(e.numInputs, 2);
        EXPECT_EQ(e.numOutputs, 2);
        EXPECT_EQ(e.numPrograms, 1);
        EXPECT_GT(e.numParams, 1);
        // Compared for equality, not bit by bit: a flag too many fails as well as one missing. The
        // editor, replacing and chunk flags promise what the tests below then use.
        EXPECT_EQ(e.flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
        EXPECT_GT(e.initialDelay, 0) << "the test bundle reports a latency";
        EXPECT_NE(e.processReplacing, nullptr);
        // The older `process` slot holds the very same function as `processReplacing`. The double
        // slot stays null, in line with the dispatcher's refusal of 64-bit precision.
        EXPECT_EQ(e.process, e.processReplacing);
        EXPECT_EQ(e.processDoubleReplacing, nullptr);
        // The host is not told of changes to a record it does not know yet.
        EXPECT_EQ(host.count(audioMasterIOChanged), 0);
        EXPECT_EQ(host.count(audioMasterVersion), 1);
    }
}

TEST(Vst2Dispatcher, OpcodesAndTheirAnswers)
{
    Loaded l;
    ASSERT_TRUE(l.load());
    char text[64];
    // One dispatcher call and its answer. A null `ptrText` sends a null pointer; any other text is
    // sent in a writable buffer. `index` also carries the first code of a vendor call, with the
    // second in `value`.
    struct Case
    {
        const char* what;
        int32 opcode;
        int32 index;
        intptr_t value;
        const char* ptrText;
        intptr_t expected;
    };
    // The rows run in order on one instance, so a row sees what earlier ones left: bypass is
    // switched on and then off again, and the idle, close and key rows meet a closed editor
    // because the open without a window was refused.
    const Case cases[] = {
        {"version", effGetVstVersion, 0, 0, nullptr, 2400},
        {"category", effGetPlugCategory, 0, 0, nullptr, 0},
        {"vendor version", effGetVendorVersion, 0, 0, nullptr, 65552},
        {"MIDI inputs", effGetNumMidiInputChannels, 0, 0, nullptr, 0},
        {"MIDI outputs", effGetNumMidiOutputChannels, 0, 0, nullptr, 0},
        {"time info", effCanDo, 0, 0, "receiveVstTimeInfo", 1},
        {"bypass", effCanDo, 0, 0, "bypass", 1},
        {"MIDI in, an effect", effCanDo, 0, 0, "receiveVstMidiEvent", 0},
        {"MIDI out", effCanDo, 0, 0, "sendVstMidiEvent", 0},
        {"events", effCanDo, 0, 0, "receiveVstEvents", 0},
        {"unknown", effCanDo, 0, 0, "offline", 0},
        {"tail", effGetTailSize, 0, 0, nullptr, 0},
        {"reset call", effVendorSpecific, fourCC("bAud"), fourCC("bRST"), nullptr, 1},
        {"wheel", effVendorSpecific, fourCC("stCA"), fourCC("Whee"), nullptr, 1},
        {"wheel, lower case", effVendorSpecific, fourCC("stCa"), fourCC("Whee"), nullptr, 1},
        {"other vendor call", effVendorSpecific, fourCC("stCA"), fourCC("Nope"), nullptr, 0},
        {"no window to open the editor in", effEditOpen, 0, 0, nullptr, 0},
        {"idle of a closed editor", effEditIdle, 0, 0, nullptr, 1},
        {"close of a closed editor", effEditClose, 0, 0, nullptr, 1},
        {"keys to a closed editor", effEditKeyDown, 'a', 0, nullptr, 0},
        {"bank load", effBeginLoadBank, 0, 0, nullptr, 1},
        {"program load", effBeginLoadProgram, 0, 0, nullptr, 1},
        {"bypass on", effSetBypass, 0, 1, nullptr, 1},
        {"bypass off", effSetBypass, 0, 0, nullptr, 1},
        {"32-bit", effSetProcessPrecision, 0, 0, nullptr, 1},
        {"64-bit", effSetProcessPrecision, 0, 1, nullptr, 0},
        {"program in range", effSetProgram, 0, 0, nullptr, 1},
        {"program past the count", effSetProgram, 0, 1, nullptr, 0},
        {"current program", effGetProgram, 0, 0, nullptr, 0},
        {"no rate", effSetSampleRate, 0, 0, nullptr, 0},
        {"no block size", effSetBlockSize, 0, 0, nullptr, 0},
        {"string to parameter", effString2Parameter, 0, 0, "0.5", 0},
        {"parameter name past the count", effGetParamName, 1000, 0, "", 0},
        {"parameter name, negative index", effGetParamName, -1, 0, "", 0},
        {"automatable past the count", effCanBeAutomated, 1000, 0, nullptr, 0},
        {"chunk without a pointer", effGetChunk, 0, 0, nullptr, 0},
        {"set chunk without data", effSetChunk, 0, 100, nullptr, 0},
        {"unknown opcode", 9999, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        void* ptr = nullptr;
        if (c.ptrText != nullptr)
        {
            // The copy gives opcodes that write text a real buffer to write into. The parameter
            // name rows with a bad index thus get their 0 for the index and not for a missing
            // buffer.
            std::snprintf(text, sizeof(text), "%s", c.ptrText);
            ptr = text;
        }
        EXPECT_EQ(l.plugin.dispatch(c.opcode, c.index, c.value, ptr), c.expected) << c.what;
    }
    // The rate travels in the call's float argument, for which the table has no column, so the
    // accepted case stands apart from the refused one.
    EXPECT_EQ(l.plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 1);
    EXPECT_EQ(l.plugin.dispatch(effCanBeAutomated, l.trim()), 1) << "Ardour keeps automation only then";

    // Text opcodes without a buffer answer 0 and touch nothing.
    for (int32 op : {effGetEffectName, effGetVendorString, effGetProductString, effGetParamName,
                     effGetParamDisplay, effGetParamLabel, effGetProgramName, effCanDo, effSetProgramName})
        EXPECT_EQ(l.plugin.dispatch(op, 0, 0, nullptr), 0) << op;

    // The editor's rectangle, the size of the window's background.
    ERect* rect = reinterpret_cast<ERect*>(&text);
    // `rect` goes in pointing at the text buffer, so it is not null even if the plug-in leaves it
    // alone. The width of 700 is what shows that it was replaced by the plug-in's own rectangle.
    ASSERT_EQ(l.plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 700);
    EXPECT_GT(rect->bottom - rect->top, 0);

    EXPECT_EQ(l.plugin.text(effGetEffectName, 0), "PassThrough");
    EXPECT_EQ(l.plugin.text(effGetVendorString, 0), "Tollan");
    EXPECT_EQ(l.plugin.text(effGetProductString, 0), "Tollanset");

    // A one-entry shell names its one plug-in once, then starts over.
    char name[64];
    // The plug-in remembers its place in the enumeration between calls, so the order counts: id
    // and name, then 0 with the name emptied, then the id again.
    EXPECT_EQ(l.plugin.dispatch(effShellGetNextPlugin, 0, 0, name), kTestpassId);
    EXPECT_STREQ(name, "PassThrough");
    EXPECT_EQ(l.plugin.dispatch(effShellGetNextPlugin, 0, 0, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(l.plugin.dispatch(effShellGetNextPlugin, 0, 0, name), kTestpassId);

    // Index 1 is the second of two channels and the last valid one; 2 and -1 lie just outside. The
    // label is filled in beforehand to tell the two opcodes apart: the input pin leaves the host's
    // text standing, the output pin overwrites it.
    for (int32 op : {effGetInputProperties, effGetOutputProperties})
    {
        VstPinProperties pin{};
        std::strcpy(pin.label, "host's");
        EXPECT_EQ(l.plugin.dispatch(op, 1, 0, &pin), 1);
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
        EXPECT_STREQ(pin.label, op == effGetInputProperties ? "host's" : "PassThrough");
        EXPECT_EQ(l.plugin.dispatch(op, 2, 0, &pin), 0);
        EXPECT_EQ(l.plugin.dispatch(op, -1, 0, &pin), 0);
    }
}

TEST(Vst2Dispatcher, EveryTextIsCutToItsDocumentedSize)
{
    Loaded l;
    ASSERT_TRUE(l.load());
    struct Op
    {
        int32 opcode;
        std::size_t size;
    };
    const Op perParameter[] = {
        {effGetParamName, kVstMaxParamStrLen},
        {effGetParamLabel, kVstMaxParamStrLen},
        {effGetParamDisplay, kVstMaxParamStrLen},
    };
    for (int32 i = 0; i < l.plugin.effect->numParams; ++i)
        for (float v : {0.0f, 0.5f, 1.0f})
        {
            // Display texts change length with the value, so both ends and the middle of the range
            // are tried for each parameter.
            l.set(i, v);
            for (const Op& op : perParameter)
            {
                int touched = 0;
                // `touched` receives how far into the buffer the plug-in wrote. It must equal the
                // text plus its terminator: a four-character text touches five bytes, and padding
                // the rest of the buffer would fail.
                const std::string t = l.plugin.text(op.opcode, i, &touched);
                EXPECT_LE(static_cast<std::size_t>(touched), op.size) << op.opcode << " parameter " << i;
                EXPECT_EQ(t.size() + 1, static_cast<std::size_t>(touched)) << "terminated right after the text";
            }
        }
    // The shell's release text carries its unit: "500.45ms" has eight characters, seven fit.
    const int32 release = l.plugin.findParameter("Output Limiter Release");
    ASSERT_GE(release, 0);
    l.set(release, 0.5f);
    EXPECT_EQ(l.plugin.text(effGetParamDisplay, release), "500.45m");
    // The cut is by characters, not words: seven characters of "Output Gain" include the space,
    // which stays at the end.
    EXPECT_EQ(l.plugin.text(effGetParamName, l.plugin.findParameter("Output Gain")), "Output ");

    const Op whole[] = {
        {effGetEffectName, kVstMaxEffectNameLen},
        {effGetVendorString, kVstMaxVendorStrLen},
        {effGetProductString, kVstMaxProductStrLen},
        {effGetProgramName, kVstMaxProgNameLen},
        {effGetProgramNameIndexed, kVstMaxProgNameLen},
        {effShellGetNextPlugin, kVstMaxProductStrLen},
    };
    // These texts are checked for the upper bound alone, with index 0 and whatever the instance
    // holds after the parameter writes above.
    for (const Op& op : whole)
    {
        int touched = 0;
        l.plugin.text(op.opcode, 0, &touched);
        EXPECT_LE(static_cast<std::size_t>(touched), op.size) << op.opcode;
    }
    // A program name longer than the host's buffer is read no further than its size.
    char longName[kVstMaxProgNameLen] = {};
    // The array is filled to its last byte and has no terminator. A plug-in that looked for the
    // end of the string would run past it, which a sanitizer build reports; a plain build checks
    // the answer alone.
    std::memset(longName, 'n', sizeof(longName));
    EXPECT_EQ(l.plugin.dispatch(effSetProgramName, 0, 0, longName), 1);
}

TEST(Vst2Parameters, ValuesTextsAndProperties)
{
    Loaded l;
    ASSERT_TRUE(l.load());
    const int32 trim = l.trim();
    ASSERT_GE(trim, 0);
    EXPECT_EQ(l.plugin.findParameter("Mode"), -1) << "only automatable parameters are published";
    // `normalizedTrim` takes a linear gain, so 1.0 is unity and the display below reads +0.00 dB.
    EXPECT_NEAR(l.get(trim), normalizedTrim(1.0f), 1e-6);
    // The display is the value alone, the unit comes as the label.
    EXPECT_EQ(l.plugin.text(effGetParamDisplay, trim), "+0.00");
    EXPECT_EQ(l.plugin.text(effGetParamLabel, trim), "dB");
    // The short name is a text of its own and not the result of the size limit: "Trim 0" has six
    // characters and would fit. The full title comes with the parameter properties below.
    EXPECT_EQ(l.plugin.text(effGetParamName, trim), "Trim");
    // The top of the range is a gain of 2, and 20 * log10(2) = 6.02 dB. The bottom is a gain of
    // zero, which has no finite decibel value and is written "-oo".
    l.set(trim, 1.0f);
    EXPECT_EQ(l.plugin.text(effGetParamDisplay, trim), "+6.02");
    l.set(trim, 0.0f);
    EXPECT_EQ(l.plugin.text(effGetParamDisplay, trim), "-oo");

    VstParameterProperties p;
    // Filled with a pattern so that a field the plug-in forgets to write shows up: the zero flags
    // and the zero step below must come from the plug-in.
    std::memset(&p, 0x55, sizeof(p));
    ASSERT_EQ(l.plugin.dispatch(effGetParameterProperties, trim, 0, &p), 1);
    EXPECT_STREQ(p.label, "Trim 0");
    EXPECT_STREQ(p.shortLabel, "Trim 0");
    EXPECT_EQ(p.displayIndex, trim);
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.stepFloat, 0.0f);
    EXPECT_EQ(l.plugin.dispatch(effGetParameterProperties, l.plugin.effect->numParams, 0, &p), 0);

    // Host values are clamped to 0..1 at the boundary; indices outside the table do nothing.
    struct Write
    {
        float value;
        float expected;
    };
    // NaN needs its own row: it compares false with everything, so a clamp built from plain
    // comparisons can let it through. It has to end up as 0, while 5 becomes 1, -1 becomes 0 and
    // 0.3 passes unchanged.
    for (Write w : {Write{NAN, 0.0f}, Write{5.0f, 1.0f}, Write{-1.0f, 0.0f}, Write{0.3f, 0.3f}})
    {
        l.set(trim, w.value);
        EXPECT_NEAR(l.get(trim), w.expected, 1e-6) << w.value;
    }
    // The nearest indices outside the table on either side. Writes there are dropped and reads
    // answer 0.
    l.set(-1, 0.5f);
    l.set(l.plugin.effect->numParams, 0.5f);
    EXPECT_EQ(l.get(-1), 0.0f);
    EXPECT_EQ(l.get(l.plugin.effect->numParams), 0.0f);
    EXPECT_TRUE(l.host.automated().empty()) << "the host's own writes are not echoed back to it";
}

TEST(Vst2State, ChunkRoundTripsAndHostileChunks)
{
    Loaded a, b;
    ASSERT_TRUE(a.load());
    ASSERT_TRUE(b.load());
    const int32 trim = a.trim();
    a.set(trim, 0.75f);
    for (bool program : {true, false})
    {
        SCOPED_TRACE(program ? "program chunk" : "bank chunk");
        const std::vector<char> saved = a.chunk(program);
        ASSERT_FALSE(saved.empty());
        // Moved away from 0.75 in both rounds, so the value found after the load can come from
        // this round's chunk alone. `forget` likewise makes the display update counted below
        // belong to the load.
        b.set(trim, 0.2f);
        b.host.forget();
        EXPECT_EQ(b.setChunk(saved, program), static_cast<intptr_t>(saved.size()));
        EXPECT_NEAR(b.get(trim), 0.75f, 1e-6);
        EXPECT_GE(b.host.count(audioMasterUpdateDisplay), 1);
    }

    // Each bad chunk is refused and leaves the settings as they were.
    const std::vector<char> saved = a.chunk(true);
    b.set(trim, 0.2f);
    b.host.forget();
    // As long as a real chunk, so its size gives no reason to refuse it; the content has to be
    // looked at.
    std::vector<char> garbage(saved.size(), 'x');
    std::vector<char> flipped = saved;
    // Inverts bytes 0, 3, 6 and so on, which damages the chunk from its first byte to its end
    // while the length stays right.
    for (std::size_t i = 0; i < flipped.size(); i += 3)
        flipped[i] = static_cast<char>(~flipped[i]);
    struct Bad
    {
        const char* what;
        std::vector<char> bytes;
        intptr_t claimed;
    };
    // The last three rows pass good bytes with a wrong size. The one claiming 2^40 bytes must be
    // refused on the number alone, since reading that far would leave the buffer.
    const Bad bad[] = {
        {"not our chunk", garbage, -1},
        {"flipped bytes", flipped, -1},
        {"first half", std::vector<char>(saved.begin(), saved.begin() + saved.size() / 2), -1},
        {"one byte short", std::vector<char>(saved.begin(), saved.end() - 1), -1},
        {"one byte", std::vector<char>(saved.begin(), saved.begin() + 1), -1},
        {"zero size", saved, 0},
        {"negative size", saved, -5},
        {"size past any chunk", saved, intptr_t(1) << 40},
    };
    for (const Bad& c : bad)
    {
        // `setChunk` would replace a negative size by the real one and the good bytes would load,
        // so this row calls the dispatcher itself.
        if (c.claimed == -5)
            EXPECT_EQ(b.plugin.dispatch(effSetChunk, kChunkProgram, -5, const_cast<char*>(c.bytes.data())), 0);
        else
            EXPECT_EQ(b.setChunk(c.bytes, true, c.claimed), 0) << c.what;
        EXPECT_NEAR(b.get(trim), 0.2f, 1e-6) << c.what;
    }
    // Counted over all the refused chunks: a load that changes nothing must not ask the host to
    // redraw either.
    EXPECT_EQ(b.host.count(audioMasterUpdateDisplay), 0);
}

TEST(Vst2State, ChunkFromTheVst3StateOfTheSameBundle)
{
    using namespace ZhTest;
    Loaded two;
    ASSERT_TRUE(two.load());
    ZhTest::Module three;
    std::string error;
    ASSERT_TRUE(three.open(bundleBinary(bundlesDir() + "/Testpass.vst3"), RTLD_NOW | RTLD_LOCAL, error)) << error;
    // The class id is 16 raw bytes without a terminator, hence `memcpy`: twelve bytes, then the
    // four of the plug-in's VST 2.4 id.
    char cid[16];
    std::memcpy(cid, "bAudTLLNWRPR", 12);
    std::memcpy(cid + 12, "Xpth", 4);
    HostApplication app;
    ZhTest::Plugin plugin3;
    ASSERT_TRUE(plugin3.create(three.factory, cid));
    ASSERT_TRUE(plugin3.initialize(&app));
    Steinberg::Vst::IEditController* ec = plugin3.controller;

    // Every published parameter moved in the VST 3 side (through process, the way host values reach
    // the instance; the controller's own setParamNormalized only changes what it reports), then its
    // state into the VST 2.4 side.
    const int32 n = two.plugin.effect->numParams;
    constexpr int32 kFrames = 64;
    ASSERT_TRUE(plugin3.setup(44100.0, kFrames));
    ASSERT_EQ(plugin3.component->setActive(1), Steinberg::kResultOk);
    ParameterChanges moves;
    // A VST 2.4 index is used directly as the VST 3 parameter id, which the comparison below
    // relies on too. The values climb from 0.1 and stay below 0.9, all different, so two
    // parameters swapped on the way would be noticed.
    for (int32 i = 0; i < n; ++i)
        moves.add(static_cast<Steinberg::Vst::ParamID>(i), 0, 0.1 + 0.8 * i / n);
    std::vector<float> silence(kFrames, 0.0f), outL(kFrames), outR(kFrames);
    float* in3[2] = {silence.data(), silence.data()};
    float* out3[2] = {outL.data(), outR.data()};
    ASSERT_EQ(plugin3.processStereo(in3, out3, kFrames, &moves), Steinberg::kResultOk);
    std::u16string typed = toUtf16("1.5");
    Steinberg::Vst::ParamValue v = 0;
    const auto trim3 = plugin3.findParameter("Trim 0");
    ASSERT_EQ(ec->getParamValueByString(trim3, typed.data(), v), Steinberg::kResultOk);
    MemoryStream state;
    ASSERT_EQ(plugin3.component->getState(&state), Steinberg::kResultOk);
    // The VST 3 state opens with two 32-bit words, size and program. What follows them is byte for
    // byte the VST 2.4 chunk, so dropping eight bytes is the whole conversion.
    ASSERT_GT(state.data.size(), 8u);
    const std::vector<char> chunk(state.data.begin() + 8, state.data.end());
    ASSERT_EQ(two.setChunk(chunk, true), static_cast<intptr_t>(chunk.size()));
    for (int32 i = 0; i < n; ++i)
        EXPECT_NEAR(two.get(i), ec->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(i)), 1e-6) << i;
    EXPECT_NEAR(two.get(two.trim()), 0.75f, 1e-6);

    // And back: the VST 2.4 chunk behind the VST 3 size and program words.
    two.set(two.trim(), 0.25f);
    const std::vector<char> back = two.chunk(true);
    // The reverse conversion: eight zero bytes, the first four overwritten with the chunk's size,
    // the program word left at 0, then the chunk itself.
    std::vector<char> stream(8, 0);
    const int32 size = static_cast<int32>(back.size());
    std::memcpy(stream.data(), &size, 4);
    stream.insert(stream.end(), back.begin(), back.end());
    MemoryStream in(stream);
    ASSERT_EQ(plugin3.component->setState(&in), Steinberg::kResultOk);
    // The state was given to the component, yet the controller must report the new value without
    // being handed the state separately.
    EXPECT_NEAR(ec->getParamNormalized(trim3), 0.25, 1e-6);
}

TEST(Vst2Process, AutomationMonoInputAndHostileArrangements)
{
    Loaded l;
    ASSERT_TRUE(l.load(kObject, RTLD_NOW | RTLD_LOCAL, 256));
    const int n = 256;
    const int latency = l.plugin.effect->initialDelay;
    // With less latency than one block, a single block is enough to replace everything still in
    // the delay. The expectations below depend on that.
    ASSERT_LT(latency, n);
    const int32 trim = l.trim();
    VstTimeInfo time{};
    time.sampleRate = 44100;
    time.tempo = 140;
    time.flags = kVstTransportPlaying | kVstTempoValid;
    // The host keeps the address alone, so `time` must outlive the blocks that may ask for it; the
    // pointer is cleared again further down.
    l.host.time = &time;

    Stereo in(n, 0.25f), out(n);
    l.plugin.process(in.get(), out.get(), n);
    // A host write between blocks takes effect at the next block's start.
    l.set(trim, normalizedTrim(0.5f));
    l.plugin.process(in.get(), out.get(), n);
    for (int i = 0; i < n; ++i)
    {
        // The first `latency` samples are still the previous block's, which went in at unity gain:
        // 0.25. After them comes this block's input at half gain, 0.25 * 0.5 = 0.125.
        const float expected = i < latency ? 0.25f : 0.125f;
        ASSERT_NEAR(out.left[i], expected, 1e-6f) << i;
        ASSERT_NEAR(out.right[i], expected, 1e-6f) << i;
    }

    // A mono arrangement: the one input feeds both sides. The host's arrays keep the record's length.
    VstSpeakerArrangementHead mono{kSpeakerArrMono, 1}, stereo{kSpeakerArrStereo, 2};
    // The input arrangement travels in the value argument and the output arrangement in the
    // pointer.
    EXPECT_EQ(l.plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &stereo), 1);
    l.set(trim, normalizedTrim(1.0f));
    std::vector<float> monoIn(n, 0.5f);
    float* ins[2] = {monoIn.data(), nullptr};
    // The first block pushes out the older signal still in the delay, so the second, which is the
    // one left in `out`, is a constant 0.5. The right side is checked because its own input
    // pointer is null.
    for (int block = 0; block < 2; ++block)
        l.plugin.process(ins, out.get(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(out.right[i], 0.5f, 1e-6f) << i;

    // An arrangement claiming more channels than the record is cut to it: the exact-size arrays on the
    // heap let the sanitizer build see any read past them.
    VstSpeakerArrangementHead wide{kSpeakerArrUserDefined, 8};
    EXPECT_EQ(l.plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&wide), &wide), 1);
    auto inArray = std::make_unique<float*[]>(2);
    auto outArray = std::make_unique<float*[]>(2);
    inArray[0] = in.left.data();
    inArray[1] = in.right.data();
    outArray[0] = out.left.data();
    outArray[1] = out.right.data();
    l.plugin.process(inArray.get(), outArray.get(), n);
    // Null arrays, null channels, no time info, zero frames: ordinary calls.
    l.host.time = nullptr;
    // Nothing is expected of the output of these calls: they pass by returning without touching a
    // missing array or channel.
    l.plugin.process(nullptr, outArray.get(), n);
    l.plugin.process(inArray.get(), nullptr, n);
    float* holes[2] = {nullptr, nullptr};
    l.plugin.process(holes, holes, n);
    l.plugin.process(inArray.get(), outArray.get(), 0);
    l.plugin.process(inArray.get(), outArray.get(), -4);
}

TEST(Vst2Process, BlockLongerThanTheSetSizeRunsInPieces)
{
    Loaded l;
    ASSERT_TRUE(l.load(kObject, RTLD_NOW | RTLD_LOCAL, 64));
    const int n = 300;
    const int latency = l.plugin.effect->initialDelay;
    // The output starts at 9, far from any expected value, so a stretch that no piece wrote would
    // be noticed. 300 frames are four times the set size of 64 and 44 more.
    Stereo in(n), out(n, 9.0f);
    for (int i = 0; i < n; ++i)
    {
        // A ramp from 0.001 to 0.3 gives every sample its own value, so one lost, repeated or
        // moved where two pieces meet is found. The right side is the negative, which shows
        // swapped channels.
        in.left[i] = 0.001f * static_cast<float>(i + 1);
        in.right[i] = -in.left[i];
    }
    l.plugin.process(in.get(), out.get(), n);
    for (int i = 0; i < n; ++i)
    {
        // Silence for the latency, then the input moved by it without a gap: the delay has to
        // carry on across the pieces.
        const float expected = i < latency ? 0.0f : in.left[i - latency];
        ASSERT_NEAR(out.left[i], expected, 1e-6f) << i;
        ASSERT_NEAR(out.right[i], -expected, 1e-6f) << i;
    }
}

TEST(Vst2Bundle, TwoBundlesInOneProcessShareNoGlobal)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path temp = fs::temp_directory_path() / ("zh_vst2_copy_" + std::to_string(getpid()));
    fs::create_directories(temp);
    // A real copy is needed: opening the same file twice would give the one module already loaded,
    // and the two instances would share everything.
    fs::copy_file(kObject, temp / "Testcopy.so");
    {
        // RTLD_GLOBAL is the worst case: any exported or interposable global would be shared.
        Loaded a, b;
        ASSERT_TRUE(a.load(kObject, RTLD_NOW | RTLD_GLOBAL));
        ASSERT_TRUE(b.load((temp / "Testcopy.so").string(), RTLD_NOW | RTLD_GLOBAL));
        ASSERT_NE(a.module.handle, b.module.handle);
        // Equal entry addresses would mean that the second bundle's symbol was resolved to the
        // first one's.
        ASSERT_NE(a.module.pluginMain, b.module.pluginMain);
        const float untouched = b.get(b.trim());
        a.set(a.trim(), 0.9f);
        EXPECT_NEAR(a.get(a.trim()), 0.9f, 1e-6);
        // Compared exactly, as nothing has written to the second instance since the value was
        // read.
        EXPECT_EQ(b.get(b.trim()), untouched);
        Stereo in(128, 0.5f), outA(128), outB(128);
        a.plugin.process(in.get(), outA.get(), 128);
        b.plugin.process(in.get(), outB.get(), 128);
    }
    // The inner scope has ended, so both plug-ins and their modules are destroyed before the copy
    // is deleted.
    fs::remove_all(temp);
}

TEST(Vst2Threads, AudioAndMainThreadCallsAtOnce)
{
    Loaded l;
    ASSERT_TRUE(l.load(kObject, RTLD_NOW | RTLD_LOCAL, 128));
    const int32 trim = l.trim();
    // Taken before the audio thread starts, so the main thread's loop loads a state that was saved
    // undisturbed.
    const std::vector<char> saved = l.chunk(true);
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            Stereo in(128, 0.25f), out(128);
            // Ends on the flag or after 20000 blocks, so the thread is bounded even if the main
            // thread is slow.
            for (int block = 0; !stop.load() && block < 20000; ++block)
            {
                // Hosts automate from the audio thread too.
                l.set(trim, (block % 10) / 10.0f);
                l.plugin.process(in.get(), out.get(), 128);
            }
        });
    for (int round = 0; round < 200; ++round)
    {
        l.set(trim, 0.3f);
        l.plugin.text(effGetParamDisplay, trim);
        VstParameterProperties p{};
        l.plugin.dispatch(effGetParameterProperties, trim, 0, &p);
        // EXPECT and not ASSERT inside this loop: an early return would destroy `audio` while it
        // is still joinable, and that terminates the process.
        EXPECT_EQ(l.setChunk(saved, true), static_cast<intptr_t>(saved.size()));
        // Even rounds ask for the program chunk, odd ones for the bank chunk.
        EXPECT_FALSE(l.chunk(round % 2 == 0).empty());
    }
    stop.store(true);
    // Joined before the last read and before the locals go, because the thread's lambda uses them
    // by reference.
    audio.join();
    const float v = l.get(trim);
    // Either thread may have written last, and the loaded chunk sets the trim too, so just the
    // range can be checked. NaN would fail both comparisons.
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}
