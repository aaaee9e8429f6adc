// The reverb model per stereo sample at 44.1 kHz in 512-sample blocks, plain and modulated, side by side
// with a straightforward loop over the same combs and all-passes (vectors, modulo indices, no pre-delay,
// colour or peaking stages: a floor the model should not fall behind), and the model's silent blocks
// after a burst and ten minutes of silence (denormals would show as a slower block). Then the two effects
// on it, at 44.1 kHz (the converters copy) and at 96 kHz (both conversions run).
#include "core/params/ParameterProperty.h"
#include "effects/gatedreverb/GatedReverbEffect.h"
#include "effects/reverb/ReverbEffect.h"
#include "effects/reverbmodel/ReverbModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Compares the reverb model with a plain reference loop, then measures the model on long silence
// and the two effects built on it. Each case prepares its processor and one block of input, pushes
// that block through repeatedly and reports time per stereo sample. State is kept between
// iterations, so the tails keep circulating as they would in a running plug-in. The reference
// takes its line lengths from the model's own tables, which keeps the two loops alike in size.
constexpr int kBlock = 512;

void perSample(benchmark::State& state)
{
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void fill(std::vector<float>& l, std::vector<float>& r)
{
    // Sizes the vectors itself, so callers pass them empty. The two channels have different
    // frequencies and therefore differ.
    l.resize(kBlock);
    r.resize(kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
        l[static_cast<size_t>(i)] = 0.3f * std::sin(0.01f * static_cast<float>(i));
        r[static_cast<size_t>(i)] = 0.3f * std::cos(0.013f * static_cast<float>(i));
    }
}

std::unique_ptr<CReverbModel> makeModel(bool modulated)
{
    // The two variants differ only in model type and modulation depth; everything else is equal,
    // so the gap between their times is the price of modulation.
    auto m = std::make_unique<CReverbModel>(44100, modulated ? CReverbModel::kModulated : CReverbModel::kPlain);
    m->setroomsize(0.8f);
    m->setdamp(0.5f);
    // 10 ms at 44.1 kHz.
    m->setPreDelaySamples(441);
    m->setHighPass(0.2f);
    m->setModDepth(modulated ? 0.83f : 0.0f);
    m->setModOffset(30208.5f);
    m->setdry(1.0f);
    m->setwet(0.5f);
    m->mute();
    return m;
}

void ReverbModel(benchmark::State& state)
{
    auto m = makeModel(state.range(0) != 0);
    std::vector<float> l, r, ol(kBlock), orr(kBlock);
    fill(l, r);
    for (auto _ : state)
    {
        m->processreplace(l.data(), r.data(), ol.data(), orr.data(), kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReverbModel)->Arg(0)->Arg(1)->ArgName("modulated");

// Silent blocks after a burst and ten minutes of silence.
void ReverbModelAfterLongSilence(benchmark::State& state)
{
    auto m = makeModel(state.range(0) != 0);
    std::vector<float> l, r, ol(kBlock), orr(kBlock), quiet(kBlock, 0.0f);
    fill(l, r);
    for (int i = 0; i < 20; ++i)
        m->processreplace(l.data(), r.data(), ol.data(), orr.data(), kBlock);
    // 26,460,000 samples make 51,679 whole blocks. This runs before the timed loop, so it
    // lengthens the run but not the figure.
    for (long i = 0; i < 600L * 44100 / kBlock; ++i)
        m->processreplace(quiet.data(), quiet.data(), ol.data(), orr.data(), kBlock);
    for (auto _ : state)
    {
        m->processreplace(quiet.data(), quiet.data(), ol.data(), orr.data(), kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReverbModelAfterLongSilence)->Arg(0)->Arg(1)->ArgName("modulated");

// The same eight combs and four all-passes per side written the obvious way.
struct ReferenceLoops
{
    struct Line
    {
        std::vector<float> data;
        // Index of the oldest sample. Reading there before overwriting it gives a delay of exactly
        // data.size() samples.
        size_t at = 0;
    };
    // Indexed by side, 0 left and 1 right. The first eight sweeps belong to the combs and the last
    // four to the all-passes.
    std::vector<Line> combs[2], allpasses[2], sweeps[2];
    std::vector<float> stores[2];
    bool modulated;
    long counter = 0;

    explicit ReferenceLoops(bool mod) : modulated(mod)
    {
        for (int s = 0; s < 2; ++s)
        {
            // Every line on the right is 23 samples longer, so the two sides ring differently
            // although they get the same mono input.
            for (int len : CReverbModel::kCombLengths)
                combs[s].push_back({std::vector<float>(static_cast<size_t>(len + s * 23), 0.0f)});
            for (int len : CReverbModel::kAllPassLengths)
                allpasses[s].push_back({std::vector<float>(static_cast<size_t>(len + s * 23), 0.0f)});
            for (int i = 0; i < 12; ++i)
                sweeps[s].push_back({std::vector<float>(2002, 0.0f)});
            stores[s].assign(8, 0.0f);
        }
    }

    // A fractional read at d samples, then a write.
    static float sweep(Line& line, float x, float d)
    {
        const size_t n = line.data.size();
        // Adding n keeps the position positive when the delay reaches back past the start: at 5
        // with n 2002 and d 10.25 it is 1996.75, read as a quarter of sample 1996 and three
        // quarters of 1997.
        const double pos = static_cast<double>(line.at) + static_cast<double>(n) - d;
        const size_t k = static_cast<size_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(k));
        const float a = line.data[k % n], b = line.data[(k + 1) % n];
        line.data[line.at] = x;
        line.at = (line.at + 1) % n;
        return a + frac * (b - a);
    }

    void process(const float* inL, const float* inR, float* outL, float* outR, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = (inL[i] + inR[i]) * 0.015f;
            ++counter;
            // The integer division holds the delay for 89 samples at a time: counts 1 to 88 give
            // 10, counts 89 to 177 about 10.002.
            const float d = modulated ? 10.0f + 20.0f * static_cast<float>(std::sin(1e-4 * (counter / 89))) : 0.0f;
            float out[2];
            for (int s = 0; s < 2; ++s)
            {
                float sum = 0.0f;
                for (size_t c = 0; c < 8; ++c)
                {
                    Line& line = combs[s][c];
                    const float y = line.data[line.at];
                    // A one-pole low-pass in the feedback path. Its weights add up to 1, so the
                    // 0.924 below sets the loop gain, and staying under 1 makes the tail die away.
                    stores[s][c] = y * 0.8f + stores[s][c] * 0.2f;
                    float w = x + stores[s][c] * 0.924f;
                    // The extra line sits inside the loop, so the comb's total delay moves with d.
                    if (modulated) w = sweep(sweeps[s][c], w, d);
                    line.data[line.at] = w;
                    line.at = (line.at + 1) % line.data.size();
                    sum += y;
                }
                for (size_t a = 0; a < 4; ++a)
                {
                    Line& line = allpasses[s][a];
                    const float b = line.data[line.at];
                    float w = sum + b * 0.5f;
                    // Starts at index 8, past the combs' sweeps, and moves half as far: d = 10
                    // gives 7 samples.
                    if (modulated) w = sweep(sweeps[s][8 + a], w, 2.0f + d * 0.5f);
                    line.data[line.at] = w;
                    line.at = (line.at + 1) % line.data.size();
                    // Must come after w is computed, which needs the stage's input. With input 1
                    // and an empty line, 1 is stored and -1 goes on to the next stage.
                    sum = b - sum;
                }
                out[s] = sum;
            }
            outL[i] = out[0] + inL[i];
            outR[i] = out[1] + inR[i];
        }
    }
};

void ReferenceLoop(benchmark::State& state)
{
    ReferenceLoops ref(state.range(0) != 0);
    std::vector<float> l, r, ol(kBlock), orr(kBlock);
    fill(l, r);
    for (auto _ : state)
    {
        ref.process(l.data(), r.data(), ol.data(), orr.data(), kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReferenceLoop)->Arg(0)->Arg(1)->ArgName("modulated");

template <class Effect> void ReverbEffect(benchmark::State& state)
{
    // Any effect with these setters, a kMix parameter and process() fits, so both reverbs run
    // under identical conditions.
    Effect fx;
    fx.setSampleRate(static_cast<float>(state.range(0)));
    fx.setBlockSize(kBlock);
    fx.getParameterProperty(Effect::kMix)->setValue(0.5f);
    std::vector<float> l, r, ol(kBlock), orr(kBlock);
    fill(l, r);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    Arvo::CHostTimeInfo time;
    time.tempo = 120.0f;
    for (auto _ : state)
    {
        fx.process(in, out, time, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
    perSample(state);
}
BENCHMARK(ReverbEffect<CFXGatedReverb>)->Arg(44100)->Arg(96000)->ArgName("rate");
BENCHMARK(ReverbEffect<CFXReverb>)->Arg(44100)->Arg(96000)->ArgName("rate");
} // namespace

BENCHMARK_MAIN();
