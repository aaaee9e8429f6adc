#pragma once
// Smoothed stereo gain with signed level statistics for the meters.

#include <atomic>

namespace DSP
{

// Meter values kept by one writer (the audio thread) and cleared by a reader: moved outward only.
inline void raiseAtomic(std::atomic<float>& value, float candidate)
{
    if (candidate > value.load(std::memory_order_relaxed)) value.store(candidate, std::memory_order_relaxed);
}
inline void lowerAtomic(std::atomic<float>& value, float candidate)
{
    if (candidate < value.load(std::memory_order_relaxed)) value.store(candidate, std::memory_order_relaxed);
}

class CGain
{
public:
    // Any thread; the audio thread picks the target up smoothly.
    void setGainCoeff(float gain) { targetGain.store(gain, std::memory_order_relaxed); }
    // Audio thread: gain in place on both channels, with and without the statistics.
    void processReplaceMinMax(float** channels, long n);
    void processReplace(float** channels, long n);
    // Meter reader (any thread, without a lock): magnitudes of the stored minima and maxima. A reset
    // meets the audio thread's block in progress cleanly: that block's extremes stay, older ones go.
    void getAbsMin(float& left, float& right) const;
    void getAbsMax(float& left, float& right) const;
    void resetMinMax();
    // The signal path's thread.
    void reset();

    float getGainCoeff() const { return targetGain.load(std::memory_order_relaxed); }
    float getCurrentGain() const { return currentGain; }

private:
    template <bool Stats> void run(float** channels, long n);
    void merge(float lowLeft, float highLeft, float lowRight, float highRight);

    // Written by the audio thread, read and cleared by the meters: relaxed atomics.
    std::atomic<float> minLeft{0.0f};
    std::atomic<float> maxLeft{0.0f};
    std::atomic<float> minRight{0.0f};
    std::atomic<float> maxRight{0.0f};
    std::atomic<float> targetGain{1.0f};
    float currentGain = 1.0f;
};

} // namespace DSP
