#include "dsp/FXLimiter.h"
#include "dsp/SampleRates.h"

#include "dsp/AntiDenormal.h"
#include "dsp/BufferMath.h"
#include "dsp/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The envelope's and the safety followers' falls add 1e-19 and 1e-24 in double precision against
// denormals. Above these levels that addition is below half an ulp of the value it is added to and
// drops out exactly; skipping it there shortens the chain from one sample to the next.
constexpr float kEnvelopeOffsetInert = 1e-11f; // half a float ulp exceeds 1e-19 from 1.8e-12 up
constexpr float kFollowerOffsetInert = 1e-7f;  // half a double ulp exceeds 1e-24 from 2^-26 up

inline float envelopeFall(float e, float envelope, float coeff)
{
    const float y = e + (envelope - e) * coeff;
    if (y >= kEnvelopeOffsetInert) return y;
    return static_cast<float>(y + DSP::kAntiDenormalD);
}

inline float followerFall(float follower, float magnitude)
{
    if (follower >= kFollowerOffsetInert)
        return static_cast<float>(follower + (magnitude - follower) * 0.0001);
    return static_cast<float>(follower + DSP::kAntiDenormalFineD + (magnitude - follower) * 0.0001);
}
} // namespace

FXLimiter::FXLimiter()
{
    computeCoefficients();
    setLookAhead(5.0f);
    releaseRise = 1.0f;
    releaseFall =
        static_cast<float>(std::min(1.0, 1.0 - std::pow(0.01, 1.0 / (0.05 * DSP::kDefaultSampleRateD))));
}

FXLimiter::~FXLimiter()
{
    DSP::MEMORY::freeBuffer(window);
    DSP::MEMORY::freeBuffer(envelopeInput);
    DSP::MEMORY::freeBuffer(rightCopy);
}

void FXLimiter::computeCoefficients()
{
    const double rate = sampleRate > 0.0f ? sampleRate : DSP::kDefaultSampleRateD;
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
    DSP::MEMORY::getEmptyBufferFloat(rightCopy, frames);
    blockSize = envelopeInput && rightCopy ? frames : 0;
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
    // Window values are magnitudes already.
    return DSP::BufferMath::maxMagnitude(window, windowLength);
}

void FXLimiter::process(float* left, float* right, long frames)
{
    if (!left || !right || frames < 1 || !window) return;
    // Never more frames at once than the envelope buffer holds.
    const bool sized = blockSize > 0;
    float* input = sized ? envelopeInput : fallbackInput;
    const long piece = sized ? blockSize : kFallbackBlock;
    // One buffer for both channels (a mono host's): the stages run a channel at a time, so the right
    // one runs in a copy, which the buffer then takes, as when each frame's right sample is written last.
    float* copy = left == right ? (sized ? rightCopy : fallbackCopy) : nullptr;
    for (long done = 0; done < frames; done += piece)
    {
        const long n = std::min(piece, frames - done);
        float* r = right + done;
        if (copy)
        {
            std::memcpy(copy, r, static_cast<size_t>(n) * sizeof(float));
            r = copy;
        }
        if (off)
            processOff(left + done, r, n);
        else
            processLimit(left + done, r, n, input);
        if (copy) std::memcpy(left + done, copy, static_cast<size_t>(n) * sizeof(float));
    }
}

void FXLimiter::processOff(float* left, float* right, long frames)
{
    for (long i = 0; i < frames; ++i)
    {
        const float x = peakOf(left[i], right[i]);
        window[windowIndex] = x;
        if (++windowIndex >= windowLength) windowIndex = 0;
    }
    delay.processReplace(left, right, frames);
    heldPeak = 0.0f;
}

void FXLimiter::processLimit(float* left, float* right, long frames, float* input)
{
    const float k = outputGain * makeUp;
    detectPeaks(left, right, frames, input);
    // The gain below applies to the delayed signal.
    delay.processReplace(left, right, frames);
    const float g = followEnvelope(input, frames);
    const bool within = applyGains(left, right, input, frames);

    // The safety followers divide only above full scale. Both followers at or below it and no sample
    // above it: neither can pass it in this block, and the first sample above full scale in a later
    // block sets a follower to its own magnitude whatever its value was, so their values at or below
    // full scale never reach the output and need not be kept up to date.
    if (within && followerLeft <= 1.0f && followerRight <= 1.0f)
    {
        DSP::BufferMath::scale(left, frames, k);
        DSP::BufferMath::scale(right, frames, k);
    }
    else
    {
        applySafety(left, right, frames, k);
    }
    lastGain.store(g, std::memory_order_relaxed);
}

