// libFuzzer target for the "IMP_" blob reader: any bytes, then every accessor.
#include "effects/convolution/ImpulsePreset.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CImpulsePreset preset;
    if (!preset.setPresetChunk(reinterpret_cast<const char*>(data), long(size))) return 0;
    volatile size_t pathLength = std::strlen(preset.getIRSamplePath());
    (void)pathLength;
    char name[128];
    float value, lo, hi;
    for (int i = 0; i < preset.getNumParemeters() + 1; ++i)
        preset.restoreParameter(i, name, &value, &lo, &hi);
    const int frames = preset.getSampleLength();
    std::vector<float> left(size_t(frames > 0 ? frames : 0)), right(left.size());
    float* channels[2] = {left.data(), right.data()};
    preset.getSample(channels);
    // A blob we can read we can write again.
    preset.setNumParameters(preset.getNumParemeters());
    char* out = nullptr;
    long length = 0;
    preset.getPresetChunk(&out, length);
    return 0;
}
