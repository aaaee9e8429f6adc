/*
 * Multiplies two channels by a trim read once per block, and notes call counts, block sizes and
 * the host position on the way. The side-chain form of process records its own call and then runs
 * the plain one, so both share a single audio path.
 */
#include "effects/passthrough/PassThroughFX.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/text/Format.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) || defined(__SSE__)
#include <xmmintrin.h>
#endif

// Each row must sit at the index of its id, because getPPSetup uses the id as the index.
const Arvo::ParameterPropertySetup gPassThroughParams[3] = {
    {"#FX#kPad%iFX%iTrim", "Trim %i", "Trim", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 3, CPassThroughFX::kTrim},
    {"#FX#kPad%iFX%iMode", "Mode", "Mode", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, CPassThroughFX::kMode},
    {"#FX#kPad%iFX%iTime", "Time", "Time", 1.0f, 1000.0f, 100.0f, 100.0f, true, 1.0f, 0,
     CPassThroughFX::kTime},
};

std::atomic<bool> CPassThroughFX::sHasSidechain{false};

CPassThroughFX::CPassThroughFX()
{
    for (const auto& row : gPassThroughParams)
        properties_.CreateProperty(&row);
    attachParameterToSlot(0, 0);
}

void CPassThroughFX::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    processCalls.fetch_add(1, std::memory_order_relaxed);
    lastFrames = frames;
    largestFrames = std::max(largestFrames, frames);
    lastSamplePosition = time.samplePosition;
#if defined(__x86_64__) || defined(__SSE__)
    // The SSE control word holds the flush-to-zero and denormals-are-zero bits in force during
    // this block.
    lastControlWord = _mm_getcsr();
#endif
    Arvo::ParameterProperty* trimProperty = properties_.getProperty(kTrim);
    const float trim = trimProperty ? trimProperty->getCurrentValue() : 1.0f;
    for (int c = 0; c < 2; ++c)
        for (long i = 0; i < frames; ++i)
            out[c][i] = in[c][i] * trim;
}

// One call here raises both call counters by 1. An empty block or a null side chain leaves the
// last recorded sample as it was.
void CPassThroughFX::process(float** in, float** sideChain, float** out, Arvo::CHostTimeInfo& time,
                             long frames)
{
    sideChainCalls.fetch_add(1, std::memory_order_relaxed);
    if (frames > 0 && sideChain && sideChain[0]) lastSideChainSample = sideChain[0][0];
    process(in, out, time, frames);
}

void CPassThroughFX::reset()
{
    resetCalls.fetch_add(1, std::memory_order_relaxed);
}

float* CPassThroughFX::getModValuePRT(int numericId)
{
    return numericId >= 0 && numericId < kNumParams ? &modValues_[numericId] : nullptr;
}

const Arvo::ParameterPropertySetup* CPassThroughFX::getPPSetup(int numericId)
{
    return numericId >= 0 && numericId < kNumParams ? &gPassThroughParams[numericId] : nullptr;
}

