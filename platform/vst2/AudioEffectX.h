// Our base of a VST 2.4 plug-in, in place of the SDK's effect classes: it owns the AEffect record,
// turns the host's dispatcher calls into virtual operations with harmless defaults and offers the
// host callback's operations. It is the boundary: pointers, indices and sizes from the host are
// checked here, and every text reaches the host cut to its documented size.
#pragma once

#include "dsp/SampleRates.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/Editor.h"
#include "platform/vst2/Events.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/ParameterProperties.h"
#include "platform/vst2/Pins.h"
#include "platform/vst2/TimeInfo.h"

#include <cstddef>

namespace Vst2
{
// Every text operation writes into a zeroed scratch buffer of this size; the dispatcher copies it to
// the host cut to the host's size.
constexpr std::size_t kTextScratchSize = 256;
// Copies a text into a host buffer of `capacity` bytes, terminated, never splitting a UTF-8 character.
void copyTextToHost(char* out, std::size_t capacity, const char* text);

class AudioEffectX
{
public:
    static constexpr float kDefaultSampleRate = DSP::kDefaultSampleRate;
    static constexpr int32 kDefaultBlockSize = 1024;

    // Main thread, inside the entry point.
    AudioEffectX(HostCallback host, int32 numPrograms, int32 numParams);
    virtual ~AudioEffectX();
    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    AEffect* getAeffect() { return &cEffect; }
    // The object behind a host's record; null for a record that is not one of ours.
    static AudioEffectX* fromAeffect(AEffect* effect);

    // Main thread: set-up and activation.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32 frames) { blockSize = frames; }
    virtual bool setSpeakerArrangement(VstSpeakerArrangementHead*, VstSpeakerArrangementHead*) { return false; }
    virtual bool setBypass(bool) { return false; }
    virtual bool setProcessPrecision(int32 precision) { return precision == 0; }

    // Audio thread.
    virtual void processReplacing(float** inputs, float** outputs, int32 frames) = 0;
    virtual int32 processEvents(VstEvents*) { return 0; }

    // Parameters: any thread.
    virtual void setParameter(int32, float) {}
    virtual float getParameter(int32) { return 0.0f; }
    // Main thread. Text operations write at most kTextScratchSize bytes.
    virtual void getParameterLabel(int32, char*) {}
    virtual void getParameterDisplay(int32, char*) {}
    virtual void getParameterName(int32, char*) {}
    virtual bool canParameterBeAutomated(int32) { return false; }
    virtual bool string2parameter(int32, char*) { return false; }
    virtual bool getParameterProperties(int32, VstParameterProperties*) { return false; }

