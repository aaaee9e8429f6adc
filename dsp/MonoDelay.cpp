#include "dsp/MonoDelay.h"
#include "dsp/SampleRates.h"

#include "dsp/Memory.h"

#include <algorithm>
#include <cstring>

namespace DSP
{
namespace DELAY
{

CMonoDelayBase::~CMonoDelayBase()
{
    MEMORY::freeBuffer(buffer);
}

void CMonoDelayBase::setSampleRate(float rate)
{
    if (rate != 0.0f && sampleRate != 0.0f)
        setDelay_Samples(static_cast<long>(delay * static_cast<double>(rate) / sampleRate));
    sampleRate = rate;
}

void CMonoDelayBase::reset()
{
    MEMORY::clearBuffer(buffer, bufferLength);
}

void CMonoDelayBase::setDelay_ms(float ms)
{
    setDelay_Samples(static_cast<long>(ms * sampleRate * 0.001) + 1);
}

void CMonoDelayBase::setDelay_Samples(long n)
{
    if (n < 0) n = 0;
    if (n > capacity)
    {
        float* fresh = MEMORY::getEmptyBufferFloat(2 * n + 1);
        if (fresh)
        {
            MEMORY::freeBuffer(buffer);
            buffer = fresh;
            bufferLength = 2 * n + 1;
            capacity = n;
        }
        else
            n = capacity; // out of memory: keep the old ring and its longest delay
    }
    delay = n;
    writePointer = buffer;
    readPointer = buffer ? buffer + n : nullptr;
    endPointer = buffer ? buffer + 2 * n : nullptr;
    if (buffer && n == 0) endPointer = buffer + 1; // a delay of 0 passes samples through one cell
}

CSimpleMonoDelay::CSimpleMonoDelay()
{
    sampleRate = DSP::kDefaultSampleRate;
}

void CSimpleMonoDelay::processBuffer(float* in, float* out, long n)
{
    if (!in || !out) return;
    for (long i = 0; i < n; ++i)
        out[i] = processReplace(in[i]);
}

void CSimpleMonoDelay::processReplace(float* io, long n)
{
    if (!io || n < 1) return;
    if (!buffer || delay == 0)
    {
        // Samples pass straight through; the one cell keeps the last.
        if (buffer) *writePointer = io[n - 1];
        return;
    }
    // In runs no longer than the delay, so the run written and the run read never share a cell, and
    // ending where either pointer wraps.
    for (long done = 0; done < n;)
    {
        const long run = std::min({n - done, delay, static_cast<long>(endPointer - writePointer),
                                   static_cast<long>(endPointer - readPointer)});
        std::memcpy(writePointer, io + done, static_cast<size_t>(run) * sizeof(float));
        std::memcpy(io + done, readPointer, static_cast<size_t>(run) * sizeof(float));
        done += run;
        writePointer += run;
        readPointer += run;
        if (writePointer >= endPointer) writePointer = buffer;
        if (readPointer >= endPointer) readPointer = buffer;
    }
}

void CSimpleMonoDelay::processBypass(float* in, long n)
{
    if (!in) return;
    for (long i = 0; i < n; ++i)
        processReplace(in[i]);
}

} // namespace DELAY
} // namespace DSP
