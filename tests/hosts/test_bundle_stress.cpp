// Every built bundle driven as a busy host drives it. The audio thread runs 32-sample blocks with
// automation of every parameter on every block, tempo jumps and bypass toggles; meanwhile the main
// thread loads a state every 2 ms and sets values through the controller. Under ThreadSanitizer this
// finds races; in the plain build the audio thread's allocations, frees, locks and waits inside
// process are counted (none is allowed), and the worst process call is reported with and without
// the state loads. The second test feeds every bundle ugly input at rates from 8 kHz to 384 kHz.

#include "tests/hosts/BundleList.h"
#include "tests/plugin/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace ZhTest;
namespace Counter = ZhTest::AudioThreadCounter;

namespace
{
constexpr double kRate = 48000.0;
constexpr int32 kBlock = 32;
constexpr double kTempos[] = {120.0, 30.0, 240.0, 10.0, 90.0, 300.0};
constexpr int kBlocksPerTempo = 48;
constexpr int kBlocksPerBypassFlip = 200;

double seconds(const char* variable, double fallback)
{
    const char* text = std::getenv(variable);
    const double v = text ? std::atof(text) : 0.0;
    return v > 0.0 ? v : fallback;
}

// The audio thread's side: blocks until told to stop, with the worst call and whether any output
// sample was not finite.
class AudioLoop
{
public:
    AudioLoop(RunningPlugin& p, unsigned seed)
        : p(p), rng(seed), left(kBlock), right(kBlock), outL(kBlock), outR(kBlock)
    {
        context.state =
            ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = kRate;
    }

    void run(const std::atomic<bool>& stop)
    {
        Counter::open();
        Counter::close();
        std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
        std::uniform_real_distribution<double> value(0.0, 1.0);
        do
        {
            for (int i = 0; i < kBlock; ++i)
            {
                left[size_t(i)] = sample(rng);
                right[size_t(i)] = sample(rng);
            }
            ParameterChanges changes;
            for (ParamID id : p.automatable)
                changes.add(id, int32(block % kBlock), value(rng));
            if (p.bypass != kNoParamId && block % kBlocksPerBypassFlip == 0)
                changes.add(p.bypass, 0, (block / kBlocksPerBypassFlip) % 2 == 1 ? 1.0 : 0.0);
            context.tempo = kTempos[(block / kBlocksPerTempo) % std::size(kTempos)];
            context.projectTimeSamples = block * kBlock;
            context.projectTimeMusic = double(block * kBlock) * context.tempo / (60.0 * kRate);
            float* in[2] = {left.data(), right.data()};
            float* out[2] = {outL.data(), outR.data()};

            const auto start = std::chrono::steady_clock::now();
            Counter::open();
            p.plugin.processStereo(in, out, kBlock, &changes, nullptr, &context);
            Counter::close();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            worstUs = std::max(worstUs, us);
            ++histogram[std::min<size_t>(size_t(us), histogram.size() - 1)];
            for (int i = 0; i < kBlock; ++i)
                finite = finite && std::isfinite(outL[size_t(i)]) && std::isfinite(outR[size_t(i)]);
            ++block;
        } while (!stop.load());
    }

    RunningPlugin& p;
    std::mt19937 rng;
    std::vector<float> left, right, outL, outR;
    ProcessContext context{};
    long block = 0;
    double worstUs = 0.0;
    // Calls per whole microsecond, the last bucket for all longer ones.
    std::vector<long> histogram = std::vector<long>(100000, 0);
    bool finite = true;

