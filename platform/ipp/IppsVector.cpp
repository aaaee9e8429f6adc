/*
 * Runs float-vector arithmetic, reductions and complex products as plain loops. Arguments are
 * checked before any element is touched, so a rejected call leaves its output unchanged, and
 * nothing is kept between calls. Several in-place products call the binary form with the
 * destination as second source, which relies on operands being read before they are overwritten.
 * The packed-spectrum products multiply the purely real bins on their own and the rest as re, im
 * pairs.
 */
#include "platform/ipp/IppsVector.h"

#include <cmath>

// The check macros read len from the calling function and return from it, so a parameter of that
// name must exist. Pointers are tested first: a null pointer with len 0 answers ippStsNullPtrErr.
// Each expands to two statements, so it cannot be the body of an unbraced if.
#define ZH_CHECK1(p)                                                                                         \
    if (!(p)) return ippStsNullPtrErr;                                                                       \
    if (len < 1) return ippStsSizeErr;
#define ZH_CHECK2(p, q)                                                                                      \
    if (!(p) || !(q)) return ippStsNullPtrErr;                                                               \
    if (len < 1) return ippStsSizeErr;
#define ZH_CHECK3(p, q, r)                                                                                   \
    if (!(p) || !(q) || !(r)) return ippStsNullPtrErr;                                                       \
    if (len < 1) return ippStsSizeErr;

IppStatus ippsAdd_32f(const Ipp32f* a, const Ipp32f* b, Ipp32f* d, int len)
{
    ZH_CHECK3(a, b, d);
    for (int i = 0; i < len; ++i)
        d[i] = a[i] + b[i];
    return ippStsNoErr;
}

IppStatus ippsAdd_32f_I(const Ipp32f* s, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int i = 0; i < len; ++i)
        d[i] += s[i];
    return ippStsNoErr;
}

IppStatus ippsSub_32f(const Ipp32f* a, const Ipp32f* b, Ipp32f* d, int len)
{
    ZH_CHECK3(a, b, d);
    // The first source is the one taken away: a = 2 and b = 5 give 3.
    for (int i = 0; i < len; ++i)
        d[i] = b[i] - a[i];
    return ippStsNoErr;
}

IppStatus ippsSub_32f_I(const Ipp32f* s, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int i = 0; i < len; ++i)
        d[i] -= s[i];
    return ippStsNoErr;
}

IppStatus ippsMul_32f(const Ipp32f* a, const Ipp32f* b, Ipp32f* d, int len)
{
    ZH_CHECK3(a, b, d);
    for (int i = 0; i < len; ++i)
        d[i] = a[i] * b[i];
    return ippStsNoErr;
}

IppStatus ippsMul_32f_I(const Ipp32f* s, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int i = 0; i < len; ++i)
        d[i] *= s[i];
    return ippStsNoErr;
}

IppStatus ippsAddC_32f(const Ipp32f* s, Ipp32f val, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int i = 0; i < len; ++i)
        d[i] = s[i] + val;
    return ippStsNoErr;
}

IppStatus ippsAddC_32f_I(Ipp32f val, Ipp32f* d, int len)
{
    ZH_CHECK1(d);
    for (int i = 0; i < len; ++i)
        d[i] += val;
    return ippStsNoErr;
}

IppStatus ippsMulC_32f(const Ipp32f* s, Ipp32f val, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int i = 0; i < len; ++i)
        d[i] = s[i] * val;
    return ippStsNoErr;
}

IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* d, int len)
{
    ZH_CHECK1(d);
    for (int i = 0; i < len; ++i)
        d[i] *= val;
    return ippStsNoErr;
}

IppStatus ippsAddProduct_32f(const Ipp32f* a, const Ipp32f* b, Ipp32f* d, int len)
{
    ZH_CHECK3(a, b, d);
    for (int i = 0; i < len; ++i)
        d[i] += a[i] * b[i];
    return ippStsNoErr;
}

IppStatus ippsAbs_32f(const Ipp32f* s, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int i = 0; i < len; ++i)
        d[i] = std::fabs(s[i]);
    return ippStsNoErr;
}

IppStatus ippsMax_32f(const Ipp32f* s, int len, Ipp32f* pMax)
{
    ZH_CHECK2(s, pMax);
    // Starting from s[0] rather than 0 keeps all-negative input right, and the length check
    // guarantees that element. A NaN in s[0] stays to the end because comparisons with it are
    // false; a later NaN is passed over.
    float m = s[0];
    for (int i = 1; i < len; ++i)
        m = s[i] > m ? s[i] : m;
    *pMax = m;
    return ippStsNoErr;
}

IppStatus ippsMin_32f(const Ipp32f* s, int len, Ipp32f* pMin)
{
    ZH_CHECK2(s, pMin);
    float m = s[0];
    for (int i = 1; i < len; ++i)
        m = s[i] < m ? s[i] : m;
    *pMin = m;
    return ippStsNoErr;
}

IppStatus ippsMinMax_32f(const Ipp32f* s, int len, Ipp32f* pMin, Ipp32f* pMax)
{
    ZH_CHECK3(s, pMin, pMax);
    float lo = s[0], hi = s[0];
    for (int i = 1; i < len; ++i)
    {
        lo = s[i] < lo ? s[i] : lo;
        hi = s[i] > hi ? s[i] : hi;
    }
    *pMin = lo;
    *pMax = hi;
    return ippStsNoErr;
}