void FXLimiter::detectPeaks(const float* left, const float* right, long frames, float* input)
{
    const float peakLeft = DSP::BufferMath::maxMagnitude(left, frames);
    const float peakRight = DSP::BufferMath::maxMagnitude(right, frames);
    if (peakLeft < 1e-12f && peakRight < 1e-12f && windowMax() < 1e-12f)
    {
        DSP::MEMORY::clearBuffer(input, frames);
        return;
    }
    // The state in locals: the stores to the buffers could otherwise alias the members and keep
    // them in memory on the chain from one sample to the next.
    float held = heldPeak;
    long count = countdown;
    long index = windowIndex;
    for (long i = 0; i < frames; ++i)
    {
        const float x = peakOf(left[i], right[i]);
        window[index] = x;
        if (++index >= windowLength) index = 0;
        if (--count <= 0)
        {
            held = windowMax();
            count = windowLength;
        }
        input[i] = held;
        // Selected rather than branched on: on noise a new peak is a coin toss.
        const bool rise = x > held;
        held = rise ? x : held;
        count = rise ? windowLength : count;
    }
    heldPeak = held;
    countdown = count;
    windowIndex = index;
}

float FXLimiter::followEnvelope(float* input, long frames)
{
    const float release = releaseMs;
    const float exponent = ratio - 1.0f;
    float g = lastGain.load(std::memory_order_relaxed);
    float env = envelope, fallCoeff = releaseCoeff, smoothed = smoothedRelease;
    const float attack = attackCoeff, limit = threshold, below = gainBelow, scale = gainScale;
    // The envelope and its gain, sample by sample; the gains replace the detector input.
    for (long i = 0; i < frames; ++i)
    {
        const float e = input[i];
        if (e > env)
            env += (e - env) * attack + DSP::kAntiDenormalD;
        else
            env = envelopeFall(e, env, fallCoeff);

        g = env <= limit ? below : std::pow(env, exponent) * scale;
        input[i] = g;

        if (release <= 1.0f && g != 0.0f)
        {
            const float d = 20.0f * std::log10(g);
            const float t = std::clamp(d / -24.0f, 0.0f, 1.0f);
            const float u = 1.0f - t;
            const float target = 650.0f * (1.0f - 7.0f * u / (6.0f * u + 1.0f)) + 0.1 + 1.0;
            smoothed +=
                (target - smoothed) * (target > smoothed ? releaseRise : releaseFall) + DSP::kAntiDenormalD;
            fallCoeff = static_cast<float>(std::exp(-kLn2 / (smoothed * 0.001 * sampleRate)));
        }
    }
    envelope = env;
    releaseCoeff = fallCoeff;
    smoothedRelease = smoothed;
    return g;
}

bool FXLimiter::applyGains(float* left, float* right, const float* gains, long frames)
{
    // The gain applied, and whether any result (or NaN) passes full scale.
    bool within = true;
    for (long i = 0; i < frames; ++i)
    {
        const float l = left[i] * gains[i];
        const float r = right[i] * gains[i];
        left[i] = l;
        right[i] = r;
        within &= std::fabs(l) <= 1.0f && std::fabs(r) <= 1.0f;
    }
    return within;
}

void FXLimiter::applySafety(float* left, float* right, long frames, float k)
{
    float followL = followerLeft, followR = followerRight;
    for (long i = 0; i < frames; ++i)
    {
        float l = left[i];
        float r = right[i];
        const float al = std::fabs(l);
        if (al > followL)
            followL = al;
        else
            followL = followerFall(followL, al);
        if (followL > 1.0f) l /= followL;
        const float ar = std::fabs(r);
        if (ar > followR)
            followR = ar;
        else
            followR = followerFall(followR, ar);
        if (followR > 1.0f) r /= followR;

        left[i] = l * k;
        right[i] = r * k;
    }
    followerLeft = followL;
    followerRight = followR;
    // Likewise a NaN or infinity caught by a safety follower must not disable it for good.
    if (!(followerLeft <= 3.4e38f)) followerLeft = 0.0f;
    if (!(followerRight <= 3.4e38f)) followerRight = 0.0f;
}
