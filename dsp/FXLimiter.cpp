#include "dsp/FXLimiter.h"

#include "dsp/Memory.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLn2 = 0.69314718055994530942;

// The larger magnitude of a frame. A NaN or infinite sample would stay in the envelope for ever and
// mute everything after it: it counts as silence for the detector (the sample itself still passes).
inline float peakOf(float l, float r)
{
    const float x = std::max(std::fabs(l), std::fabs(r));
    return x <= 3.4e38f ? x : 0.0f;
}
} // namespace

FXLimiter::FXLimiter()
{
    computeCoefficients();
    setLookAhead(5.0f);
    releaseRise = 1.0f;
    releaseFall = static_cast<float>(std::min(1.0, 1.0 - std::pow(0.01, 1.0 / (0.05 * 44100.0))));
}

FXLimiter::~FXLimiter()
{
    DSP::MEMORY::freeBuffer(window);
    DSP::MEMORY::freeBuffer(envelopeInput);
}

void FXLimiter::computeCoefficients()
{
    const double rate = sampleRate > 0.0f ? sampleRate : 44100.0;
    attackCoeff =
        attackMs <= 0.0f ? 1.0f : static_cast<float>(1.0 - std::exp(-kLn2 / (attackMs * 0.001 * rate)));
    // A release of 0 or below holds the envelope (the automatic release replaces it per frame when <= 1).
    releaseCoeff =
        releaseMs <= 0.0f ? 1.0f : static_cast<float>(std::exp(-kLn2 / (releaseMs * 0.001 * rate)));
    gainScale = static_cast<float>(std::pow(static_cast<double>(threshold), 1.0 - ratio));
    makeUp = static_cast<float>((1.0 / gainScale + 1.0) * 0.5);
    gainBelow = 1.0f;
}

void FXLimiter::makeWindow(long length)
{
    if (length < 1) length = 1;
    float* fresh = DSP::MEMORY::getEmptyBufferFloat(length + 1);
    if (!fresh) return; // out of memory: keep the old window
    DSP::MEMORY::freeBuffer(window);
    window = fresh;
    windowLength = length;
    windowIndex = 0;
    if (countdown > windowLength) countdown = windowLength;
}

void FXLimiter::setSampleRate(float rate)
{
    if (!(rate > 0.0f)) return;
    sampleRate = rate;
    computeCoefficients();
    delay.setSampleRate(rate);
    // The window must span the same look-ahead as the delay, or peaks escape it at higher rates.
    const long n = delay.getDelayTimeSamples();
    if (n != windowLength) makeWindow(n);
}

void FXLimiter::setLookAhead(float ms)
{
    long n = static_cast<long>(ms * 0.001 * sampleRate + 1.0);
    if (n < 1) n = 1;
    makeWindow(n);
    delay.setDelaySamples(windowLength);
}

void FXLimiter::setBlocksize(long frames)
{
    DSP::MEMORY::getEmptyBufferFloat(envelopeInput, frames);
    blockSize = envelopeInput ? frames : 0;
    heldPeak = 0.0f;
}

void FXLimiter::setParameter(int id, float value)
{
    switch (id)
    {
    case kParamRelease:
        releaseMs = value;
        break;
    case kParamOutputGain:
        outputGain = value;
        break;
    case kParamOff:
    {
        const bool wasOff = off != 0;
        off = value >= 0.5f ? 1 : 0;
        if (off && !wasOff) lastGain.store(1.0f, std::memory_order_relaxed);
        break;
    }
    default:
        break;
    }
    computeCoefficients();
}

void FXLimiter::reset()
{
    delay.reset();
    DSP::MEMORY::clearBuffer(window, windowLength + 1);
    envelope = 1.0f;
    lastGain.store(1.0f, std::memory_order_relaxed);
}

float FXLimiter::windowMax() const
{
    float m = 0.0f;
    for (long i = 0; i < windowLength; ++i)
        m = window[i] > m ? window[i] : m;
    return m;
}

