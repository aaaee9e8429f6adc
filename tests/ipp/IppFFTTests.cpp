// The FFT layer against numpy.fft, plus its set-up rules and the planner under concurrent set-ups.

#include "platform/ipp/Ipps.h"
#include "tests/dsp/NoAllocation.h"
#include "tests/dsp/PyCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Owns the buffers of one real transform. The constructor asks for the sizes, allocates, then
// initialises, and status keeps the outcome of the last call made, so callers test it before
// touching spec. After a failed size query all pointers are still null. Do not copy one: both
// copies would free the same memory.
struct RealSetup
{
    explicit RealSetup(int order, int flag = IPP_FFT_NODIV_BY_ANY)
    {
        int specSize = 0, initSize = 0, workSize = 0;
        // The order is the power of two of the length: order 5 is a transform of 32 floats. The
        // sizes come back in bytes, which is why the buffers are taken with the 8u allocator.
        status = ippsFFTGetSize_R_32f(order, flag, ippAlgHintFast, &specSize, &initSize, &workSize);
        if (status != ippStsNoErr) return;
        specMemory = ippsMalloc_8u(specSize);
        work = ippsMalloc_8u(workSize);
        status = ippsFFTInit_R_32f(&spec, order, flag, ippAlgHintFast, specMemory, nullptr);
    }
    // Runs after a failed set-up too, with both pointers null. The spec is not released
    // separately; only the memory it was initialised with is.
    ~RealSetup()
    {
        ippsFree(specMemory);
        ippsFree(work);
    }
    IppStatus status = ippStsNoErr;
    Ipp8u* specMemory = nullptr;
    Ipp8u* work = nullptr;
    FFTSpec_R_32f* spec = nullptr;
};

// The complex counterpart of RealSetup, with the same sequence and ownership. The flag has no
// default here, so each caller names its scaling.
struct ComplexSetup
{
    explicit ComplexSetup(int order, int flag)
    {
        int specSize = 0, initSize = 0, workSize = 0;
        status = ippsFFTGetSize_C_32fc(order, flag, ippAlgHintFast, &specSize, &initSize, &workSize);
        if (status != ippStsNoErr) return;
        specMemory = ippsMalloc_8u(specSize);
        work = ippsMalloc_8u(workSize);
        status = ippsFFTInit_C_32fc(&spec, order, flag, ippAlgHintFast, specMemory, nullptr);
    }
    ~ComplexSetup()
    {
        ippsFree(specMemory);
        ippsFree(work);
    }
    IppStatus status = ippStsNoErr;
    Ipp8u* specMemory = nullptr;
    Ipp8u* work = nullptr;
    FFTSpec_C_32fc* spec = nullptr;
};

// Uniform values in [-1, 1) fixed by the seed: the same seed and length give the same data on
// every run, so a failing case can be repeated.
std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = dist(gen);
    return v;
}

// Floats a packed spectrum of n real samples takes. CCS stores n/2 + 1 full complex values,
// including the zero imaginary parts of DC and Nyquist; Pack and Perm leave those out and fit in
// n. For n = 8 that is 10 against 8, and for n = 1 it is 2 against 1.
int packedFloats(const std::string& layout, int n)
{
    return layout == "CCS" ? 2 * (n / 2 + 1) : n;
}

using RealFn = IppStatus (*)(const Ipp32f*, Ipp32f*, const FFTSpec_R_32f*, Ipp8u*);
using RealInPlaceFn = IppStatus (*)(Ipp32f*, const FFTSpec_R_32f*, Ipp8u*);

// One packed layout with its four entry points, so that a single test body can drive them all. The
// name also goes into the check lines and selects the length in packedFloats.
struct LayoutFns
{
    const char* name;
    RealFn forward;
    RealFn inverse;
    RealInPlaceFn forwardInPlace;
    RealInPlaceFn inverseInPlace;
};

