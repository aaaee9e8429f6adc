#pragma once
// The plug-in instance of every bundle: the bundle's one effect inside the common signal path of input
// gain, effect, look-ahead output limiter with latency compensation, output gain, bypass with a
// latency-compensated dry signal, and meter peaks. Adds five common parameters to the effect's registry
// and keeps the host state as a CSettingStore around the effect's chunk.

#include "core/plugin/ArvoOS.h"
#include "core/plugin/SettingStore.h"
#include "dsp/FXLimiter.h"
#include "dsp/Gain.h"
#include "dsp/SimpleDelay.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CInsertFX;
class CFXEditorWrapper;

namespace Arvo
{
struct ParameterPropertySetup;
}
namespace Pavo
{
class CFXGenericEditor;
}

// The common parameter table: input gain, output gain, limiter enable, limiter release, bypass.
extern const Arvo::ParameterPropertySetup gParams[5];

// Text hook of the limiter release: "Auto" up to 1 ms, else "%.2fms".
void renderLimiterRelease(float value, char* text, bool appendUnit);

class CVerdan_ArvoPlugin : public Arvo::ArvoOS
{
public:
    enum CommonParameter
    {
        kInputGain = 0,
        kOutputGain,
        kLimiterEnable,
        kLimiterRelease,
        kBypass,
        kNumCommonParameters
    };

    static constexpr int kLatencyRingCapacity = 576;
    static constexpr float kLookAheadMs = 2.0f;

    // Main thread.
    explicit CVerdan_ArvoPlugin(Arvo::ArvoCallback* callback);
    ~CVerdan_ArvoPlugin() override;

    // Any thread: changes are handed to the audio thread and take effect at the start of its next block.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // Any thread; no allocation.
    Arvo::ParameterProperty* getParameterProperty(int index) override;
    Arvo::ParameterProperty* getParameterPropertyByID(int numericId) override;
    Arvo::ParameterProperty* getParameterProperty_automateable(int automationIndex) override;
    Arvo::ParameterProperty* getParameterProperty(const char* textId) override;
    int getAutomationIndex(Arvo::ParameterProperty* property) override;
    int getParameterCount() override;
    int getParameterCount_automateable() override;

    // Audio thread; no allocation, no lock. A block longer than the block size runs in pieces.
    void processAudio(Arvo::AudioBusInformation& bus) override;
    // Main thread, not while processing (both allocate).
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;

    // Main thread. The layers of the chunk are drawn where it is written (VerdanPlugin.cpp).
    long getDataChunk(char** out) override;
    bool setDataChunk(char* data, long size) override;
    // The base's threads (main, or audio for the VST 3 substitute bypass), safe from any thread: at once
    // while processing is off, else at the start of the next block.
    void reset() override;
    // Main thread, or the host's audio thread while no block runs.
    void setProcessing(bool on) override;
    // Whichever thread sets the bypass (see the base; the audio thread for VST 3 automation): the flag
    // is stored at once, the effect and the signal path follow at the start of the next block, and an
    // open editor shell only gets a request its next idle shows.
    void setBypass(bool bypass) override;

    // Any thread.
    CInsertFX* getEffect() const { return effect_; }
    // Main thread.
    Pavo::CFXGenericEditor* getInsertFXEditor();
    const char* getFXName();
    Arvo::ParameterProperty* getCommonParameter(CommonParameter which) const { return common_[which]; }

    // GUI thread, without a lock: per-channel peaks for the meters.
    void getInputVUValues(float out[2]);
    void getOutputVUValues(float out[2]);
    void getLimiterGR(float& gain);

private:
    void processPiece(float** in, float** sideChain, float** out, Arvo::CHostTimeInfo& time, int n);
    // Audio thread at the start of a block (or a set-up thread while no block runs).
    void takeOverChanges();
    void resetSignalPath();
    void updateLatency();
    void allocateWorkBuffers(long frames);
    void freeWorkBuffers();

    CInsertFX* effect_ = nullptr;
    CFXEditorWrapper* editorShell_ = nullptr;
    DSP::CGain inputGain_;
    DSP::CGain outputGain_;
    Arvo::ParameterProperty* common_[kNumCommonParameters] = {};
    std::atomic<float> bypassPeak_[2] = {0.0f, 0.0f};
    std::unique_ptr<CSimpleDelay> latencyDelay_;
    int latencyCapacity_ = 0;
    FXLimiter limiter_;
    bool limiterOff_ = false;
    // The bundle's choice, fixed for the life of the instance.
    const bool limiterStage_;
    CSettingStore store_;
    float* work_[2] = {nullptr, nullptr};
    float* side_[2] = {nullptr, nullptr};
    long workFrames_ = 0;

    // Hand-over from the threads that change parameters to the audio thread.
    std::atomic<float> inputGainTarget_{1.0f};
    std::atomic<float> outputGainTarget_{1.0f};
    std::atomic<float> releaseMs_{45.0f};
    std::atomic<bool> limiterOffRequest_{false};
    std::atomic<uint32_t> limiterResets_{0};
    std::atomic<uint32_t> releaseChanges_{0};
    std::atomic<uint32_t> bypassChanges_{0};
    std::atomic<uint32_t> resetRequests_{0};
    uint32_t seenResetRequests_ = 0;
    uint32_t seenLimiterResets_ = 0;
    uint32_t seenReleaseChanges_ = 0;
    uint32_t seenBypassChanges_ = 0;
    bool blockBypass_ = false;
};
