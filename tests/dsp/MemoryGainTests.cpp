// Audio memory, block helpers, smoothed gain and cross-fader against their closed forms.

#include "dsp/BufferMath.h"
#include "dsp/CrossFader.h"
#include "dsp/Gain.h"
#include "dsp/Memory.h"
#include "tests/dsp/NoAllocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace DSP;

TEST(DspMemory, AlignedBlocksAndBuffers)
{
    void* p = MEMORY::aligned_malloc(100, 16);
    ASSERT_NE(p, nullptr);
    // A 16-byte boundary is what the vector code relies on, so the address itself is tested, not
    // only that it is non-null.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    MEMORY::aligned_free(p);
    // 24 is not a power of two, so the request is refused with a null pointer rather than rounded
    // to a usable alignment.
    EXPECT_EQ(MEMORY::aligned_malloc(100, 24), nullptr);
    // Alignments 0 and 1 ask for nothing special and must still give a block that aligned_free
    // accepts.
    for (long alignment : {0L, 1L, 64L})
    {
        void* q = MEMORY::aligned_malloc(10, alignment);
        ASSERT_NE(q, nullptr) << alignment;
        MEMORY::aligned_free(q); // ASan checks that the stored start is the heap block
    }
    MEMORY::aligned_free(nullptr);

    float* buffer = MEMORY::getEmptyBufferFloat(8);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffer[i], 0.0f);
    MEMORY::getEmptyBufferFloat(buffer, 0); // frees the old one
    EXPECT_EQ(buffer, nullptr);
    MEMORY::getEmptyBufferFloat(buffer, 5);
    ASSERT_NE(buffer, nullptr);
    MEMORY::freeBuffer(buffer);
    MEMORY::freeBuffer(nullptr);

    void* block = MEMORY::resizeDSPMemory(nullptr, 64);
    ASSERT_NE(block, nullptr);
    // The returned pointer replaces the old one, which must not be used or freed after the resize.
    block = MEMORY::resizeDSPMemory(block, 128);
    ASSERT_NE(block, nullptr);
    MEMORY::freeDSPMemory(block);
}

TEST(DspMemory, FloatBufferIsReferenceCounted)
{
    // A buffer of size 0 has no storage, so clear() has to cope with a null data pointer.
    auto* empty = new MEMORY::CFloatBuffer(0);
    EXPECT_EQ(empty->getData(), nullptr);
    EXPECT_EQ(empty->getSize(), 0);
    empty->clear();
    // A new buffer already holds one reference, so a single releaseRef() without any addRef() is
    // the last one and returns true.
    EXPECT_TRUE(empty->releaseRef());

    auto* buffer = new MEMORY::CFloatBuffer(33);
    ASSERT_NE(buffer->getData(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->getData()) % 16, 0u);
    EXPECT_EQ(buffer->getSize(), 33);
    // 33 is one more than a multiple of four, so index 32 lies past the last full group of four
    // floats and shows that the tail is zeroed too.
    EXPECT_EQ(buffer->getData()[32], 0.0f);
    buffer->addRef();
    EXPECT_FALSE(buffer->releaseRef());
    EXPECT_TRUE(buffer->releaseRef()); // deleted here; ASan would report a leak otherwise
}

TEST(DspBufferMath, PeaksAndCopy)
{
    float block[] = {-0.8f, 0.3f, 0.1f};
    // getAbsMax compares magnitudes, so -0.8 wins as 0.8, while getMax compares signed values and
    // finds 0.3.
    EXPECT_EQ(Analyse::getAbsMax(block, 3), 0.8f);
    EXPECT_EQ(Analyse::getMax(block, 3), 0.3f);
    // An empty block returns the search's start value of -99.
    EXPECT_EQ(Analyse::getMax(block, 0), -99.0f);

    float l[3] = {1, 2, 3}, r[3] = {4, 5, 6}, dl[3] = {}, dr[3] = {};
    float* src[2] = {l, r};
    float* dst[2] = {dl, dr};
    BufferMath::copyStereoBuffer(dst, src, 3);
    EXPECT_EQ(dl[2], 3.0f);
    EXPECT_EQ(dr[0], 4.0f);
}

