/*
 * Translates parameter values into settings of the delay line and runs audio through it in pieces
 * no longer than the allocated block size. The delay time comes from either a free value or a
 * tempo-based index, whichever was set last, and synced remembers which; changes of tempo, sample
 * rate or shift recompute it from there. process keeps a dry copy of each piece, renders the wet
 * signal into the output, limits it and then mixes the two. Until setBlockSize has succeeded there
 * are no dry buffers, and process passes the input through.
 */
#include "effects/delay/DelayEngine.h"
#include "dsp/BlockPieces.h"

#include "dsp/Memory.h"
#include "effects/common/SyncTimes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace libFX
{
namespace
{
inline void copyIfApart(float* to, const float* from, int n)
{
    if (to != from) std::memmove(to, from, sizeof(float) * static_cast<size_t>(n));
}

// Runaway feedback stops at +-100; a value that is no number becomes silence.
inline float clampOutput(float v)
{
    // Every comparison with NaN is false, so NaN falls through to the final 0, while 250 becomes
    // 100 and negative infinity becomes -100.
    if (std::fabs(v) <= 100.0f) return v;
    return v > 0.0f ? 100.0f : (v < 0.0f ? -100.0f : 0.0f);
}
} // namespace

libFXDelay::libFXDelay()
{
    dryWet.setCrossFade(mix);
}

libFXDelay::~libFXDelay()
{
    DSP::MEMORY::freeBuffer(dry[0]);
    DSP::MEMORY::freeBuffer(dry[1]);
}

void libFXDelay::setSampleRate(float rate)
{
    // Written as a negated range test so that NaN is rejected too.
    if (!(rate >= 1.0f && rate <= 1.0e7f)) return;
    sampleRate = rate;
    delayLine.setSampleRate(rate);
    // The vibrato's depth is counted in samples at the rate it was set with.
    delayLine.setVibratoDepth(modulation);
    // The pattern unit is counted in samples: let it follow the rate too.
    if (synced) syncedUpdate();
}

void libFXDelay::setBlockSize(int frames)
{
    if (frames < 1) return;
    float* left = DSP::MEMORY::getEmptyBufferFloat(frames);
    float* right = DSP::MEMORY::getEmptyBufferFloat(frames);
    // The new buffers are obtained before anything is replaced, so a failure leaves the old
    // buffers and blockSize in use. After the swap, left and right hold the old buffers, which are
    // then freed.
    if (!left || !right || !delayLine.setBlockSize(frames))
    {
        DSP::MEMORY::freeBuffer(left);
        DSP::MEMORY::freeBuffer(right);
        return;
    }
    std::swap(left, dry[0]);
    std::swap(right, dry[1]);
    blockSize = frames;
    DSP::MEMORY::freeBuffer(left);
    DSP::MEMORY::freeBuffer(right);
}

void libFXDelay::setTempo(float bpm)
{
    if (!(bpm > 0.0f) || !std::isfinite(bpm)) return;
    tempo = bpm;
    if (synced) syncedUpdate();
}

void libFXDelay::syncedUpdate()
{
    // Example: with 500 ms for the chosen index, 125 ms for k1_16 and a shift of 0.25, the pattern
    // unit is 125 + 0.25 * 500 = 250 ms, or 11025 samples at 44100 Hz, and the delay time is 500 *
    // 1.25 = 625 ms.
    const float beat = getBeatTime(syncedIndex, tempo);
    delayLine.setTempo(tempo);
    const float unitMs = static_cast<float>(static_cast<long>(getBeatTime(k1_16, tempo) + shift * beat));
    delayLine.setDelayPattern(syncedIndex, static_cast<long>(unitMs * sampleRate * 0.001f));
    delayLine.setDelayTime(beat * (1.0f + shift));
}

void libFXDelay::setParameter(int id, float v)
{
    switch (id)
    {
    case kDelayTime:
        // The unshifted time is kept so that a later change of kShift can start from it again
        // rather than add to an already shifted value.
        delayTime = v;
        synced = false;
        delayLine.setDelayTime(v * (1.0f + shift));
        break;
    case kDelayTimeSynced:
        syncedIndex = static_cast<int>(std::clamp(v, 0.0f, 100.0f) + 0.02f);
        synced = true;
        syncedUpdate();
        break;
    case kFeedback:
        feedback = v;
        delayLine.setFeedback(v);
        break;
    case kType:
        type = static_cast<int>(std::clamp(v, 0.0f, 7.0f) + 0.02f);
        // The 0.02 makes a value such as 6.99 truncate to 7. The reset that follows empties the
        // line, so echoes recorded under the previous type do not carry over.
        delayLine.setDelayType(type);
        reset();
        break;
    case kLowPass:
        lowPass = v;
        delayLine.setLPF(v);
        break;
    case kHighPass:
        highPass = v;
        delayLine.setHPF(v);
        break;
    case kMix:
        mix = v;
        dryWet.setCrossFade(v);
        break;
    case kModulation:
        modulation = 0.12f * v;
        delayLine.setVibratoDepth(modulation);
        break;
    case kGhostQ:
        ghostQ = 6.0f * v;
        delayLine.setQGain(ghostQ);
        break;
    case kLofi:
        // The two directions are scaled differently: 1 gives 0.6, but -1 gives only -0.12.
        lofi = v >= 0.0f ? 0.6f * v : 0.12f * v;
        delayLine.setLofi(lofi);
        break;
    case kKill:
        kill = v > 0.5f;
        // The line is emptied when the switch goes on, and process does not feed it while kill
        // holds, so after release the echoes start from nothing.
        if (kill) delayLine.reset();
        break;
    case kShift:
        shift = 0.5f * v;
        if (synced)
            syncedUpdate();
        else
            delayLine.setDelayTime(delayTime * (1.0f + shift));
        break;
    default:
        break;
    }
}

void libFXDelay::reset()
{
    silenceCounter = 0;
    delayLine.reset();
}

void libFXDelay::resetTail()
{
    silenceCounter = 0;
    delayLine.resetTail();
}

void libFXDelay::process(float** in, float** out, int frames, double)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (bypass || !dry[0] || !dry[1])
    {
        copyIfApart(out[0], in[0], frames);
        copyIfApart(out[1], in[1], frames);
        return;
    }
    DSP::forEachPiece(frames, blockSize,
                      [&](int done, int n)
                      {
                          // The input is copied first because out may be the same memory as in;
                          // the copy feeds the delay line and is needed again for the mix.
                          std::memcpy(dry[0], in[0] + done, sizeof(float) * static_cast<size_t>(n));
                          std::memcpy(dry[1], in[1] + done, sizeof(float) * static_cast<size_t>(n));
                          float* outPart[2] = {out[0] + done, out[1] + done};
                          // With kill on, the wet part is simply the dry signal, so the mix below
                          // blends the input with itself.
                          if (kill)
                          {
                              copyIfApart(outPart[0], dry[0], n);
                              copyIfApart(outPart[1], dry[1], n);
                          }
                          else
                          {
                              delayLine.processAudio(dry, outPart, n);
                          }
                          // Limiting happens before the mix, so it acts on the delay line's output
                          // and not on the dry signal held in dry.
                          for (int i = 0; i < n; ++i)
                          {
                              outPart[0][i] = clampOutput(outPart[0][i]);
                              outPart[1][i] = clampOutput(outPart[1][i]);
                          }
                          dryWet.processReplace_FXMix(outPart, dry, n);
                      });
}

} // namespace libFX
