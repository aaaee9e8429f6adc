/*
 * Carries stereo audio from the host rate to the fixed internal rate and back around an engine.
 * setHostRate must be followed by setBlockSize, which sizes the converters and buses and sets
 * ready. For each piece the header's process calls convertIn, runs the engine on the m frames it
 * returns, then calls convertOut to deliver n host frames.
 */
#include "effects/reverbmodel/InternalRateStage.h"


namespace
{
// Converter headroom: one frame for rounding and ten for the converters' varying output count.
constexpr float kRoundingFrame = 1.0f;
constexpr long kConverterHeadroom = 10;
constexpr float kMaxHostRate = 1.0e7f;
} // namespace

CInternalRateStage::CInternalRateStage()
{
    converters[kInLeft].set_SampleRateOut(kInternalRate);
    converters[kInRight].set_SampleRateOut(kInternalRate);
    converters[kOutLeft].set_SampleRateIn(kInternalRate);
    converters[kOutRight].set_SampleRateIn(kInternalRate);
    setHostRate(kInternalRate);
}

bool CInternalRateStage::setHostRate(float rate)
{
    // Written as a negated range test so that NaN is refused too; a refusal leaves the old rate
    // and buffers in use.
    if (!(rate >= 1.0f && rate <= kMaxHostRate)) return false;
    hostRate = rate;
    converters[kInLeft].set_SampleRateIn(rate);
    converters[kInRight].set_SampleRateIn(rate);
    converters[kOutLeft].set_SampleRateOut(rate);
    converters[kOutRight].set_SampleRateOut(rate);
    ready = false; // the converters stopped: setBlockSize starts them again
    return true;
}

bool CInternalRateStage::setBlockSize(long block)
{
    // Cleared first, so that each early return leaves process passing its input through.
    ready = false;
    if (block < 1) return false;
    // For 512 frames at 48000 Hz this is 470.4 + 1, cut to 471, plus 10, so 481 internal frames.
    const long internal = static_cast<long>(static_cast<float>(block) * (kInternalRate / hostRate) + kRoundingFrame) +
                          kConverterHeadroom;
    bool ok = converters[kInLeft].set_BlockSize(static_cast<int>(block), static_cast<int>(internal));
    // The call stands before "&& ok" so that this converter is sized even after an earlier one
    // failed.
    ok = converters[kInRight].set_BlockSize(static_cast<int>(block), static_cast<int>(internal)) && ok;
    ok = converters[kOutLeft].set_BlockSize(static_cast<int>(internal), static_cast<int>(block)) && ok;
    ok = converters[kOutRight].set_BlockSize(static_cast<int>(internal), static_cast<int>(block)) && ok;
    hostBus.createBusWithOwnBuffer(block);
    inputBus.createBusWithOwnBuffer(internal);
    outputBus.createBusWithOwnBuffer(internal);
    if (!ok || hostBus.frames < block || inputBus.frames < internal || outputBus.frames < internal) return false;
    hostBlock = block;
    internalBlock = internal;
    for (CSampleRateConvert_32& c : converters)
        c.StartWorking();
    inputBus.clear(0);
    ready = true;
    return true;
}

void CInternalRateStage::suspend()
{
    for (CSampleRateConvert_32& c : converters)
        c.suspend();
}

void CInternalRateStage::passThrough(float** in, float** out, long n)
{
    // The two buffers may overlap, hence memmove; identical ones need no copy.
    for (int c = 0; c < 2; ++c)
        if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(n));
}

long CInternalRateStage::convertIn(float** in, long n)
{
    // A non-finite or absurd sample would stay in the anti-alias filters or ring through the room.
    float* clean[2] = {hostBus.left, hostBus.right};
    // A comparison with NaN is false, so NaN becomes 0 as well; 150 also becomes 0 rather than
    // being limited to 100. Writing to hostBus leaves the caller's input unchanged.
    for (int c = 0; c < 2; ++c)
        for (long i = 0; i < n; ++i)
            clean[c][i] = std::fabs(in[c][i]) <= kMaxSignal ? in[c][i] : 0.0f;
    long m = std::min(n, internalBlock);
    if (converters[kInLeft].isWorking())
    {
        // Only the right converter's count is kept: both channels have the same set-up and get the
        // same n.
        converters[kInLeft].DoConvertInput(clean[0], inputBus.left, static_cast<int>(n));
        m = std::min<long>(converters[kInRight].DoConvertInput(clean[1], inputBus.right, static_cast<int>(n)),
                           internalBlock);
    }
    else
    {
        std::memcpy(inputBus.left, clean[0], sizeof(float) * static_cast<size_t>(m));
        std::memcpy(inputBus.right, clean[1], sizeof(float) * static_cast<size_t>(m));
    }
    return m;
}

void CInternalRateStage::convertOut(float** out, long m, long n)
{
    if (converters[kOutLeft].isWorking())
    {
        converters[kOutLeft].DoConvertOutput(outputBus.left, out[0], static_cast<int>(m), static_cast<int>(n));
        converters[kOutRight].DoConvertOutput(outputBus.right, out[1], static_cast<int>(m), static_cast<int>(n));
    }
    else
    {
        // With m = 500 and n = 512 the last 12 frames are filled with zeros, so no old samples
        // remain in the host's buffer.
        const long copied = std::min(m, n);
        std::memcpy(out[0], outputBus.left, sizeof(float) * static_cast<size_t>(copied));
        std::memcpy(out[1], outputBus.right, sizeof(float) * static_cast<size_t>(copied));
        std::fill(out[0] + copied, out[0] + n, 0.0f);
        std::fill(out[1] + copied, out[1] + n, 0.0f);
    }
}
