/*
 * Translates between a VST 2.4 host's plain C calls and the virtual operations of a plug-in
 * object. The constructor puts four static functions into the record; each finds the object again
 * through the record's object field, and the dispatcher's one then sorts opcodes into groups by
 * concern. Texts the dispatcher exchanges pass through a zeroed stack buffer, so overrides work on
 * that buffer and not on the host's memory. Requests in the other direction go through callHost,
 * which answers 0 when there is no host. The object lives until effClose, which deletes it
 * together with the record embedded in it.
 */
#include "platform/vst2/AudioEffectX.h"

#include "platform/vst2/TextSizes.h"

#include <cmath>
#include <cstring>

namespace Vst2
{
namespace
{
// Limits of what a host may sensibly set; anything else is refused before it reaches the plug-in.
constexpr float kMaxSampleRate = 10.0e6f;
// Both limits lie below the int32 maximum, so a value that passes them can be narrowed to int32
// without change.
constexpr intptr_t kMaxBlockSize = 1 << 22;
constexpr intptr_t kMaxChunkSize = 256 * 1024 * 1024;

// A text from the host, read no further than `limit` bytes and terminated in `out`.
void copyTextFromHost(char* out, std::size_t capacity, const char* text, std::size_t limit)
{
    // A limit equal to the capacity falls back to capacity - 1, which keeps room for the
    // terminator. With capacity 256 and limit 255, up to 255 bytes are read and the zero lands at
    // out[255] at the latest. A null text becomes an empty one.
    const std::size_t n = text ? strnlen(text, limit < capacity ? limit : capacity - 1) : 0;
    if (n > 0) std::memcpy(out, text, n);
    out[n < capacity ? n : capacity - 1] = 0;
}

// The zero fill matters: an override that writes nothing leaves an empty text to hand on, not
// stack contents.
struct Scratch
{
    char text[kTextScratchSize] = {};
};
} // namespace

void copyTextToHost(char* out, std::size_t capacity, const char* text)
{
    if (out == nullptr || capacity == 0) return;
    if (text == nullptr) text = "";
    std::size_t n = strnlen(text, capacity - 1);
    // A non-zero byte at n means the text was cut. With capacity 4 and "ab" followed by the two
    // bytes C3 A9, n starts at 3 on A9, a continuation byte, and steps back to 2 on the lead byte
    // C3; only "ab" is copied.
    if (text[n] != 0)
        // Cut before a UTF-8 character whose bytes do not all fit.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The record starts zeroed, so uniqueID and initialDelay stay 0 and processDoubleReplacing stays
// null unless set later. One input, two outputs and version 1 are only starting values that the
// setters replace.
AudioEffectX::AudioEffectX(HostCallback host, int32 programs, int32 params)
    : audioMaster(host), numPrograms(programs), numParams(params)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &dispatcherEntry;
    cEffect.process = &processEntry;
    cEffect.setParameter = &setParameterEntry;
    cEffect.getParameter = &getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    // Stored as a pointer to this base class, the exact type fromAeffect casts back to. A derived
    // pointer here could differ in address under multiple inheritance.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = &processEntry;
}

AudioEffectX::~AudioEffectX()
{
    cEffect.object = nullptr;
    cEffect.magic = 0;
}

// The magic number is common to VST 2 effect records and does not tell whose record it is, so
// callers must pass one that this class filled in.
AudioEffectX* AudioEffectX::fromAeffect(AEffect* effect)
{
    if (effect == nullptr || effect->magic != kEffectMagic) return nullptr;
    return static_cast<AudioEffectX*>(effect->object);
}

// Writes through data without a test, so the caller must supply a valid address; dispatchStream
// passes that of a local.
int32 AudioEffectX::getChunk(void** data, bool)
{
    *data = nullptr;
    return 0;
}

int32 AudioEffectX::setChunk(void*, int32, bool)
{
    return 0;
}

// Goes by the editor field, not getEditor(). A subclass that supplies its editor only by
// overriding getEditor() gets no idle call from here.
void AudioEffectX::editorIdleCall()
{
    if (editor != nullptr) editor->idle();
}

intptr_t AudioEffectX::dispatcherEntry(AEffect* e, int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    AudioEffectX* fx = fromAeffect(e);
    if (fx == nullptr) return 0;
    // Handled before dispatch because it ends the object's life: close() runs while the derived
    // class is still whole, then delete frees the object and the host's record with it. Nothing
    // may touch fx or e afterwards, and the object must have been created with new.
    if (opcode == effClose)
    {
        fx->close();
        delete fx;
        return 1;
    }
    return fx->dispatch(opcode, index, value, ptr, opt);
}

void AudioEffectX::processEntry(AEffect* e, float** inputs, float** outputs, int32 frames)
{
    AudioEffectX* fx = fromAeffect(e);
    // Overrides can count on at least one frame, but the buffer pointers arrive unchecked and
    // frames is not compared with the block size.
    if (fx != nullptr && frames > 0) fx->processReplacing(inputs, outputs, frames);
}

void AudioEffectX::setParameterEntry(AEffect* e, int32 index, float value)
{
    AudioEffectX* fx = fromAeffect(e);
    if (fx == nullptr || index < 0 || index >= fx->numParams) return;
    // Written as a negated comparison so that NaN, which fails every comparison, becomes 0 too.
    // For example -0.5 and NaN give 0, and 1.5 gives 1.
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
    fx->setParameter(index, value);
}

float AudioEffectX::getParameterEntry(AEffect* e, int32 index)
{
    AudioEffectX* fx = fromAeffect(e);
    if (fx == nullptr || index < 0 || index >= fx->numParams) return 0.0f;
    return fx->getParameter(index);
}

// An opcode not listed here falls to dispatchSetup, which answers 0 if it does not know it either.
// A new opcode therefore needs a case in its handler and, unless that is dispatchSetup, one here
// as well.
intptr_t AudioEffectX::dispatch(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effSetProgram:
    case effGetProgram:
    case effSetProgramName:
    case effGetProgramName:
    case effGetProgramNameIndexed:
    case effBeginLoadBank:
    case effBeginLoadProgram:
        return dispatchProgram(opcode, index, value, ptr);
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effCanBeAutomated:
    case effString2Parameter:
    case effGetParameterProperties:
        return dispatchParameter(opcode, index, ptr);
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    case effGetVendorVersion:
    case effCanDo:
    case effShellGetNextPlugin:
        return dispatchIdentity(opcode, ptr);
    case effGetChunk:
    case effSetChunk:
    case effProcessEvents:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effSetSpeakerArrangement:
        return dispatchStream(opcode, index, value, ptr);
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
        return dispatchEditor(opcode, index, value, ptr, opt);
    default:
        return dispatchSetup(opcode, index, value, ptr, opt);
    }
}