    // Programs and chunks: main thread.
    virtual int32 getProgram() { return curProgram; }
    virtual void setProgram(int32 program) { curProgram = program; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual bool getProgramNameIndexed(int32, int32, char*) { return false; }
    // *data stays the plug-in's; answers the size, 0 for none.
    virtual int32 getChunk(void** data, bool isPreset);
    // Answers the size taken, 0 when the chunk was refused.
    virtual int32 setChunk(void* data, int32 size, bool isPreset);
    virtual int32 beginLoadBank(void*) { return 0; }
    virtual int32 beginLoadProgram(void*) { return 0; }

    // Identity: main thread. Texts as above.
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32 getVendorVersion() { return 0; }
    virtual int32 getPlugCategory() { return kPlugCategUnknown; }
    virtual bool getInputProperties(int32, VstPinProperties*) { return false; }
    virtual bool getOutputProperties(int32, VstPinProperties*) { return false; }
    virtual int32 getNumMidiInputChannels() { return 0; }
    virtual int32 getNumMidiOutputChannels() { return 0; }
    virtual int32 canDo(char*) { return 0; }
    virtual intptr_t vendorSpecific(int32, intptr_t, void*, float) { return 0; }
    virtual int32 getTailSize() { return 0; }
    // Shell plug-ins: the next id with its name (at most kTextScratchSize bytes); 0 after the last.
    virtual int32 getNextShellPlugin(char* name)
    {
        name[0] = 0;
        return 0;
    }

    // Editor: main thread. The editor object stays the plug-in's.
    virtual AEffEditor* getEditor() { return editor; }
    // effEditIdle: by default the editor's idle.
    virtual void editorIdleCall();

    // Host callback operations; any of them may find no host or a host that answers 0.
    intptr_t callHost(int32 opcode, int32 index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    int32 getMasterVersion();
    int32 getCurrentUniqueId();
    bool canHostDo(const char* text);
    bool getHostVendorString(char* text);  // text holds kTextScratchSize bytes
    bool getHostProductString(char* text); // likewise
    int32 getHostVendorVersion();
    // Null when the host gives none.
    VstTimeInfo* getTimeInfo(int32 wantedFlags);
    bool updateDisplay();
    bool ioChanged();
    void masterIdle();
    bool beginEdit(int32 index);
    bool endEdit(int32 index);
    void automate(int32 index, float value);

    // The record's fields.
    void setUniqueID(int32 id) { cEffect.uniqueID = id; }
    void setNumInputs(int32 n) { cEffect.numInputs = n; }
    void setNumOutputs(int32 n) { cEffect.numOutputs = n; }
    void setInitialDelay(int32 n) { cEffect.initialDelay = n; }
    void setNumParams(int32 n) { cEffect.numParams = numParams = n; }
    void setNumPrograms(int32 n) { cEffect.numPrograms = numPrograms = n; }
    void setVersion(int32 n) { cEffect.version = n; }
    void setFlag(int32 flag, bool on) { cEffect.flags = on ? (cEffect.flags | flag) : (cEffect.flags & ~flag); }
    void isSynth(bool on) { setFlag(effFlagsIsSynth, on); }
    void programsAreChunks(bool on) { setFlag(effFlagsProgramChunks, on); }
    void canDoubleReplacing(bool on) { setFlag(effFlagsCanDoubleReplacing, on); }
    // Sets the editor flag with it.
    void setEditor(AEffEditor* e)
    {
        editor = e;
        setFlag(effFlagsHasEditor, e != nullptr);
    }
    float getSampleRate() const { return sampleRate; }
    int32 getBlockSize() const { return blockSize; }
    int32 getNumPrograms() const { return numPrograms; }
    int32 getNumParams() const { return numParams; }
    bool hasHost() const { return audioMaster != nullptr; }

protected:
    AEffect cEffect{};
    HostCallback audioMaster = nullptr;
    AEffEditor* editor = nullptr;
    float sampleRate = kDefaultSampleRate;
    int32 blockSize = kDefaultBlockSize;
    int32 numPrograms = 0;
    int32 numParams = 0;
    int32 curProgram = 0;

private:
    intptr_t dispatch(int32 opcode, int32 index, intptr_t value, void* ptr, float opt);
    // The host's calls by concern: programs, parameters, names and capabilities, chunks, events and
    // buses, the editor, and set-up and processing state.
    intptr_t dispatchProgram(int32 opcode, int32 index, intptr_t value, void* ptr);
    intptr_t dispatchParameter(int32 opcode, int32 index, void* ptr);
    intptr_t dispatchIdentity(int32 opcode, void* ptr);
    intptr_t dispatchStream(int32 opcode, int32 index, intptr_t value, void* ptr);
    intptr_t dispatchEditor(int32 opcode, int32 index, intptr_t value, void* ptr, float opt);
    intptr_t dispatchSetup(int32 opcode, int32 index, intptr_t value, void* ptr, float opt);
    static intptr_t dispatcherEntry(AEffect* e, int32 opcode, int32 index, intptr_t value, void* ptr, float opt);
    static void processEntry(AEffect* e, float** inputs, float** outputs, int32 frames);
    static void setParameterEntry(AEffect* e, int32 index, float value);
    static float getParameterEntry(AEffect* e, int32 index);
};
} // namespace Vst2
