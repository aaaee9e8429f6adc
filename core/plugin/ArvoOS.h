#pragma once
// The host-neutral plug-in instance. Each host adapter owns one per host instance and maps every host
// call onto these operations; the instance reaches its adapter only through ArvoCallback.
// Threads: processAudio, processMidiEventList and the event-queue operations run on the host's audio
// thread, everything else on the host's main thread. The base takes no lock.

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/ArvoCallback.h"
#include "core/plugin/AudioBus.h"
#include "core/plugin/MidiEvent.h"
#include "core/plugin/ParameterEvents.h"
#include "dsp/SampleRates.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Pavo
{
class CPavoraEditor;
}

namespace Arvo
{

class ParameterProperty;

// Beat-sync resolution of queued host parameter changes, shared by the instances of one bundle; -1.
extern std::atomic<int> gAutomationSync;

class ArvoOS : public ParameterChangeListener
{
public:
    explicit ArvoOS(ArvoCallback* callback);
    ~ArvoOS() override;
    ArvoOS(const ArvoOS&) = delete;
    ArvoOS& operator=(const ArvoOS&) = delete;

    // Whichever thread changed the property: the audio thread for host automation applied in a block,
    // the main thread for editor edits and state loads. Never allocates or locks.
    void parameterChanged(ParameterProperty* property) override;

    // Programs (main thread). Name buffers hold at least 64 bytes.
    virtual void setProgramName(const char* name);
    virtual int getProgramName(char* out);
    virtual int getProgramNameIndexed(int index, char* out);

    // Parameters (any thread; no allocation).
    virtual ParameterProperty* getParameterProperty(int index);
    virtual ParameterProperty* getParameterPropertyByID(int numericId);
    // The name is kept as spelled: hosts, stored files and callers know it so.
    virtual ParameterProperty* getParameterProperty_automateable(int automationIndex);
    virtual ParameterProperty* getParameterProperty(const char* textId);
    virtual int getAutomationIndex(ParameterProperty* property);
    virtual int getParameterCount();
    virtual int getParameterCount_automateable();

    // Audio thread: one block or sub-block over the record's buses. No allocation, no lock.
    virtual void processAudio(AudioBusInformation& bus);
    // Main thread, not while processing.
    virtual void setSampleRate(float rate);
    virtual float getSampleRate();
    virtual void setBlockSize(long frames);
    virtual long getBlockSize() const;

    // Audio thread.
    virtual void processMidiEvent(ArvoMidiEvent* event);
    // Audio thread, once per host block before the audio: decodes every event in place, then passes
    // each to processMidiEvent.
    virtual void processMidiEventList(std::vector<ArvoMidiEvent>& events);

    // State (main thread). The chunk stays the instance's until its next chunk call.
    virtual long getDataChunk(char** out);
    // false when the data is not a chunk of ours; the instance is then unchanged.
    virtual bool setDataChunk(char* data, long size);
    virtual long getBankDataChunk(char** out);
    virtual bool setBankDataChunk(char* data, long size);

    // Main thread (program parameter, program change, state restore).
    virtual void setProgram(int program);
    virtual int getCurrentProgram();

    // Main thread; reports through the callback.
    virtual void setOutputLatency(int samples);
    virtual int getOutputLatency();
    virtual int getTailSize();

    // Main thread at activation. Also the audio thread: the shell calls them when it resets its signal
    // path, the VST 3 adapter when a host automates its substitute bypass, and the base's setBypass on
    // the thread that sets the bypass. So an override must not allocate, lock or wait.
    virtual void resume();
    virtual void suspend();
    // Main thread (activation, host resets, block-size changes), or the audio thread for the VST 3
    // substitute bypass. The shell's override is safe from any thread: while processing runs the
    // reset happens at the start of the next block.
    virtual void reset();
    // Main thread, or the host's audio thread while no block runs; adapters call it when the host
    // starts (activates) and stops processing. On: changes from any other thread reach the signal path
    // at the start of the next block. Off: they apply at once, and what waited is applied now.
    virtual void setProcessing(bool on);

    // Main (GUI) thread: edit gestures towards the host.
    virtual void beginEdit(int automationIndex);
    virtual void endEdit(int automationIndex);
    virtual void performEdit(int automationIndex, float normalizedValue);
    virtual void beginEdit(ParameterProperty* property);
    virtual void endEdit(ParameterProperty* property);
    virtual void performEdit(ParameterProperty* property);

    // Main thread.
    virtual void beginSetProgram();
    virtual void endSetProgram();

    // Whichever thread sets the bypass: the audio thread when a VST 3 host automates its bypass
    // parameter in process, the main thread for the other formats' bypass calls, the editor's button
    // and state loads. Stores the flag, then calls suspend (on) or resume (off) on the same thread.
    virtual void setBypass(bool bypass);
    // Any thread.
    virtual bool getBypass();

    // Main thread; reports through the callback.
    virtual void setNumInputBuses(int n);
    virtual void setNumOutputBuses(int n);
    virtual int getNumInputBuses();
    virtual int getNumOutputBuses();

    // Main thread.
    virtual void giveHostIdleTime();
    // Any thread (the editor on the main thread, effects in their block); 10 without a callback.
    virtual float getCurrentHostTempo();
    // Audio thread, once per host block; -1: the adapter passes the whole host block.
    virtual int getDesiredProcessBlockSize();
    // Any thread.
    virtual const char* getHostedPluginType() const;
    // Audio thread, from the event queue; false: the change was not taken, the queue sets the value
    // itself.
    virtual bool setParameterByAutomation(int automationIndex, float normalizedValue);
    // Main thread; read on the audio thread by the event queue.
    virtual void setAutomationSyncResolution(AutomationSyncResolution resolution);
    // Any thread.
    // The name is kept as spelled: hosts, stored files and callers know it so.
    virtual int getAutomationSyncResoltution() const;

    // Event queue (audio thread, or the thread that delivers host changes before the block).
    bool addSyncParameterSetEvent(ParameterProperty* property, float normalizedValue, int sampleOffset);
    void prepareSyncParameterSet(CHostTimeInfo& time, int frames);
    void syncSetParameters(int& frames);
    void clearSyncSetEvents();

    // The instance's editor, owned by it; null when the instance has none. Adapters never delete it.
    Pavo::CPavoraEditor* getEditor() const { return editor_; }
    ArvoCallback* getCallback() const { return callback_; }

protected:
    // Takes ownership; a subclass that deletes the editor itself sets this back to null first.
    void setEditor(Pavo::CPavoraEditor* editor) { editor_ = editor; }
    ParameterEventList& eventQueue() { return events_; }

    int64_t outputLatency_ = 0;
    long blockSize_ = 0;
    float sampleRate_ = DSP::kDefaultSampleRate;
    AudioBusInformation bus_;

private:
    Pavo::CPavoraEditor* editor_ = nullptr;
    int currentProgram_ = 0;
    ArvoCallback* callback_ = nullptr;
    std::atomic<bool> bypass_{false};
    int numInputBuses_ = 1;
    int numOutputBuses_ = 1;
    ParameterEventList events_;
};

} // namespace Arvo
