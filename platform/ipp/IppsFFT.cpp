/*
 * Runs real and complex FFTs of power-of-two length on borrowed FFTW plans, converting between
 * FFTW's half spectrum and three real layouts. A caller asks for sizes, allocates the memory, then
 * has a set-up built inside it, holding the length, scales, plans and a spare work area. The
 * public transforms only choose a layout or direction; three shared routines check the pointers
 * and the record's tag, pass data through aligned work areas where alignment, layout or overlap
 * demands it, execute the plan and apply the scale.
 */
#include "platform/ipp/IppsFFT.h"

#include "platform/ipp/FftwPlanner.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{

// Keeps the sizes within the int results of GetSize: at order 24 the complex work area is 64 + 2 *
// 8 * 16777216 = 268435520 bytes, while order 27 would pass the int range.
constexpr int kMaxOrder = 24;
constexpr uint32_t kRealMagic = 0x5A485246;    // "ZHRF"
constexpr uint32_t kComplexMagic = 0x5A484346; // "ZHCF"
constexpr size_t kAlign = 64;

size_t roundUp(size_t v, size_t m)
{
    return (v + m - 1) / m * m;
}

// Moves the pointer up by at most 63 bytes, so the area behind it must include kAlign spare bytes.
// Address 0x1010 becomes 0x1010 + 0x3F = 0x104F, then 0x1040 with the low six bits cleared.
template <typename T> T* alignUp(void* p)
{
    auto a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<T*>((a + kAlign - 1) & ~(uintptr_t)(kAlign - 1));
}

// The mask is only right while gSimdAlignment is a power of two.
bool simdAligned(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & (Zh::Ipp::gSimdAlignment - 1)) == 0;
}

bool overlaps(const void* a, size_t aBytes, const void* b, size_t bBytes)
{
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y + bBytes && y < x + aBytes;
}

bool validFlag(int flag)
{
    return flag == IPP_FFT_DIV_FWD_BY_N || flag == IPP_FFT_DIV_INV_BY_N || flag == IPP_FFT_DIV_BY_SQRTN ||
           flag == IPP_FFT_NODIV_BY_ANY;
}

// FFTW does not normalise, so a forward and inverse pair multiplies the signal by n. For n = 1024
// the dividing flags cancel that with 1/1024 on one side or 1/32 on both; IPP_FFT_NODIV_BY_ANY
// leaves the factor in.
void scales(int flag, int n, float& fwd, float& inv)
{
    fwd = inv = 1.0f;
    if (flag == IPP_FFT_DIV_FWD_BY_N)
        fwd = static_cast<float>(1.0 / n);
    else if (flag == IPP_FFT_DIV_INV_BY_N)
        inv = static_cast<float>(1.0 / n);
    else if (flag == IPP_FFT_DIV_BY_SQRTN)
        fwd = inv = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
}

// Copies count floats, scaled unless the scale is 1.
inline void copyScaled(const float* src, float* dst, int count, float g)
{
    // Tiny transforms get here with nothing to copy: Pack with n = 1 asks for n - 1 = 0 floats,
    // Perm with n = 2 for n - 2 = 0.
    if (count <= 0) return;
    if (g == 1.0f)
        std::memcpy(dst, src, static_cast<size_t>(count) * sizeof(float));
    else
        for (int i = 0; i < count; ++i)
            dst[i] = src[i] * g;
}

enum class Layout
{
    Pack,
    Perm,
    CCS
};

int ccsFloats(int n)
{
    return 2 * (n / 2 + 1);
}

// Work areas: the CCS spectrum, then one real block for unaligned sources or destinations.
size_t realWorkBytes(int n)
{
    // The first kAlign pays for alignUp. Rounding to 16 floats (64 bytes) keeps the second area as
    // aligned as the first: n = 8 needs 64 + 4 * (16 + 16) = 192 bytes.
    return kAlign +
           sizeof(float) * (roundUp(static_cast<size_t>(n) + 2, 16) + roundUp(static_cast<size_t>(n), 16));
}
size_t complexWorkBytes(int n)
{
    return kAlign + 2 * sizeof(Ipp32fc) * roundUp(static_cast<size_t>(n), 8);
}

} // namespace

struct FFTSpec_R_32f
{
    uint32_t magic;
    int order;
    int n;
    int flag;
    float forwardScale;
    float inverseScale;
    fftwf_plan forward;
    fftwf_plan inverse;
    Ipp8u* ownWork; // used when a transform is given no work buffer