    // The duration that all but one call in a thousand stayed under: the machine's own hiccups
    // (other processes on a shared machine) show in the worst call, rarely here.
    double percentileUs(double fraction) const
    {
        const long wanted = long(std::ceil(fraction * double(block)));
        long seen = 0;
        for (size_t us = 0; us < histogram.size(); ++us)
            if ((seen += histogram[us]) >= wanted) return double(us + 1);
        return worstUs;
    }
};

struct Phase
{
    double worstUs = 0.0;
    double p999Us = 0.0;
    Counter::Counts counts;
    long blocks = 0;
};

// Runs the audio loop for the given time; with `loads`, the main thread meanwhile alternates the two
// states every 2 ms and sets a value through the controller between loads.
Phase runPhase(RunningPlugin& p, double duration, const std::vector<char>* states, unsigned seed)
{
    Counter::clear();
    AudioLoop loop(p, seed);
    std::atomic<bool> stop{false};
    std::thread audio([&] { loop.run(stop); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(duration);
    std::mt19937 rng(seed + 1);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
    {
        if (states)
        {
            EXPECT_TRUE(p.loadState(states[i % 2]));
            if (!p.automatable.empty())
                p.plugin.controller->setParamNormalized(p.automatable[size_t(i) % p.automatable.size()],
                                                        value(rng));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(loop.finite) << "clean input gave a non-finite output";
    return {loop.worstUs, loop.percentileUs(0.999), Counter::counts(), loop.block};
}

class EveryBundle : public ::testing::TestWithParam<BundleEntry>
{
};

std::string bundleName(const ::testing::TestParamInfo<BundleEntry>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(EveryBundle, StateLoadsWhileAudioRuns)
{
    RunningPlugin p(GetParam(), kRate, kBlock);
    ASSERT_TRUE(p.ok) << p.error;
    const std::vector<char> stateA = p.saveState();
    ASSERT_FALSE(stateA.empty());
    // A second state: the values a few automated blocks leave behind.
    runPhase(p, 0.05, nullptr, 7);
    const std::vector<char> states[2] = {stateA, p.saveState()};

    const double total = seconds("ZH_STRESS_SECONDS", 1.5);
    const Phase quiet = runPhase(p, total / 3, nullptr, 11);
    const Phase loaded = runPhase(p, 2 * total / 3, states, 13);
    const double blockUs = 1e6 * kBlock / kRate;
    std::printf(
        "[ figures  ] %-9s process call at %d samples (%.0f us), worst / 99.9%%: %.0f / %.0f us quiet, "
        "%.0f / %.0f us with state loads (%ld + %ld blocks)\n",
        GetParam().name.c_str(), kBlock, blockUs, quiet.worstUs, quiet.p999Us, loaded.worstUs, loaded.p999Us,
        quiet.blocks, loaded.blocks);
    EXPECT_GT(loaded.blocks, 0);
    if (Counter::available())
    {
        for (const Phase* phase : {&quiet, &loaded})
        {
            EXPECT_EQ(phase->counts.allocations, 0) << "allocations or frees on the audio thread";
            EXPECT_EQ(phase->counts.locks, 0) << "locks on the audio thread";
            EXPECT_EQ(phase->counts.waits, 0) << "waits on the audio thread";
        }
    }
}

namespace
{
enum class Ugly
{
    NaN,
    PlusInf,
    MinusInf,
    Denormal,
    PlusHuge,
    MinusHuge
};
struct UglyCase
{
    Ugly kind;
    const char* name;
};
constexpr UglyCase kUglyCases[] = {{Ugly::NaN, "NaN"},        {Ugly::PlusInf, "+Inf"},
                                   {Ugly::MinusInf, "-Inf"},  {Ugly::Denormal, "denormals"},
                                   {Ugly::PlusHuge, "+1e30"}, {Ugly::MinusHuge, "-1e30"}};
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer pass keeps to the lower rates: 384 kHz there costs more time than it finds.
constexpr double kUglyRates[] = {8000.0, 44100.0};
#else
constexpr double kUglyRates[] = {8000.0, 44100.0, 384000.0};
#endif
constexpr int32 kUglyBlock = 256;
// Long enough for every bundle's tail after a burst (the longest: a delay loop at the default time).
constexpr double kSettleSeconds = 1.5;
constexpr double kMeasureSeconds = 0.25;

float uglySample(Ugly kind, int i)
{
    switch (kind)
    {
    case Ugly::NaN:
        return std::numeric_limits<float>::quiet_NaN();
    case Ugly::PlusInf:
        return std::numeric_limits<float>::infinity();
    case Ugly::MinusInf:
        return -std::numeric_limits<float>::infinity();
    case Ugly::Denormal:
        return (i % 2 ? 1.0f : -1.0f) * 1e-40f;
    case Ugly::PlusHuge:
        return 1e30f;
    case Ugly::MinusHuge:
        return -1e30f;
    }
    return 0.0f;
}

// The output's peak and RMS over the measured stretch after the settle time, feeding a quiet sine;
// with `burst`, one block of the ugly input goes in first. Also whether every output was finite.
struct Heard
{
    double peak = 0.0;
    double rms = 0.0;
    bool finite = true;
};

Heard listen(RunningPlugin& p, double rate, const Ugly* burst)
{
    Heard h;
    std::vector<float> l(kUglyBlock), r(kUglyBlock), ol(kUglyBlock), orr(kUglyBlock);
    const long settle = long(kSettleSeconds * rate), measure = long(kMeasureSeconds * rate);
    double sum = 0.0;
    long counted = 0;
    for (long pos = 0; pos < settle + measure; pos += kUglyBlock)
    {
        for (int i = 0; i < kUglyBlock; ++i)
        {
            const float s = 0.25f * float(std::sin(2.0 * M_PI * 440.0 * double(pos + i) / rate));
            l[size_t(i)] = burst && pos == 0 ? uglySample(*burst, i) : s;
            r[size_t(i)] = burst && pos == 0 ? uglySample(*burst, i + 1) : s;
        }
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        p.plugin.processStereo(in, out, kUglyBlock);
        for (int i = 0; i < kUglyBlock; ++i)
        {
            h.finite = h.finite && std::isfinite(ol[size_t(i)]) && std::isfinite(orr[size_t(i)]);
            if (pos + i < settle) continue;
            const double v = std::max(std::fabs(double(ol[size_t(i)])), std::fabs(double(orr[size_t(i)])));
            h.peak = std::max(h.peak, v);
            sum += v * v;
            ++counted;
        }
    }
    h.rms = counted ? std::sqrt(sum / double(counted)) : 0.0;
    return h;
}
} // namespace

// After any input the output is finite throughout and, once the effect's latency and tail have
// passed, sounds as it does for an instance that never saw an ugly block (not muted, not stuck loud):
// within a factor of two of its peak and RMS. One instance meets the cases one after the other, so
// each must also leave nothing behind for the next.
TEST_P(EveryBundle, UglyInputNeverSticks)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the race pass runs the stress test only";
#endif
    for (double rate : kUglyRates)
    {
        RunningPlugin twin(GetParam(), rate, kUglyBlock);
        ASSERT_TRUE(twin.ok) << twin.error;
        RunningPlugin p(GetParam(), rate, kUglyBlock);
        ASSERT_TRUE(p.ok) << p.error;
        for (const UglyCase& c : kUglyCases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            // The twin hears the same stretch in lock-step, so modulated effects (a phaser's notch
            // sweeping across the sine) are compared at the same phase of their sweep.
            const Heard clean = listen(twin, rate, nullptr);
            ASSERT_TRUE(clean.finite);
            const Heard heard = listen(p, rate, &c.kind);
            EXPECT_TRUE(heard.finite);
            EXPECT_LE(heard.peak, 2.0 * clean.peak + 1e-6);
            EXPECT_GE(heard.rms, 0.5 * clean.rms - 1e-6);
            EXPECT_LE(heard.rms, 2.0 * clean.rms + 1e-6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bundles, EveryBundle, ::testing::ValuesIn(builtBundles()), bundleName);

// The counter itself: it sees this thread's calls inside the window only.
TEST(AudioThreadCounter, SeesTheCountedThreadOnly)
{
    if (!Counter::available()) GTEST_SKIP() << "the sanitizer runtime owns the entry points";
    Counter::clear();
    Counter::open();
    std::vector<int>* v = new std::vector<int>(100);
    delete v;
    std::this_thread::yield();
    std::thread([] { delete new int(1); }).join();
    Counter::close();
    const Counter::Counts inside = Counter::counts();
    EXPECT_GE(inside.allocations, 2);
    EXPECT_GE(inside.waits, 1);
    delete new int(2);
    EXPECT_EQ(Counter::counts().allocations, inside.allocations);
}
