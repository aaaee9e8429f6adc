// Construction, identity, capabilities, the shell protocol and the processing set-up.
#include "hosts/vst2/ArvoVST.h"

#include "core/params/ParameterProperty.h"
#include "core/threads/ThreadRole.h"
#include "hosts/vst2/Vst2HostQuirks.h"
#include "platform/vst2/TextSizes.h"

#include <algorithm>
#include <cstring>

using namespace Vst2;

namespace
{
// Codes that vendorSpecific compares with the host's arguments: the call codes with value, the
// target codes with index.
constexpr int32 kWheelCall = fourCC("Whee");
constexpr int32 kWheelTarget = fourCC("stCA");
constexpr int32 kWheelTargetLower = fourCC("stCa");
constexpr int32 kResetCall = fourCC("bRST");
constexpr int32 kResetTarget = fourCC("bAud");

// Decides which plug-ins report MIDI channels and answer yes to the MIDI questions in canDo.
bool isMusical(int64_t kind)
{
    return kind == Arvo::kKindMusicEffect || kind == Arvo::kKindInstrument;
}
} // namespace

// Sets safe defaults first, then picks the plug-in, creates its instance, configures it and sizes
// the buffers. With several list entries the host's id decides which plug-in is made, or whether
// the object only serves as a shell to be enumerated.
ArvoVST::ArvoVST(HostCallback host) : AudioEffectX(host, 0, 0)
{
    // Flags clear but the replacing process, the only process we have: hosts look for its flag.
    cEffect.flags &= effFlagsCanReplacing;
    // One stereo pair each way until configured, matching the channel counts the buffers start with.
    setNumInputs(2 * stereoInputs);
    setNumOutputs(2 * stereoOutputs);
    fallbackTime.sampleRate = Arvo::Vst2Quirks::kFallbackSampleRate;
    fallbackTime.tempo = Arvo::Vst2Quirks::kFallbackTempo;
    midiQueue.reserve(kMidiQueueCapacity);
    getArvoPluginList(list);
    if (list.size() > 0) description = list[0];

    const int32 hostWants = getCurrentUniqueId();
    // A one-entry list wants its one plug-in whatever id the host has in mind (most answer 0).
    int32 wanted = static_cast<int32>(description.pluginID);
    if (list.size() > 1)
    {
        setUniqueID(0);
        // A host that does not know shells keeps the first entry's id and so gets the first
        // plug-in of the list.
        if (canHostDo("shellCategory")) wanted = hostWants;
        category = wanted == 0 ? kPlugCategShell : kPlugCategUnknown;
        // An id of 0 means the host wants the list itself, so enumeration through
        // getNextShellPlugin starts at the first entry.
        if (wanted == 0) shellIndex = 0;
        instance = createArvoInstance(this, wanted);
        for (int i = 0; i < list.size(); ++i)
            if (static_cast<int32>(list[i].pluginID) == wanted) description = list[i];
    }
    else if (list.size() == 1)
        instance = createArvoInstance(this, description.pluginID);

    // Skipped for a bare shell, which has no chosen plug-in whose counts, id and parameters could
    // be announced.
    if (instance != nullptr && wanted != 0) configure();
    // Runs after configure because the channel counts set there decide how many channels are
    // allocated.
    sizeBuffers(blockSize);
    constructed = true;
}

// Copies the chosen description into what the host sees. Needs a live instance and the final
// description, so the constructor calls it only after both are settled.
void ArvoVST::configure()
{
    category = kPlugCategUnknown;
    setInitialDelay(instance->getOutputLatency());
    const int automatable = instance->getParameterCount_automateable();
    for (int j = 0; j < automatable; ++j)
        if (Arvo::ParameterProperty* p = instance->getParameterProperty_automateable(j)) p->AddListener(this, false);
    setUniqueID(static_cast<int32>(description.pluginID));
    stereoInputs = description.numStereoInputs;
    stereoOutputs = description.numStereoOutputs;

    if (description.hasSidechain)
    {
        char product[kTextScratchSize];
        getHostProductString(product);
        // The side chain takes one more stereo pair: with one main pair, stereoInputs becomes 2
        // and the host is told of 4 input channels. Other hosts keep the plain layout.
        if (Arvo::Vst2Quirks::hostTakesSidechainInput(product, getHostVendorVersion())) ++stereoInputs;
    }
    setNumInputs(2 * stereoInputs);
    setNumOutputs(2 * stereoOutputs);
    inputChannels.store(2 * stereoInputs);
    outputChannels.store(2 * stereoOutputs);

    // Only a bundle with a single entry announces itself as a synth; an instrument chosen from a
    // shell keeps the unknown category.
    if (description.kind == Arvo::kKindInstrument && list.size() == 1)
    {
        isSynth(true);
        category = kPlugCategSynth;
    }
    programsAreChunks(true);
    canDoubleReplacing(false);
    // A negative count from the instance is announced as zero parameters.
    setNumParams(automatable > 0 ? automatable : 0);
    setNumPrograms(description.numPrograms);
    setEditor(getEditor());
    // Hands over the rate and block size the base class holds at this point; later changes reach
    // the instance through setSampleRate and setBlockSize.
    instance->setSampleRate(sampleRate);
    instance->setBlockSize(blockSize);
}

