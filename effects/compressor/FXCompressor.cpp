/*
 * Compresses a stereo signal in place, in pieces no longer than the block buffers. For each piece,
 * detect turns the undelayed signal or side-chain into a held peak per sample, delayInPlace sets
 * the audio back by the look-ahead, and the sample loop then runs envelope, static gain, smoothed
 * gain and mix in that order. Setters only store targets for threshold, slope and mix;
 * processPiece moves the current values towards them. After construction, setBlockSize and
 * setLookAheadSamples replace the buffers, so neither may run during process.
 */
#include "effects/compressor/FXCompressor.h"
#include "dsp/BlockPieces.h"
#include "dsp/SampleRates.h"

#include "dsp/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr float kSilence = 1e-12f;

// A NaN or infinite sample would stick in the peak window: the detector takes it as silence.
inline float peakOf(float l, float r)
{
    // A NaN in l survives this max and fails the comparison below; a NaN in r alone loses the max
    // and leaves the left peak. The limit lies just under the largest float, so infinity fails
    // too.
    const float x = std::max(std::fabs(l), std::fabs(r));
    return x <= 3.4e38f ? x : 0.0f;
}

// One step of a one-pole towards its target. With slow coefficients the step falls below half an ulp
// short of the target and the value would stall there for good: it then takes the target.
inline float glide(float value, float target, float coeff)
{
    // coeff is the share of the distance that remains: with 0.99, a value of 1 heading for 0
    // becomes 0.99, then 0.9801. With 0 it lands on the target at once.
    const float next = target + (value - target) * coeff;
    return next == value ? target : next;
}

float autoGainFor(bool on, float k)
{
    if (!on || !(k > 0.0f)) return 1.0f;
    // Threshold 0.1 at ratio 4 gives k = 0.1^0.75 = 0.178, so the make-up is (5.62 + 0.9) * 0.526
    // * 0.75 = 2.57. Mild settings that would come out below 1 stay at 1.
    return std::max(1.0f, (1.0f / k + 0.9f) * 0.5263158f * 0.75f);
}
} // namespace

FXCompressor::FXCompressor()
{
    autoReleaseFall = coefficient(50.0f);
    computeCoefficients();
    detector = DSP::MEMORY::getEmptyBufferFloat(blockSize);
    scratch = DSP::MEMORY::getEmptyBufferFloat(blockSize);
    // Comes last because it ends in reset, which clears the detector buffer allocated above.
    setLookAheadSamples(static_cast<long>(DSP::kDefaultSampleRateD * 2.5 * 0.001));
}

FXCompressor::~FXCompressor()
{
    for (float* b : {window, detector, scratch, delayL, delayR, dryDelayL, dryDelayR})
        DSP::MEMORY::freeBuffer(b);
}

float FXCompressor::coefficient(float ms) const
{
    const double samples = static_cast<double>(ms) * sampleRate * 0.001;
    // 10 ms at 48 kHz are 480 samples and give about 0.9905. Zero, negative and NaN times give 0,
    // an immediate step, and never reach the division.
    if (!(samples > 0.0)) return 0.0f;
    // 0.01^(1/n) as an exponential: the automatic release asks for one per sample.
    return static_cast<float>(std::exp(-4.605170185988091 / samples));
}

void FXCompressor::computeCoefficients()
{
    attackCoeff = coefficient(attackMs);
    releaseCoeff = coefficient(releaseMs);
    gainAttackCoeff = attackCoeff;
    gainReleaseCoeff = releaseCoeff;
}

void FXCompressor::computeStaticFactor()
{
    // The part of the gain law that does not depend on the level: (envelope / threshold)^(slope -
    // 1) is split so that the sample loop needs one pow while the settings rest.
    staticFactor = std::pow(thresholdCurrent, 1.0f - slopeCurrent);
    autoGain = autoGainFor(useAutoGain, staticFactor);
}

void FXCompressor::setSampleRate(float rate)
{
    // Written so that NaN is refused along with zero, negative and infinite rates. The look-ahead
    // is a sample count and does not follow the rate here.
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    sampleRate = rate;
    computeCoefficients();
    autoReleaseRise = 1.0f;
    autoReleaseFall = coefficient(50.0f);
}

void FXCompressor::setBlockSize(long frames)
{
    frames = std::max<long>(frames, 1);
    // Both buffers are obtained before either old one is freed, so detector and scratch always
    // match blockSize.
    float* d = DSP::MEMORY::getEmptyBufferFloat(frames);
    float* s = DSP::MEMORY::getEmptyBufferFloat(frames);
    if (d && s)
    {
        DSP::MEMORY::freeBuffer(detector);
        DSP::MEMORY::freeBuffer(scratch);
        detector = d;
        scratch = s;
        blockSize = frames;
    }
    else
    {
        // Out of memory: the old buffers and size stay.
        DSP::MEMORY::freeBuffer(d);
        DSP::MEMORY::freeBuffer(s);
    }
    reset();
}