IppStatus ippsMaxAbs_32f(const Ipp32f* s, int len, Ipp32f* pMaxAbs)
{
    ZH_CHECK2(s, pMaxAbs);
    float m = 0.0f;
    for (int i = 0; i < len; ++i)
    {
        const float a = std::fabs(s[i]);
        m = a > m ? a : m;
    }
    *pMaxAbs = m;
    return ippStsNoErr;
}

IppStatus ippsSum_32f(const Ipp32f* s, int len, Ipp32f* pSum)
{
    ZH_CHECK2(s, pSum);
    // Summing in double keeps small terms that float would round away: 16777216, 1, -16777216
    // gives 1, where a float sum gives 0.
    double sum = 0.0;
    for (int i = 0; i < len; ++i)
        sum += s[i];
    *pSum = static_cast<float>(sum);
    return ippStsNoErr;
}

namespace
{
// One complex product on separate parts; the operands are read before anything is written, so the
// destination may alias either source.
inline void mulPair(const float* a, const float* b, float* d)
{
    // Example: (1 + 2i)(3 + 4i) gives 3 - 8 = -5 and 4 + 6 = 10.
    const float ar = a[0], ai = a[1], br = b[0], bi = b[1];
    d[0] = ar * br - ai * bi;
    d[1] = ar * bi + ai * br;
}

// Counts complex values, not floats; 0 pairs does nothing, which the packed products need at len 1
// and 2. The destination may equal a source, but one shifted forward into a source would overwrite
// pairs not yet read.
inline void mulPairs(const float* a, const float* b, float* d, int pairs)
{
    for (int k = 0; k < pairs; ++k)
        mulPair(a + 2 * k, b + 2 * k, d + 2 * k);
}
} // namespace

IppStatus ippsMul_32fc(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* d, int len)
{
    ZH_CHECK3(a, b, d);
    // Walks the complex arrays as plain floats, so re and im must be adjacent and unpadded.
    mulPairs(&a->re, &b->re, &d->re, len);
    return ippStsNoErr;
}

IppStatus ippsMul_32fc_I(const Ipp32fc* s, Ipp32fc* d, int len)
{
    return ippsMul_32fc(s, d, d, len);
}

IppStatus ippsAddProduct_32fc(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* d, int len)
{
    ZH_CHECK3(a, b, d);
    for (int k = 0; k < len; ++k)
    {
        // Copied first: if d is also a source, writing d[k].re would otherwise spoil the imaginary
        // part.
        const float ar = a[k].re, ai = a[k].im, br = b[k].re, bi = b[k].im;
        d[k].re += ar * br - ai * bi;
        d[k].im += ar * bi + ai * br;
    }
    return ippStsNoErr;
}

IppStatus ippsPowerSpectr_32fc(const Ipp32fc* s, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int k = 0; k < len; ++k)
        d[k] = s[k].re * s[k].re + s[k].im * s[k].im;
    return ippStsNoErr;
}

IppStatus ippsMagnitude_32fc(const Ipp32fc* s, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    for (int k = 0; k < len; ++k)
        d[k] = std::sqrt(s[k].re * s[k].re + s[k].im * s[k].im);
    return ippStsNoErr;
}

IppStatus ippsMulPack_32f(const Ipp32f* a, const Ipp32f* b, Ipp32f* d, int len)
{
    ZH_CHECK3(a, b, d);
    d[0] = a[0] * b[0];
    // An even len ends in a real-only bin. Len 8 has (8 - 1) / 2 = 3 pairs at indices 1 to 6 and
    // that bin at 7; len 7 has the same 3 pairs and no such bin.
    const bool even = (len % 2) == 0;
    if (even && len > 1) d[len - 1] = a[len - 1] * b[len - 1];
    mulPairs(a + 1, b + 1, d + 1, (len - 1) / 2);
    return ippStsNoErr;
}

IppStatus ippsMulPack_32f_I(const Ipp32f* s, Ipp32f* d, int len)
{
    return ippsMulPack_32f(s, d, d, len);
}

IppStatus ippsMulPackConj_32f_I(const Ipp32f* s, Ipp32f* d, int len)
{
    ZH_CHECK2(s, d);
    d[0] *= s[0];
    if (len % 2 == 0 && len > 1) d[len - 1] *= s[len - 1];
    for (int k = 0; k < (len - 1) / 2; ++k)
    {
        float* p = d + 1 + 2 * k;
        const float* q = s + 1 + 2 * k;
        // Example: d = 1 + 2i and s = 3 + 4i give 3 + 8 = 11 and 6 - 4 = 2.
        const float pr = p[0], pi = p[1], qr = q[0], qi = q[1];
        p[0] = pr * qr + pi * qi;
        p[1] = pi * qr - pr * qi;
    }
    return ippStsNoErr;
}

IppStatus ippsMulPerm_32f(const Ipp32f* a, const Ipp32f* b, Ipp32f* d, int len)
{
    ZH_CHECK3(a, b, d);
    d[0] = a[0] * b[0];
    // With even len the second real bin sits at index 1, so pairs start at 2: len 8 has 3 pairs at
    // 2 to 7. With odd len there is no such bin and the layout equals Pack.
    if (len % 2 == 0)
    {
        d[1] = a[1] * b[1];
        mulPairs(a + 2, b + 2, d + 2, (len - 2) / 2);
    }
    else
    {
        mulPairs(a + 1, b + 1, d + 1, (len - 1) / 2);
    }
    return ippStsNoErr;
}

IppStatus ippsMulPerm_32f_I(const Ipp32f* s, Ipp32f* d, int len)
{
    return ippsMulPerm_32f(s, d, d, len);
}