// Each forward transform stands beside the inverse that reads the same layout. A layout added here
// needs a matching case in packedFloats if its spectrum is not n floats long, since every name but
// CCS gets n.
const LayoutFns kLayouts[] = {
    {"Pack", ippsFFTFwd_RToPack_32f, ippsFFTInv_PackToR_32f, ippsFFTFwd_RToPack_32f_I,
     ippsFFTInv_PackToR_32f_I},
    {"Perm", ippsFFTFwd_RToPerm_32f, ippsFFTInv_PermToR_32f, ippsFFTFwd_RToPerm_32f_I,
     ippsFFTInv_PermToR_32f_I},
    {"CCS", ippsFFTFwd_RToCCS_32f, ippsFFTInv_CCSToR_32f, ippsFFTFwd_RToCCS_32f_I, ippsFFTInv_CCSToR_32f_I},
};

// The four scalings: none, 1/n on the forward, 1/n on the inverse, and 1/sqrt(n) on both.
const int kFlags[] = {IPP_FFT_NODIV_BY_ANY, IPP_FFT_DIV_FWD_BY_N, IPP_FFT_DIV_INV_BY_N, IPP_FFT_DIV_BY_SQRTN};

} // namespace

// Every layout, order and flag; aligned, misaligned (one float off) and in-place buffers; with and
// without a work buffer.
TEST(IppFFT, RealTransformsMatchNumpy)
{
    // Collects one line per transform; the comparison happens in the single run at the end of the
    // test.
    ZhTest::PyCheck check;
    // Raised for each input, so no two transforms here share data, yet the sequence is the same on
    // every run.
    unsigned seed = 1;
    for (const LayoutFns& L : kLayouts)
    {
        const std::string layout = L.name;
        // Order 0 is the one-sample transform, where the spectrum is DC alone; order 1 has DC and
        // Nyquist but no complex pair. Order 16 is 65536 samples.
        for (int order : {0, 1, 2, 3, 5, 6, 10, 11, 14, 16})
        {
            for (int flag : kFlags)
            {
                // Orders 14 and 16 run with two of the four flags only.
                if (order > 11 && flag != IPP_FFT_NODIV_BY_ANY && flag != IPP_FFT_DIV_FWD_BY_N) continue;
                RealSetup setup(order, flag);
                ASSERT_EQ(setup.status, ippStsNoErr);
                const int n = 1 << order;
                const int m = packedFloats(layout, n);
                for (int variant = 0; variant < 3; ++variant)
                {
                    // variant 0: aligned; 1: both one float off and no work buffer; 2: in place.
                    const int off = variant == 1 ? 1 : 0;
                    Ipp8u* work = variant == 1 ? nullptr : setup.work;
                    std::vector<float> x = noise(n, seed++);
                    // The allocator returns 64-byte aligned memory, so starting at off = 1 puts
                    // the data 4 bytes past the boundary. The size covers m floats from there,
                    // with two to spare. For CCS, m is already n + 2, so an in-place forward has
                    // room to grow beyond its n input samples.
                    Ipp32f* a = ippsMalloc_32f(m + 2 + off);
                    Ipp32f* b = ippsMalloc_32f(m + 2 + off);
                    ippsZero_32f(a, m + 2 + off);
                    ippsCopy_32f(x.data(), a + off, n);
                    if (variant == 2)
                    {
                        // Passing a without the offset is right because off is 0 in this variant.
                        // The buffer is overwritten, so the check line below takes its input from
                        // x.
                        ASSERT_EQ(L.forwardInPlace(a, setup.spec, work), ippStsNoErr);
                        check.line("rfwd " + layout + " " + std::to_string(n) + " " + std::to_string(flag) +
                                   " " + check.put(x) + " " + check.put(a, m));
                    }
                    else
                    {
                        ASSERT_EQ(L.forward(a + off, b + off, setup.spec, work), ippStsNoErr);
                        check.line("rfwd " + layout + " " + std::to_string(n) + " " + std::to_string(flag) +
                                   " " + check.put(x) + " " + check.put(b + off, m));
                    }
                    // An arbitrary packed spectrum back to the time domain.
                    std::vector<float> spectrum = noise(m, seed++);
                    // For CCS the noise also lands in the imaginary slots of DC and Nyquist
                    // (indices 1 and 9 when n = 8), which are zero in the spectrum of any real
                    // signal. The inverse therefore sees input that no forward transform would
                    // produce.
                    ippsCopy_32f(spectrum.data(), a + off, m);
                    // Taken before the inverse so that the out-of-place branch can prove its
                    // source unchanged.
                    const std::vector<float> before(a + off, a + off + m);
                    if (variant == 2)
                    {
                        ASSERT_EQ(L.inverseInPlace(a, setup.spec, work), ippStsNoErr);
                        check.line("rinv " + layout + " " + std::to_string(n) + " " + std::to_string(flag) +
                                   " " + check.put(spectrum) + " " + check.put(a, n));
                    }
                    else
                    {
                        ASSERT_EQ(L.inverse(a + off, b + off, setup.spec, work), ippStsNoErr);
                        // The source spectrum is left alone although FFTW's inverse destroys its input.
                        EXPECT_EQ(std::vector<float>(a + off, a + off + m), before);
                        check.line("rinv " + layout + " " + std::to_string(n) + " " + std::to_string(flag) +
                                   " " + check.put(spectrum) + " " + check.put(b + off, n));
                    }
                    ippsFree(a);
                    ippsFree(b);
                }
            }
        }
    }
    EXPECT_TRUE(check.run("check_fft.py", ZH_TEST_DIR));
}

