// The partitioned convolver, alone and as the engine pairs it (zero-latency head, latency-mode tail),
// against scipy's direct convolution.
#include "effects/convolution/FFTConvolve.h"
#include "tests/convolution/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>

namespace
{
constexpr float kScale = 0.04988156f;
constexpr int kHeadFft = 2048;
constexpr int kTailFft = 16384;
constexpr int kHeadLength = 16384;

std::vector<float> noise(size_t n, unsigned seed, float amp = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amp, amp);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

// Head and tail as the engine pairs them; `blocks` cycles through the given host block sizes.
struct TwoStage
{
    std::unique_ptr<CImp_FFTConvolve> head, tail;
    bool tailActive = false;
    std::vector<float> tl, tr;

    TwoStage(const std::vector<float>& l, const std::vector<float>& r, bool threaded)
    {
        const int length = int(l.size());
        float* data[2] = {const_cast<float*>(l.data()), const_cast<float*>(r.data())};
        head = std::make_unique<CImp_FFTConvolve>(kHeadFft, nullptr, 0, false);
        tail = std::make_unique<CImp_FFTConvolve>(kTailFft, nullptr, 0, threaded);
        EXPECT_TRUE(head->createSliceData(std::min(length, kHeadLength), data));
        if (length > kHeadLength)
        {
            float* rest[2] = {data[0] + kHeadLength, data[1] + kHeadLength};
            EXPECT_TRUE(tail->createSliceData(length - kHeadLength, rest));
            tailActive = true;
        }
    }

    void process(const float* il, const float* ir, float* ol, float* orr, int n)
    {
        head->processReplace(il, ir, ol, orr, n, true);
        if (!tailActive) return;
        tl.resize(size_t(n));
        tr.resize(size_t(n));
        tail->processReplace(il, ir, tl.data(), tr.data(), n, false);
        for (int i = 0; i < n; ++i)
        {
            ol[i] += tl[i];
            orr[i] += tr[i];
        }
    }
};

// Runs planar stereo through the pair in host blocks cycling over `blocks`; returns interleaved output.
std::vector<float> runTwoStage(TwoStage& conv, const std::vector<float>& xl, const std::vector<float>& xr,
                               const std::vector<int>& blocks, const std::function<void(int)>& perCall = {})
{
    std::vector<float> ol(xl.size()), orr(xl.size()), out;
    size_t pos = 0;
    int call = 0;
    while (pos < xl.size())
    {
        const int n = int(std::min<size_t>(size_t(blocks[size_t(call) % blocks.size()]), xl.size() - pos));
        if (perCall) perCall(call);
        conv.process(&xl[pos], &xr[pos], &ol[pos], &orr[pos], n);
        pos += size_t(n);
        ++call;
    }
    out.reserve(2 * xl.size());
    for (size_t i = 0; i < xl.size(); ++i)
    {
        out.push_back(ol[i]);
        out.push_back(orr[i]);
    }
    return out;
}

std::vector<float> interleave(const std::vector<float>& l, const std::vector<float>& r)
{
    std::vector<float> v;
    for (size_t i = 0; i < l.size(); ++i)
    {
        v.push_back(l[i]);
        v.push_back(r[i]);
    }
    return v;
}

class ConvolverReference : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new std::string(ConvTest::makeTempDir("conv"));
        hl = new std::vector<float>(noise(40000, 1, 0.5f));
        hr = new std::vector<float>(noise(40000, 2, 0.5f));
        xl = new std::vector<float>(noise(70000, 3));
        xr = new std::vector<float>(noise(70000, 4));
        ASSERT_TRUE(ConvTest::writeFloats(*dir + "/h.f32", interleave(*hl, *hr)));
        ASSERT_TRUE(ConvTest::writeFloats(*dir + "/x.f32", interleave(*xl, *xr)));
        ASSERT_TRUE(ConvTest::run({ZH_PYTHON, std::string(ZH_TEST_DIR) + "/conv_reference.py",
                                   *dir + "/h.f32", *dir + "/x.f32", *dir + "/y.f32", "0.04988156"}));
        reference = new std::vector<float>(ConvTest::readFloats(*dir + "/y.f32"));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        delete hl;
        delete hr;
        delete xl;
        delete xr;
        delete reference;
    }
    static std::string* dir;
    static std::vector<float>*hl, *hr, *xl, *xr, *reference;
};
std::string* ConvolverReference::dir = nullptr;
std::vector<float>*ConvolverReference::hl, *ConvolverReference::hr, *ConvolverReference::xl,
    *ConvolverReference::xr, *ConvolverReference::reference;

// A random 40,000-sample stereo response in host blocks of 1, 37, 512 and 4096, worker on and off:
// equal to direct convolution within 1e-5 of the peak, with no delay.
TEST_F(ConvolverReference, MatchesScipyAtEveryBlockSizeWithAndWithoutWorker)
{
    ASSERT_EQ(reference->size(), 2 * xl->size());
    float peak = 0;
    for (float v : *reference)
        peak = std::max(peak, std::fabs(v));
    for (bool threaded : {false, true})
        for (int block : {1, 37, 512, 4096})
        {
            SCOPED_TRACE(::testing::Message() << "block " << block << " threaded " << threaded);
            TwoStage conv(*hl, *hr, threaded);
            EXPECT_EQ(conv.tail->isThreaded(), threaded);
            const std::vector<float> out = runTwoStage(conv, *xl, *xr, {block});
            double worst = 0;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max(worst, double(std::fabs(out[i] - (*reference)[i])));
            EXPECT_LT(worst, 1e-5 * peak);
        }
}

