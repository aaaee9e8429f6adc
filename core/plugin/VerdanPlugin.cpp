#include "core/plugin/VerdanPlugin.h"
#include "dsp/BlockPieces.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterUnitType.h"
#include "core/params/PropertyManager.h"
#include "core/plugin/BundleHooks.h"
#include "core/plugin/FloatEnvironment.h"
#include "core/plugin/InsertFX.h"
#include "core/text/Format.h"
#include "dsp/BufferMath.h"
#include "dsp/Memory.h"
#include "widgets/shell/CFXEditorWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kIdInputGain = 0x0049474E;      // 'IGN'
constexpr int32_t kIdOutputGain = 0x004F474E;     // 'OGN'
constexpr int32_t kIdLimiterEnable = 0x4C4D5452;  // 'LMTR'
constexpr int32_t kIdLimiterRelease = 0x4C524C53; // 'LRLS'
constexpr int32_t kIdBypass = 0x62797073;         // 'byps'

} // namespace

__attribute__((weak)) bool getPluginHasOutputLimiter()
{
    return true;
}

const Arvo::ParameterPropertySetup gParams[5] = {
    {"_kInputGain", "Input Gain", "Input Gain", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 3, kIdInputGain},
    {"_kOutputGain", "Output Gain", "Output Gain", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 3, kIdOutputGain},
    {"_kLimiterEnable", "Output Limiter", "Output Limiter", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 8,
     kIdLimiterEnable},
    {"_kLimiterRelease", "Output Limiter Release", "Output Limiter RLS", 0.9f, 1000.0f, 45.0f, 45.0f, true,
     0.0f, 0, kIdLimiterRelease},
    {"kBypass", "Bypass", "Bypass", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, kIdBypass},
};

void renderLimiterRelease(float value, char* text, bool)
{
    if (!text) return;
    if (value > 1.0f)
        Core::formatText(text, Arvo::kParameterTextSize, "%.2fms", value);
    else
        Core::copyText(text, Arvo::kParameterTextSize, "Auto");
}

CVerdan_ArvoPlugin::CVerdan_ArvoPlugin(Arvo::ArvoCallback* callback)
    : Arvo::ArvoOS(callback), latencyDelay_(std::make_unique<CSimpleDelay>(kLatencyRingCapacity)),
      latencyCapacity_(kLatencyRingCapacity), limiterStage_(getPluginHasOutputLimiter())
{
    effect_ = createFXInstance();
    if (effect_)
    {
        effect_->setTempo(DSP::kDefaultTempo);
        Arvo::CPropertyManager* registry = effect_->getPropertyManager();
        // The effect's own listeners are in; from here on they are the shell's, the editor's and the
        // host's, which are told at once on the thread that changes a value.
        registry->handOver().endEffectSetUp();
        for (int i = 0; i < kNumCommonParameters; ++i)
            common_[i] = registry->CreateProperty(&gParams[i]);
        if (common_[kLimiterRelease]) common_[kLimiterRelease]->setTextHook(renderLimiterRelease);
        for (Arvo::ParameterProperty* p : common_)
            if (p) p->AddListener(this, true);
        // One pending change per parameter at most: queueing never allocates on the audio thread.
        eventQueue().reserve(registry->getPropertyCount());
    }

    editorShell_ = new CFXEditorWrapper(this);
    setEditor(editorShell_);

    limiter_.setSampleRate(DSP::kDefaultSampleRate);
    limiter_.setLookAhead(kLookAheadMs);
    updateLatency();
    latencyDelay_->setDelay(limiter_.getLatencySamples());

    blockSize_ = 512;
    limiter_.setBlocksize(blockSize_);
    if (effect_) effect_->setBlockSize(blockSize_);
    allocateWorkBuffers(blockSize_);
    reset();
}

CVerdan_ArvoPlugin::~CVerdan_ArvoPlugin()
{
    delete editorShell_;
    editorShell_ = nullptr;
    setEditor(nullptr);
    delete effect_;
    effect_ = nullptr;
    freeWorkBuffers();
}

