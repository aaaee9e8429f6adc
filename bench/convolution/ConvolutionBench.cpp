// Our zero-latency two-stage convolver (zero-latency head, latency-mode tail with its worker) against
// zita-convolver at its best for the same response: quantum and smallest partition equal to the host
// block, so that it too adds no latency. Both run paced in real time, so that worker threads have the
// time a host gives them; figures are process CPU time (every thread) per second of audio and the
// wall time of single calls.
//
// Non-power-of-two and changing host blocks: ours takes them as they come; zita needs a FIFO of its
// own (quantum 64 here), which adds 64 samples of latency. Our output there is compared with the
// output of the same input in power-of-two blocks.
#include "effects/convolution/FFTConvolve.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <thread>
#include <vector>
#include <zita-convolver.h>

namespace
{
constexpr int kRate = 44100;
constexpr int kHeadLength = 16384;
// Seconds of audio per measured run; paced in real time.
constexpr double kSeconds = 4.0;
constexpr int kAudioPriority = 70;

double processCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::vector<float> noise(size_t n, unsigned seed, float amp)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amp, amp);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

struct Response
{
    std::vector<float> l, r;
};

const Response& response(int seconds)
{
    static std::vector<std::unique_ptr<Response>> cache(32);
    if (!cache[size_t(seconds)])
    {
        auto r = std::make_unique<Response>();
        r->l = noise(size_t(seconds) * kRate, 1, 0.1f);
        r->r = noise(size_t(seconds) * kRate, 2, 0.1f);
        // A decaying tail, like a room.
        for (size_t i = 0; i < r->l.size(); ++i)
        {
            const float g = std::exp(-3.0f * float(i) / float(r->l.size()));
            r->l[i] *= g;
            r->r[i] *= g;
        }
        cache[size_t(seconds)] = std::move(r);
    }
    return *cache[size_t(seconds)];
}

// A stereo convolver under test: process n frames of planar input into planar output.
struct Convolver
{
    virtual ~Convolver() = default;
    virtual void process(const float* il, const float* ir, float* ol, float* orr, int n) = 0;
};

struct Ours : Convolver
{
    std::unique_ptr<CImp_FFTConvolve> head, tail;
    bool tailActive = false;
    std::vector<float> tl, tr;

    Ours(const Response& h, bool threaded, int maxBlock)
    {
        const int length = int(h.l.size());
        float* data[2] = {const_cast<float*>(h.l.data()), const_cast<float*>(h.r.data())};
        head = std::make_unique<CImp_FFTConvolve>(2048, nullptr, 0, false);
        tail = std::make_unique<CImp_FFTConvolve>(16384, nullptr, 0, threaded);
        head->createSliceData(std::min(length, kHeadLength), data);
        if (length > kHeadLength)
        {
            float* rest[2] = {data[0] + kHeadLength, data[1] + kHeadLength};
            tail->createSliceData(length - kHeadLength, rest);
            tailActive = true;
        }
        tl.resize(size_t(maxBlock));
        tr.resize(size_t(maxBlock));
    }
    void process(const float* il, const float* ir, float* ol, float* orr, int n) override
    {
        head->processReplace(il, ir, ol, orr, n, true);
        if (!tailActive) return;
        tail->processReplace(il, ir, tl.data(), tr.data(), n, false);
        for (int i = 0; i < n; ++i)
        {
            ol[i] += tl[i];
            orr[i] += tr[i];
        }
    }
};

struct Zita : Convolver
{
    Convproc proc;
    int quantum;
    // FIFO for host blocks that are not the quantum (adds `quantum` samples of latency).
    bool fifo;
    std::vector<float> inL, inR, outL, outR;
    int fill = 0;
    bool ok = false;