// Switching the worker on and off between calls changes no sample: each period's products are done
// wholly by one side, in the same order.
TEST_F(ConvolverReference, ThreadingSwitchesMidStreamAreSeamless)
{
    std::vector<float> xl2(xl->begin(), xl->begin() + 60000), xr2(xr->begin(), xr->begin() + 60000);
    TwoStage plain(*hl, *hr, false);
    const std::vector<float> expected = runTwoStage(plain, xl2, xr2, {333});
    TwoStage toggled(*hl, *hr, true);
    const std::vector<float> out = runTwoStage(
        toggled, xl2, xr2, {333}, [&](int call) { toggled.tail->setThreaded((call / 7) % 2 == 0); });
    EXPECT_TRUE(toggled.tail->hasWorker());
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], expected[i]) << i;
}

TEST(Convolver, UnitImpulseZeroLatencyAndLatencyMode)
{
    std::vector<float> one(1, 1.0f);
    float* data[2] = {one.data(), one.data()};
    const std::vector<float> x = noise(5000, 9);
    for (bool zeroLatency : {true, false})
        for (int block : {1, 100, 1024, 3000}) // 3000 > P: cut into P-sized chunks
        {
            SCOPED_TRACE(::testing::Message() << "zero latency " << zeroLatency << " block " << block);
            CImp_FFTConvolve conv(2048, data, 1, false);
            EXPECT_EQ(conv.getPartitionCount(), 1);
            std::vector<float> ol(x.size()), orr(x.size());
            for (size_t pos = 0; pos < x.size(); pos += size_t(block))
            {
                const int n = int(std::min<size_t>(size_t(block), x.size() - pos));
                conv.processReplace(&x[pos], &x[pos], &ol[pos], &orr[pos], n, zeroLatency);
            }
            const size_t delay = zeroLatency ? 0 : 2048;
            for (size_t i = 0; i < x.size(); ++i)
            {
                const float want = i >= delay ? x[i - delay] * kScale : 0.0f;
                ASSERT_NEAR(ol[i], want, 1e-6) << i;
                ASSERT_NEAR(orr[i], want, 1e-6) << i;
            }
        }
}

TEST(Convolver, WithoutResponseItPassesAudioThrough)
{
    CImp_FFTConvolve conv(2048, nullptr, 0, false);
    EXPECT_TRUE(conv.isReady());
    EXPECT_EQ(conv.getPartitionCount(), 0);
    const std::vector<float> x = noise(3000, 5);
    std::vector<float> ol(3000), orr(3000);
    conv.processReplace(x.data(), x.data(), ol.data(), orr.data(), 3000, true);
    EXPECT_EQ(ol, x);
    EXPECT_EQ(orr, x);
    // freeing the response returns it to pass-through
    std::vector<float> h = noise(1500, 6);
    float* data[2] = {h.data(), h.data()};
    ASSERT_TRUE(conv.createSliceData(1500, data));
    EXPECT_EQ(conv.getPartitionCount(), 2); // 1500 is not a multiple of 1024: the last partition is padded
    conv.freeSliceData();
    conv.processReplace(x.data(), x.data(), ol.data(), orr.data(), 3000, true);
    EXPECT_EQ(ol, x);
}

// Splitting the same input differently changes only rounding (the sub-block products are summed in
// float), never timing; the tail, worked once per partition, is identical.
TEST(Convolver, BlockSizesAgreeToRounding)
{
    const std::vector<float> hl = noise(20000, 7, 0.5f), hr = noise(20000, 8, 0.5f);
    const std::vector<float> xl = noise(40000, 10), xr = noise(40000, 11);
    TwoStage a(hl, hr, false), b(hl, hr, false);
    const std::vector<float> pow2 = runTwoStage(a, xl, xr, {256});
    const std::vector<float> mixed = runTwoStage(b, xl, xr, {37, 100, 333, 1, 4096, 7});
    float peak = 0, worst = 0;
    for (size_t i = 0; i < pow2.size(); ++i)
    {
        peak = std::max(peak, std::fabs(pow2[i]));
        worst = std::max(worst, std::fabs(pow2[i] - mixed[i]));
    }
    EXPECT_LT(worst, 2e-6f * peak);
}
// Holds the tail worker at one point of its loop (woken, or holding a claimed pass) so that a test can
// make it late at will.
struct WorkerGate
{
    bool holdClaimed = false;            // hold inside a claimed pass rather than before claiming
    std::atomic<bool> open{false};
    std::atomic<int> arrivals{0};
    std::atomic<int> sleepMicros{0};     // instead of holding: be this late every time