void CVerdan_ArvoPlugin::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    switch (property->getNumericID())
    {
    case kIdInputGain:
        inputGainTarget_.store(property->getCurrentValue(), std::memory_order_relaxed);
        break;
    case kIdOutputGain:
        outputGainTarget_.store(property->getCurrentValue(), std::memory_order_relaxed);
        break;
    case kIdLimiterEnable:
    {
        const bool off = !property->getCurrentValue_asBOOL();
        if (limiterOffRequest_.exchange(off) != off) limiterResets_.fetch_add(1, std::memory_order_release);
        break;
    }
    case kIdLimiterRelease:
        releaseMs_.store(property->getCurrentValue(), std::memory_order_relaxed);
        releaseChanges_.fetch_add(1, std::memory_order_release);
        break;
    case kIdBypass:
        setBypass(property->getCurrentValue() != 0.0f);
        break;
    default:
        break;
    }
}

Arvo::ParameterProperty* CVerdan_ArvoPlugin::getParameterProperty(int index)
{
    return effect_ ? effect_->getPropertyManager()->getProperty(index) : nullptr;
}

Arvo::ParameterProperty* CVerdan_ArvoPlugin::getParameterPropertyByID(int numericId)
{
    return effect_ ? effect_->getPropertyManager()->getPropertyByID(numericId) : nullptr;
}

Arvo::ParameterProperty* CVerdan_ArvoPlugin::getParameterProperty_automateable(int automationIndex)
{
    return effect_ ? effect_->getPropertyManager()->getProperty_automateable(automationIndex) : nullptr;
}

Arvo::ParameterProperty* CVerdan_ArvoPlugin::getParameterProperty(const char* textId)
{
    return effect_ && textId ? effect_->getPropertyManager()->getProperty(textId) : nullptr;
}

int CVerdan_ArvoPlugin::getAutomationIndex(Arvo::ParameterProperty* property)
{
    return property ? static_cast<int>(property->getAutomationIndex()) : -1;
}

int CVerdan_ArvoPlugin::getParameterCount()
{
    return effect_ ? effect_->getPropertyManager()->getPropertyCount() : 0;
}

int CVerdan_ArvoPlugin::getParameterCount_automateable()
{
    return effect_ ? effect_->getPropertyManager()->getAutomateAblePropertyCount() : 0;
}

void CVerdan_ArvoPlugin::takeOverChanges()
{
    inputGain_.setGainCoeff(inputGainTarget_.load(std::memory_order_relaxed));
    outputGain_.setGainCoeff(outputGainTarget_.load(std::memory_order_relaxed));

    const uint32_t releases = releaseChanges_.load(std::memory_order_acquire);
    if (releases != seenReleaseChanges_)
    {
        seenReleaseChanges_ = releases;
        limiter_.setParameter(FXLimiter::kParamRelease, releaseMs_.load(std::memory_order_relaxed));
    }

    const uint32_t limiterResets = limiterResets_.load(std::memory_order_acquire);
    limiterOff_ = limiterOffRequest_.load(std::memory_order_relaxed);
    if (limiterResets != seenLimiterResets_)
    {
        seenLimiterResets_ = limiterResets;
        if (limiterStage_) limiter_.reset();
    }

    // The change count is read before the flag, so a newer flag is never missed.
    const uint32_t bypassChanges = bypassChanges_.load(std::memory_order_acquire);
    const bool bypass = getBypass();
    const uint32_t resets = resetRequests_.load(std::memory_order_acquire);
    bool resetNow = resets != seenResetRequests_;
    seenResetRequests_ = resets;
    if (bypassChanges != seenBypassChanges_)
    {
        seenBypassChanges_ = bypassChanges;
        if (effect_) effect_->setBypass(bypass);
        resetNow = true;
    }
    if (resetNow) resetSignalPath();
    blockBypass_ = bypass;
}

void CVerdan_ArvoPlugin::processAudio(Arvo::AudioBusInformation& bus)
{
    if (bus.frames <= 0) return;
    Arvo::ScopedBlockFloatEnvironment floatEnvironment;
    // The effect's parameter changes and resets first: a bypass change below resets after them.
    if (effect_) effect_->takeOverChanges();
    takeOverChanges();

    if (bus.numOutputs < 1 || !bus.outputs[0].left || !bus.outputs[0].right) return;
    float* out[2] = {bus.outputs[0].left, bus.outputs[0].right};
    if (!work_[0] || !work_[1] || workFrames_ < 1)
    {
        std::memset(out[0], 0, sizeof(float) * static_cast<size_t>(bus.frames));
        std::memset(out[1], 0, sizeof(float) * static_cast<size_t>(bus.frames));
        return;
    }

    float* in[2] = {nullptr, nullptr};
    if (bus.numInputs > 0)
    {
        in[0] = bus.inputs[0].left;
        in[1] = bus.inputs[0].right;
    }
    float* sideChain[2] = {in[0], in[1]};
    if (bus.numInputs > 1)
    {
        sideChain[0] = bus.inputs[1].left;
        sideChain[1] = bus.inputs[1].right;
    }

    // A host block longer than the block size we were prepared for runs in pieces of that size.
    Arvo::CHostTimeInfo time = bus.time;
    const int total = bus.frames;
    DSP::forEachPiece(
        total, static_cast<int>(workFrames_),
        [&](int done, int n)
        {
            float* pieceIn[2] = {DSP::pieceOf(in[0], done), DSP::pieceOf(in[1], done)};
            float* pieceSide[2] = {DSP::pieceOf(sideChain[0], done), DSP::pieceOf(sideChain[1], done)};
            float* pieceOut[2] = {out[0] + done, out[1] + done};
            processPiece(pieceIn, pieceSide, pieceOut, time, n);
            time.advance(n, getSampleRate());
        });
}

