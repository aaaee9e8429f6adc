// The engine's response from a WAV or AIFF file, brought to the engine rate.
#include "effects/convolution/ImpulseResponse.h"

#include "core/files/Paths.h"
#include "effects/convolution/AIFFReader.h"
#include "effects/convolution/ImpulseLimits.h"
#include "effects/convolution/WavFile.h"
#include "platform/ipp/IppsMemory.h"
#include "platform/ipp/IppsVector.h"

#include <cstring>
#include <string>

namespace
{
// The reader's output (three allocations), freed however loading ends.
struct ReaderData
{
    float** data = nullptr;
    ~ReaderData()
    {
        if (!data) return;
        delete[] data[0];
        delete[] data[1];
        delete[] data;
    }
};

// The reader the extension names, compared exactly (".WAV" is not read); false when none or it fails.
bool readFile(const char* path, ReaderData& read, long& frames, float& rate)
{
    const std::string ext = std::string(getFileExt(path));
    if (ext == ".wav")
    {
        CWavFile reader;
        if (!reader.loadFromFile(path) || !reader.getAudioData(&read.data, frames)) return false;
        rate = reader.getSampleRate();
        return true;
    }
    if (ext == ".aif" || ext == ".aiff")
    {
        CAIFFReader reader;
        if (!reader.loadFromFile(path) || !reader.getAudioData(&read.data, frames)) return false;
        rate = reader.getSampleRate();
        return true;
    }
    return false;
}

// F frames at rate r into N samples at the engine rate, by linear interpolation.
void resample(const float* in, int64_t F, int64_t r, float* out, int64_t N)
{
    if (r == DSP::kEngineRateHz)
    {
        std::memcpy(out, in, sizeof(float) * size_t(N));
        return;
    }
    for (int64_t k = 0; k < N; ++k)
    {
        // Exact integer position k x r / 44100, so long files do not drift.
        const int64_t num = k * r;
        const int64_t i = num / DSP::kEngineRateHz;
        const float frac = float(double(num % DSP::kEngineRateHz) / double(DSP::kEngineRateHz));
        float v = in[i];
        if (i + 1 < F) v = v + (in[i + 1] - v) * frac;
        out[k] = v;
    }
}
} // namespace

void CImpulseResponse::failedLoad()
{
    samplePath[0] = 0;
    sampleName[0] = 0;
    freeSamples();
    samples[0] = ippsMalloc_32f(514);
    samples[1] = ippsMalloc_32f(514);
    if (samples[0] && samples[1])
    {
        ippsZero_32f(samples[0], 514);
        ippsZero_32f(samples[1], 514);
        sampleLength = 512;
        publish(makeConvolvers(nullptr, 0));
    }
    else
    {
        freeSamples();
        Convolvers* none = makeConvolvers(nullptr, 0);
        none->unusable = true;
        publish(none);
    }
}

bool CImpulseResponse::loadIRFromFile(const char* path)
{
    if (!path) return false;
    ReaderData read;
    long frames = 0;
    float rate = 0;
    if (!readFile(path, read, frames, rate)) return false;

    // Everything about the file is checked before the old response is touched.
    if (!(rate >= ImpulseLimits::kMinSampleRate && rate <= ImpulseLimits::kMaxSampleRate) || frames < 1)
        return false;
    const int64_t r = int64_t(rate);
    const int64_t F = frames;
    const int64_t N = F * DSP::kEngineRateHz / r; // 48,000 frames at 48 kHz give exactly 44,100
    if (N < 1 || N > ImpulseLimits::kMaxFrames) return false;

    float* fresh[2] = {ippsMalloc_32f(int(N + 2)), ippsMalloc_32f(int(N + 2))};
    if (!fresh[0] || !fresh[1])
    {
        ippsFree(fresh[0]);
        ippsFree(fresh[1]);
        failedLoad();
        return false;
    }
    for (int c = 0; c < 2; ++c)
    {
        ippsZero_32f(fresh[c], int(N + 2));
        resample(read.data[c], F, r, fresh[c], N);
    }
    freeSamples();
    samples[0] = fresh[0];
    samples[1] = fresh[1];
    sampleLength = uint32_t(N);
    const bool built = rebuild();
    copyField(samplePath, sizeof samplePath, path);
    copyField(sampleName, sizeof sampleName, getFileName(path));
    if (!built)
    {
        failedLoad();
        return false;
    }
    return true;
}
