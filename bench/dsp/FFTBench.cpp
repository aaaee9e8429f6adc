// The FFT layer against FFTW called directly, sizes 2^6 .. 2^16: the same plans on the same buffers,
// so the difference is the layer's own work (argument checks, alignment tests, layout repacking).
// FFTW's c2r destroys its input: the inverse reference copies the spectrum first, as a caller that
// keeps its spectrum must (and as the layer does).

#include "platform/ipp/FftwPlanner.h"
#include "platform/ipp/Ipps.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Buffers
{
    explicit Buffers(int n) : n(n)
    {
        in = ippsMalloc_32f(2 * n + 2);
        out = ippsMalloc_32f(2 * n + 2);
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int i = 0; i < 2 * n + 2; ++i)
            in[i] = dist(gen);
        ippsZero_32f(out, 2 * n + 2);
    }
    ~Buffers()
    {
        ippsFree(in);
        ippsFree(out);
    }
    int n;
    Ipp32f* in;
    Ipp32f* out;
};

struct RealSetup
{
    explicit RealSetup(int order)
    {
        int s, i, w;
        ippsFFTGetSize_R_32f(order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &s, &i, &w);
        mem = ippsMalloc_8u(s);
        work = ippsMalloc_8u(w);
        ippsFFTInit_R_32f(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, mem, nullptr);
    }
    ~RealSetup()
    {
        ippsFree(mem);
        ippsFree(work);
    }
    Ipp8u* mem;
    Ipp8u* work;
    FFTSpec_R_32f* spec = nullptr;
};

struct ComplexSetup
{
    explicit ComplexSetup(int order)
    {
        int s, i, w;
        ippsFFTGetSize_C_32fc(order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &s, &i, &w);
        mem = ippsMalloc_8u(s);
        work = ippsMalloc_8u(w);
        ippsFFTInit_C_32fc(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, mem, nullptr);
    }
    ~ComplexSetup()
    {
        ippsFree(mem);
        ippsFree(work);
    }
    Ipp8u* mem;
    Ipp8u* work;
    FFTSpec_C_32fc* spec = nullptr;
};

// The reference runs the very plans the layer holds, so the difference is the layer alone and not
// two FFTW_MEASURE runs on a loaded machine picking different algorithms.
fftwf_plan directPlan(int kind, int n)
{
    if (kind == 2)
    {
        Zh::Ipp::ComplexPlans plans;
        Zh::Ipp::getComplexPlans(n, plans);
        return plans.forward;
    }
    Zh::Ipp::RealPlans plans;
    Zh::Ipp::getRealPlans(n, plans);
    return kind == 0 ? plans.forward : plans.inverse;
}

// The convolver's packed product over 2P + 2 floats.
void BM_Layer_MulPack(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    Buffers a(n), b(n);
    for (auto _ : state)
    {
        ippsMulPack_32f(a.in, b.in, a.out, n + 2);
        benchmark::DoNotOptimize(a.out);
    }
}

// Overhead pairs: batches of the reference and of the layer alternate many times, so both meet the
// same interference from the rest of the machine; the best batch of each gives its time per call.
template <typename Direct, typename Layer>
void comparePair(benchmark::State& state, Direct direct, Layer layer)
{
    const int n = 1 << state.range(0);
    const int batch = std::max(4, (1 << 18) / n);
    double bestDirect = 1e30, bestLayer = 1e30;
    for (auto _ : state)
    {
        for (int round = 0; round < 300; ++round)
        {
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < batch; ++i)
                direct();
            auto t1 = std::chrono::steady_clock::now();
            for (int i = 0; i < batch; ++i)
                layer();
            auto t2 = std::chrono::steady_clock::now();
            bestDirect =
                std::min(bestDirect, std::chrono::duration<double, std::nano>(t1 - t0).count() / batch);
            bestLayer =
                std::min(bestLayer, std::chrono::duration<double, std::nano>(t2 - t1).count() / batch);
        }
    }
    state.counters["fftw_ns"] = bestDirect;
    state.counters["layer_ns"] = bestLayer;
    state.counters["overhead_pct"] = (bestLayer / bestDirect - 1.0) * 100.0;
}

void Overhead_RToCCS(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    Buffers buf(n);
    RealSetup setup(static_cast<int>(state.range(0)));
    fftwf_plan p = directPlan(0, n);
    comparePair(
        state, [&] { fftwf_execute_dft_r2c(p, buf.in, reinterpret_cast<fftwf_complex*>(buf.out)); },
        [&] { ippsFFTFwd_RToCCS_32f(buf.in, buf.out, setup.spec, setup.work); });
}

void Overhead_RToPack(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    Buffers buf(n);
    RealSetup setup(static_cast<int>(state.range(0)));
    fftwf_plan p = directPlan(0, n);
    comparePair(
        state, [&] { fftwf_execute_dft_r2c(p, buf.in, reinterpret_cast<fftwf_complex*>(buf.out)); },
        [&] { ippsFFTFwd_RToPack_32f(buf.in, buf.out, setup.spec, setup.work); });
}

void Overhead_PackToR(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    Buffers buf(n);
    RealSetup setup(static_cast<int>(state.range(0)));
    fftwf_plan p = directPlan(1, n);
    float* spectrum = ippsMalloc_32f(n + 2);
    ippsCopy_32f(buf.in, spectrum, n + 2);
    comparePair(
        state,
        [&]
        {
            ippsCopy_32f(spectrum, buf.in, n + 2);
            fftwf_execute_dft_c2r(p, reinterpret_cast<fftwf_complex*>(buf.in), buf.out);
        },
        [&] { ippsFFTInv_PackToR_32f(spectrum, buf.out, setup.spec, setup.work); });
    ippsFree(spectrum);
}

void Overhead_CToC(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    Buffers buf(n);
    ComplexSetup setup(static_cast<int>(state.range(0)));
    fftwf_plan p = directPlan(2, n);
    auto* in = reinterpret_cast<Ipp32fc*>(buf.in);
    auto* out = reinterpret_cast<Ipp32fc*>(buf.out);
    comparePair(
        state,
        [&] {
            fftwf_execute_dft(p, reinterpret_cast<fftwf_complex*>(in), reinterpret_cast<fftwf_complex*>(out));
        },
        [&] { ippsFFTFwd_CToC_32fc(in, out, setup.spec, setup.work); });
}

} // namespace

BENCHMARK(Overhead_RToCCS)->DenseRange(6, 16)->Iterations(1);
BENCHMARK(Overhead_RToPack)->DenseRange(6, 16)->Iterations(1);
BENCHMARK(Overhead_PackToR)->DenseRange(6, 16)->Iterations(1);
BENCHMARK(Overhead_CToC)->DenseRange(6, 16)->Iterations(1);
BENCHMARK(BM_Layer_MulPack)->DenseRange(6, 16, 2);

BENCHMARK_MAIN();
