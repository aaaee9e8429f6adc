#pragma once
// A mono ring read at a fractional delay with linear interpolation (the delay's cross line, the chorus,
// the reverbs). The input is written after the read, so a delay d sounds d + 1 samples late.

namespace DSP
{
namespace DELAY
{

class CSmoothDelayMono
{
public:
    // Set-up thread: allocates capacity + 2 floats. When that fails the line has capacity 0 and
    // step() answers 0 (isValid() tells).
    explicit CSmoothDelayMono(long capacity);
    ~CSmoothDelayMono();
    CSmoothDelayMono(const CSmoothDelayMono&) = delete;
    CSmoothDelayMono& operator=(const CSmoothDelayMono&) = delete;

    bool isValid() const { return buffer != nullptr; }
    int getCapacity() const { return capacity; }
    // Audio thread allowed: zeroes the ring.
    void reset();

    // Audio thread: reads at delay d (samples; above the capacity reads at capacity - 1), then writes x.
    float step(float x, float d)
    {
        if (!buffer) return 0.0f;
        if (!(d >= 0.0f)) d = 0.0f; // NaN and negative delays read the newest sample
        if (d > static_cast<float>(capacity)) d = static_cast<float>(capacity - 1);
        double h = static_cast<double>(writeIndex) - d;
        if (h < 1.0) h += capacity;
        if (h < 1.0) h = 1.0; // a full-capacity read straight after a reset
        const int k = static_cast<int>(h);
        const float y = buffer[k - 1] + static_cast<float>(h - k) * (buffer[k] - buffer[k - 1]);
        buffer[writeIndex] = x;
        if (writeIndex + 1 > capacity)
        {
            // Element 0 stands for the last live element when a read interpolates across the wrap.
            writeIndex = 1;
            buffer[0] = buffer[capacity];
        }
        else
        {
            ++writeIndex;
        }
        return y;
    }

private:
    float* buffer = nullptr;
    // The ring holds capacity + 1 cells in use (element 0 mirrors the last live one) and one spare.
    static constexpr int kRingSlack = 2;
    int capacity = 0;
    int writeIndex = 0;
};

} // namespace DELAY
} // namespace DSP