    Zita(const Response& h, int q, bool useFifo) : quantum(q), fifo(useFifo)
    {
        const uint32_t length = uint32_t(h.l.size());
        if (proc.configure(2, 2, length, uint32_t(q), uint32_t(q), Convproc::MAXPART, 0.5f) != 0) return;
        proc.impdata_create(0, 0, 1, const_cast<float*>(h.l.data()), 0, int(length));
        proc.impdata_create(1, 1, 1, const_cast<float*>(h.r.data()), 0, int(length));
        // Its threads at the default policy; wait until it reports that it is processing.
        if (proc.start_process(0, SCHED_OTHER) != 0) return;
        while (proc.state() != Convproc::ST_PROC)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        inL.assign(size_t(q), 0.0f);
        inR.assign(size_t(q), 0.0f);
        outL.assign(size_t(q), 0.0f);
        outR.assign(size_t(q), 0.0f);
        ok = true;
    }
    ~Zita() override
    {
        proc.stop_process();
        while (!proc.check_stop())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        proc.cleanup();
    }
    void cycle(const float* il, const float* ir, float* ol, float* orr)
    {
        std::copy(il, il + quantum, proc.inpdata(0));
        std::copy(ir, ir + quantum, proc.inpdata(1));
        // Behind a FIFO a host block of 4096 runs 64 cycles back to back; zita's worker levels then fall
        // behind and zita stops itself, so there it waits for them (sync).
        proc.process(fifo);
        std::copy(proc.outdata(0), proc.outdata(0) + quantum, ol);
        std::copy(proc.outdata(1), proc.outdata(1) + quantum, orr);
    }
    void process(const float* il, const float* ir, float* ol, float* orr, int n) override
    {
        if (!fifo)
        {
            cycle(il, ir, ol, orr);
            return;
        }
        for (int i = 0; i < n; ++i)
        {
            inL[size_t(fill)] = il[i];
            inR[size_t(fill)] = ir[i];
            ol[i] = outL[size_t(fill)];
            orr[i] = outR[size_t(fill)];
            if (++fill == quantum)
            {
                cycle(inL.data(), inR.data(), outL.data(), outR.data());
                fill = 0;
            }
        }
    }
};

struct RunResult
{
    double cpuPerSecond = 0; // CPU seconds of the whole process per second of audio
    double meanCallUs = 0;
    double worstCallUs = 0;
    double worstAtSample = 0;
    double p999CallUs = 0;      // 99.9th percentile: the worst call without the machine's rare hiccups
    std::vector<float> outputL; // left output, when kept
};

// The calling thread runs as a host's audio thread does (SCHED_FIFO) while it processes; set-up,
// and so our worker thread, stays at the default policy as on a host's main thread.
struct AudioThreadScope
{
    int oldPolicy = SCHED_OTHER;
    sched_param oldParam{};
    bool ok = false;
    AudioThreadScope()
    {
        pthread_getschedparam(pthread_self(), &oldPolicy, &oldParam);
        sched_param p{};
        p.sched_priority = kAudioPriority;
        ok = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
    }
    ~AudioThreadScope()
    {
        if (ok) pthread_setschedparam(pthread_self(), oldPolicy, &oldParam);
    }
};

// Feeds kSeconds of noise in blocks cycling through `blocks`, paced to real time.
RunResult run(Convolver& conv, const std::vector<int>& blocks, bool keepOutput)
{
    const size_t total = size_t(kSeconds * kRate);
    static const std::vector<float> xl = noise(total + 8192, 7, 0.5f), xr = noise(total + 8192, 8, 0.5f);
    const int maxBlock = *std::max_element(blocks.begin(), blocks.end());
    std::vector<float> ol(static_cast<size_t>(maxBlock)), orr(static_cast<size_t>(maxBlock));
    RunResult res;
    if (keepOutput) res.outputL.reserve(total);
    AudioThreadScope realtime;
    using clock = std::chrono::steady_clock;
    const double cpu0 = processCpuSeconds();
    const auto start = clock::now();
    size_t pos = 0;
    size_t call = 0;
    double sumUs = 0;
    std::vector<double> calls;
    calls.reserve(total + 1);
    while (pos < total)
    {
        const int n = int(std::min<size_t>(size_t(blocks[call % blocks.size()]), total - pos));
        const auto t0 = clock::now();
        conv.process(&xl[pos], &xr[pos], ol.data(), orr.data(), n);
        const double us = std::chrono::duration<double, std::micro>(clock::now() - t0).count();
        sumUs += us;
        calls.push_back(us);
        if (us > res.worstCallUs) res.worstAtSample = double(pos);
        res.worstCallUs = std::max(res.worstCallUs, us);
        if (keepOutput) res.outputL.insert(res.outputL.end(), ol.begin(), ol.begin() + n);
        pos += size_t(n);
        ++call;
        // Real-time pacing: the next block is due when this one would have finished playing.
        std::this_thread::sleep_until(start + std::chrono::duration<double>(double(pos) / kRate));
    }
    res.cpuPerSecond = (processCpuSeconds() - cpu0) / kSeconds;
    res.meanCallUs = sumUs / double(call);
    const size_t k = std::min(calls.size() - 1, size_t(double(calls.size()) * 0.999));
    std::nth_element(calls.begin(), calls.begin() + long(k), calls.end());
    res.p999CallUs = calls[k];
    return res;
}

