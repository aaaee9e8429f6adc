#pragma once

#include "core/threads/CriticalSection.h"
#include "effects/convolution/FFTConvolve.h"
#include "effects/convolution/ImpulseParams.h"
#include "effects/convolution/ImpulsePreProcessor.h"
#include "effects/convolution/ImpulsePreset.h"
#include "effects/convolution/NChannelBuffer.h"

#include <atomic>
#include <cstdint>

namespace DSP::Filter
{
class CEQFilter;
}

// The convolution effect's signal path at 44100 Hz: input gain, pre-delay, zero-latency head and
// long-latency tail convolution, low/high-pass, impulse gain, two-band EQ, width, dry/wet, output gain.
// Holds the response, loads it from files, shapes it and keeps it in the "IMP_" blob.
class CImpulseResponse
{
public:
    CImpulseResponse();
    ~CImpulseResponse();
    CImpulseResponse(const CImpulseResponse&) = delete;
    CImpulseResponse& operator=(const CImpulseResponse&) = delete;

    // Main thread, before processing.
    void setSampleRate(float rate) { sampleRate = rate; }
    // Main thread, not while processing: sizes the work buffers for blocks of at most n frames.
    bool setBlockSize(long n);
    // Any thread: stores the value; the audio thread picks it up. Non-finite values are ignored.
    void setParameter(int row, float value);
    float getParameter(int row) const;

    // Audio thread: never allocates or waits; silence for a block while the response is replaced.
    void process_replace(const float* inL, const float* inR, float* outL, float* outR, int n);

    // Main thread: false, with nothing changed, when the file cannot be used.
    bool loadIRFromFile(const char* path);
    // Main thread: rebuilds the partitioned response from the held samples, pitch and envelope.
    bool update_sliceData();
    // Main thread: the blob stays owned by the engine until the next call.
    void getChunk(char** out, long& length);
    // Main thread: false, with nothing changed, for a blob that cannot be read.
    bool setChunk(const char* blob, long length);

    // Main thread.
    void reset();
    void muteBuffers();

    float** getSampleData(int& length);
    uint32_t getSampleDataLength() const { return sampleLength; }
    const char* getSampleName() const { return sampleName; }
    const char* getSamplePath() const { return samplePath; }
    float getImpulsePitchCoeff() const { return envelope.pitchFactor; }
    float getAttackTime() const { return envelope.attackTime; }
    bool getThreadingState() const;
    void setThreadingState(bool on);
    bool isUnusable() const { return unusable.load(); }
    bool isTailActive() const { return tailActive.load(); }
    CImp_FFTConvolve* getHeadConvolver() const { return head; }

    static constexpr int kHeadFFTSize = 2048;
    static constexpr int kTailFFTSize = 16384;
    static constexpr int kPreDelayRing = 44200;
    static constexpr int kMaxPreDelay = 44100;

private:
    // The current value belongs to the audio thread; the target is written by any thread.
    struct Smoothed
    {
        Smoothed(float c, float t) : current(c), target(t) {}
        float current;
        std::atomic<float> target;
    };
    void applyParameter(int row, float value);
    void applyEnvelopeRow(int row, float value);
    void pitchFactorFromOctaves();
    bool rebuild();
    void failedLoad();
    void freeSamples();
    void gainStage(Smoothed& g, const float* inL, const float* inR, float* outL, float* outR, int n);

    float sampleRate = 44100.0f;
    CImpulsePreProcessor::PARAMETER_SET envelope;
    float* samples[2] = {nullptr, nullptr};
    uint32_t sampleLength = 0;
    CNChannelBuffer inputBuffer, delayedBuffer, wetBuffer, tailBuffer;
    long workLength = 0;
    float parameters[kImpulseParamCount] = {};
    // Targets are written by the parameter thread and read by the audio thread.
    Smoothed inputGain{1, 1}, outputGain{1, 1}, dryWet{0.2f, 0.2f}, width{1, 1}, mono{1, 1};
    float lpLeft = 0, lpRight = 0, hpLeft = 0, hpRight = 0;
    Smoothed lowPass{1, 1}, highPass{0, 0};
    Smoothed impulseGain{1, 1};
    float pitchOctaves = 0;
    CImpulsePreset blob;
    char sampleName[256];
    char samplePath[1024];
    int headSize = kHeadFFTSize;
    int tailSize = kTailFFTSize;
    CImp_FFTConvolve* head = nullptr;
    CImp_FFTConvolve* tail = nullptr;
    std::atomic<bool> tailActive{false};
    Core::Threads::CriticalSection responseLock;
    DSP::Filter::CEQFilter* midFilter = nullptr;
    DSP::Filter::CEQFilter* highFilter = nullptr;
    std::atomic<float> midGain{0}, highGain{0};
    std::atomic<int> midType{6};
    int midTypeApplied = 6; // audio thread
    std::atomic<bool> unusable{false};
    int preDelayWrite = 0;
    CNChannelBuffer preDelayRing;
    float preDelayLength = 0;
    std::atomic<float> preDelayTime{50};
};
