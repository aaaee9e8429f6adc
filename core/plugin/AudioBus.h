#pragma once
// The records that carry one block of audio and its host context into the instance.

#include <cstdint>

namespace Arvo
{

// The host transport for one block; the adapter fills it.
struct CHostTimeInfo
{
    double samplePosition = 0.0;
    double musicalPosition = 0.0; // quarter notes
    double barStart = 0.0;        // quarter notes
    float tempo = 0.0f;           // beats per minute
    int64_t samplesToNextBeat = 0;
    bool transportChanged = false;
    bool playing = false;
    bool cycleActive = false;
    bool recording = false;
    bool automationWriting = false;
    bool automationReading = false;
    int64_t timeSigNumerator = 0;
    int64_t timeSigDenominator = 0;

    // Quarter notes per sample at a tempo and sample rate; 0 where either is not a positive number.
    // Any thread; pure.
    static double musicalStepPerSample(double tempo, double sampleRate);
    // Moves the record n frames on, as between sub-blocks, at its tempo and this rate. Audio thread.
    void advance(int n, double sampleRate) { advanceSteps(n, musicalStepPerSample(tempo, sampleRate)); }
    // The same with the quarter notes per sample already worked out for the block.
    void advanceSteps(int n, double musicalStepPerSample);
};

enum BusOwnership
{
    kBusEmpty = -1,
    kBusExternal = 0,
    kBusOwn = 1
};

// One stereo channel pair. Effects get it as a pair of channel pointers (its first two fields).
struct AudioStereoBus
{
    float* left = nullptr;
    float* right = nullptr;
    int frames = 0;
    int bytes = 0;
    int ownership = kBusEmpty;

    AudioStereoBus() = default;
    ~AudioStereoBus() { release(); }
    AudioStereoBus(const AudioStereoBus&) = delete;
    AudioStereoBus& operator=(const AudioStereoBus&) = delete;

    float** channels() { return &left; }

    // Set-up only (allocates).
    void createBusWithOwnBuffer(long n);
    void createBusWithExternalBuffer(float** pair, long n);
    void copyTo(float** pair, long n) const;
    // Reallocates an own bus that is too short; an external or empty one then copies nothing.
    void copyFrom(float** pair, long n);
    // n = 0 clears every frame.
    void clear(long n);
    // External buses only.
    void advanceBuffer(long n);
    bool isBusEmpty(long n) const;
    void release();
};

constexpr int kMaxStereoBuses = 24;

struct AudioBusInformation
{
    AudioStereoBus inputs[kMaxStereoBuses];
    AudioStereoBus outputs[kMaxStereoBuses];
    int numInputs = 0;
    int numOutputs = 0;
    int frames = 0;
    CHostTimeInfo time;

    AudioBusInformation() = default;
    // Audio thread: borrows host channels 2i and 2i+1 for bus i; counts above 24 are cut to 24.
    AudioBusInformation(float** inputChannels, int inputBusCount, float** outputChannels, int outputBusCount,
                        int frameCount);
    ~AudioBusInformation();
    AudioBusInformation(const AudioBusInformation&) = delete;
    AudioBusInformation& operator=(const AudioBusInformation&) = delete;

    void advanceInput(long n);
    void advanceOutput(long n);
};

} // namespace Arvo