// The order matters: the editor is detached first, then this object leaves the properties'
// listener lists while the instance can still be asked for them, and only then is the instance
// deleted.
ArvoVST::~ArvoVST()
{
    setEditor(nullptr);
    if (instance != nullptr)
        for (int j = 0; j < instance->getParameterCount_automateable(); ++j)
            if (Arvo::ParameterProperty* p = instance->getParameterProperty_automateable(j)) p->ForgetListener(this);
    delete instance;
    instance = nullptr;
    inputBuffer.free();
    outputBuffer.free();
}

bool ArvoVST::getEffectName(char* text)
{
    copyTextToHost(text, kTextScratchSize, description.name);
    return true;
}

bool ArvoVST::getProductString(char* text)
{
    copyTextToHost(text, kTextScratchSize, description.productFamily);
    return true;
}

bool ArvoVST::getVendorString(char* text)
{
    copyTextToHost(text, kTextScratchSize, description.vendor);
    return true;
}

int32 ArvoVST::getVendorVersion()
{
    return static_cast<int32>(description.versionNumber);
}

int32 ArvoVST::getPlugCategory()
{
    // The synth flag wins over the stored category, which getNextShellPlugin resets to unknown.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : category;
}

int32 ArvoVST::getNumMidiInputChannels()
{
    return isMusical(description.kind) ? description.reserved : 0;
}

int32 ArvoVST::getNumMidiOutputChannels()
{
    return isMusical(description.kind) ? description.reserved : 0;
}

bool ArvoVST::getInputProperties(int32 index, VstPinProperties* pin)
{
    // The index counts single channels, not pairs: one stereo input answers for pins 0 and 1 and
    // refuses 2.
    if (index >= 2 * description.numStereoInputs) return false;
    pin->flags = kVstPinIsActive | kVstPinIsStereo;
    pin->arrangementType = kSpeakerArrStereo;
    return true;
}

bool ArvoVST::getOutputProperties(int32 index, VstPinProperties* pin)
{
    if (index >= 2 * description.numStereoOutputs) return false;
    copyTextToHost(pin->label, kVstMaxLabelLen, description.name);
    pin->flags = kVstPinIsActive | kVstPinIsStereo;
    pin->arrangementType = kSpeakerArrStereo;
    return true;
}

// In VST 2.4 a 1 means yes and 0 means "don't know", so unlisted questions are left open and not
// denied with -1.
int32 ArvoVST::canDo(char* text)
{
    if (std::strcmp(text, "receiveVstTimeInfo") == 0 || std::strcmp(text, "bypass") == 0) return 1;
    if (std::strcmp(text, "receiveVstMidiEvent") == 0 || std::strcmp(text, "sendVstMidiEvent") == 0 ||
        std::strcmp(text, "receiveVstEvents") == 0)
        return isMusical(description.kind) ? 1 : 0;
    return 0;
}

// The call code arrives in value and its target in index; both must match. Returning 1 tells the
// host that the call was handled.
intptr_t ArvoVST::vendorSpecific(int32 index, intptr_t value, void*, float)
{
    if (value == kWheelCall && (index == kWheelTarget || index == kWheelTargetLower))
        // The wheel reaches the editor once the editor glue is there; the call is the host's either way.
        return 1;
    if (value == kResetCall && index == kResetTarget)
    {
        // The call is still answered with 1 when there is no instance to reset.
        if (instance != nullptr) instance->reset();
        return 1;
    }
    return 0;
}

