#pragma once
// Two-channel fractional delay line: a ring of positions 1..length per channel with a guard copy at 0,
// read with linear interpolation before each write.

namespace DSP
{
namespace DELAY
{

class CSmoothStereoDelay
{
public:
    // Set-up thread: two zeroed rings; a buffer that cannot be had stays null and its channel is skipped.
    explicit CSmoothStereoDelay(int length);
    ~CSmoothStereoDelay();
    CSmoothStereoDelay(const CSmoothStereoDelay&) = delete;
    CSmoothStereoDelay& operator=(const CSmoothStereoDelay&) = delete;

    // Audio thread; no allocation. Delays in samples, held within 0 .. length - 1.
    void process_block(const float* inL, const float* inR, float* outL, float* outR, float delayL,
                       float delayR, long frames);

    int getLength() const { return length; }
    float getMaxDelay() const { return static_cast<float>(length - 1); }

private:
    void processChannel(const float* in, float* out, float* buffer, int& writeIndex, float delay,
                        long frames);

    float* left = nullptr;
    float* right = nullptr;
    int length = 0;
    int leftWrite = 0;
    int rightWrite = 0;
};

} // namespace DELAY
} // namespace DSP
