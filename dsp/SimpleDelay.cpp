#include "dsp/SimpleDelay.h"

#include <cstring>

CSimpleDelay::CSimpleDelay(int size) : capacity(size < 0 ? 0 : size)
{
    ringLeft = new float[static_cast<size_t>(capacity) + 4]();
    ringRight = new float[static_cast<size_t>(capacity) + 4]();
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
}

void CSimpleDelay::process_no_output(float* inLeft, float* inRight, int n)
{
    if (!inLeft || !inRight || n < 1 || delay <= 0) return;
    int p = position;
    for (int i = 0; i < n; ++i)
    {
        ringLeft[p] = inLeft[i];
        ringRight[p] = inRight[i];
        if (++p >= delay) p = 0;
    }
    position = p;
}
