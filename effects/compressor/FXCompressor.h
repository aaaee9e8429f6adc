#pragma once
// Stereo feed-forward compressor: look-ahead peak detector (own signal or side-chain), attack/release
// envelope, hard knee above a linear threshold, smoothed gain with optional automatic release, automatic
// make-up gain and a dry/wet mix against the equally delayed input. The whole path is delayed by the
// look-ahead, which is the latency it adds.

#include "dsp/SampleRates.h"

#include <atomic>

class FXCompressor
{
public:
    enum
    {
        kParamThreshold = 0, // linear amplitude
        kParamRatio = 1,     // exactly 10 means limiting
        kParamAttack = 2,    // ms
        kParamRelease = 3,   // ms
        kParamMix = 6        // share of the compressed signal
    };

    // Set-up thread: allocates the block buffers (4096) and the look-ahead of 110 samples.
    FXCompressor();
    virtual ~FXCompressor();
    FXCompressor(const FXCompressor&) = delete;
    FXCompressor& operator=(const FXCompressor&) = delete;

    // Set-up thread, not while processing.
    void setSampleRate(float rate);
    // Set-up thread: reallocates the block buffers, then resets.
    void setBlockSize(long frames);
    // Set-up thread: reallocates the peak window and the delays, then resets.
    void setLookAheadSamples(long samples);
    // Set-up thread or between blocks (no allocation): clears delays, window and detector; the gain starts
    // again from unity (no reduction).
    void reset();

    // Any thread; the audio thread glides to new threshold, ratio and mix values. Never allocates.
    void setParameter(int id, float value);
    void setUseAutogain(bool on);
    void setAutoRelease(bool on) { autoRelease = on; }
    void setUseSidechain(bool on) { sideChain = on; }

    // Audio thread; no allocation. out holds the signal and receives the result in place; sc is the
    // side-chain; dry is the unprocessed input, delayed in place (may be null). Longer blocks than the
    // block size run in pieces.
    void process(float* outL, float* outR, float* scL, float* scR, float* dryL, float* dryR, long frames);

    // Any thread, without a lock: the gain applied last.
    float getMeterGain() const { return meterGain.load(std::memory_order_relaxed); }
    long getLookAheadSamples() const { return windowLength; }
    long getBlockSize() const { return blockSize; }
    float getAutoGain() const { return autoGain; }
    float getStaticFactor() const { return staticFactor; }
    float getSlope() const { return slopeTarget; }
    float getAttackCoeff() const { return attackCoeff; }
    float getReleaseCoeff() const { return releaseCoeff; }
    float getGainReleaseCoeff() const { return gainReleaseCoeff; }
    float getAutoReleaseTime() const { return autoReleaseTime; }
    float getEnvelope() const { return envelope; }
    float getSmoothedGain() const { return smoothedGain; }

private:
    // 0.01^(1/(ms * rate * 0.001)): the distance falls to 1 % in ms; 0 for a time of 0.
    float coefficient(float ms) const;
    void computeCoefficients();
    void computeStaticFactor();
    bool ready() const;
    void detect(const float* left, const float* right, long frames);
    void delayInPlace(float* left, float* right, float* lineL, float* lineR, long frames);
    void processPiece(float* outL, float* outR, float* scL, float* scR, float* dryL, float* dryR,
                      long frames);

    float autoReleaseTime = 0.0f;
    float autoReleaseRise = 1.0f;
    float autoReleaseFall = 0.0f;
    float envelope = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float smoothedGain = 1.0f;
    float gainAttackCoeff = 0.0f;
    float gainReleaseCoeff = 0.0f;
    float thresholdTarget = 1.0f;
    float thresholdCurrent = 1.0f;
    float slopeTarget = 2.0f;
    float slopeCurrent = 2.0f;
    float mixTarget = 0.0f;
    float mixCurrent = 0.0f;
    float attackMs = 5.0f;
    float releaseMs = 50.0f;
    float sampleRate = DSP::kDefaultSampleRate;
    long blockSize = 4096;
    // Published by the audio thread for the editor's gain-reduction meter.
    std::atomic<float> meterGain{1.0f};
    long lookAhead = 110;
    float staticFactor = 1.0f;
    float* window = nullptr;
    long windowPosition = 0;
    long windowLength = 110;
    float autoGain = 1.0f;
    float heldPeak = 0.0f;
    float* detector = nullptr;
    bool useAutoGain = false;
    bool autoRelease = false;
    float* scratch = nullptr;
    float* delayL = nullptr;
    float* delayR = nullptr;
    float* dryDelayL = nullptr;
    float* dryDelayR = nullptr;
    long countdown = -1;
    bool sideChain = false;
};
