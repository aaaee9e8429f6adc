// The engine's response and parameter values in the "IMP_" blob of the saved state.
#include "effects/convolution/ImpulseResponse.h"

#include "core/files/Paths.h"
#include "platform/ipp/IppsMemory.h"
#include "platform/ipp/IppsVector.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The engine's unit of a row's default: octaves for the pitch, a factor for the impulse gain.
float engineDefault(int row)
{
    const float v = gImpulseParams[row].defaultValue;
    if (row == kImpPitch) return v / 12.0f;
    if (row == kImpImpulseGain) return std::pow(10.0f, 0.05f * v);
    return v;
}

// A row's range in the engine's units, so restored blobs cannot carry values the controls never give.
void engineRange(int row, float& lo, float& hi)
{
    lo = gImpulseParams[row].minimum;
    hi = gImpulseParams[row].maximum;
    if (row == kImpPitch)
    {
        lo /= 12.0f;
        hi /= 12.0f;
    }
    else if (row == kImpImpulseGain)
    {
        lo = std::pow(10.0f, 0.05f * lo);
        hi = std::pow(10.0f, 0.05f * hi);
    }
}
} // namespace

void CImpulseResponse::getChunk(char** out, long& length)
{
    // A main-thread call hosts make often: the responses the audio thread let go are freed here too.
    collectRetired();
    blob.setNumParameters(kImpulseParamCount);
    blob.setSampleLength(int(sampleLength));
    *out = nullptr;
    length = 0;
    if (!blob.initialize()) return;
    for (int i = 0; i < kImpulseParamCount; ++i)
        blob.storeParameter(i, gImpulseParams[i].id, parameters[i].load(), gImpulseParams[i].minimum,
                            gImpulseParams[i].maximum);
    blob.setPresetName("");
    blob.setIRSamplePath(samplePath);
    blob.storeSample(samples);
    blob.getPresetChunk(out, length);
}

bool CImpulseResponse::setChunk(const char* data, long length)
{
    // Read into a fresh builder first: a blob that cannot be read changes nothing.
    auto incoming = std::make_unique<CImpulsePreset>();
    if (!incoming->setPresetChunk(data, length)) return false;
    const int frames = incoming->getSampleLength();
    float* fresh[2] = {nullptr, nullptr};
    if (frames > 0)
    {
        fresh[0] = ippsMalloc_32f(frames);
        fresh[1] = ippsMalloc_32f(frames);
        if (!fresh[0] || !fresh[1])
        {
            ippsFree(fresh[0]);
            ippsFree(fresh[1]);
            return false;
        }
        ippsZero_32f(fresh[0], frames);
        ippsZero_32f(fresh[1], frames);
        incoming->getSample(fresh);
    }

    parameters[kImpImpulseGain].store(1.0f);
    parameters[kImpMonoLevel].store(1.0f);
    applyParameter(kImpImpulseGain, 1.0f);
    applyParameter(kImpMonoLevel, 1.0f);
    const int count = incoming->getNumParemeters();
    if (count <= kImpulseParamCount)
        for (int i = 0; i < count; ++i)
        {
            char name[CImpulsePreset::kNameBytes];
            float v = 0, mn = 0, mx = 0;
            incoming->restoreParameter(i, name, &v, &mn, &mx);
            // Non-finite values take the row's default; others stay inside the row's range.
            float lo, hi;
            engineRange(i, lo, hi);
            v = std::isfinite(v) ? std::clamp(v, lo, hi) : engineDefault(i);
            parameters[i].store(v);
            applyParameter(i, v);
        }
    if (frames > 0)
    {
        freeSamples();
        samples[0] = fresh[0];
        samples[1] = fresh[1];
        sampleLength = uint32_t(frames);
    }
    rebuild();
    copyField(samplePath, sizeof samplePath, incoming->getIRSamplePath());
    copyField(sampleName, sizeof sampleName, getFileName(samplePath));
    return true;
}