// The same three buffer variants as the real test, for both directions of the complex transform.
// There is no packed layout here: input and output are both n interleaved re, im pairs.
TEST(IppFFT, ComplexTransformsMatchNumpy)
{
    ZhTest::PyCheck check;
    unsigned seed = 100;
    for (int order : {0, 1, 4, 6, 11, 16})
    {
        for (int flag : kFlags)
        {
            ComplexSetup setup(order, flag);
            ASSERT_EQ(setup.status, ippStsNoErr);
            const int n = 1 << order;
            for (int variant = 0; variant < 3; ++variant)
            {
                const int off = variant == 1 ? 1 : 0; // one complex value off: 8 bytes
                Ipp8u* work = variant == 1 ? nullptr : setup.work;
                for (bool forward : {true, false})
                {
                    // Two floats for each complex value: order 4 has n = 16 and takes 32.
                    std::vector<float> x = noise(2 * static_cast<size_t>(n), seed++);
                    Ipp32fc* a = ippsMalloc_32fc(n + off);
                    Ipp32fc* b = ippsMalloc_32fc(n + off);
                    ippsCopy_32f(x.data(), &a[off].re, 2 * n);
                    IppStatus st;
                    Ipp32fc* result;
                    if (variant == 2)
                    {
                        st = forward ? ippsFFTFwd_CToC_32fc_I(a, setup.spec, work)
                                     : ippsFFTInv_CToC_32fc_I(a, setup.spec, work);
                        // Points at wherever the output landed, so both branches share one status
                        // check and one check line.
                        result = a;
                    }
                    else
                    {
                        st = forward ? ippsFFTFwd_CToC_32fc(a + off, b + off, setup.spec, work)
                                     : ippsFFTInv_CToC_32fc(a + off, b + off, setup.spec, work);
                        result = b + off;
                    }
                    ASSERT_EQ(st, ippStsNoErr);
                    check.line(std::string(forward ? "cfwd " : "cinv ") + std::to_string(n) + " " +
                               std::to_string(flag) + " " + check.put(x) + " " +
                               check.put(&result->re, 2 * n));
                    ippsFree(a);
                    ippsFree(b);
                }
            }
        }
    }
    EXPECT_TRUE(check.run("check_fft.py", ZH_TEST_DIR));
}

