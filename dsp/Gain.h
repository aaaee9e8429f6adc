#pragma once
// Smoothed stereo gain with signed level statistics for the meters.

namespace DSP
{

class CGain
{
public:
    // Any thread; the audio thread picks the target up smoothly.
    void setGainCoeff(float gain) { targetGain = gain; }
    // Audio thread: gain in place on both channels, with and without the statistics.
    void processReplaceMinMax(float** channels, long n);
    void processReplace(float** channels, long n);
    // Meter reader (any thread): magnitudes of the stored minima and maxima.
    void getAbsMin(float& left, float& right) const;
    void getAbsMax(float& left, float& right) const;
    void resetMinMax();
    void reset();

    float getGainCoeff() const { return targetGain; }
    float getCurrentGain() const { return currentGain; }

private:
    template <bool Stats> void run(float** channels, long n);

    float minLeft = 0.0f;
    float maxLeft = 0.0f;
    float minRight = 0.0f;
    float maxRight = 0.0f;
    float targetGain = 1.0f;
    float currentGain = 1.0f;
};

} // namespace DSP
