/*
 * Runs a plug-in instance as an Audio Unit, translating the host's set-up calls into instance
 * settings and the instance's callbacks into host notifications. The constructor derives buses and
 * channels from the first plug-in list entry, creates the instance, links its automatable
 * properties to copies and resumes it. Initialize and Cleanup switch processing on and off around
 * the time the host may render. Block size and stream format changes are recorded here and passed
 * to the instance. The destructor undoes the links before it deletes the instance that owns the
 * properties.
 */
#include "hosts/au/ArvoAU.h"

#include "core/threads/ThreadRole.h"
#include "hosts/au/AuEditorDispatcher.h"
#include "platform/au/HostServices.h"

#include <cstring>

namespace
{
// Null text becomes an empty string. The caller owns the result and must release it with
// CFRelease, as the destructor does for the stored names.
CFStringRef latin1(const char* text)
{
    return CFStringCreateWithCString(text != nullptr ? text : "", kCFStringEncodingISOLatin1);
}
} // namespace

// Base classes are constructed before members, so the bus counts are read from the list here; the
// description member is not filled yet.
ArvoAU::ArvoAU(AudioUnit component)
    : MusicDeviceBase(component, static_cast<std::uint32_t>(getArvoPluginList()[0].numStereoInputs),
                      static_cast<std::uint32_t>(getArvoPluginList()[0].numStereoOutputs), 1, 0)
{
    const Arvo::ArvoPluginList list = getArvoPluginList();
    description = list[0];
    presetName = latin1("untitled");
    hostIdentifier.hostName = latin1("com.ArvoAU");
    // Reserved up front so that queueing up to this many events needs no allocation on the render
    // thread.
    midiQueue.reserve(kMidiQueueCapacity);
    largestBlock = GetMaxFramesPerSlice();
    if (!sizeSilence(largestBlock)) throw static_cast<OSStatus>(memFullErr);

    // Buses are stereo pairs, so channels are twice the bus count. One stereo input gives 2
    // channels; a side-chain makes that 4 and raises this unit's own numStereoInputs from 1 to 2.
    inputChannels = 2 * description.numStereoInputs;
    if (description.hasSidechain)
    {
        SetBusCount(kAudioUnitScope_Input, 2);
        sideChain = true;
        description.numStereoInputs += 1;
        inputChannels += 2;
    }
    outputChannels = 2;
    stereoOutputs = description.numStereoOutputs;
    if (stereoOutputs > 1) SetBusCount(kAudioUnitScope_Output, static_cast<std::uint32_t>(stereoOutputs));

    // Held here until the unit stands, so a throw below leaves no instance behind.
    std::unique_ptr<Arvo::ArvoOS> made(createArvoInstance(this, description.pluginID));
    if (made == nullptr) throw static_cast<OSStatus>(memFullErr);
    instance = made.get();

    automatableCount = instance->getParameterCount_automateable();
    if (automatableCount < 0) automatableCount = 0;
    parameterNames.assign(static_cast<std::size_t>(automatableCount), nullptr);
    // Sized for the largest possible number of links; linkCount tells how many are in use.
    links = std::make_unique<CAutomationParameterLink[]>(static_cast<std::size_t>(automatableCount));
    for (int i = 0; i < automatableCount; ++i)
    {
        Arvo::ParameterProperty* property = instance->getParameterProperty_automateable(i);
        const char* shortName = "";
        if (property != nullptr)
        {
            shortName = property->getParamShortName();
            // Links are packed while names keep the automation index. If property 1 of three is
            // null, links[1] belongs to parameter 2, and parameterNames[1] is an empty string.
            links[static_cast<std::size_t>(linkCount)].copy = copies.CreateProperty(property);
            links[static_cast<std::size_t>(linkCount)].property = property;
            ++linkCount;
            property->AddListener(this, false);
        }
        parameterNames[static_cast<std::size_t>(i)] = latin1(shortName);
    }

    instance->setSampleRate(static_cast<float>(sampleRate));
    instance->setBlockSize(static_cast<long>(largestBlock));

    const AudioStreamBasicDescription format = AUPlatform::canonicalFormat(sampleRate, 2);
    // A unit without inputs has no input element 0 to set a format on.
    if (inputChannels > 0) Input(0)->SetStreamFormat(format);
    Output(0)->SetStreamFormat(format);
    instance->resume();
    arvoAUEditorInstanceAdded(instance);
    // Ownership passes to the raw pointer, which the destructor deletes.
    made.release();
}

