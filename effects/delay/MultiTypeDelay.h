#pragma once
// The signal engine of the delay effect: a feedback delay with eight channel layouts, a two-tap tempo
// pattern mode, one-pole low- and high-pass filters with optional resonant peaks inside the loop
// ("Ghost Q"), a rate reducer in the loop ("Lofi") and a vibrato on the heard repeats ("Modulation").
// Every ring lives in one buffer, sized when the rate is set for the longest delay any parameter or
// tempo can ask for, so no change while processing allocates.

#include "dsp/EQFilter.h"
#include "dsp/Memory.h"
#include "dsp/SampleRates.h"
#include "effects/common/RateReduction.h"
#include "effects/common/SmoothDelayMono.h"
#include "effects/common/Vibrato.h"

namespace DSP
{
namespace DELAY
{

// The one-pole loop filters of one channel.
struct FilterRecord
{
    float sampleRate = DSP::kDefaultSampleRate;
    float lowPassCoefficient = 0.0f;
    float highPassCoefficient = 0.0f;
    float lowPassState[2] = {};
    float highPassState[2] = {};

    void clear();
};

// One channel of a layout, for processDelayLine.
struct delayline_t
{
    FX::CVibrato* vibrato;
    FX::CRateReduction* reducer;
    Filter::CEQFilter* lowPassPeak;
    Filter::CEQFilter* highPassPeak;
    FilterRecord* filters;
    float* ring;
    const int* length;
    int* writeIndex;
    const float* feedback;
};

// Audio thread: n samples of one channel through its ring; a null input feeds silence.
void processDelayLine(delayline_t& line, const float* in, float* out, long n);

class CMultiTypeDelay
{
public:
    enum Type
    {
        kMono = 0,
        kStereo = 1,
        kCrossOver = 2,
        kPingPong = 3,
        kMonoLeft = 4,
        kMonoRight = 5,
        kPingPongStereo = 6,
        kPattern = 7
    };
    static constexpr int kNumPatterns = 12;
    static constexpr long kCrossLineCapacity = 352800;
    // The longest delay the rings are sized for, in seconds at the current rate.
    static constexpr float kMaxDelaySeconds = 30.0f;

    // Main thread: allocates the rings (for 44.1 kHz), the cross line and the vibratos (no scratch yet).
    CMultiTypeDelay();
    virtual ~CMultiTypeDelay();
    CMultiTypeDelay(const CMultiTypeDelay&) = delete;
    CMultiTypeDelay& operator=(const CMultiTypeDelay&) = delete;

    // The thread that owns the signal path (the audio thread while processing runs); never allocates
    // or locks. A time beyond the rings' capacity stops at it; a pattern beyond it is refused.
    bool setDelayTime(float ms);
    bool setTempo(float bpm);
    bool setDelayPattern(int pattern, long unitSamples);
    // Set-up thread, not while processing: sizes the rings for kMaxDelaySeconds at the rate. False
    // (nothing changed) when memory runs out.
    bool setSampleRate(float rate);
    bool setBlockSize(long frames);

    // The signal path's thread; no allocation, no lock.
    void setFeedback(float feedback) { this->feedback = feedback; }
    void setLPF(float hz);
    void setHPF(float hz);
    void setVibratoSpeed(float hz);
    void setVibratoDepth(float depth);
    void setQGain(float db);
    void setQWidth(float q);
    void setLofi(float amount);
    // The signal path's thread (clears loop state).
    void setDelayType(int type);
    void reset();

    bool isActive() const { return active; }
    // Counts the tail anew and marks the line active.
    void resetTail();
    // The twelve pattern names and a null.
    static const char* const* getPatternTextList();

    // Audio thread: one block; in and out may be the same channels. No allocation.
    void processAudio(float** in, float** out, long frames);

    float getSampleRate() const { return sampleRate; }
    int getDelayLength() const { return delayLength; }
    int getType() const { return type; }
    long getPatternTapA() const { return tapA; }
    long getPatternTapB() const { return tapB; }
    long getBufferSize() const { return buffer ? buffer->getSize() : 0; }
    float getLowPassFrequency() const { return lowPassFrequency; }
    float getHighPassFrequency() const { return highPassFrequency; }
    float getLowPassCoefficient() const { return filtersLeft.lowPassCoefficient; }
    float getHighPassCoefficient() const { return filtersLeft.highPassCoefficient; }
    float getPeakGainLowPass() const { return peakGainLowPass; }
    float getPeakFrequencyLowPass() const { return peakFrequencyLowPass; }
    long getSilenceCounter() const { return silenceCounter; }
    long getTailLength() const { return tailLength; }
    const FX::CVibrato& getVibrato(int channel) const { return channel ? *vibrato2 : *vibrato1; }

private:
    void processChunk(float** in, float** out, long frames);
    void processTypes6And7(float** in, float** out, long frames, long sizeHalf);
    // Layouts 6 and 7 run two rings side by side: where they start and how long they are (false when
    // the pattern's taps leave them without length), then the block through both.
    struct TwinRings
    {
        float* ring1 = nullptr;
        float* ring2 = nullptr;
        int length1 = 0;
        int length2 = 0;
    };
    bool placeTwinRings(long sizeHalf, TwinRings& rings);
    void runTwinRings(float** in, float** out, long frames, const TwinRings& rings);
    void updatePeaks();
    void clearLoopState();
    void clearUsedRings();
    // A loop that reached inf or NaN is cleared rather than left to sound for ever.
    void recoverFromNonFinite();
    long samplesForMs(float ms) const;
    static long ringCapacity(float rate);
    bool sizeRings(float rate);
    long fittingSamples(long n) const;

    float sampleRate = DSP::kDefaultSampleRate;
    long blockSize = 512;
    MEMORY::CFloatBuffer* buffer = nullptr;
    CSmoothDelayMono crossLine{kCrossLineCapacity};
    int delayLength = 4410;
    int doubleLength = 8820;
    FilterRecord filtersLeft;
    FilterRecord filtersRight;
    int writeIndex1 = 0;
    int writeIndex2 = 4410;
    float delayTime = 100.0f;
    float feedback = 0.3f;
    float lowPassRequest = 22000.0f;
    float highPassRequest = 1.0f;
    float lowPassFrequency = 22000.0f;
    float highPassFrequency = 1.0f;
    int type = kPingPong;
    long tapA = 0;
    long tapB = 0;
    FX::CVibrato* vibrato1 = nullptr;
    FX::CVibrato* vibrato2 = nullptr;
    Filter::CEQFilter lowPassPeakLeft, lowPassPeakRight, highPassPeakLeft, highPassPeakRight;
    float qGain = 0.0f;
    float qWidth = 0.2f;
    float peakGainLowPass = 0.0f;
    float peakFrequencyLowPass = 22000.0f;
    bool active = true;
    long tailLength = 4410;
    long silenceCounter = 0;
    FX::CRateReduction reducerLeft, reducerRight;
    // How far the rings were written from the start and from the middle since the last clearing.
    long usedFront = 0;
    long usedBack = 0;
    float* mixScratch = nullptr;
    float* spareScratch = nullptr;
};

} // namespace DELAY
} // namespace DSP