namespace
{
struct Stereo
{
    explicit Stereo(size_t n, float l = 1.0f, float r = -1.0f) : left(n, l), right(n, r) {}
    // The pointers are taken afresh on each call, so a copied Stereo hands out its own vectors.
    // They stay valid only while the object lives and its vectors are not resized.
    float** pair()
    {
        ptr[0] = left.data();
        ptr[1] = right.data();
        return ptr;
    }
    std::vector<float> left, right;
    float* ptr[2];
};
} // namespace

TEST(DspGain, NewGainPassesAudioAndReportsZeroStatistics)
{
    CGain gain;
    float l, r;
    gain.getAbsMax(l, r);
    EXPECT_EQ(l + r, 0.0f);
    Stereo s(16, 0.25f, -0.5f);
    gain.processReplaceMinMax(s.pair(), 16);
    EXPECT_EQ(s.left[15], 0.25f);
    gain.getAbsMax(l, r);
    EXPECT_EQ(l, 0.25f);
    EXPECT_EQ(r, 0.0f); // the right channel never went above 0
    // The minimum is reported as a magnitude: the right channel's lowest sample, -0.5, reads as
    // 0.5, and the left, which never went below 0, reads as 0.
    gain.getAbsMin(l, r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.5f);
    gain.resetMinMax();
    gain.getAbsMin(l, r);
    EXPECT_EQ(r, 0.0f);
}

// The one-pole path against its closed form g_k = t + (g0 - t) x 0.995^k, and the switch to the exact
// target once a block starts within 1e-4.
TEST(DspGain, SmoothingFollowsTheClosedForm)
{
    CGain gain;
    gain.setGainCoeff(0.5f);
    Stereo s(1, 1.0f, 1.0f);
    gain.processReplace(s.pair(), 1);
    // One step from 1 towards 0.5 gives 0.5 + 0.5 x 0.995 = 0.9975, so the gain moves before the
    // first sample is multiplied.
    EXPECT_FLOAT_EQ(s.left[0], 0.9975f);

    long frames = 1;
    double worst = 0.0;
    // Blocks of one frame with input 1 make each output equal to the gain at that step. The
    // distance 0.5 x 0.995^k first falls below 1e-4 at k = 1700, which is the frame count expected
    // after the loop.
    while (std::fabs(gain.getCurrentGain() - 0.5) >= 1e-4)
    {
        Stereo one(1, 1.0f, 1.0f);
        gain.processReplaceMinMax(one.pair(), 1);
        ++frames;
        worst = std::max(worst, std::fabs(one.left[0] - (0.5 + 0.5 * std::pow(0.995, frames))));
    }
    EXPECT_LT(worst, 2e-6);
    EXPECT_NEAR(frames, 1700, 2);
    Stereo block(64, 0.8f, -0.6f);
    gain.processReplaceMinMax(block.pair(), 64);
    // This block starts within 1e-4 of the target, so even its first sample uses exactly 0.5, and
    // exact equality holds.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block.left[i], 0.4f);
    float l, r;
    gain.getAbsMin(l, r);
    EXPECT_EQ(r, 0.3f);

    gain.setGainCoeff(2.0f);
    // reset() jumps to the target. Without it the first sample would be about 2 - 1.5 x 0.995 =
    // 0.5075.
    gain.reset();
    Stereo after(4, 1.0f, 1.0f);
    gain.processReplace(after.pair(), 4);
    EXPECT_EQ(after.left[0], 2.0f);
}

