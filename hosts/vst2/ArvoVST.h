// The VST 2.4 plug-in object of a bundle: one AEffect over the host-neutral instance, a shell plug-in
// when the bundle's list has several entries.
#pragma once

#include <memory>

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/ArvoOS.h"
#include "core/plugin/ChannelBuffer.h"
#include "core/plugin/PluginList.h"
#include "hosts/common/ThreadMark.h"
#include "platform/vst2/AudioEffectX.h"

#include <atomic>
#include <vector>

class ArvoVST : public Vst2::AudioEffectX,
                private Arvo::ParameterChangeListener,
                private Arvo::ArvoCallback
{
public:
    static constexpr int kMidiQueueCapacity = 1024;

    // Main thread, inside the entry point, after the host answered its version.
    explicit ArvoVST(Vst2::HostCallback host);
    ~ArvoVST() override;

    // Main thread, while suspended.
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(Vst2::int32 frames) override;
    bool setSpeakerArrangement(Vst2::VstSpeakerArrangementHead* input,
                               Vst2::VstSpeakerArrangementHead* output) override;
    // Main thread, or the audio thread of a host that switches the bypass in its process context:
    // the instance takes it from any thread.
    bool setBypass(bool on) override;

    // Audio thread: no allocation, no lock; blocks longer than the set size run in pieces of it.
    void processReplacing(float** inputs, float** outputs, Vst2::int32 frames) override;
    // Audio thread, before the block the events belong to.
    Vst2::int32 processEvents(Vst2::VstEvents* events) override;

    // Any thread (hosts automate from the audio thread and write from the GUI); never blocks.
    void setParameter(Vst2::int32 index, float value) override;
    float getParameter(Vst2::int32 index) override;
    // Main thread.
    void getParameterLabel(Vst2::int32 index, char* text) override;
    void getParameterDisplay(Vst2::int32 index, char* text) override;
    void getParameterName(Vst2::int32 index, char* text) override;
    bool canParameterBeAutomated(Vst2::int32 index) override;
    bool string2parameter(Vst2::int32 index, char* text) override;
    bool getParameterProperties(Vst2::int32 index, Vst2::VstParameterProperties* p) override;

    // Programs and chunks; main thread.
    Vst2::int32 getProgram() override;
    void setProgram(Vst2::int32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(Vst2::int32 category, Vst2::int32 index, char* text) override;
    Vst2::int32 getChunk(void** data, bool isPreset) override;
    Vst2::int32 setChunk(void* data, Vst2::int32 size, bool isPreset) override;
    Vst2::int32 beginLoadBank(void*) override { return 1; }
    Vst2::int32 beginLoadProgram(void*) override { return 1; }

    // Identity and capabilities; main thread.
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    Vst2::int32 getVendorVersion() override;
    Vst2::int32 getPlugCategory() override;
    bool getInputProperties(Vst2::int32 index, Vst2::VstPinProperties* pin) override;
    bool getOutputProperties(Vst2::int32 index, Vst2::VstPinProperties* pin) override;
    Vst2::int32 getNumMidiInputChannels() override;
    Vst2::int32 getNumMidiOutputChannels() override;
    Vst2::int32 canDo(char* text) override;
    intptr_t vendorSpecific(Vst2::int32 index, intptr_t value, void* ptr, float opt) override;
    Vst2::int32 getNextShellPlugin(char* name) override;

    // Editor; main thread.
    Vst2::AEffEditor* getEditor() override;
    void editorIdleCall() override;

    Arvo::ArvoOS* getInstance() const { return instance; }
    const Arvo::ArvoFX_Description& getDescription() const { return description; }

private:
    // Listener of the published properties; on the thread that changed the value.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // Callback operations (see the adapter table): main thread, the edit gestures from the editor;
    // CB_getHostTempo from any thread.
    void CB_giveHostIdleTime() override;
    int CB_sendMidiEventToHost(Arvo::ArvoMidiEvent*) override { return 0; }
    int CB_getHostVendorString(char* text) override;
    int CB_getHostProductString(char* text) override;
    int CB_getHostVendorVersion() override;
    int CB_updateHostDisplay() override;
    int CB_ioChanged() override;
    int CB_setNumStereoInputs(int n) override;
    int CB_setNumStereoOutputs(int n) override;
    int CB_setOutputLatency(int samples) override;
    int CB_beginEdit(int index) override;
    int CB_endEdit(int index) override;
    void CB_performEdit(int index, float value) override;
    float CB_getHostTempo() override;
    int CB_getHostedPluginType() const override { return Arvo::kHostedVST2; }
    void CB_parameterInfoChanged(const char* text) override;

    void configure();
    bool sizeBuffers(int frames);
    Arvo::ParameterProperty* property(Vst2::int32 index) const;
    void report(Vst2::int32 index, float value);
    bool isAudioThread() const;
    void processPiece(float** inputs, float** outputs, int offset, int frames, const Vst2::VstTimeInfo& time);

    Arvo::ArvoOS* instance = nullptr;
    // The glue between the host's editor calls and the instance's editor, made on first request.
    std::unique_ptr<Vst2::AEffEditor> editorGlue;
    // Echo suppression, each seen only by the thread that set it.
    Arvo::HostCommon::ThreadMark applying;
    Arvo::HostCommon::ThreadMark reporting;
    Vst2::VstTimeInfo fallbackTime{};
    int stereoInputs = 1;
    int stereoOutputs = 1;
    int shellIndex = 0;
    Vst2::int32 category = Vst2::kPlugCategShell;
    Arvo::ArvoFX_Description description{};
    Arvo::ArvoPluginList list;
    std::vector<Arvo::ArvoMidiEvent> midiQueue;
    // Host channel counts; never more than the AEffect's counts, so host pointer arrays are read
    // within their length.
    std::atomic<int> inputChannels{2};
    std::atomic<int> outputChannels{2};
    Arvo::CNChannelBuffer inputBuffer;
    Arvo::CNChannelBuffer outputBuffer;
    // Frames the buffers hold: the set block size.
    std::atomic<int> bufferFrames{0};
    // The thread that ran the last block; host writes from it may use the instance's event queue.
    std::atomic<std::thread::id> audioThread{};
    // Set by a chunk load on the main thread, honoured by the audio thread at its next block.
    std::atomic<bool> dropQueuedEvents{false};
    // The host learns of our record only when the entry returns; it is not called with it before.
    bool constructed = false;
};