// Multiplies packed spectra at even and odd lengths. An even length ends in a lone real Nyquist
// value, in Pack at the last index and in Perm at index 1; an odd length has only DC and pairs.
// Length 1 is DC alone.
TEST(IppFFT, PackedProductsMatchComplexProducts)
{
    ZhTest::PyCheck check;
    unsigned seed = 200;
    for (int n : {1, 2, 3, 8, 9, 64, 1025})
    {
        for (const char* layout : {"Pack", "Perm"})
        {
            const bool pack = std::string(layout) == "Pack";
            std::vector<float> a = noise(n, seed++), b = noise(n, seed++), d(n);
            ASSERT_EQ(pack ? ippsMulPack_32f(a.data(), b.data(), d.data(), n)
                           : ippsMulPerm_32f(a.data(), b.data(), d.data(), n),
                      ippStsNoErr);
            check.line(std::string("mul ") + layout + " " + std::to_string(n) + " " + check.put(a) + " " +
                       check.put(b) + " " + check.put(d));
            // In place gives the same.
            std::vector<float> inPlace = b;
            // The second operand is also the destination, hence the copy of b. The result must
            // match d bit for bit, not just closely.
            pack ? ippsMulPack_32f_I(a.data(), inPlace.data(), n)
                 : ippsMulPerm_32f_I(a.data(), inPlace.data(), n);
            EXPECT_EQ(inPlace, d);
        }
        std::vector<float> a = noise(n, seed++), b = noise(n, seed++);
        // Recorded before the call because the product overwrites b.
        const std::string an = check.put(a), bn = check.put(b);
        ippsMulPackConj_32f_I(a.data(), b.data(), n);
        check.line("mulconj Pack " + std::to_string(n) + " " + an + " " + bn + " " + check.put(b));
    }
    EXPECT_TRUE(check.run("check_fft.py", ZH_TEST_DIR));
}

// The convolver's use: unscaled transforms, response scaled by 1/n, products over 2P + 2 floats of
// zero-padded buffers must still give the circular convolution.
TEST(IppFFT, PackedProductOverPaddedLengthConvolves)
{
    const int order = 5, n = 1 << order;
    RealSetup setup(order);
    std::vector<float> x = noise(n, 7), h(n, 0.0f);
    // Neither direction scales, so a round trip multiplies by n; 32 times 1/32 brings the delayed
    // samples back at their own level.
    h[3] = 1.0f / n; // a delay of 3 samples, scaled as the convolver scales its responses
    // Pack fills only the first n floats, so the two beyond must start at zero for the longer
    // product below.
    std::vector<float> X(n + 2, 0.0f), H(n + 2, 0.0f), Y(n + 2, 0.0f), y(n);
    ippsFFTFwd_RToPack_32f(x.data(), X.data(), setup.spec, setup.work);
    ippsFFTFwd_RToPack_32f(h.data(), H.data(), setup.spec, setup.work);
    // At length 34 the Nyquist value at index 31 is no longer last: it is taken as the real part
    // of a pair with index 32. Both imaginary parts there are zero, so the real part is still
    // X[31] * H[31], and index 33 is zero times zero. Without the zeros the Nyquist product would
    // be wrong.
    ippsMulPack_32f(X.data(), H.data(), Y.data(), n + 2);
    ippsFFTInv_PackToR_32f(Y.data(), y.data(), setup.spec, setup.work);
    // Adding n keeps the index from going negative: y[1] must equal x[(1 - 3 + 32) % 32], which is
    // x[30].
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(y[i], x[(i - 3 + n) % n], 1e-5f) << i;
}

// Each call breaks one rule and must return that rule's own status, not just some failure.
TEST(IppFFT, SetUpRejectsBadArguments)
{
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(ippsFFTGetSize_R_32f(-1, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone, &a, &b, &c), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(25, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone, &a, &b, &c), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, 3, ippAlgHintNone, &a, &b, &c), ippStsFftFlagErr);
    EXPECT_EQ(ippsFFTGetSize_C_32fc(4, 0, ippAlgHintNone, &a, &b, &c), ippStsFftFlagErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone, nullptr, &b, &c),
              ippStsNullPtrErr);
    FFTSpec_R_32f* spec = nullptr;
    EXPECT_EQ(ippsFFTInit_R_32f(&spec, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone, nullptr, nullptr),
              ippStsNullPtrErr);

    // A complex set-up handed to a real transform, and garbage memory, are refused.
    ComplexSetup complex(4, IPP_FFT_NODIV_BY_ANY);
    float in[16] = {}, out[18] = {};
    EXPECT_EQ(ippsFFTFwd_RToPack_32f(in, out, reinterpret_cast<const FFTSpec_R_32f*>(complex.spec), nullptr),
              ippStsContextMatchErr);
    RealSetup real(4);
    EXPECT_EQ(ippsFFTFwd_RToPack_32f(nullptr, out, real.spec, real.work), ippStsNullPtrErr);
    EXPECT_EQ(ippsFFTGetLength_R_32f(real.spec), 16);
    // A length has no room for a status, so a null spec answers 0.
    EXPECT_EQ(ippsFFTGetLength_R_32f(nullptr), 0);
}