TEST(DspCrossFader, SettledAndMovingMixesMatchClosedForms)
{
    CCrossFader fader;
    Stereo wet(8, 1.0f, 1.0f), dry(8, 10.0f, 10.0f);
    fader.processReplace_FXMix(wet.pair(), dry.pair(), 8); // default 1: wet only
    EXPECT_EQ(wet.left[7], 1.0f);

    // At position 0.25 the wet gain is 2 x 0.25 = 0.5 and the dry gain stays at 1, so the mix is
    // 0.5 x 1 + 1 x 10 = 10.5.
    const struct
    {
        float position, wetGain, dryGain;
    } settled[] = {{0.0f, 0.0f, 1.0f}, {0.25f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f}, {0.75f, 1.0f, 0.5f}};
    for (const auto& c : settled)
    {
        CCrossFader f;
        f.setCrossFade(c.position);
        Stereo w(2, 1.0f, 1.0f), d(2, 10.0f, 10.0f);
        // 4000 blocks of 2 frames are 8000 steps, and 0.995^8000 is far below float precision.
        // Silent buffers are used because the mix overwrites its first argument and w must still
        // hold 1.
        for (int i = 0; i < 4000; ++i) // settle
        {
            Stereo w2(2, 0, 0), d2(2, 0, 0);
            f.processReplace_FXMix(w2.pair(), d2.pair(), 2);
        }
        f.processReplace_FXMix(w.pair(), d.pair(), 2);
        EXPECT_FLOAT_EQ(w.left[1], c.wetGain * 1.0f + c.dryGain * 10.0f) << c.position;
    }

    // Moving from 1 to 0: c_k = 0.995^k; wet gain min(1, 2c), dry gain min(1, 2(1 - c)).
    CCrossFader moving;
    moving.setCrossFade(0.0f);
    Stereo w(400, 1.0f, 1.0f), d(400, 10.0f, 10.0f);
    moving.processReplace_FXMix(w.pair(), d.pair(), 400);
    // Sample k - 1 has seen k steps: at k = 1, c = 0.995 and the mix is 1 + 10 x 0.01 = 1.1. The
    // wet gain starts to fall once c drops below 0.5, at k = 139, so the samples cover both sides
    // of that bend.
    for (int k = 1; k <= 400; k += 37)
    {
        const double c = std::pow(0.995, k);
        const double want = std::min(1.0, 2 * c) + 10.0 * std::min(1.0, 2 * (1 - c));
        EXPECT_NEAR(w.left[k - 1], want, 2e-5) << k;
    }
}

TEST(DspGain, ProcessingAllocatesNothing)
{
    CGain gain;
    CCrossFader fader;
    Stereo a(512), b(512);
    gain.setGainCoeff(0.3f);
    fader.setCrossFade(0.4f);
    // The watch starts after the buffers are built, so their allocations are not counted. The gain
    // is still on its way from 1 to 0.3 in both calls below, so it is the smoothing path that gets
    // measured.
    ZhTest::AllocationWatch watch;
    gain.processReplaceMinMax(a.pair(), 512);
    gain.processReplace(a.pair(), 512);
    fader.processReplace_FXMix(a.pair(), b.pair(), 512);
    EXPECT_EQ(watch.count(), 0);
}

// The vector kernels against the plain scans they replace, at every length around the vector widths,
// with the extremes and NaNs placed first, in the vector body and in the tail.
TEST(DspBufferMath, VectorKernelsMatchThePlainScans)
{
    const float nan = std::nanf("");
    for (int n = 1; n <= 19; ++n)
        for (int special = -1; special < n; ++special)
        {
            std::vector<float> x(n);
            for (int i = 0; i < n; ++i)
                x[i] = std::sin(1.7f * float(i) + float(n)) * (i % 3 == 0 ? -2.0f : 1.5f);
            // -7.5 lies beyond the sine's range of -2 to 2, so at even positions it becomes both
            // the minimum and the peak. Odd positions get the NaN.
            if (special >= 0) x[special] = special % 2 ? nan : -7.5f;
            const float gain = 0.75f;

            std::vector<float> expected = x;
            float lo = expected[0] * gain, hi = lo, peak = 0.0f;
            for (float& v : expected)
            {
                v *= gain;
                // A comparison with NaN is false, so a NaN sample leaves lo, hi and the peak as
                // they were. The kernels must keep this rule, which depends on the order of the
                // operands.
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
            for (float v : x)
                peak = std::fabs(v) > peak ? std::fabs(v) : peak;

            std::vector<float> y = x;
            float gotLo, gotHi;
            DSP::BufferMath::scaleMinMax(y.data(), n, gain, gotLo, gotHi);
            // NaN is not equal to itself, so a pair of NaNs has to be accepted separately.
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(y[i] == expected[i] || (std::isnan(y[i]) && std::isnan(expected[i])));
            EXPECT_TRUE(gotLo == lo || (std::isnan(gotLo) && std::isnan(lo))) << n << " " << special;
            EXPECT_TRUE(gotHi == hi || (std::isnan(gotHi) && std::isnan(hi))) << n << " " << special;
            // The peak is taken from the unscaled x, as in the plain scan above.
            EXPECT_EQ(DSP::BufferMath::maxMagnitude(x.data(), n), peak) << n << " " << special;

            std::vector<float> z = x;
            DSP::BufferMath::scale(z.data(), n, gain);
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(z[i] == expected[i] || (std::isnan(z[i]) && std::isnan(expected[i])));
        }
}