    // The offset to block must stay in step with realWorkBytes. Although const, this hands out
    // writable memory, so transforms running at once need separate buffers.
    void work(Ipp8u* buffer, float*& ccs, float*& block) const
    {
        ccs = alignUp<float>(buffer ? buffer : ownWork);
        block = ccs + roundUp(static_cast<size_t>(n) + 2, 16);
    }
};

struct FFTSpec_C_32fc
{
    uint32_t magic;
    int order;
    int n;
    int flag;
    float forwardScale;
    float inverseScale;
    fftwf_plan forward;
    fftwf_plan inverse;
    Ipp8u* ownWork;

    void work(Ipp8u* buffer, Ipp32fc*& a, Ipp32fc*& b) const
    {
        a = alignUp<Ipp32fc>(buffer ? buffer : ownWork);
        b = a + roundUp(static_cast<size_t>(n), 8);
    }
};

namespace
{
// Room for the record wherever alignUp puts it: it starts at most 63 bytes in and takes no more
// than its size rounded up to 64, so it ends before the work area.
size_t specHead(size_t structBytes)
{
    return kAlign + roundUp(structBytes, kAlign);
}

IppStatus checkSetup(int order, int flag)
{
    if (order < 0 || order > kMaxOrder) return ippStsFftOrderErr;
    if (!validFlag(flag)) return ippStsFftFlagErr;
    return ippStsNoErr;
}

IppStatus realForward(const float* src, float* dst, const FFTSpec_R_32f* s, Ipp8u* buffer, Layout layout)
{
    if (!src || !dst || !s) return ippStsNullPtrErr;
    if (s->magic != kRealMagic) return ippStsContextMatchErr;
    const int n = s->n;
    const float g = s->forwardScale;
    float* ccs;
    float* block;
    s->work(buffer, ccs, block);

    const float* in = src;
    // FFTW's execute calls on new arrays require the alignment the plan was made with, so an
    // unaligned source is copied to the aligned block first.
    if (!simdAligned(src))
    {
        std::memcpy(block, src, sizeof(float) * static_cast<size_t>(n));
        in = block;
    }
    const size_t outBytes = sizeof(float) * static_cast<size_t>(ccsFloats(n));
    // FFTW may write straight into dst only for CCS, since Pack and Perm destinations need hold
    // just n floats and the plan writes the whole spectrum. The plan is out of place, so an
    // overlapping dst goes through ccs too.
    const bool direct = layout == Layout::CCS && simdAligned(dst) &&
                        !overlaps(in, sizeof(float) * static_cast<size_t>(n), dst, outBytes);
    float* out = direct ? dst : ccs;
    fftwf_execute_dft_r2c(s->forward, const_cast<float*>(in), reinterpret_cast<fftwf_complex*>(out));
    // With real input the first bin and, for even n, the last have no imaginary part, so both
    // slots are set to exactly 0.
    out[1] = 0.0f;
    if (n % 2 == 0) out[n + 1] = 0.0f;

    switch (layout)
    {
    case Layout::CCS:
        if (direct)
        {
            if (g != 1.0f) copyScaled(dst, dst, ccsFloats(n), g);
        }
        else
            copyScaled(ccs, dst, ccsFloats(n), g);
        break;
    // Only the zeros have to go. For n = 8, ccs holds R0, 0, R1, I1, R2, I2, R3, I3, R4, 0; the 7
    // floats from index 2 end with R4, leaving the last zero behind.
    case Layout::Pack:
        dst[0] = ccs[0] * g;
        copyScaled(ccs + 2, dst + 1, n - 1, g);
        break;
    case Layout::Perm:
        dst[0] = ccs[0] * g;
        // Lengths are powers of two, so the else branch serves n = 1 alone and copies nothing. For
        // n = 8, ccs[8] (R4) goes to slot 1 and six floats follow.
        if (n % 2 == 0 && n > 1)
        {
            dst[1] = ccs[n] * g;
            copyScaled(ccs + 2, dst + 2, n - 2, g);
        }
        else
            copyScaled(ccs + 2, dst + 1, n - 1, g);
        break;
    }
    return ippStsNoErr;
}

IppStatus realInverse(const float* src, float* dst, const FFTSpec_R_32f* s, Ipp8u* buffer, Layout layout)
{
    if (!src || !dst || !s) return ippStsNullPtrErr;
    if (s->magic != kRealMagic) return ippStsContextMatchErr;
    const int n = s->n;
    const float g = s->inverseScale;
    float* ccs;
    float* block;
    s->work(buffer, ccs, block);

    // The inverse plan destroys its input, so the spectrum always goes through the work area.
    switch (layout)
    {
    case Layout::CCS:
        // The transform is linear, so scaling the spectrum on the way in saves a pass over the
        // output.
        copyScaled(src, ccs, ccsFloats(n), g);
        break;
    case Layout::Pack:
        ccs[0] = src[0] * g;
        copyScaled(src + 1, ccs + 2, n - 1, g);
        break;
    case Layout::Perm:
        ccs[0] = src[0] * g;
        if (n % 2 == 0 && n > 1)
        {
            copyScaled(src + 2, ccs + 2, n - 2, g);
            ccs[n] = src[1] * g;
        }
        else
            copyScaled(src + 1, ccs + 2, n - 1, g);
        break;
    }
    // Pack and Perm have not written these slots, which may hold leftovers from an earlier
    // transform; a CCS caller's values there are ignored.
    ccs[1] = 0.0f;
    if (n % 2 == 0) ccs[n + 1] = 0.0f;

    float* out = simdAligned(dst) ? dst : block;
    fftwf_execute_dft_c2r(s->inverse, reinterpret_cast<fftwf_complex*>(ccs), out);
    if (out != dst) std::memcpy(dst, out, sizeof(float) * static_cast<size_t>(n));
    return ippStsNoErr;
}

IppStatus complexTransform(const Ipp32fc* src, Ipp32fc* dst, const FFTSpec_C_32fc* s, Ipp8u* buffer,
                           bool forward)
{
    if (!src || !dst || !s) return ippStsNullPtrErr;
    if (s->magic != kComplexMagic) return ippStsContextMatchErr;
    const int n = s->n;
    const float g = forward ? s->forwardScale : s->inverseScale;
    Ipp32fc* a;
    Ipp32fc* b;
    s->work(buffer, a, b);
    const size_t bytes = sizeof(Ipp32fc) * static_cast<size_t>(n);

    const Ipp32fc* in = src;
    // The plan is out of place, so an in-place call copies its input to a, after which FFTW can
    // write straight into an aligned dst.
    if (!simdAligned(src) || overlaps(src, bytes, dst, bytes))
    {
        std::memcpy(a, src, bytes);
        in = a;
    }
    Ipp32fc* out = simdAligned(dst) ? dst : b;
    auto* fin = reinterpret_cast<fftwf_complex*>(const_cast<Ipp32fc*>(in));
    auto* fout = reinterpret_cast<fftwf_complex*>(out);
    fftwf_execute_dft(forward ? s->forward : s->inverse, fin, fout);
    if (out != dst)
        copyScaled(&out->re, &dst->re, 2 * n, g);
    else if (g != 1.0f)
        copyScaled(&dst->re, &dst->re, 2 * n, g);
    return ippStsNoErr;
}

// The real and complex set-ups differ only in their record, plans and work size.
IppStatus getSetupSizes(int order, int flag, size_t specBytes, size_t (*workBytes)(int), int* pSpecSize,
                        int* pSpecBufferSize, int* pBufferSize)
{
    if (!pSpecSize || !pSpecBufferSize || !pBufferSize) return ippStsNullPtrErr;
    if (IppStatus st = checkSetup(order, flag); st != ippStsNoErr) return st;
    const int n = 1 << order;
    *pSpecSize = static_cast<int>(specHead(specBytes) + workBytes(n));
    *pSpecBufferSize = 0;
    *pBufferSize = static_cast<int>(workBytes(n));
    return ippStsNoErr;
}

// Plans are fetched before the record is placed, so a failure leaves *ppFFTSpec unset by this
// call. pSpec must stay allocated at the same address while the set-up is in use: the record keeps
// an absolute pointer to its work area, and a byte copy would still point into the old block.
template <class Spec, class Plans>
IppStatus initSetup(Spec** ppFFTSpec, int order, int flag, Ipp8u* pSpec, uint32_t magic,
                    bool (*getPlans)(int, Plans&))
{
    if (!ppFFTSpec || !pSpec) return ippStsNullPtrErr;
    if (IppStatus st = checkSetup(order, flag); st != ippStsNoErr) return st;
    const int n = 1 << order;
    Plans plans;
    if (!getPlans(n, plans)) return ippStsMemAllocErr;
    auto* spec = new (alignUp<void>(pSpec)) Spec{};
    spec->magic = magic;
    spec->order = order;
    spec->n = n;
    spec->flag = flag;
    scales(flag, n, spec->forwardScale, spec->inverseScale);
    spec->forward = plans.forward;
    spec->inverse = plans.inverse;
    // Counted from pSpec, not from the aligned record, so this address may be unaligned; work()
    // corrects it using the spare kAlign bytes in the work size.
    spec->ownWork = pSpec + specHead(sizeof(Spec));
    *ppFFTSpec = spec;
    return ippStsNoErr;
}

} // namespace

IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm, int* pSpecSize, int* pSpecBufferSize,
                               int* pBufferSize)
{
    return getSetupSizes(order, flag, sizeof(FFTSpec_R_32f), realWorkBytes, pSpecSize, pSpecBufferSize,
                         pBufferSize);
}

IppStatus ippsFFTInit_R_32f(FFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm, Ipp8u* pSpec,
                            Ipp8u*)
{
    return initSetup(ppFFTSpec, order, flag, pSpec, kRealMagic, &Zh::Ipp::getRealPlans);
}

IppStatus ippsFFTGetSize_C_32fc(int order, int flag, IppHintAlgorithm, int* pSpecSize, int* pSpecBufferSize,
                                int* pBufferSize)
{
    return getSetupSizes(order, flag, sizeof(FFTSpec_C_32fc), complexWorkBytes, pSpecSize, pSpecBufferSize,
                         pBufferSize);
}

IppStatus ippsFFTInit_C_32fc(FFTSpec_C_32fc** ppFFTSpec, int order, int flag, IppHintAlgorithm, Ipp8u* pSpec,
                             Ipp8u*)
{
    return initSetup(ppFFTSpec, order, flag, pSpec, kComplexMagic, &Zh::Ipp::getComplexPlans);
}

IppStatus ippsFFTFwd_RToPack_32f(const Ipp32f* s, Ipp32f* d, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realForward(s, d, p, b, Layout::Pack);
}
IppStatus ippsFFTInv_PackToR_32f(const Ipp32f* s, Ipp32f* d, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realInverse(s, d, p, b, Layout::Pack);
}
IppStatus ippsFFTFwd_RToPerm_32f(const Ipp32f* s, Ipp32f* d, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realForward(s, d, p, b, Layout::Perm);
}
IppStatus ippsFFTInv_PermToR_32f(const Ipp32f* s, Ipp32f* d, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realInverse(s, d, p, b, Layout::Perm);
}
IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* s, Ipp32f* d, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realForward(s, d, p, b, Layout::CCS);
}
IppStatus ippsFFTInv_CCSToR_32f(const Ipp32f* s, Ipp32f* d, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realInverse(s, d, p, b, Layout::CCS);
}
IppStatus ippsFFTFwd_RToPack_32f_I(Ipp32f* sd, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realForward(sd, sd, p, b, Layout::Pack);
}
IppStatus ippsFFTInv_PackToR_32f_I(Ipp32f* sd, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realInverse(sd, sd, p, b, Layout::Pack);
}
IppStatus ippsFFTFwd_RToPerm_32f_I(Ipp32f* sd, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realForward(sd, sd, p, b, Layout::Perm);
}
IppStatus ippsFFTInv_PermToR_32f_I(Ipp32f* sd, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realInverse(sd, sd, p, b, Layout::Perm);
}
// sd needs room for the spectrum, not just the signal: 10 floats for n = 8.
IppStatus ippsFFTFwd_RToCCS_32f_I(Ipp32f* sd, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realForward(sd, sd, p, b, Layout::CCS);
}
IppStatus ippsFFTInv_CCSToR_32f_I(Ipp32f* sd, const FFTSpec_R_32f* p, Ipp8u* b)
{
    return realInverse(sd, sd, p, b, Layout::CCS);
}

IppStatus ippsFFTFwd_CToC_32fc(const Ipp32fc* s, Ipp32fc* d, const FFTSpec_C_32fc* p, Ipp8u* b)
{
    return complexTransform(s, d, p, b, true);
}
IppStatus ippsFFTInv_CToC_32fc(const Ipp32fc* s, Ipp32fc* d, const FFTSpec_C_32fc* p, Ipp8u* b)
{
    return complexTransform(s, d, p, b, false);
}
IppStatus ippsFFTFwd_CToC_32fc_I(Ipp32fc* sd, const FFTSpec_C_32fc* p, Ipp8u* b)
{
    return complexTransform(sd, sd, p, b, true);
}
IppStatus ippsFFTInv_CToC_32fc_I(Ipp32fc* sd, const FFTSpec_C_32fc* p, Ipp8u* b)
{
    return complexTransform(sd, sd, p, b, false);
}

int ippsFFTGetLength_R_32f(const FFTSpec_R_32f* p)
{
    return p && p->magic == kRealMagic ? p->n : 0;
}
int ippsFFTGetLength_C_32fc(const FFTSpec_C_32fc* p)
{
    return p && p->magic == kComplexMagic ? p->n : 0;
}