// Hands out one entry per call. A list of three gives three ids, then 0 with an empty name; that
// last call also rewinds the index so the host can enumerate again.
int32 ArvoVST::getNextShellPlugin(char* name)
{
    category = kPlugCategUnknown;
    if (shellIndex < 0 || shellIndex >= list.size())
    {
        shellIndex = 0;
        name[0] = 0;
        return 0;
    }
    const Arvo::ArvoFX_Description& entry = list[shellIndex++];
    copyTextToHost(name, kTextScratchSize, entry.name);
    return static_cast<int32>(entry.pluginID);
}

// Returns false for a size of zero or less and leaves the present buffers alone, or when an
// allocation fails.
bool ArvoVST::sizeBuffers(int frames)
{
    if (frames <= 0) return false;
    // Takes the largest count in play, with 2 as the floor, so a narrow host arrangement never
    // shrinks the buffers below the plug-in's own channels. A host count of 2, one described pair
    // and stereoInputs of 2 give 4.
    const int ins = std::max({2, inputChannels.load(), 2 * description.numStereoInputs, 2 * stereoInputs});
    const int outs = std::max({2, outputChannels.load(), 2 * description.numStereoOutputs, 2 * stereoOutputs});
    // Hosts may repeat the same size or arrangement; nothing is reallocated while frames and both
    // channel counts still match.
    if (bufferFrames.load() == frames && inputBuffer.getChannelCount() == static_cast<uint64_t>(ins) &&
        outputBuffer.getChannelCount() == static_cast<uint64_t>(outs))
        return true;
    // Zero stands while the buffers are being replaced and remains if either allocation fails, so
    // the count is never larger than what both buffers hold.
    bufferFrames.store(0);
    if (!inputBuffer.alloc(frames, ins) || !outputBuffer.alloc(frames, outs)) return false;
    bufferFrames.store(frames);
    return true;
}

void ArvoVST::setSampleRate(float rate)
{
    ZH_ASSERT_MAIN_THREAD();
    AudioEffectX::setSampleRate(rate);
    if (instance != nullptr) instance->setSampleRate(rate);
}

void ArvoVST::setBlockSize(int32 frames)
{
    ZH_ASSERT_MAIN_THREAD();
    AudioEffectX::setBlockSize(frames);
    if (instance != nullptr) instance->setBlockSize(frames);
    sizeBuffers(frames);
}

bool ArvoVST::setSpeakerArrangement(VstSpeakerArrangementHead* input, VstSpeakerArrangementHead* output)
{
    ZH_ASSERT_MAIN_THREAD();
    // The host's pointer arrays hold the record's counts: an arrangement claiming more is cut to them.
    if (input != nullptr) inputChannels.store(std::clamp(input->numChannels, 0, cEffect.numInputs));
    // Six channels claimed against an AEffect with two outputs are stored as 2, and a negative
    // count becomes 0. A null arrangement keeps the earlier count.
    if (output != nullptr) outputChannels.store(std::clamp(output->numChannels, 0, cEffect.numOutputs));
    sizeBuffers(blockSize);
    return true;
}

// The host stops processing before it suspends: changes made meanwhile apply at once, not at a
// next block that may never come.
void ArvoVST::suspend()
{
    ZH_ASSERT_MAIN_THREAD();
    if (instance == nullptr) return;
    // Processing is switched off before the reset, so the instance already counts as stopped when
    // its state is cleared.
    instance->setProcessing(false);
    instance->reset();
}

void ArvoVST::resume()
{
    ZH_ASSERT_MAIN_THREAD();
    // A host that runs everything on one thread hands its MIDI over on the thread that resumes.
    ZH_MARK_AUDIO_THREAD();
    // Mirrors suspend: the reset happens while the instance is still stopped, and processing is
    // switched on last, after the base class has resumed.
    if (instance != nullptr) instance->reset();
    AudioEffectX::resume();
    if (instance != nullptr) instance->setProcessing(true);
}

bool ArvoVST::setBypass(bool on)
{
    // Bypass may change while processing runs: the shell defers the reset to the next block then.
    if (instance != nullptr) instance->reset();
    if (instance != nullptr) instance->setBypass(on);
    return true;
}