void CVerdan_ArvoPlugin::processPiece(float** in, float** sideChain, float** out, Arvo::CHostTimeInfo& time,
                                      int n)
{
    // The guard at the door: nothing non-finite or absurdly loud reaches an effect's state or the
    // output, bypassed or not.
    for (int c = 0; c < 2; ++c)
    {
        if (in[c])
            DSP::BufferMath::copySanitized(work_[c], in[c], n);
        else
            std::memset(work_[c], 0, sizeof(float) * static_cast<size_t>(n));
    }

    if (blockBypass_)
    {
        DSP::raiseAtomic(bypassPeak_[0], DSP::Analyse::getAbsMax(work_[0], n));
        DSP::raiseAtomic(bypassPeak_[1], DSP::Analyse::getAbsMax(work_[1], n));
        if (editorShell_ && editorShell_->isOpen()) editorShell_->notifyProcessedSamples(n, getSampleRate());
        latencyDelay_->process(work_[0], work_[1], out[0], out[1], n);
        return;
    }

    inputGain_.processReplaceMinMax(work_, n);
    if (effect_)
    {
        if (getPluginHasSidechain())
        {
            // The side-chain as received (before the input gain), through the same guard.
            for (int c = 0; c < 2; ++c)
            {
                const float* source = sideChain[c] ? sideChain[c] : in[c];
                if (source)
                    DSP::BufferMath::copySanitized(side_[c], source, n);
                else
                    std::memset(side_[c], 0, sizeof(float) * static_cast<size_t>(n));
            }
            effect_->process(work_, side_, out, time, n);
        }
        else
        {
            effect_->process(work_, out, time, n);
        }
    }
    else
    {
        DSP::BufferMath::copyStereoBuffer(out, work_, n);
    }

    if (!limiterStage_)
    {
        // The effect's own look-ahead stands in for the latency delay.
    }
    else if (!limiterOff_)
    {
        latencyDelay_->process_no_output(out[0], out[1], n);
        limiter_.process(out[0], out[1], n);
    }
    else
    {
        latencyDelay_->process(out[0], out[1], out[0], out[1], n);
    }
    outputGain_.processReplaceMinMax(out, n);

    if (editorShell_ && editorShell_->isOpen()) editorShell_->notifyProcessedSamples(n, getSampleRate());
}

void CVerdan_ArvoPlugin::updateLatency()
{
    const long effectLatency = effect_ ? effect_->getLatencySamples() : 0;
    setOutputLatency(static_cast<int>(limiter_.getLatencySamples() + effectLatency));
}

void CVerdan_ArvoPlugin::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    Arvo::ArvoOS::setSampleRate(rate);
    limiter_.setSampleRate(rate);
    // The peak window must cover the whole look-ahead at every rate.
    limiter_.setLookAhead(kLookAheadMs);
    const int lookAhead = static_cast<int>(limiter_.getLatencySamples());
    if (lookAhead > latencyCapacity_)
    {
        latencyCapacity_ = std::max(lookAhead, kLatencyRingCapacity);
        latencyDelay_ = std::make_unique<CSimpleDelay>(latencyCapacity_);
    }
    latencyDelay_->setDelay(lookAhead);
    if (effect_) effect_->setSampleRate(rate);
    // After the effect has its rate: its own latency may follow it.
    updateLatency();
}

