#pragma once
// Stereo look-ahead peak limiter: threshold 0 dBFS, near-infinite ratio, optional automatic release,
// slow safety stage against overs, output gain. Its delay line is the latency it adds.

#include "dsp/SampleRates.h"
#include "dsp/StereoDelay.h"

#include <atomic>

class FXLimiter
{
public:
    enum
    {
        kParamRelease = 3, // ms; 1.0 or less means automatic release
        kParamOutputGain = 4,
        kParamOff = 5 // >= 0.5: delay only
    };

    // Set-up thread: allocates the peak window (5 ms at 44100 Hz).
    FXLimiter();
    ~FXLimiter();
    FXLimiter(const FXLimiter&) = delete;
    FXLimiter& operator=(const FXLimiter&) = delete;

    // Set-up thread: coefficients, and the delay and the peak window rescaled to the new rate
    // (the window may be reallocated).
    virtual void setSampleRate(float rate);
    // Set-up thread or at a stream restart (no allocation): clears delay and window.
    virtual void reset();
    // Set-up thread: sizes the envelope buffer; longer blocks are processed in pieces of this size.
    virtual void setBlocksize(long frames);

    // Set-up thread: look-ahead in ms; allocates the window and the delay ring.
    void setLookAhead(float ms);
    // Any thread outside processing, never allocates.
    void setParameter(int id, float value);
    // Audio thread: limits the block in place; no allocation, no locks.
    void process(float* left, float* right, long frames);

    // The gain applied last, for the gain-reduction meter (read by any thread).
    float getLastGain() const { return lastGain.load(std::memory_order_relaxed); }
    // The look-ahead delay in samples: the latency the limiter adds.
    long getLatencySamples() { return delay.getDelayTimeSamples(); }
    DSP::DELAY::CSimpleStereoDelay& getDelayLine() { return delay; }
    long getWindowLength() const { return windowLength; }
    float getReleaseCoeff() const { return releaseCoeff; }
    float getEnvelope() const { return envelope; }
    float getSmoothedRelease() const { return smoothedRelease; }
    bool isOff() const { return off != 0; }

private:
    void computeCoefficients();
    void makeWindow(long length);
    void processOff(float* left, float* right, long frames);
    void processLimit(float* left, float* right, long frames, float* envelopeInput);
    // The stages of processLimit, in order: the held peak of the look-ahead window into the detector
    // buffer, the envelope's gains in its place, the gains applied, the safety followers above full scale.
    void detectPeaks(const float* left, const float* right, long frames, float* envelopeInput);
    float followEnvelope(float* envelopeInput, long frames);
    static bool applyGains(float* left, float* right, const float* gains, long frames);
    void applySafety(float* left, float* right, long frames, float k);
    float windowMax() const;

    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float threshold = 1.0f;
    float ratio = 0.0001f;
    float attackMs = 1.0f;
    float releaseMs = 50.0f;
    float outputGain = 1.0f;
    float envelope = 0.0f;
    float gainBelow = 1.0f;
    float gainScale = 1.0f;
    float* window = nullptr;
    long windowIndex = 0;
    long windowLength = 0;
    std::atomic<float> lastGain{1.0f};
    unsigned char off = 0;
    DSP::DELAY::CSimpleStereoDelay delay;
    float makeUp = 1.0f;
    float heldPeak = 0.0f;
    long countdown = 0;
    float* envelopeInput = nullptr;
    float* rightCopy = nullptr; // the right channel when both share one buffer
    long blockSize = 0;
    float followerLeft = 0.0f;
    float followerRight = 0.0f;
    float smoothedRelease = 0.0f;
    float releaseRise = 1.0f;
    float releaseFall = 0.0f;
    float sampleRate = DSP::kDefaultSampleRate;
    // Used until setBlocksize, so that an owner that never sized the limiter cannot overflow anything.
    static constexpr long kFallbackBlock = 64;
    float fallbackInput[kFallbackBlock] = {};
    float fallbackCopy[kFallbackBlock] = {};
};
