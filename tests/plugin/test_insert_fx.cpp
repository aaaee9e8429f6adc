// The effect base: slot naming, the id converter, state restore and default settings.

#include "core/params/ParameterProperty.h"
#include "core/params/PropertyManager.h"
#include "core/plugin/InsertFX.h"
#include "effects/passthrough/PassThroughFX.h"
#include "widgets/editor/CFXPlainEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Checks how an effect names its parameters for a slot, restores them from stored chunks and tells
// listeners and reset() about it. Stored ids pass through the converter, which rewrites them for
// the current slot or blanks them, and the values then land in the matching properties. While
// processing is on, a load only queues its notifications and reset, and takeOverChanges() delivers
// them on the processing thread; otherwise they run at once on the loading thread. Two small
// effects and a counting listener record those calls.
std::string convert(int slot, int index, bool presetLoad, const char* id)
{
    // The converter takes the index before the slot, the reverse of this helper's order.
    CInsertFX::CInserFXPPIDConverter converter(index, slot, presetLoad);
    return converter.convertID(id);
}

struct CountingListener : Arvo::ParameterChangeListener
{
    void parameterChanged(Arvo::ParameterProperty*) override { ++calls; }
    int calls = 0;
};

// An effect without an editor.
class BareFX : public CInsertFX
{
public:
    BareFX()
    {
        // Creating the rows in table order makes a property's position its row number, which
        // getPPSetup() relies on. Attaching comes after, because it renames properties that
        // already exist.
        for (const auto& row : gPassThroughParams)
            properties_.CreateProperty(&row);
        attachParameterToSlot(0, 0);
    }
    int getParameterCount() const override { return 3; }
    float* getModValuePRT(int) override { return nullptr; }
    const Arvo::ParameterPropertySetup* getPPSetup(int id) override
    {
        return id >= 0 && id < 3 ? &gPassThroughParams[id] : nullptr;
    }
    void reset() override { ++resets; }
    // A plain int is enough: where another thread causes a reset, the test joins it before
    // reading.
    int resets = 0;
};

} // namespace