void FXLimiter::process(float* left, float* right, long frames)
{
    if (!left || !right || frames < 1 || !window) return;
    if (off)
    {
        processOff(left, right, frames);
        return;
    }
    // Never more frames at once than the envelope buffer holds.
    float* input = envelopeInput ? envelopeInput : fallbackInput;
    const long piece = envelopeInput ? blockSize : kFallbackBlock;
    for (long done = 0; done < frames; done += piece)
        processLimit(left + done, right + done, std::min(piece, frames - done), input);
}

void FXLimiter::processOff(float* left, float* right, long frames)
{
    for (long i = 0; i < frames; ++i)
    {
        const float x = peakOf(left[i], right[i]);
        window[windowIndex] = x;
        if (++windowIndex >= windowLength) windowIndex = 0;
        delay.processReplace(left[i], right[i]);
    }
    heldPeak = 0.0f;
}

void FXLimiter::processLimit(float* left, float* right, long frames, float* input)
{
    const float k = outputGain * makeUp;
    const float release = releaseMs;

    float peakLeft = 0.0f, peakRight = 0.0f;
    for (long i = 0; i < frames; ++i)
    {
        peakLeft = std::max(peakLeft, std::fabs(left[i]));
        peakRight = std::max(peakRight, std::fabs(right[i]));
    }
    if (peakLeft < 1e-12f && peakRight < 1e-12f && windowMax() < 1e-12f)
    {
        DSP::MEMORY::clearBuffer(input, frames);
    }
    else
    {
        for (long i = 0; i < frames; ++i)
        {
            const float x = peakOf(left[i], right[i]);
            window[windowIndex] = x;
            if (++windowIndex >= windowLength) windowIndex = 0;
            if (--countdown <= 0)
            {
                heldPeak = windowMax();
                countdown = windowLength;
            }
            input[i] = heldPeak;
            if (x > heldPeak)
            {
                heldPeak = x;
                countdown = windowLength;
            }
        }
    }

    const float exponent = ratio - 1.0f;
    float g = lastGain.load(std::memory_order_relaxed);
    for (long i = 0; i < frames; ++i)
    {
        const float e = input[i];
        if (e > envelope)
            envelope += (e - envelope) * attackCoeff + 1e-19;
        else
            envelope = e + (envelope - e) * releaseCoeff + 1e-19;

        g = envelope <= threshold ? gainBelow : std::pow(envelope, exponent) * gainScale;

        float l = left[i];
        float r = right[i];
        delay.processReplace(l, r);

        if (release <= 1.0f && g != 0.0f)
        {
            const float d = 20.0f * std::log10(g);
            const float t = std::clamp(d / -24.0f, 0.0f, 1.0f);
            const float u = 1.0f - t;
            const float target = 650.0f * (1.0f - 7.0f * u / (6.0f * u + 1.0f)) + 0.1 + 1.0;
            smoothedRelease +=
                (target - smoothedRelease) * (target > smoothedRelease ? releaseRise : releaseFall) + 1e-19;
            releaseCoeff = static_cast<float>(std::exp(-kLn2 / (smoothedRelease * 0.001 * sampleRate)));
        }

        l *= g;
        r *= g;

        const float al = std::fabs(l);
        if (al > followerLeft)
            followerLeft = al;
        else
            followerLeft = followerLeft + 1e-24 + (al - followerLeft) * 0.0001;
        if (followerLeft > 1.0f) l /= followerLeft;
        const float ar = std::fabs(r);
        if (ar > followerRight)
            followerRight = ar;
        else
            followerRight = followerRight + 1e-24 + (ar - followerRight) * 0.0001;
        if (followerRight > 1.0f) r /= followerRight;

        left[i] = l * k;
        right[i] = r * k;
    }
    // Likewise a NaN or infinity caught by a safety follower must not disable it for good.
    if (!(followerLeft <= 3.4e38f)) followerLeft = 0.0f;
    if (!(followerRight <= 3.4e38f)) followerRight = 0.0f;
    lastGain.store(g, std::memory_order_relaxed);
}
