#pragma once
// A plain delay buffer (the flanger's two lines): written one sample per step and read at a fractional
// delay with 4-point cubic Hermite interpolation. 100 guard floats lie before and after the live ring.

#include <cmath>
#include <cstdint>

namespace DSP
{
namespace DELAY
{

class cwaveguide
{
public:
    static constexpr int kGuard = 100;

    cwaveguide() = default;
    virtual ~cwaveguide();
    cwaveguide(const cwaveguide&) = delete;
    cwaveguide& operator=(const cwaveguide&) = delete;

    // Set-up thread: length + 200 floats, zeroed. False (and no buffer) when that cannot be had.
    bool allocate(int samples);
    bool isValid() const { return buffer != nullptr; }
    int getLength() const { return length; }
    int getPosition() const { return position; }
    // Audio thread allowed: every sample 0, write position 0.
    void reset();

    // Audio thread: the value d samples (held to 1 .. length - 3) before the write position.
    float read(float d) const
    {
        const float* s = first;
        if (!s) return 0.0f;
        if (!(d >= 1.0f)) d = 1.0f; // also catches NaN
        if (d > static_cast<float>(length - 3)) d = static_cast<float>(length - 3);
        double r = static_cast<double>(position) - d;
        if (r < 0.0) r += length;
        int i = static_cast<int>(r);
        if (i >= length) i = length - 1;
        const float t = static_cast<float>(r - i);
        int im1 = i - 1;
        if (im1 < 0) im1 += length;
        int i1 = i + 1;
        if (i1 >= length) i1 -= length;
        int i2 = i + 2;
        if (i2 >= length) i2 -= length;
        const float ym1 = s[im1], y0 = s[i], y1 = s[i1], y2 = s[i2];
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
        return y0 + t * (c1 + t * (c2 + t * c3));
    }
    // Audio thread: stores x at the write position and moves it on. A non-finite value is stored as 0,
    // so that it cannot circulate in a feedback loop.
    void write(float x)
    {
        if (!first) return;
        first[position] = std::isfinite(x) ? x : 0.0f;
        if (++position >= length) position = 0;
    }

private:
    float* first = nullptr; // the live ring, after the front guard
    float* buffer = nullptr;
    int32_t position = 0;
    int32_t length = 0;
};

} // namespace DELAY
} // namespace DSP
