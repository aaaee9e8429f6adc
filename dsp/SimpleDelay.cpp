#include "dsp/SimpleDelay.h"

#include <algorithm>
#include <cstring>

namespace
{
// One run of one channel: out takes the ring's samples, the ring takes in's.
void exchange(float* ring, const float* in, float* out, int run)
{
    if (in == out)
    {
        std::swap_ranges(ring, ring + run, out);
        return;
    }
    std::memcpy(out, ring, static_cast<size_t>(run) * sizeof(float));
    std::memcpy(ring, in, static_cast<size_t>(run) * sizeof(float));
}
} // namespace

CSimpleDelay::CSimpleDelay(int size) : capacity(size < 0 ? 0 : size)
{
    ringLeft = new float[static_cast<size_t>(capacity) + kRingSlack]();
    ringRight = new float[static_cast<size_t>(capacity) + kRingSlack]();
}

CSimpleDelay::~CSimpleDelay()
{
    delete[] ringLeft;
    delete[] ringRight;
}

void CSimpleDelay::setDelay(int samples)
{
    delay = samples < capacity ? samples : capacity;
    if (delay < 0) delay = 0;
    position = 0;
}

void CSimpleDelay::process(float* inLeft, float* inRight, float* outLeft, float* outRight, int n)
{
    if (!inLeft || !inRight || !outLeft || !outRight || n < 1) return;
    if (delay <= 0)
    {
        if (inLeft != outLeft) std::memmove(outLeft, inLeft, static_cast<size_t>(n) * sizeof(float));
        if (inRight != outRight) std::memmove(outRight, inRight, static_cast<size_t>(n) * sizeof(float));
        return;
    }
    if (inLeft == inRight || outLeft == outRight || outLeft == inRight || outRight == inLeft)
    {
        // One buffer shared by both channels (a mono host's): frame by frame, each channel read before
        // either is written, so that the buffer ends with the right channel and each ring gets its input.
        int p = position;
        for (int i = 0; i < n; ++i)
        {
            const float l = inLeft[i];
            const float r = inRight[i];
            outLeft[i] = ringLeft[p];
            outRight[i] = ringRight[p];
            ringLeft[p] = l;
            ringRight[p] = r;
            if (++p >= delay) p = 0;
        }
        position = p;
        return;
    }
    // In runs that end at the ring's end: each run's output is read before its input is written, as
    // sample by sample.
    int p = position;
    for (int done = 0; done < n;)
    {
        const int run = std::min(n - done, delay - p);
        exchange(ringLeft + p, inLeft + done, outLeft + done, run);
        exchange(ringRight + p, inRight + done, outRight + done, run);
        done += run;
        p += run;
        if (p >= delay) p = 0;
    }
    position = p;
}

void CSimpleDelay::process_no_output(float* inLeft, float* inRight, int n)
{
    if (!inLeft || !inRight || n < 1 || delay <= 0) return;
    // Only the last `delay` samples stay in the ring; the position moves on as if all were written.
    int p = position;
    int done = 0;
    if (n > delay)
    {
        done = n - delay;
        p = static_cast<int>((p + static_cast<long>(done)) % delay);
    }
    while (done < n)
    {
        const int run = std::min(n - done, delay - p);
        std::memcpy(ringLeft + p, inLeft + done, static_cast<size_t>(run) * sizeof(float));
        std::memcpy(ringRight + p, inRight + done, static_cast<size_t>(run) * sizeof(float));
        done += run;
        p += run;
        if (p >= delay) p = 0;
    }
    position = p;
}
