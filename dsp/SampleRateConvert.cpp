/*
 * Converts a mono stream between two rates by reading a cubic curve through recent input at steps
 * of rateIn / rateOut. Each piece leaves four samples and a fractional position behind, so
 * consecutive calls join up. Results go straight to the caller or through a ring that hands out
 * fixed counts. Set the rates first, then set_BlockSize, then StartWorking: the first two stop
 * conversion, and the ring's head start is derived from the output rate. While stopped, the
 * convert calls copy samples instead.
 */
#include "dsp/SampleRateConvert.h"
#include "dsp/SampleRates.h"

#include "dsp/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>

CSampleRateConvert_32::CSampleRateConvert_32() : filter(new (std::nothrow) CBiQuad_32)
{
    if (filter)
    {
        filter->set_SampleRate(DSP::kDefaultSampleRate);
        filter->set_TP2(22050.0f, 0.8f);
    }
}

CSampleRateConvert_32::~CSampleRateConvert_32()
{
    delete filter;
    freeBuffers();
}

void CSampleRateConvert_32::freeBuffers()
{
    DSP::MEMORY::freeBuffer(history);
    DSP::MEMORY::freeBuffer(fifo);
    // A null history also sends both convert calls to their copy path.
    history = fifo = fifoWrite = fifoRead = fifoEnd = nullptr;
    historyLength = fifoLength = 0;
}

void CSampleRateConvert_32::retune()
{
    working = 0;
    if (filter)
    {
        // With 48000 in and 44100 out, the filter runs at 48000 with its corner at 22050, and step
        // is about 1.088.
        filter->set_SampleRate(std::max(rateIn, rateOut));
        filter->set_TP2(0.5f * std::min(rateIn, rateOut), 0.8f);
    }
    step = rateOut > 0.0f ? static_cast<double>(rateIn) / rateOut : 1.0;
    position = 2.0;
}

void CSampleRateConvert_32::set_SampleRateIn(float rate)
{
    if (rate > 0.0f) rateIn = rate;
    retune();
}

void CSampleRateConvert_32::set_SampleRateOut(float rate)
{
    if (rate > 0.0f) rateOut = rate;
    retune();
}

bool CSampleRateConvert_32::set_BlockSize(int maxInput, int block)
{
    working = 0;
    freeBuffers();
    if (maxInput < 1 || block < 0 || maxInput > (1 << 24) || block > (1 << 24)) return false;
    historyLength = maxInput + 10;
    outputBlock = block;
    // An output rate of 44100 gives 4 (3.675 + 0.5, truncated), and a block of 512 then needs a
    // ring of 522. The writer starts 5 zeros ahead of the reader, which covers calls that yield
    // slightly fewer samples than they take.
    preRoll = static_cast<int>(rateOut / 12000.0f + 0.5f);
    fifoLength = outputBlock + 2 * preRoll + 2;
    history = DSP::MEMORY::getEmptyBufferFloat(historyLength);
    fifo = DSP::MEMORY::getEmptyBufferFloat(fifoLength);
    if (!history || !fifo)
    {
        freeBuffers();
        return false;
    }
    historyLength = maxInput + 10;
    fifoLength = outputBlock + 2 * preRoll + 2;
    fifoEnd = fifo + fifoLength;
    fifoRead = fifo;
    fifoWrite = fifo + preRoll + 1;
    if (filter) filter->suspend();
    position = 2.0;
    return true;
}

void CSampleRateConvert_32::suspend()
{
    if (filter) filter->suspend();
    DSP::MEMORY::clearBuffer(history, historyLength);
    DSP::MEMORY::clearBuffer(fifo, fifoLength);
    if (fifo)
    {
        fifoRead = fifo;
        fifoWrite = fifo + preRoll + 1;
    }
    position = 2.0;
}

// One piece of at most historyLength - 10 inputs: history, interpolation, carry-over.
int CSampleRateConvert_32::convertPiece(float* in, float* out, int n, bool toFifo)
{
    float* h = history + 4;
    if (rateIn > rateOut && filter)
        filter->DoBiQuad(in, h, n);
    else
        std::memcpy(h, in, static_cast<size_t>(n) * sizeof(float));

    // Counts the outputs whose four-point window ends inside this piece, so the read position may
    // go up to n + 1. With n = 4, step 0.5 and position 2 that makes 7 outputs, at 2 to 5, and
    // leaves 1.5 for the next piece. With a large step and few inputs, m can be 0.
    const int m = static_cast<int>(1.0 + (1.0 + n - position) / step);
    double e = position;
    for (int j = 0; j < m; ++j, e += step)
    {
        const int k = static_cast<int>(e);
        const float t = static_cast<float>(e - k);
        const float ym1 = history[k - 1], y0 = history[k], y1 = history[k + 1], y2 = history[k + 2];
        // The curve meets y0 at t = 0 and y1 at t = 1. It can overshoot between them: 0, 1, 1, 0
        // at t = 0.5 gives 1.125.
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        const float y = y0 + t * (c1 + t * (c2 + t * c3));
        if (toFifo)
        {
            *fifoWrite = y;
            if (++fifoWrite >= fifoEnd) fifoWrite = fifo;
        }
        else
            out[j] = y;
    }
    // The two regions overlap when n is below 4, hence memmove.
    std::memmove(history, history + n, 4 * sizeof(float));
    position = position - n + m * step;
    return m;
}

int CSampleRateConvert_32::DoConvertInput(float* in, float* out, int n)
{
    if (!in || !out || n < 1) return 0;
    if (!working || rateIn == rateOut || !history)
    {
        std::memmove(out, in, static_cast<size_t>(n) * sizeof(float));
        return n;
    }
    const int piece = historyLength - 10;
    int produced = 0;
    for (int done = 0; done < n; done += piece)
        produced += convertPiece(in + done, out + produced, std::min(piece, n - done), false);
    return produced;
}

void CSampleRateConvert_32::DoConvertOutput(float* in, float* out, int n, int outCount)
{
    if (!in || !out || n < 0 || outCount < 0) return;
    if (!working || rateIn == rateOut || !history)
    {
        // Copy what the input holds; a longer output request gets silence, never a read past the input.
        const int copied = std::min(n, outCount);
        if (copied > 0) std::memmove(out, in, static_cast<size_t>(copied) * sizeof(float));
        std::fill(out + copied, out + outCount, 0.0f);
        return;
    }
    const int piece = historyLength - 10;
    for (int done = 0; done < n; done += piece)
        convertPiece(in + done, nullptr, std::min(piece, n - done), true);
    // The reader advances by outCount whatever was written, so over time the inputs must yield as
    // many samples as are taken.
    for (int i = 0; i < outCount; ++i)
    {
        out[i] = *fifoRead;
        if (++fifoRead >= fifoEnd) fifoRead = fifo;
    }
}