void CVerdan_ArvoPlugin::allocateWorkBuffers(long frames)
{
    freeWorkBuffers();
    for (int c = 0; c < 2; ++c)
    {
        work_[c] = DSP::MEMORY::getEmptyBufferFloat(frames);
        side_[c] = DSP::MEMORY::getEmptyBufferFloat(frames);
    }
    if (work_[0] && work_[1] && side_[0] && side_[1])
        workFrames_ = frames;
    else
        freeWorkBuffers();
}

void CVerdan_ArvoPlugin::freeWorkBuffers()
{
    for (int c = 0; c < 2; ++c)
    {
        DSP::MEMORY::freeBuffer(work_[c]);
        DSP::MEMORY::freeBuffer(side_[c]);
        work_[c] = side_[c] = nullptr;
    }
    workFrames_ = 0;
}

void CVerdan_ArvoPlugin::setBlockSize(long frames)
{
    frames = std::max<long>(frames, 1);
    Arvo::ArvoOS::setBlockSize(frames);
    limiter_.setBlocksize(frames);
    if (effect_) effect_->setBlockSize(frames);
    allocateWorkBuffers(frames);
    reset();
}

// The saved state, layer by layer. All integers are 32-bit little-endian; offsets are from the start
// of each layer. Every reader checks each size against the bytes it really holds before using it, and a
// layer that fails leaves the instance as it was.
//
// 1. The host's container. VST 3 streams frame the chunk (hosts/vst3/Vst3State.cpp, read by
//    Arvo_VST3::setState):
//      0  chunk size N (1 .. 256 MiB)
//      4  program number (taken only when the chunk is accepted)
//      8  the chunk, N bytes
//    VST 2.4 hands the chunk over as it is; Audio Unit keeps it as "data" in its class-info
//    dictionary (hosts/au/AuState.cpp), AAX as the plug-in chunk 'bAUD' (hosts/aax/AaxChunk.cpp).
//
// 2. The chunk: a CSettingStore container (SettingStore.cpp), written here, read by setDataChunk.
//      0  "ID_STORED_SETTING", zero-padded to 32 bytes
//     32  total size = stored + 52
//     36  stored size of the item block
//     40  raw size of the item block
//     44  1: the item block is one zlib stream, 0: stored plain
//     48  item count
//     52  the item block: items back to back, which must fill the raw size exactly
//    Each item:
//      0  "CSET"      4  0      8  item size = 84 + data size
//     12  name length (64 from us)      16  data size
//     20  name, zero-padded to 64 bytes (compared on 63 characters)
//     84  data
//    The shell writes "FX_DATA" (the effect's chunk) and "PRESET_NAME" (a terminated text); a name
//    found twice reads as its last item.
//
// 3. "FX_DATA", for most effects the property manager's "ppCh" block (core/params/ParameterChunk.cpp,
//    read by CInsertFX::setDataChunk through CPropertyManager::setChunk):
//      0  "ppCh", zero-padded to 20 bytes (a reader finds the first "ppCh\0" in the data)
//     20  header size (48)      24  version (4096)      28  1: zlib-compressed records
//     32  stored size      36  raw size = 64 * count      40  record size (64)      44  count
//     48  (header size) the records: id, zero-padded to 52 bytes; value, minimum, maximum as floats
//    Records are matched to parameters by id, so a chunk from an older parameter table still loads.
//
// 4. An effect with data of its own keeps its chunk in its own override of getDataChunk. The
//    convolution effect writes a nested container (layer 2) with "IMPULSE", its "IMP_" blob
//    (effects/convolution/ImpulsePreset.cpp, read by CImpulsePreset::setPresetChunk), and "PP_DATA",
//    a "ppCh" block; it also reads a bare "IMP_" blob as the whole of "FX_DATA". The blob:
//      0  "IMP_"      4  0      8  total size = compressed + 20      12  inner size S
//     16  compressed size      20  the inner block as one zlib stream, S bytes once inflated
//    The inner block:
//      0  preset name, 128 bytes      128  S      132  parameter offset P      136  sample offset Q
//      P  "PARM", count, then 140-byte records: name (128), value, minimum, maximum
//      Q  "SMPL", source path (1024 bytes), frame count F, then F stereo frames of 16-bit samples
//
// tests/plugin/read_chunk.py decodes layers 2 and 3 on its own and tests/ipp/convolva_state.py writes
// layers 1, 2 and 4 on its own, so a change to any offset here shows in their tests.
long CVerdan_ArvoPlugin::getDataChunk(char** out)
{
    store_.clearChunks();
    if (effect_)
    {
        char* data = nullptr;
        long size = 0;
        effect_->getDataChunk(&data, size);
        if (data && size > 0) store_.addData("FX_DATA", data, size);
        store_.addString("PRESET_NAME", effect_->getPresetName());
    }
    char* blob = nullptr;
    long size = 0;
    store_.getSettings(&blob, size);
    if (out) *out = blob;
    return size;
}

