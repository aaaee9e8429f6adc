#pragma once

#include "dsp/SampleRates.h"
#include "effects/convolution/FFTConvolve.h"
#include "effects/convolution/ImpulseParams.h"
#include "effects/convolution/ImpulsePreProcessor.h"
#include "effects/convolution/ImpulsePreset.h"
#include "effects/convolution/ImpChannelBuffer.h"

#include <atomic>
#include <cstdint>

namespace DSP::Filter
{
class CEQFilter;
}
namespace Arvo
{
class ParameterHandOver;
}

// The convolution effect's signal path at 44100 Hz: input gain, pre-delay, zero-latency head and
// long-latency tail convolution, low/high-pass, impulse gain, two-band EQ, width, dry/wet, output gain,
// each a stage of its own. Holds the response and shapes it; loading it from a file (ImpulseLoading.cpp)
// and keeping it in the "IMP_" blob (ImpulseBlob.cpp) live beside the signal path. A new response is
// built on the main thread into convolvers of its own and swapped in by pointer at the start of the
// audio thread's next block; the audio thread keeps the old one meanwhile and the main thread frees it.
class CImpulseResponse
{
public:
    CImpulseResponse();
    ~CImpulseResponse();
    CImpulseResponse(const CImpulseResponse&) = delete;
    CImpulseResponse& operator=(const CImpulseResponse&) = delete;

    // Main thread, once: the effect's hand-over, which says whether a block may be running.
    void setHandOver(Arvo::ParameterHandOver* handOver) { this->handOver = handOver; }
    // Main thread, before processing.
    void setSampleRate(float rate) { sampleRate = rate; }
    // Main thread, not while processing: sizes the work buffers for blocks of at most n frames.
    bool setBlockSize(long n);
    // Any thread: stores the value; the audio thread picks it up, a rebuild reads the envelope rows.
    // Non-finite values are ignored.
    void setParameter(int row, float value);
    float getParameter(int row) const;

    // Audio thread: never allocates, locks or waits; a response built meanwhile is taken at the start.
    void process_replace(const float* inL, const float* inR, float* outL, float* outR, int n);

    // Main thread: false, with nothing changed, when the file cannot be used.
    bool loadIRFromFile(const char* path);
    // Main thread: rebuilds the partitioned response from the held samples, pitch and envelope.
    bool update_sliceData();
    // Main thread: the blob stays owned by the engine until the next call.
    void getChunk(char** out, long& length);
    // Main thread: false, with nothing changed, for a blob that cannot be read.
    bool setChunk(const char* blob, long length);

    // The signal path's thread (the audio thread while processing runs).
    void reset();
    void muteBuffers();

    float** getSampleData(int& length);
    uint32_t getSampleDataLength() const { return sampleLength; }
    const char* getSampleName() const { return sampleName; }
    const char* getSamplePath() const { return samplePath; }
    float getImpulsePitchCoeff() const;
    float getAttackTime() const { return parameters[kImpEnvAttackTime].load(std::memory_order_relaxed); }
    bool getThreadingState() const;
    void setThreadingState(bool on);
    // Main thread: the response the audio thread plays (or will play at its next block).
    bool isUnusable() const { return current().unusable; }
    bool isTailActive() const { return current().tailActive; }
    CImp_FFTConvolve* getHeadConvolver() const { return current().head; }

    static constexpr int kHeadFFTSize = 2048;
    static constexpr int kTailFFTSize = 16384;
    static constexpr int kPreDelayRing = 44200;
    static constexpr int kMaxPreDelay = 44100;

private:
    // One built response: fixed once handed to the audio thread.
    struct Convolvers
    {
        ~Convolvers();
        CImp_FFTConvolve* head = nullptr;
        CImp_FFTConvolve* tail = nullptr;
        bool tailActive = false;
        bool unusable = false;
        Convolvers* nextRetired = nullptr;
    };
    const Convolvers& current() const;
    Convolvers* makeConvolvers(float** shaped, int64_t length);
    // Main thread: hands a response over; applies it at once while no block can be running.
    void publish(Convolvers* fresh);
    // Audio thread (or the main thread while processing is off).
    void takePending();
    // Main thread: frees the responses the audio thread let go.
    void collectRetired();

    // The current value belongs to the audio thread; the target is written by any thread.
    struct Smoothed
    {
        Smoothed(float c, float t) : current(c), target(t) {}
        float current;
        std::atomic<float> target;
    };
    void applyParameter(int row, float value);
    // Main thread, before a rebuild: the envelope from the stored rows.
    void refreshEnvelope();
    bool rebuild();
    void failedLoad();
    void freeSamples();
    static void copyField(char* field, size_t capacity, const char* text);

    // The stages of one block in signal order, each in the work buffers; the gain stage serves the
    // input, impulse and output gains.
    void gainStage(Smoothed& g, const float* inL, const float* inR, float* outL, float* outR, int n);
    void preDelayStage(int n);
    void convolutionStage(const Convolvers& c, int n);
    void filterStage(int n);
    void equalizerStage(int n);
    void widthStage(int n);
    void dryWetStage(int n);

    float sampleRate = DSP::kEngineRate;
    CImpulsePreProcessor::PARAMETER_SET envelope;
    float* samples[2] = {nullptr, nullptr};
    uint32_t sampleLength = 0;
    CImpChannelBuffer inputBuffer, delayedBuffer, wetBuffer, tailBuffer;
    long workLength = 0;
    // Written by the listener (on the audio thread while processing runs) and by restores.
    std::atomic<float> parameters[kImpulseParamCount] = {};
    // Targets are written by the parameter thread and read by the audio thread.
    Smoothed inputGain{1, 1}, outputGain{1, 1}, dryWet{0.2f, 0.2f}, width{1, 1}, mono{1, 1};
    float lpLeft = 0, lpRight = 0, hpLeft = 0, hpRight = 0;
    Smoothed lowPass{1, 1}, highPass{0, 0};
    Smoothed impulseGain{1, 1};
    CImpulsePreset blob;
    char sampleName[256];
    char samplePath[1024];
    int headSize = kHeadFFTSize;
    int tailSize = kTailFFTSize;
    std::atomic<bool> threading{false};
    Arvo::ParameterHandOver* handOver = nullptr;
    std::atomic<Convolvers*> live{nullptr};
    std::atomic<Convolvers*> pending{nullptr};
    std::atomic<Convolvers*> retired{nullptr};
    DSP::Filter::CEQFilter* midFilter = nullptr;
    DSP::Filter::CEQFilter* highFilter = nullptr;
    std::atomic<float> midGain{0}, highGain{0};
    std::atomic<int> midType{6};
    int midTypeApplied = 6; // audio thread
    int preDelayWrite = 0;
    CImpChannelBuffer preDelayRing;
    float preDelayLength = 0;
    std::atomic<float> preDelayTime{50};
};