// Several instances setting up at once: the planner lock keeps FFTW's planner consistent.
TEST(IppFFT, ConcurrentSetUpsGiveWorkingPlans)
{
    std::vector<std::thread> threads;
    // Sized before any thread starts, and each thread writes only its own element, so the counts
    // need no lock.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t, &failures]
            {
                for (int round = 0; round < 4; ++round)
                {
                    // Orders run from 3 to 11 and overlap between threads: thread 0 in round 1 and
                    // thread 1 in round 0 both ask for order 4. The sum reaches 10, which wraps to
                    // order 4 again.
                    const int order = 3 + (t + round) % 9;
                    const int n = 1 << order;
                    RealSetup setup(order, IPP_FFT_DIV_INV_BY_N);
                    ComplexSetup complex(order, IPP_FFT_DIV_FWD_BY_N);
                    // Must come before the transforms, since a failed set-up has no usable spec.
                    if (setup.status != ippStsNoErr || complex.status != ippStsNoErr)
                    {
                        ++failures[t];
                        continue;
                    }
                    // Perm needs no more than n floats. With 1/n applied on the inverse, the round
                    // trip must return x itself.
                    std::vector<float> x = noise(n, 50 + t), spectrum(n), back(n);
                    ippsFFTFwd_RToPerm_32f(x.data(), spectrum.data(), setup.spec, setup.work);
                    ippsFFTInv_PermToR_32f(spectrum.data(), back.data(), setup.spec, setup.work);
                    for (int i = 0; i < n; ++i)
                        if (std::fabs(back[i] - x[i]) > 1e-4f)
                        {
                            ++failures[t];
                            // One bad sample condemns the round; stopping here counts it once.
                            break;
                        }
                }
            });
    // Joining first makes the threads' counts visible to the checks below.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Transforms and products run on the audio thread: no allocation, whatever the alignment.
TEST(IppFFT, TransformsAllocateNothing)
{
    RealSetup real(11);
    ComplexSetup complex(11, IPP_FFT_DIV_FWD_BY_N);
    // Order 11 handles 2048 samples. The largest reach is the in-place CCS at offset 1, which ends
    // at 1 + 2050 = 2051, well within 4100.
    std::vector<float> x = noise(4100, 1), y(4100);
    // 2048 values plus one for the offset pass.
    std::vector<Ipp32fc> z(2049), w(2049);
    // Set-ups and buffers do allocate, so they are built before the watch begins.
    ZhTest::AllocationWatch watch;
    for (int off : {0, 1})
    {
        ippsFFTFwd_RToPack_32f(x.data() + off, y.data() + off, real.spec, real.work);
        // The null work buffer here and in the complex inverse covers callers that pass none: that
        // path must not allocate either.
        ippsFFTInv_PackToR_32f(y.data() + off, x.data() + off, real.spec, nullptr);
        ippsFFTFwd_RToCCS_32f_I(x.data() + off, real.spec, real.work);
        ippsMulPack_32f(x.data(), y.data(), y.data(), 2050);
        ippsFFTFwd_CToC_32fc(z.data() + off, w.data() + off, complex.spec, complex.work);
        ippsFFTInv_CToC_32fc_I(w.data() + off, complex.spec, nullptr);
    }
    EXPECT_EQ(watch.count(), 0);
}