void reportPair(benchmark::State& state, const RunResult& ours, const RunResult& zita, int block)
{
    state.counters["ours_cpu_ms_per_s"] = ours.cpuPerSecond * 1000.0;
    state.counters["zita_cpu_ms_per_s"] = zita.cpuPerSecond * 1000.0;
    state.counters["ratio_mean"] = ours.cpuPerSecond / zita.cpuPerSecond;
    state.counters["ours_worst_us"] = ours.worstCallUs;
    state.counters["zita_worst_us"] = zita.worstCallUs;
    state.counters["ratio_worst"] = ours.worstCallUs / zita.worstCallUs;
    state.counters["ours_p999_us"] = ours.p999CallUs;
    state.counters["ours_worst_at"] = ours.worstAtSample;
    state.counters["zita_p999_us"] = zita.p999CallUs;
    state.counters["ours_mean_call_us"] = ours.meanCallUs;
    state.counters["zita_mean_call_us"] = zita.meanCallUs;
    if (block > 0) state.counters["block_us"] = 1e6 * block / kRate;
}

// Power-of-two host blocks: zita with quantum = smallest partition = block (zero latency too).
void BM_PowerOfTwo(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    const int block = int(state.range(1));
    const Response& h = response(seconds);
    RunResult ours, zita;
    for (auto _ : state)
    {
        {
            Ours conv(h, true, block);
            ours = run(conv, {block}, false);
            state.counters["ours_late_passes"] = double(conv.tail->getLatePasses());
        }
        {
            Zita conv(h, block, false);
            if (!conv.ok)
            {
                state.SkipWithError("zita-convolver refused the configuration");
                return;
            }
            zita = run(conv, {block}, false);
            // zita stops itself after repeated late cycles: its figures would then be void.
            state.counters["zita_still_processing"] = conv.proc.state() == Convproc::ST_PROC;
        }
    }
    reportPair(state, ours, zita, block);
}

// Host blocks that are not powers of two or change from call to call.
void BM_OddBlocks(benchmark::State& state)
{
    static const std::vector<std::vector<int>> patterns = {
        {37}, {100}, {333}, {37, 100, 333, 64, 1, 4096, 7}};
    const int seconds = int(state.range(0));
    const std::vector<int>& blocks = patterns[size_t(state.range(1))];
    const Response& h = response(seconds);
    RunResult ours, zita, reference;
    for (auto _ : state)
    {
        {
            Ours conv(h, true, 4096);
            ours = run(conv, blocks, true);
        }
        {
            Ours conv(h, true, 256);
            reference = run(conv, {256}, true);
        }
        {
            Zita conv(h, 64, true);
            if (!conv.ok)
            {
                state.SkipWithError("zita-convolver refused the configuration");
                return;
            }
            zita = run(conv, blocks, false);
            state.counters["zita_still_processing"] = conv.proc.state() == Convproc::ST_PROC;
        }
    }
    reportPair(state, ours, zita, 0);
    double worst = 0, peak = 0;
    size_t differing = 0;
    for (size_t i = 0; i < ours.outputL.size() && i < reference.outputL.size(); ++i)
    {
        const double d = std::fabs(double(ours.outputL[i]) - double(reference.outputL[i]));
        worst = std::max(worst, d);
        peak = std::max(peak, double(std::fabs(reference.outputL[i])));
        differing += d != 0.0;
    }
    state.counters["ours_vs_pow2_max_diff_rel"] = peak > 0 ? worst / peak : 0;
    state.counters["ours_vs_pow2_samples_differing"] = double(differing);
    state.counters["zita_added_latency"] = 64;
    state.SetLabel(blocks.size() > 1 ? "mixed" : std::to_string(blocks[0]));
}
} // namespace

BENCHMARK(BM_PowerOfTwo)
    ->ArgsProduct({{1, 5, 20}, {64, 256, 1024, 4096}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OddBlocks)
    ->ArgsProduct({{5}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