void FXCompressor::setLookAheadSamples(long samples)
{
    samples = std::max<long>(samples, 1);
    float* fresh[5] = {DSP::MEMORY::getEmptyBufferFloat(samples + 2),
                       DSP::MEMORY::getEmptyBufferFloat(samples), DSP::MEMORY::getEmptyBufferFloat(samples),
                       DSP::MEMORY::getEmptyBufferFloat(samples), DSP::MEMORY::getEmptyBufferFloat(samples)};
    float** slots[5] = {&window, &delayL, &delayR, &dryDelayL, &dryDelayR};
    // All five buffers are indexed with the same windowLength, so they are exchanged together or
    // not at all; a mixture of old and new sizes would be overrun.
    const bool all = std::all_of(std::begin(fresh), std::end(fresh), [](float* b) { return b != nullptr; });
    for (int i = 0; i < 5; ++i)
    {
        if (all)
        {
            DSP::MEMORY::freeBuffer(*slots[i]);
            *slots[i] = fresh[i];
        }
        else
        {
            DSP::MEMORY::freeBuffer(fresh[i]);
        }
    }
    if (all)
    {
        lookAhead = samples;
        windowLength = samples;
        // The old position could lie beyond the end of a shorter window.
        windowPosition = 0;
    }
    reset();
}

void FXCompressor::reset()
{
    DSP::MEMORY::clearBuffer(detector, blockSize);
    for (float* b : {delayL, delayR, dryDelayL, dryDelayR})
        DSP::MEMORY::clearBuffer(b, windowLength);
    DSP::MEMORY::clearBuffer(window, windowLength + 2);
    meterGain.store(1.0f, std::memory_order_relaxed);
    // Unity, not 0: from 0 every reset (transport start, bypass) would fade the output in over the release.
    smoothedGain = 1.0f;
    envelope = 0.0f;
    // countdown can stay as it is: with heldPeak at 0, the first non-zero peak restarts it.
    heldPeak = 0.0f;
}

void FXCompressor::setParameter(int id, float value)
{
    switch (id)
    {
    case kParamThreshold:
        thresholdTarget = value;
        computeStaticFactor();
        break;
    case kParamRatio:
        if (!(value > 0.0f)) return;
        // The slope is output dB per input dB above the threshold: ratio 4 gives 0.25, while
        // exactly 10 gives 0.0001, practically flat.
        slopeTarget = value == 10.0f ? 1.0f / 10000.0f : 1.0f / value;
        computeStaticFactor();
        break;
    case kParamAttack:
        attackMs = value;
        computeCoefficients();
        break;
    case kParamRelease:
        releaseMs = value;
        computeCoefficients();
        break;
    case kParamMix:
        mixTarget = value;
        break;
    default:
        break;
    }
}

void FXCompressor::setUseAutogain(bool on)
{
    useAutoGain = on;
    computeStaticFactor();
}

bool FXCompressor::ready() const
{
    return window && detector && scratch && delayL && delayR && dryDelayL && dryDelayR;
}

void FXCompressor::process(float* outL, float* outR, float* scL, float* scR, float* dryL, float* dryR,
                           long frames)
{
    // If a buffer could not be allocated, the signal passes through untouched and undelayed.
    if (!outL || !outR || frames < 1 || !ready()) return;
    DSP::forEachPiece(frames, blockSize,
                      [&](long done, long n)
                      {
                          processPiece(outL + done, outR + done, DSP::pieceOf(scL, done),
                                       DSP::pieceOf(scR, done), DSP::pieceOf(dryL, done),
                                       DSP::pieceOf(dryR, done), n);
                      });
}

void FXCompressor::detect(const float* left, const float* right, long n)
{
    float blockPeak = 0.0f;
    if (left && right)
        for (long i = 0; i < n; ++i)
            blockPeak = std::max(blockPeak, peakOf(left[i], right[i]));
    if (blockPeak < kSilence)
    {
        // A silent block is not enough for the shortcut: an earlier peak may still be in the
        // window while its audio waits in the delay line.
        float windowPeak = 0.0f;
        for (long i = 0; i < windowLength; ++i)
            windowPeak = std::max(windowPeak, window[i]);
        if (windowPeak < kSilence)
        {
            std::memset(detector, 0, sizeof(float) * static_cast<size_t>(n));
            return;
        }
    }
    for (long i = 0; i < n; ++i)
    {
        const float p = left && right ? peakOf(left[i], right[i]) : 0.0f;
        window[windowPosition] = p;
        if (++windowPosition >= windowLength) windowPosition = 0;
        // The window is rescanned only when the hold runs out, not per sample. With 110 samples, a
        // peak at sample 0 shows in the detector from 1 to 109, the rescan at 110 no longer finds
        // it, and at 110 it leaves the delay line.
        if (--countdown <= 0)
        {
            float m = 0.0f;
            for (long j = 0; j < windowLength; ++j)
                m = std::max(m, window[j]);
            heldPeak = m;
            countdown = windowLength;
        }
        detector[i] = heldPeak;
        // Taken after the detector write, so a louder peak shows from the next sample on. It also
        // restarts the hold, which keeps the peak until its audio is due.
        if (p > heldPeak)
        {
            heldPeak = p;
            countdown = windowLength;
        }
    }
}

