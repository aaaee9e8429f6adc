#pragma once
// The base of every effect: the processor a bundle's createFXInstance hook makes and the effect shell
// owns and drives. Holds rate, block size, tempo, bypass and tail state and the parameter registry;
// gives and restores its state as the registry's "ppCh" chunk. Changes from other threads reach the
// effect's own listeners and reset on the audio thread while processing runs (see setProcessing).

#include "core/params/PropertyManager.h"
#include "core/plugin/AudioBus.h"
#include "core/threads/CriticalSection.h"
#include "dsp/SampleRates.h"

#include <atomic>
#include <cstdint>

namespace Arvo
{
class ParameterProperty;
struct ParameterPropertySetup;
} // namespace Arvo

namespace Pavo
{
class CFXGenericEditor;
}

class CInsertFX
{
public:
    // Renames stored parameter ids to this effect's slot and index during one restore.
    // The name is kept as spelled: hosts, stored files and callers know it so.
    class CInserFXPPIDConverter : public Arvo::CPropertyManager::IIDConverter
    {
    public:
        CInserFXPPIDConverter(int index, int slot, bool presetLoad)
            : index_(index), slot_(slot), presetLoad_(presetLoad)
        {
        }
        const char* convertID(const char* storedId) override;

    private:
        char converted_[128] = {};
        int index_;
        int slot_;
        bool presetLoad_;
    };

    CInsertFX() = default;
    virtual ~CInsertFX() = default;
    CInsertFX(const CInsertFX&) = delete;
    CInsertFX& operator=(const CInsertFX&) = delete;

    // Audio thread; no allocation. in and out are channel pairs of frames samples.
    virtual void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames);
    virtual void process(float** in, float** sideChain, float** out, Arvo::CHostTimeInfo& time, long frames);
    // Audio thread, from the shell's block.
    virtual bool isActive() const { return false; }
    virtual void resetTail() { tailCounter_ = tailLength_; }
    // Main thread, not while processing.
    virtual void setSampleRate(float rate) { sampleRate_ = rate; }
    virtual float getSampleRate() const { return sampleRate_; }
    virtual void setBlockSize(long frames) { blockSize_ = frames; }
    virtual long getBlockSize() const { return blockSize_; }
    // Main thread: the chunk stays the registry's until its next getChunk.
    virtual void getDataChunk(char** out, long& size);
    // Main thread; while processing runs the new values and the reset reach the effect together at
    // the start of the next block.
    virtual bool setDataChunk(char* data, long size);
    // Main thread; null when the effect has no editor view.
    virtual Pavo::CFXGenericEditor* getEditor() { return nullptr; }
    // Main thread. The effect's own editor, or the plain one the editor shell made for an effect
    // without one (it holds the preset name as an effect editor would).
    Pavo::CFXGenericEditor* getEditorView();
    void setPlainEditor(Pavo::CFXGenericEditor* editor) { plainEditor_ = editor; }
    // Audio thread at the start of a block: the shell passes its bypass on there, whichever thread set
    // it (or on the set-up thread while no block runs). No allocation, no lock.
    virtual void setBypass(bool bypass);
    // Any thread.
    virtual bool getBypass() const { return bypass_; }
    // Audio thread at the start of a block, or any thread while no block runs (resetWhenSafe, the
    // shell's reset, setBypass). No allocation, no lock.
    virtual void reset() {}
    // Any thread; no allocation.
    virtual Arvo::CPropertyManager* getPropertyManager() { return &properties_; }
    virtual int getParameterCount() const { return 0; }
    virtual const char* getEffectName() { return "GenericFX"; }
    virtual Arvo::ParameterProperty* getParameterProperty(int position);
    // The name is kept as spelled: hosts, stored files and callers know it so.
    virtual float* getModValuePRT(int numericId) = 0;
    // Whichever thread changed the property.
    virtual void updateParameter(long, Arvo::ParameterProperty*) {}
    // Any thread.
    virtual const Arvo::ParameterPropertySetup* getPPSetup(int numericId) = 0;
    // Audio thread in the effect's block (the host tempo), or the set-up thread.
    virtual void setTempo(float bpm) { tempo_ = bpm; }
    // Main thread: the default preset when one exists, else every parameter's default.
    virtual void loadDefaultSettings();
    // Audio thread, from the shell's MIDI dispatch.
    virtual void processMidiNoteEvent(bool, char, float, long) {}
    // Main thread (the shell's latency report).
    virtual long getLatencySamples() const { return 0; }
    // Main thread: preset loading.
    virtual const char* getDefaultPresetName() const { return "Default Preset"; }
    virtual bool canRestorePresets() { return true; }
    virtual void beginSetPreset() { presetLoad_ = true; }
    virtual void endSetPreset() { presetLoad_ = false; }

    // Main thread: names every effect parameter for a slot and index of a multi-effect host.
    void attachParameterToSlot(int slot, int index);
    // Main thread: the editor's preset name; "" without an editor.
    const char* getPresetName();
    void setPresetName(const char* name);
    // Kept for callers outside processing only: the audio thread never takes a lock, so no effect may
    // take this one in process, its listeners, reset or setBypass (the hand-over below replaces it).
    Core::Threads::CriticalSection* getProcessCritical() { return &processLock_; }

    // Main thread, or the host's audio thread while no block runs. On: changes from other threads wait
    // for the audio thread. Off: what waits is applied at once, and later changes apply at once.
    void setProcessing(bool on);
    // Audio thread at the top of a block (the shell calls it): records the thread, then applies the
    // handed-over parameter changes and a requested reset. Never allocates or locks.
    void takeOverChanges();
    // Any thread: reset now when that is safe, else at the start of the audio thread's next block.
    void resetWhenSafe();
    // Any thread: true when DSP state belongs to another thread (the audio thread) right now.
    bool mustHandOver() { return properties_.handOver().mustHandOver(); }

    float getTempo() const { return tempo_; }
    // Also true on the audio thread while it applies the changes a preset load handed over, so the
    // effect's listeners see the load as they would have at once.
    bool isPresetLoading() const { return presetLoad_ || deliveringPreset_; }

protected:
    // The restore of setDataChunk with the caller's id converter: the chunk is checked first, then the
    // parameters go to their defaults, the records are applied through the converter, and reset runs.
    bool restoreDataChunk(char* data, long size, Arvo::CPropertyManager::IIDConverter& converter);

    float sampleRate_ = DSP::kDefaultSampleRate;
    long blockSize_ = 512;
    // Set on the audio thread while processing runs, read by the main thread (state, editor).
    std::atomic<bool> bypass_{false};
    float tempo_ = DSP::kDefaultTempo;
    long tailLength_ = 44100;
    long tailCounter_ = 0;
    Arvo::CPropertyManager properties_;
    // Main thread; read by listeners on the audio thread.
    std::atomic<bool> presetLoad_{false};
    int slot_ = 0;
    int index_ = 0;
    Core::Threads::CriticalSection processLock_;
    // Not owned: the editor shell deletes it before the effect.
    Pavo::CFXGenericEditor* plainEditor_ = nullptr;

private:
    void applyHandedOver();
    void applyRequestedReset();

    std::atomic<uint32_t> resetRequests_{0};
    uint32_t resetsDone_ = 0;
    // A preset's changes wait in the hand-over; the audio thread marks their delivery.
    std::atomic<bool> presetPending_{false};
    bool deliveringPreset_ = false;
};