bool CVerdan_ArvoPlugin::setDataChunk(char* data, long size)
{
    if (!store_.setSettings(data, size)) return false;
    void* fxData = nullptr;
    long fxSize = 0;
    store_.getData("FX_DATA", &fxData, fxSize);
    if (!fxData || !effect_) return false;
    if (!effect_->setDataChunk(static_cast<char*>(fxData), fxSize)) return false;
    const char* name = store_.getString("PRESET_NAME");
    effect_->setPresetName(name ? name : "");
    if (editorShell_ && editorShell_->isOpen()) editorShell_->updateData();
    return true;
}

void CVerdan_ArvoPlugin::resetSignalPath()
{
    suspend();
    resume();
    inputGain_.reset();
    outputGain_.reset();
    if (effect_) effect_->reset();
    if (limiterStage_) limiter_.reset();
    if (work_[0]) DSP::MEMORY::clearBuffer(work_[0], workFrames_);
    if (work_[1]) DSP::MEMORY::clearBuffer(work_[1], workFrames_);
}

void CVerdan_ArvoPlugin::reset()
{
    if (effect_ && effect_->mustHandOver())
    {
        resetRequests_.fetch_add(1, std::memory_order_release);
        return;
    }
    takeOverChanges();
    resetSignalPath();
    // A stream restart: nothing from before it may come out of the latency delay (the bypass and the
    // limiter-off paths read it). Refilling it from the cleared work buffers empties it without
    // allocating. A bypass change leaves it alone, so the dry signal runs on without a gap.
    for (int left = latencyDelay_->getDelay(); left > 0 && workFrames_ > 0;)
    {
        const int n = static_cast<int>(std::min<long>(left, workFrames_));
        latencyDelay_->process_no_output(work_[0], work_[1], n);
        left -= n;
    }
}

void CVerdan_ArvoPlugin::setProcessing(bool on)
{
    if (!effect_) return;
    effect_->setProcessing(on);
    if (!on) takeOverChanges();
}

void CVerdan_ArvoPlugin::setBypass(bool bypass)
{
    Arvo::ArvoOS::setBypass(bypass);
    bypassChanges_.fetch_add(1, std::memory_order_release);
    if (editorShell_ && editorShell_->isOpen()) editorShell_->setBypassState(bypass);
}

Pavo::CFXGenericEditor* CVerdan_ArvoPlugin::getInsertFXEditor()
{
    return effect_ ? effect_->getEditorView() : nullptr;
}

const char* CVerdan_ArvoPlugin::getFXName()
{
    return effect_ ? effect_->getEffectName() : "";
}

void CVerdan_ArvoPlugin::getInputVUValues(float out[2])
{
    if (getBypass())
    {
        out[0] = bypassPeak_[0].load(std::memory_order_relaxed);
        out[1] = bypassPeak_[1].load(std::memory_order_relaxed);
        return;
    }
    float minL, minR, maxL, maxR;
    inputGain_.getAbsMin(minL, minR);
    inputGain_.getAbsMax(maxL, maxR);
    out[0] = std::max(minL, maxL);
    out[1] = std::max(minR, maxR);
    inputGain_.resetMinMax();
}

void CVerdan_ArvoPlugin::getOutputVUValues(float out[2])
{
    if (getBypass())
    {
        out[0] = bypassPeak_[0].exchange(0.0f, std::memory_order_relaxed);
        out[1] = bypassPeak_[1].exchange(0.0f, std::memory_order_relaxed);
        return;
    }
    float minL, minR, maxL, maxR;
    outputGain_.getAbsMin(minL, minR);
    outputGain_.getAbsMax(maxL, maxR);
    out[0] = std::max(minL, maxL);
    out[1] = std::max(minR, maxR);
    outputGain_.resetMinMax();
}

void CVerdan_ArvoPlugin::getLimiterGR(float& gain)
{
    const bool noLimiter = !limiterStage_ || limiterOffRequest_.load(std::memory_order_relaxed);
    gain = noLimiter ? 1.0f : limiter_.getLastGain();
}
