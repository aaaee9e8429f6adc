// Host automation into a parameter with three listeners, and saving and restoring a 64-parameter
// state; raw zlib on the same records is the reference for the chunk figures.
#include "core/params/ParameterChunk.h"
#include "core/params/PropertyManager.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include <zlib.h>

namespace
{

// Measures a parameter's path from a normalized value to its listeners, and the saving and loading
// of a whole parameter set, each beside a hand-written or plain zlib reference. The listener cases
// add every reported value to a sum that is read at the end, so the callbacks cannot be optimized
// away. The chunk cases and the zlib cases start from the same filled manager, which makes their
// times comparable.
struct Counter : Arvo::ParameterChangeListener
{
    void parameterChanged(Arvo::ParameterProperty* p) override { sum += p->getCurrentValue(); }
    float sum = 0.f;
};

struct SameId : Arvo::CPropertyManager::IIDConverter
{
    // Hands back the caller's own pointer, so restoring pays for the converter call but not for
    // any renaming.
    const char* convertID(const char* id) override { return id; }
};

void fill(Arvo::CPropertyManager& m)
{
    char id[64];
    for (int i = 0; i < 64; ++i)
    {
        std::snprintf(id, sizeof id, "#FX#kPad1FX0Param%02d", i);
        Arvo::ParameterPropertySetup row{id, "Param", "Param", 0.f, 1000.f, 0.f, 0.f, true, 1.f, 0, i};
        // Gives every parameter but the first a non-zero value, the highest being 63 * 13.7 =
        // 863.1, inside the range of 0 to 1000.
        m.CreateProperty(&row)->setValue(static_cast<float>(i) * 13.7f);
    }
}

void BM_SetNormalizedThreeListeners(benchmark::State& state)
{
    Arvo::ParameterProperty p;
    Arvo::ParameterPropertySetup row{
        "#FX#kPad1FX0Gain", "Gain", "Gain", -24.f, 24.f, 0.f, 0.f, true, 1.f, 4, 1};
    p.setup(&row);
    Counter a, b, c;
    p.AddListener(&a, false);
    p.AddListener(&b, false);
    p.AddListener(&c, false);
    float x = 0.f;
    for (auto _ : state)
    {
        p.setValue_Normalized(x);
        // Ramps in steps of 0.001 and wraps at the top, so each call brings a value different from
        // the last.
        x = x >= 1.f ? 0.f : x + 0.001f;
    }
    benchmark::DoNotOptimize(a.sum + b.sum + c.sum);
}
BENCHMARK(BM_SetNormalizedThreeListeners);

// Reference: the same curve and three virtual calls over a plain vector, with none of the list's
// cross-thread safety.
void BM_ReferencePlainVectorThreeListeners(benchmark::State& state)
{
    Arvo::ParameterProperty p;
    Counter a, b, c;
    std::vector<Arvo::ParameterChangeListener*> listeners{&a, &b, &c};
    // Lets the pointers escape, so the compiler cannot assume which objects the loop calls.
    benchmark::DoNotOptimize(listeners.data());
    const float lo = -24.f, hi = 24.f, k = 1.f;
    float current = 0.f;
    float x = 0.f;
    for (auto _ : state)
    {
        const float xc = x < 0.f ? 0.f : (x > 1.f ? 1.f : x);
        // With k = 1 the curve bends below a straight line: 0 gives -24, 0.5 gives a third of the
        // range, -8, and 1 gives 24.
        current = lo + (hi - lo) * (1.f - (1.f + k) * (1.f - xc) / (k * (1.f - xc) + 1.f));
        benchmark::DoNotOptimize(current);
        // Counts down from the last listener; testing before the decrement ends the loop at 0
        // without the unsigned index wrapping into the body.
        for (size_t i = listeners.size(); i-- > 0;)
            listeners[i]->parameterChanged(&p);
        x = x >= 1.f ? 0.f : x + 0.001f;
    }
    benchmark::DoNotOptimize(a.sum + b.sum + c.sum);
}
BENCHMARK(BM_ReferencePlainVectorThreeListeners);

void BM_WriteChunk64(benchmark::State& state)
{
    Arvo::CPropertyManager m;
    fill(m);
    char* data = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.getChunk(&data));
    state.counters["bytes"] = static_cast<double>(m.getChunk(&data));
}
BENCHMARK(BM_WriteChunk64);

void BM_ReadChunk64(benchmark::State& state)
{
    Arvo::CPropertyManager m;
    fill(m);
    char* data = nullptr;
    const long n = m.getChunk(&data);
    // The restore reads from a separate copy, because it writes into the same manager that handed
    // out the buffer.
    std::vector<char> chunk(data, data + n);
    SameId same;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.setChunkWithConverter(chunk.data(), chunk.size(), &same));
}
BENCHMARK(BM_ReadChunk64);

// Reference: zlib alone on the same 4096 raw bytes, level 9 and back.
std::vector<unsigned char> rawRecords()
{
    Arvo::CPropertyManager m;
    fill(m);
    std::vector<unsigned char> raw(64 * 64);
    for (int i = 0; i < 64; ++i)
    {
        const Arvo::ParameterProperty* p = m.getProperty(i);
        // Records are 64 bytes each, so record 2 starts at byte 128.
        Arvo::encodeParameterRecord(raw.data() + i * 64, p->getID(), p->getCurrentValue(), p->getMin(),
                                    p->getMax());
    }
    return raw;
}

void BM_ReferenceZlibCompress4K(benchmark::State& state)
{
    const std::vector<unsigned char> raw = rawRecords();
    // compressBound() is the worst case, so the output cannot run out of room even for data that
    // does not shrink.
    std::vector<unsigned char> out(compressBound(raw.size()));
    for (auto _ : state)
    {
        // zlib takes the capacity in n and overwrites it with the packed size, so it must be set
        // again every round.
        uLongf n = out.size();
        benchmark::DoNotOptimize(compress2(out.data(), &n, raw.data(), raw.size(), 9));
    }
}
BENCHMARK(BM_ReferenceZlibCompress4K);

void BM_ReferenceZlibUncompress4K(benchmark::State& state)
{
    const std::vector<unsigned char> raw = rawRecords();
    std::vector<unsigned char> packed(compressBound(raw.size()));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, raw.data(), raw.size(), 9);
    std::vector<unsigned char> out(raw.size());
    for (auto _ : state)
    {
        // Reset each round for the same reason: on return n holds the unpacked size.
        uLongf n = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &n, packed.data(), packedSize));
    }
}
BENCHMARK(BM_ReferenceZlibUncompress4K);

} // namespace

BENCHMARK_MAIN();
