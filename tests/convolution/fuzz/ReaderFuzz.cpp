// libFuzzer target for the WAV or AIFF reader (chosen at build time): any bytes, read through an
// in-memory stream, then decoded.
#include "effects/convolution/AIFFReader.h"
#include "effects/convolution/WavFile.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    ZH_FUZZ_READER reader;
    if (reader.loadFromStream(f))
    {
        volatile float rate = reader.getSampleRate();
        (void)rate;
        float** channels = nullptr;
        long frames = 0;
        if (reader.getAudioData(&channels, frames))
        {
            volatile float sum = 0;
            for (long i = 0; i < frames; ++i)
                sum = sum + channels[0][i] + channels[1][i];
            delete[] channels[0];
            delete[] channels[1];
            delete[] channels;
        }
    }
    std::fclose(f);
    return 0;
}