void FXCompressor::delayInPlace(float* left, float* right, float* lineL, float* lineR, long n)
{
    const long w = windowLength;
    const size_t f = sizeof(float);
    for (int c = 0; c < 2; ++c)
    {
        float* x = c == 0 ? left : right;
        float* line = c == 0 ? lineL : lineR;
        // x is overwritten before the line is refilled, so the input is saved first. scratch holds
        // blockSize samples, which is why n must not exceed that.
        std::memcpy(scratch, x, f * static_cast<size_t>(n));
        if (n >= w)
        {
            std::memcpy(x, line, f * static_cast<size_t>(w));
            std::memcpy(x + w, scratch, f * static_cast<size_t>(n - w));
            std::memcpy(line, scratch + (n - w), f * static_cast<size_t>(w));
        }
        else
        {
            std::memcpy(x, line, f * static_cast<size_t>(n));
            std::memmove(line, line + n, f * static_cast<size_t>(w - n));
            std::memcpy(line + (w - n), scratch, f * static_cast<size_t>(n));
        }
    }
}

void FXCompressor::processPiece(float* outL, float* outR, float* scL, float* scR, float* dryL, float* dryR,
                                long n)
{
    // Targets within tolerance are taken over; the first one outside makes the block glide.
    bool smooth = true;
    if (std::fabs(thresholdCurrent - thresholdTarget) <= 0.001f)
    {
        thresholdCurrent = thresholdTarget;
        if (std::fabs(slopeCurrent - slopeTarget) <= 0.0001f)
        {
            slopeCurrent = slopeTarget;
            if (std::fabs(mixCurrent - mixTarget) <= 0.001f)
            {
                mixCurrent = mixTarget;
                smooth = false;
            }
        }
    }
    // Taking over a target may have changed threshold or slope slightly, so the factor is brought
    // in line once for the whole piece.
    if (!smooth) computeStaticFactor();

    if (sideChain)
        detect(scL, scR, n);
    else
        detect(outL, outR, n);

    // Must follow detect, which needs the signal before the delay; that lead is the look-ahead.
    delayInPlace(outL, outR, delayL, delayR, n);
    const bool haveDry = dryL && dryR;
    // The dry signal gets the same delay, otherwise mixing it with the compressed one would cause
    // comb filtering.
    if (haveDry) delayInPlace(dryL, dryR, dryDelayL, dryDelayR, n);

    for (long i = 0; i < n; ++i)
    {
        if (smooth)
        {
            thresholdCurrent += (thresholdTarget - thresholdCurrent) * 0.005f;
            slopeCurrent += (slopeTarget - slopeCurrent) * 0.005f;
            mixCurrent += (mixTarget - mixCurrent) * 0.005f;
            computeStaticFactor();
        }

        const float x = detector[i];
        envelope = glide(envelope, x, x > envelope ? attackCoeff : releaseCoeff);

        // With threshold 0.1, slope 0.25 and envelope 0.4 the gain is 4^-0.75 = 0.354: 12 dB over
        // the threshold become 3 dB. At the threshold the formula gives 1, so the knee has no
        // jump.
        const float g = envelope > thresholdCurrent
                            ? static_cast<float>(std::pow(static_cast<double>(envelope),
                                                          static_cast<double>(slopeCurrent) - 1.0) *
                                                 staticFactor)
                            : 1.0f;
        // A falling gain means more reduction and uses the attack; recovery uses the release.
        smoothedGain = glide(smoothedGain, g, smoothedGain > g ? gainAttackCoeff : gainReleaseCoeff);

        // A gain of 0 has no logarithm, so the release time is left alone then.
        if (autoRelease && smoothedGain != 0.0f)
        {
            const float r = 8.685889638065037f * std::log(smoothedGain);
            const float m = 1.0f - std::clamp(r / -48.0f, 0.0f, 1.0f);
            // m is 1 without reduction and 0 from 48 dB on. The time is 1.1 ms at m = 1, about
            // 29.7 ms at 24 dB and 201.1 ms at m = 0, so deep reduction recovers slowly.
            const float target = (1.0f - 6.0f * m / (5.0f * m + 1.0f)) * 200.0f + 1.1f;
            autoReleaseTime +=
                (target - autoReleaseTime) * (target > autoReleaseTime ? autoReleaseRise : autoReleaseFall);
            releaseCoeff = coefficient(autoReleaseTime);
            gainReleaseCoeff = releaseCoeff;
        }

        // Make-up gain is applied after smoothing and only to the compressed share, so the meter
        // shows pure reduction.
        const float gain = autoGain * smoothedGain;
        const float dl = haveDry ? dryL[i] : outL[i];
        const float dr = haveDry ? dryR[i] : outR[i];
        const float wl = outL[i] * gain;
        const float wr = outR[i] * gain;
        outL[i] = dl + (wl - dl) * mixCurrent;
        outR[i] = dr + (wr - dr) * mixCurrent;
    }
    // The meter reads the last sample's gain; once per piece keeps the atomic out of the loop.
    if (n > 0) meterGain.store(smoothedGain, std::memory_order_relaxed);
}