intptr_t AudioEffectX::dispatchProgram(int32 opcode, int32 index, intptr_t value, void* ptr)
{
    char* text = static_cast<char*>(ptr);
    Scratch s;
    switch (opcode)
    {
    case effSetProgram:
        // The range is tested on the full 64-bit value before narrowing; 4294967296 would
        // otherwise turn into program 0.
        if (value < 0 || value >= numPrograms) return 0;
        setProgram(static_cast<int32>(value));
        return 1;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text == nullptr) return 0;
        copyTextFromHost(s.text, kVstMaxProgNameLen, text, kVstMaxProgNameLen);
        setProgramName(s.text);
        return 1;
    case effGetProgramName:
        if (text == nullptr) return 0;
        getProgramName(s.text);
        copyTextToHost(text, kVstMaxProgNameLen, s.text);
        return 1;
    case effGetProgramNameIndexed:
        if (text == nullptr || index < 0 || index >= numPrograms) return 0;
        // Here index is the program, while value is passed on as the operation's first argument.
        // When the override declines, the host's buffer is left as it was.
        if (!getProgramNameIndexed(static_cast<int32>(value), index, s.text)) return 0;
        copyTextToHost(text, kVstMaxProgNameLen, s.text);
        return 1;
    // Both load calls pass ptr on untested, so an override has to cope with null.
    case effBeginLoadBank:
        return beginLoadBank(ptr);
    case effBeginLoadProgram:
        return beginLoadProgram(ptr);
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatchParameter(int32 opcode, int32 index, void* ptr)
{
    const bool parameter = index >= 0 && index < numParams;
    char* text = static_cast<char*>(ptr);
    Scratch s;
    switch (opcode)
    {
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (text == nullptr) return 0;
        if (parameter)
        {
            if (opcode == effGetParamLabel)
                getParameterLabel(index, s.text);
            else if (opcode == effGetParamDisplay)
                getParameterDisplay(index, s.text);
            else
                getParameterName(index, s.text);
        }
        // Also reached for an index out of range: the host then gets an empty text along with the
        // answer 0, and no override is called.
        copyTextToHost(text, kVstMaxParamStrLen, s.text);
        return parameter ? 1 : 0;
    case effCanBeAutomated:
        return parameter && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        if (!parameter || text == nullptr) return 0;
        copyTextFromHost(s.text, sizeof(s.text), text, sizeof(s.text) - 1);
        return string2parameter(index, s.text) ? 1 : 0;
    case effGetParameterProperties:
    {
        auto* properties = static_cast<VstParameterProperties*>(ptr);
        if (!parameter || properties == nullptr) return 0;
        return getParameterProperties(index, properties) ? 1 : 0;
    }
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatchIdentity(int32 opcode, void* ptr)
{
    char* text = static_cast<char*>(ptr);
    Scratch s;
    switch (opcode)
    {
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    {
        if (text == nullptr) return 0;
        bool answered = false;
        std::size_t capacity = kVstMaxEffectNameLen;
        if (opcode == effGetEffectName)
            answered = getEffectName(s.text);
        else if (opcode == effGetVendorString)
        {
            answered = getVendorString(s.text);
            capacity = kVstMaxVendorStrLen;
        }
        else
        {
            answered = getProductString(s.text);
            capacity = kVstMaxProductStrLen;
        }
        // Without an answer the host's buffer stays untouched, unlike the parameter texts, which
        // are written even for a bad index.
        if (!answered) return 0;
        copyTextToHost(text, capacity, s.text);
        return 1;
    }
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        if (text == nullptr) return 0;
        copyTextFromHost(s.text, sizeof(s.text), text, sizeof(s.text) - 1);
        return canDo(s.text);
    case effShellGetNextPlugin:
    {
        // The id is returned even when the host gave no buffer for the name, so the enumeration
        // advances either way.
        const int32 id = getNextShellPlugin(s.text);
        if (text != nullptr) copyTextToHost(text, kVstMaxProductStrLen, s.text);
        return id;
    }
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatchStream(int32 opcode, int32 index, intptr_t value, void* ptr)
{
    switch (opcode)
    {
    case effGetChunk:
    {
        if (ptr == nullptr) return 0;
        void** out = static_cast<void**>(ptr);
        *out = nullptr;
        void* data = nullptr;
        // Any index other than kChunkProgram counts as a bank. The host receives the plug-in's own
        // pointer, not a copy, so the data must remain valid after this call returns.
        const int32 size = getChunk(&data, index == kChunkProgram);
        if (data == nullptr || size <= 0) return 0;
        *out = data;
        return size;
    }
    case effSetChunk:
        if (ptr == nullptr || value <= 0 || value > kMaxChunkSize) return 0;
        return setChunk(ptr, static_cast<int32>(value), index == kChunkProgram);
    case effProcessEvents:
    {
        auto* events = static_cast<VstEvents*>(ptr);
        // Only the list and its count are checked; processEvents must test the individual event
        // pointers itself.
        if (events == nullptr || events->numEvents < 0) return 0;
        return processEvents(events);
    }
    case effGetInputProperties:
    case effGetOutputProperties:
    {
        auto* pin = static_cast<VstPinProperties*>(ptr);
        // There is no upper bound here, so an override must refuse indices beyond its own pins.
        if (pin == nullptr || index < 0) return 0;
        return (opcode == effGetInputProperties ? getInputProperties(index, pin) : getOutputProperties(index, pin))
                   ? 1
                   : 0;
    }
    case effSetSpeakerArrangement:
        // The input arrangement travels as an integer in value and the output one in ptr. Neither
        // is tested for null before the override sees it.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangementHead*>(value),
                                     static_cast<VstSpeakerArrangementHead*>(ptr))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatchSetup(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effSetSampleRate:
        // The negated form refuses NaN as well as zero, negative rates and the limit itself.
        if (!(opt > 0.0f && opt < kMaxSampleRate)) return 0;
        setSampleRate(opt);
        return 1;
    case effSetBlockSize:
        if (value <= 0 || value > kMaxBlockSize) return 0;
        setBlockSize(static_cast<int32>(value));
        return 1;
    case effMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effGetTailSize:
        return getTailSize();
    case effGetVstVersion:
        return kVstVersion;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<int32>(value)) ? 1 : 0;
    case effSetTotalSampleToProcess:
        return value;
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatchEditor(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    // Fetched through the virtual getter on each call and possibly null, so each case below has to
    // allow for a plug-in without an editor.
    AEffEditor* e = getEditor();
    switch (opcode)
    {
    case effEditGetRect:
    {
        if (ptr == nullptr) return 0;
        auto** out = static_cast<ERect**>(ptr);
        // Hosts that ignore the answer then read no rectangle rather than garbage.
        *out = nullptr;
        ERect* rect = nullptr;
        // The host gets the address of the editor's own rectangle, which must therefore outlive
        // this call.
        if (e == nullptr || !e->getRect(&rect) || rect == nullptr) return 0;
        *out = rect;
        return 1;
    }
    case effEditOpen:
        return e != nullptr && e->open(ptr) ? 1 : 0;
    case effEditClose:
        if (e == nullptr) return 0;
        e->close();
        return 1;
    case effEditIdle:
        editorIdleCall();
        return e != nullptr ? 1 : 0;
    case effEditKeyDown:
    case effEditKeyUp:
    {
        if (e == nullptr) return 0;
        // The virtual key and modifier keep only their low 8 bits. The modifier goes through int32
        // first because converting a float beyond 255 straight to uint8 is undefined; 300.0
        // becomes 300 and then 44.
        VstKeyCode key{index, static_cast<uint8>(value), static_cast<uint8>(static_cast<int32>(opt))};
        return (opcode == effEditKeyDown ? e->onKeyDown(key) : e->onKeyUp(key)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

intptr_t AudioEffectX::callHost(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    if (audioMaster == nullptr) return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

int32 AudioEffectX::getMasterVersion()
{
    return static_cast<int32>(callHost(audioMasterVersion));
}

int32 AudioEffectX::getCurrentUniqueId()
{
    return static_cast<int32>(callHost(audioMasterCurrentId));
}

// The text is copied because the callback takes a non-const pointer; anything past 255 bytes is
// dropped. Only an answer of exactly 1 counts as yes, so "don't know" and "no" both give false.
bool AudioEffectX::canHostDo(const char* what)
{
    Scratch s;
    copyTextFromHost(s.text, sizeof(s.text), what, sizeof(s.text) - 1);
    return callHost(audioMasterCanDo, 0, 0, s.text) == 1;
}

// The buffer is cleared first so that a silent host leaves an empty text, and its last byte is
// zeroed afterwards in case the host filled it without a terminator. The caller must supply the
// full kTextScratchSize bytes.
bool AudioEffectX::getHostVendorString(char* text)
{
    std::memset(text, 0, kTextScratchSize);
    const bool answered = callHost(audioMasterGetVendorString, 0, 0, text) != 0;
    text[kTextScratchSize - 1] = 0;
    return answered;
}

bool AudioEffectX::getHostProductString(char* text)
{
    std::memset(text, 0, kTextScratchSize);
    const bool answered = callHost(audioMasterGetProductString, 0, 0, text) != 0;
    text[kTextScratchSize - 1] = 0;
    return answered;
}

int32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<int32>(callHost(audioMasterGetVendorVersion));
}

// The host returns the record's address as an integer, so the 0 from a missing host becomes a null
// pointer that callers must test for.
VstTimeInfo* AudioEffectX::getTimeInfo(int32 wantedFlags)
{
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, wantedFlags));
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

// Setters such as setNumInputs and setInitialDelay only write the record; this call is what tells
// the host that it changed. False can also mean that there is no host.
bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

void AudioEffectX::masterIdle()
{
    callHost(audioMasterIdle);
}

// Opens an edit gesture on a parameter; automate calls for the same index belong between this and
// the matching endEdit.
bool AudioEffectX::beginEdit(int32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

// Only notifies the host: the plug-in's own value is not set here, and the value is sent without
// being limited to 0..1.
void AudioEffectX::automate(int32 index, float value)
{
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}
} // namespace Vst2