TEST(InsertFX, ConverterRenamesStoredIds)
{
    // The slot counts from 0 but is written from 1, while the index is written as it is: slot 1,
    // index 2 gives Pad2 and FX2. Old numbers, %i placeholders and a missing FX number are all
    // replaced. A blank result means the record has no target; ids starting with an underscore get
    // it only in a preset load, so a state restore still brings them back.
    const struct
    {
        int slot, index;
        bool preset;
        const char* stored;
        const char* expected;
    } cases[] = {
        {1, 2, false, "#FX#kPad1FX0Delay", "#FX#kPad2FX2Delay"},
        {0, 0, false, "#FX#kPad3FX12Gain", "#FX#kPad1FX0Gain"},
        {0, 0, false, "#FX#kPad%iFX%iGain", "#FX#kPad1FX0Gain"},
        {0, 0, false, "kBypass", "kBypass"},
        {0, 0, false, "_kOutputGain", "_kOutputGain"},
        {0, 0, true, "_kOutputGain", ""},
        {0, 0, true, "kBypass", "kBypass"},
        {0, 0, false, "#nothing", ""},
        {0, 0, false, "#FX#kPad1FXGain", "#FX#kPad1FX0Gain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.slot, c.index, c.preset, c.stored), c.expected) << c.stored;
}

TEST(InsertFX, AttachNamesParametersForTheSlot)
{
    CPassThroughFX fx;
    EXPECT_STREQ(fx.getParameterProperty(0)->getID(), "#FX#kPad1FX0Trim");
    EXPECT_STREQ(fx.getParameterProperty(0)->getParamLongName(), "Trim 0");
    CountingListener listener;
    fx.getParameterProperty(1)->AddListener(&listener, false);
    fx.attachParameterToSlot(2, 3);
    EXPECT_STREQ(fx.getParameterProperty(1)->getID(), "#FX#kPad3FX3Mode");
    EXPECT_STREQ(fx.getParameterProperty(0)->getParamLongName(), "Trim 3");
    // Renaming counts as a change: the listener hears it once although the value stayed the same.
    EXPECT_EQ(listener.calls, 1);
    // Automation indices: the middle parameter is not automatable.
    EXPECT_EQ(fx.getParameterProperty(0)->getAutomationIndex(), 0);
    EXPECT_EQ(fx.getParameterProperty(1)->getAutomationIndex(), -1);
    // Automation indices are dense: the skipped parameter leaves no gap, so id 2 has index 1 and
    // the two must not be mixed up.
    EXPECT_EQ(fx.getParameterProperty(2)->getAutomationIndex(), 1);
}

TEST(InsertFX, ChunkRestoresAndPresetLoadsKeepUnderscoreIds)
{
    static const Arvo::ParameterPropertySetup gainRow = {
        "_kInputGain", "Input Gain", "Input Gain", 0, 2, 1, 1, true, 0, 3, 0x0049474E};
    CPassThroughFX fx;
    Arvo::ParameterProperty* gain = fx.getPropertyManager()->CreateProperty(&gainRow);
    Arvo::ParameterProperty* trim = fx.getParameterProperty(CPassThroughFX::kTrim);
    trim->setValue(0.25f);
    gain->setValue(0.5f);
    char* chunk = nullptr;
    long size = 0;
    fx.getDataChunk(&chunk, size);
    ASSERT_GT(size, 48);
    std::vector<char> saved(chunk, chunk + size);

    trim->setValue(1.5f);
    gain->setValue(2.0f);
    const int resetsBefore = fx.resetCalls.load();
    ASSERT_TRUE(fx.setDataChunk(saved.data(), size));
    EXPECT_FLOAT_EQ(trim->getCurrentValue(), 0.25f);
    EXPECT_FLOAT_EQ(gain->getCurrentValue(), 0.5f);
    EXPECT_EQ(fx.resetCalls.load(), resetsBefore + 1);

    gain->setValue(2.0f);
    fx.beginSetPreset();
    ASSERT_TRUE(fx.setDataChunk(saved.data(), size));
    fx.endSetPreset();
    // The preset load blanks the stored _kInputGain id, so the gain keeps 2.0: neither the stored
    // 0.5 nor the default 1 is applied.
    EXPECT_FLOAT_EQ(gain->getCurrentValue(), 2.0f);
    EXPECT_FLOAT_EQ(trim->getCurrentValue(), 0.25f);
}

TEST(InsertFX, MissingParametersFallBackToDefaultsButDamagedChunksChangeNothing)
{
    // A chunk that holds only the trim.
    static const Arvo::ParameterPropertySetup trimOnly = {
        "#FX#kPad1FX0Trim", "Trim", "Trim", 0, 2, 0.75f, 1, true, 0, 3, 0};
    Arvo::CPropertyManager source;
    source.CreateProperty(&trimOnly);
    char* chunk = nullptr;
    const long size = source.getChunk(&chunk);
    ASSERT_GT(size, 48);
    std::vector<char> saved(chunk, chunk + size);

    CPassThroughFX fx;
    Arvo::ParameterProperty* time = fx.getParameterProperty(CPassThroughFX::kTime);
    time->setValue(500.0f);
    ASSERT_TRUE(fx.setDataChunk(saved.data(), size));
    EXPECT_FLOAT_EQ(fx.getParameterProperty(CPassThroughFX::kTrim)->getCurrentValue(), 0.75f);
    // The chunk has no record for the time, so the 500 gives way to its default instead of
    // surviving the load.
    EXPECT_FLOAT_EQ(time->getCurrentValue(), 100.0f);

    time->setValue(500.0f);
    std::vector<char> damaged = saved;
    // Byte 44 holds the record count, 1 for this chunk. With 2 the chunk promises a record that
    // isn't there and is refused as a whole, so no value changes.
    damaged[44] = 2; // one record more than written
    EXPECT_FALSE(fx.setDataChunk(damaged.data(), long(damaged.size())));
    EXPECT_FALSE(fx.setDataChunk(nullptr, 0));
    EXPECT_FLOAT_EQ(time->getCurrentValue(), 500.0f);
    EXPECT_FLOAT_EQ(fx.getParameterProperty(CPassThroughFX::kTrim)->getCurrentValue(), 0.75f);
}

TEST(InsertFX, BypassResetsOnlyWhenTurningOn)
{
    BareFX fx;
    fx.setBypass(true);
    EXPECT_EQ(fx.resets, 1);
    fx.setBypass(false);
    EXPECT_EQ(fx.resets, 1);
    EXPECT_FALSE(fx.getBypass());
}

TEST(InsertFX, PresetNameNeedsAnEditor)
{
    BareFX bare;
    bare.setPresetName("ignored");
    EXPECT_STREQ(bare.getPresetName(), "");
    // The editor shell gives an effect without an editor of its own the plain one, which holds the name.
    CPassThroughFX fx;
    auto* plain = new Pavo::CFXPlainEditor(&fx);
    fx.setPlainEditor(plain);
    fx.setPresetName("Bright");
    EXPECT_STREQ(fx.getPresetName(), "Bright");
    EXPECT_STREQ(plain->getPresetName(), "Bright");
    // Detach first: forget() gives up the test's reference, and the effect must not keep a pointer
    // to an editor that may be gone.
    fx.setPlainEditor(nullptr);
    plain->forget();
}

TEST(InsertFX, DefaultSettingsWithoutPresetFileTellEachListenerOnce)
{
    CPassThroughFX fx;
    CountingListener listener;
    for (int i = 0; i < 3; ++i)
    {
        // The value moves before the listener is attached, so these changes are not counted and
        // the 3 below come from loading alone.
        fx.getParameterProperty(i)->setValue(fx.getParameterProperty(i)->getMax());
        fx.getParameterProperty(i)->AddListener(&listener, false);
    }
    fx.loadDefaultSettings();
    EXPECT_EQ(listener.calls, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(fx.getParameterProperty(i)->getCurrentValue(), gPassThroughParams[i].defaultValue);
}

namespace
{
// Records, for each call, the thread it ran on and whether a preset load was in progress.
class WatchingFX : public BareFX, public Arvo::ParameterChangeListener
{
public:
    WatchingFX()
    {
        for (int i = 0; i < properties_.getPropertyCount(); ++i)
            properties_.getProperty(i)->AddListener(this, false);
    }
    void parameterChanged(Arvo::ParameterProperty*) override
    {
        threads.push_back(std::this_thread::get_id());
        duringPreset.push_back(isPresetLoading());
    }
    std::vector<std::thread::id> threads;
    std::vector<bool> duringPreset;
};
} // namespace

// A preset or state load on another thread while processing runs: the effect's listeners and the
// reset run on the audio thread at its next block start, all of them together, and the listeners
// still see the preset load they belong to.
TEST(InsertFX, LoadsWhileProcessingReachTheAudioThreadAtTheNextBlock)
{
    WatchingFX fx;
    fx.getParameterProperty(0)->setValue(0.3f);
    char* stored = nullptr;
    long size = 0;
    fx.getDataChunk(&stored, size);
    const std::vector<char> chunk(stored, stored + size);
    // setValue() above already reached the listener; the log must be empty before the load.
    fx.threads.clear();
    fx.duringPreset.clear();
    fx.resets = 0;

    fx.setProcessing(true);
    fx.takeOverChanges(); // this thread processes
    std::thread(
        [&]
        {
            fx.beginSetPreset();
            EXPECT_TRUE(fx.setDataChunk(const_cast<char*>(chunk.data()), size));
            fx.endSetPreset();
        })
        .join();
    // The loader has finished, endSetPreset() included, yet nothing was delivered: the changes
    // wait for the processing thread.
    EXPECT_TRUE(fx.threads.empty());
    EXPECT_EQ(fx.resets, 0);
    fx.takeOverChanges();
    // Without this check the loop below would pass with nothing delivered.
    ASSERT_FALSE(fx.threads.empty());
    for (size_t i = 0; i < fx.threads.size(); ++i)
    {
        EXPECT_EQ(fx.threads[i], std::this_thread::get_id());
        EXPECT_TRUE(fx.duringPreset[i]);
    }
    EXPECT_EQ(fx.resets, 1);
    EXPECT_FALSE(fx.isPresetLoading());

    // Once processing stops, a load applies at once on its own thread.
    fx.setProcessing(false);
    fx.threads.clear();
    std::thread([&] { EXPECT_TRUE(fx.setDataChunk(const_cast<char*>(chunk.data()), size)); }).join();
    ASSERT_FALSE(fx.threads.empty());
    EXPECT_NE(fx.threads[0], std::this_thread::get_id());
    // One reset from the queued load plus one from this direct load.
    EXPECT_EQ(fx.resets, 2);
}