ArvoAU::~ArvoAU()
{
    CFRelease(presetName);
    CFRelease(hostIdentifier.hostName);
    if (instance != nullptr)
    {
        arvoAUEditorInstanceRemoved(instance);
        instance->setProcessing(false);
        instance->suspend();
        // The properties belong to the instance, so the listener must be taken off before the
        // delete below.
        for (int i = 0; i < linkCount; ++i)
            links[static_cast<std::size_t>(i)].property->ForgetListener(this);
        delete instance;
        instance = nullptr;
    }
    for (CFStringRef name : parameterNames)
        CFRelease(name);
}

// Turns an allocation failure into false, which both callers report as memFullErr, an Audio Unit
// error code.
bool ArvoAU::sizeSilence(std::uint32_t frames)
{
    try
    {
        silence.assign(frames, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

std::uint32_t ArvoAU::Version()
{
    return static_cast<std::uint32_t>(description.versionNumber);
}

OSStatus ArvoAU::Initialize()
{
    ZH_ASSERT_MAIN_THREAD();
    // A host that runs everything on one thread hands its MIDI over on the thread that initialises.
    ZH_MARK_AUDIO_THREAD();
    const OSStatus base = MusicDeviceBase::Initialize();
    if (base != noErr) return base;
    // Input element 0 is read only if it exists; otherwise the count is 0. This replaces the
    // constructor's total with the main bus alone, so 4 channels with a side-chain become at most
    // 2.
    const int in = description.numStereoInputs > 0 && numInputs() > 0 ? static_cast<int>(Input(0)->channels()) : 0;
    const int out = static_cast<int>(Output(0)->channels());
    if (in > static_cast<int>(kMaxChannels) || out > static_cast<int>(kMaxChannels))
        return kAudioUnitErr_FormatNotSupported;
    inputChannels = in;
    outputChannels = out;
    // The host renders only while the unit is initialised: that bounds processing for the hand-over.
    instance->setProcessing(true);
    return base;
}

void ArvoAU::Cleanup()
{
    ZH_ASSERT_MAIN_THREAD();
    // Stopped first, so what waited for a next block applies now.
    if (instance != nullptr) instance->setProcessing(false);
}

OSStatus ArvoAU::Reset(AudioUnitScope scope, AudioUnitElement element)
{
    if (instance != nullptr) instance->reset();
    return MusicDeviceBase::Reset(scope, element);
}

void ArvoAU::SetMaxFramesPerSlice(std::uint32_t frames)
{
    ZH_ASSERT_MAIN_THREAD();
    MusicDeviceBase::SetMaxFramesPerSlice(frames);
    // The silence buffer grows before largestBlock and the instance learn the new size, so a
    // failed allocation leaves both at the old one.
    if (!sizeSilence(frames)) throw static_cast<OSStatus>(memFullErr);
    largestBlock = frames;
    if (instance != nullptr)
    {
        // The block size changes only while the instance is suspended. Processing stays off
        // afterwards; Initialize is what turns it on.
        instance->setProcessing(false);
        instance->suspend();
        instance->setBlockSize(static_cast<long>(frames));
        instance->resume();
    }
}

OSStatus ArvoAU::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription& oldFormat,
                                    const AudioStreamBasicDescription& newFormat)
{
    // Every refusal comes before anything changes, the sample rate included.
    if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return kAudioUnitErr_FormatNotSupported;
    if (scope == kAudioUnitScope_Input && description.numStereoInputs <= 0) return kAudioUnitErr_FormatNotSupported;
    if (newFormat.mChannelsPerFrame > kMaxChannels) return kAudioUnitErr_FormatNotSupported;
    AUPlatform::AUIOElement* target = IOElement(scope, element);

    // The sample rate is kept once for the whole unit, so a new rate on one element reaches the
    // instance as a whole.
    if (oldFormat.mSampleRate != newFormat.mSampleRate)
    {
        sampleRate = newFormat.mSampleRate;
        if (instance != nullptr) instance->setSampleRate(static_cast<float>(sampleRate));
    }
    if (scope == kAudioUnitScope_Input)
        inputChannels = static_cast<int>(newFormat.mChannelsPerFrame);
    else
        outputChannels = static_cast<int>(newFormat.mChannelsPerFrame);
    const OSStatus result = target->SetStreamFormat(newFormat);
    if (result == noErr) PropertyChanged(kAudioUnitProperty_StreamFormat, scope, element);
    return result;
}

// The table is built on the first call and kept. It lives in this object, so the returned pointer
// is valid as long as the unit. A null argument just asks for the count.
std::uint32_t ArvoAU::SupportedNumChannels(const AUChannelInfo** table)
{
    if (channelTableSize == 0)
    {
        if (description.numStereoInputs <= 0 || description.kind == Arvo::kKindInstrument)
        {
            // Pairs are inputs, then outputs: an instrument without inputs reports {0, 2}, one
            // with a side-chain {2, 2}.
            channelTable[0] = {static_cast<std::int16_t>(description.numStereoInputs > 0 ? 2 : 0), 2};
            channelTableSize = 1;
        }
        else
        {
            channelTable[0] = {1, 1};
            channelTable[1] = {1, 2};
            channelTable[2] = {2, 2};
            channelTableSize = 3;
        }
    }
    if (table != nullptr) *table = channelTable;
    return channelTableSize;
}

OSStatus ArvoAU::SetConnection(const AudioUnitConnection& connection)
{
    return MusicDeviceBase::SetConnection(connection);
}

int ArvoAU::CB_getHostVendorString(char* text)
{
    // Writes 15 bytes, terminator included.
    if (text != nullptr) std::strcpy(text, "ARVO_AUWRAPPER");
    return 1;
}

int ArvoAU::CB_getHostProductString(char* text)
{
    if (text == nullptr) return 1;
    // The callback's buffer holds 64 bytes; the host's name is cut to fit.
    char name[kHostProductSize] = {};
    // The conversion fails if the name does not fit or has characters outside Latin-1; the result
    // is then an empty string.
    if (!CFStringGetCString(hostIdentifier.hostName, name, sizeof name, kCFStringEncodingISOLatin1)) name[0] = 0;
    // strncpy pads with zeros, so all 64 bytes are written even for a short name.
    std::strncpy(text, name, 63);
    text[63] = 0;
    return 1;
}

int ArvoAU::CB_ioChanged()
{
    PropertyChanged(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0);
    return 0;
}

void ArvoAU::CB_parameterInfoChanged(const char*)
{
    PropertyChanged(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0);
}

int ArvoAU::CB_setOutputLatency(int samples)
{
    // Stored in seconds: 480 samples at 48000 Hz give 0.01. It is set before the event goes out,
    // because a host that reacts reads it back through GetLatency.
    latency = sampleRate > 0.0 ? samples / sampleRate : 0.0;
    sendPropertyEvent(kAudioUnitProperty_Latency);
    CB_ioChanged();
    return 0;
}

// Sends an Audio Unit event for the global scope, element 0, apart from the PropertyChanged calls
// used elsewhere.
void ArvoAU::sendPropertyEvent(AudioUnitPropertyID id)
{
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_PropertyChange;
    event.mArgument.mProperty = {GetComponentInstance(), id, kAudioUnitScope_Global, 0};
    AUPlatform::notifyEvent(event);
}