    static void hook(void* data, bool claimed)
    {
        auto* g = static_cast<WorkerGate*>(data);
        if (claimed != g->holdClaimed) return;
        g->arrivals.fetch_add(1);
        if (const int us = g->sleepMicros.load())
        {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
            return;
        }
        while (!g->open.load())
            std::this_thread::yield();
    }
    void waitForArrival() const
    {
        while (arrivals.load() == 0)
            std::this_thread::yield();
    }
};

// One latency-mode convolver, as the engine's tail, with small partitions so many boundaries pass.
struct TailOnly
{
    static constexpr int kFft = 2048; // P = 1024
    std::unique_ptr<CImp_FFTConvolve> conv;
    TailOnly(const std::vector<float>& l, const std::vector<float>& r, bool threaded, WorkerGate* gate = nullptr)
    {
        conv = std::make_unique<CImp_FFTConvolve>(kFft, nullptr, 0, threaded);
        if (gate) conv->setWorkerHook(&WorkerGate::hook, gate);
        float* data[2] = {const_cast<float*>(l.data()), const_cast<float*>(r.data())};
        EXPECT_TRUE(conv->createSliceData(int(l.size()), data));
    }
    void run(const std::vector<float>& xl, const std::vector<float>& xr, std::vector<float>& ol,
             std::vector<float>& orr, size_t from, size_t to, int block)
    {
        for (size_t pos = from; pos < to; pos += size_t(block))
        {
            const int n = int(std::min<size_t>(size_t(block), to - pos));
            conv->processReplace(&xl[pos], &xr[pos], &ol[pos], &orr[pos], n, false);
        }
    }
};

// However late the worker is (never in time, so the audio thread takes every pass back; slow inside its
// passes, so the audio thread waits; late now and then), the output is the unthreaded output, bit for bit.
TEST(ConvolverWorker, LateWorkerChangesNoSample)
{
    const std::vector<float> hl = noise(5000, 21, 0.5f), hr = noise(5000, 22, 0.5f);
    const std::vector<float> xl = noise(30000, 23), xr = noise(30000, 24);
    std::vector<float> el(xl.size()), er(xl.size());
    TailOnly plain(hl, hr, false);
    plain.run(xl, xr, el, er, 0, xl.size(), 333);
    struct Case
    {
        const char* name;
        bool holdClaimed;
        int sleepMicros;
    };
    for (const Case& c : {Case{"never claims in time", false, 0}, Case{"slow inside its passes", true, 2000},
                          Case{"late to wake", false, 700}})
    {
        SCOPED_TRACE(c.name);
        WorkerGate gate;
        gate.holdClaimed = c.holdClaimed;
        gate.sleepMicros = c.sleepMicros;
        std::vector<float> ol(xl.size()), orr(xl.size());
        {
            TailOnly late(hl, hr, true, &gate);
            // Past the first boundary, then on only once the worker has surely woken.
            late.run(xl, xr, ol, orr, 0, 1536, 333);
            gate.waitForArrival();
            late.run(xl, xr, ol, orr, 1536, xl.size(), 333);
            if (c.sleepMicros == 0)
            {
                EXPECT_GT(late.conv->getLatePasses(), 20);
            }
            gate.open = true;
        }
        EXPECT_GT(gate.arrivals.load(), 0);
        for (size_t i = 0; i < xl.size(); ++i)
        {
            ASSERT_EQ(ol[i], el[i]) << i;
            ASSERT_EQ(orr[i], er[i]) << i;
        }
    }
}

// A reset (a host's flush) that comes while the worker is between claiming and finishing a pass, or
// before it has claimed one, silences the same history at the same moment as without the worker.
TEST(ConvolverWorker, ResetDuringAWorkerPassMatchesUnthreaded)
{
    const std::vector<float> hl = noise(5000, 31, 0.5f), hr = noise(5000, 32, 0.5f);
    const std::vector<float> xl = noise(12000, 33), xr = noise(12000, 34);
    const size_t resetAt = 1536; // half a partition after the first boundary, where a pass is queued
    for (bool holdClaimed : {false, true})
    {
        SCOPED_TRACE(holdClaimed ? "worker inside its pass" : "worker not yet claimed");
        std::vector<float> el(xl.size()), er(xl.size()), ol(xl.size()), orr(xl.size());
        TailOnly plain(hl, hr, false);
        plain.run(xl, xr, el, er, 0, resetAt, 256);
        plain.conv->clearBuffer();
        plain.run(xl, xr, el, er, resetAt, xl.size(), 256);

        WorkerGate gate;
        gate.holdClaimed = holdClaimed;
        TailOnly threaded(hl, hr, true, &gate);
        threaded.run(xl, xr, ol, orr, 0, resetAt, 256);
        gate.waitForArrival();
        threaded.conv->clearBuffer();
        gate.open = true;
        threaded.run(xl, xr, ol, orr, resetAt, xl.size(), 256);
        for (size_t i = 0; i < xl.size(); ++i)
        {
            ASSERT_EQ(ol[i], el[i]) << i;
            ASSERT_EQ(orr[i], er[i]) << i;
        }
    }
}
} // namespace
