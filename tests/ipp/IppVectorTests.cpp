// Vector arithmetic of the layer: results against their definitions, operand order, argument checks.

#include "platform/ipp/Ipps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Small exact values, so results are compared with equality. The order matters for subtraction,
// where the first source is taken away from the second: 10 - 1 = 9.
TEST(IppVector, ArithmeticFollowsTheLibraryOperandOrder)
{
    const std::vector<float> a = {1, -2, 3, 4.5f}, b = {10, 20, -30, 0.5f};
    std::vector<float> d(4);
    ippsSub_32f(a.data(), b.data(), d.data(), 4); // b - a
    EXPECT_EQ(d, (std::vector<float>{9, 22, -33, -4}));
    std::vector<float> sd = b;
    // In place, the second argument is both the minuend and the destination.
    ippsSub_32f_I(a.data(), sd.data(), 4); // sd - a
    EXPECT_EQ(sd, (std::vector<float>{9, 22, -33, -4}));
    ippsAdd_32f(a.data(), b.data(), d.data(), 4);
    EXPECT_EQ(d, (std::vector<float>{11, 18, -27, 5}));
    ippsMul_32f(a.data(), b.data(), d.data(), 4);
    EXPECT_EQ(d, (std::vector<float>{10, -40, -90, 2.25f}));
    ippsMulC_32f(a.data(), 2.0f, d.data(), 4);
    EXPECT_EQ(d, (std::vector<float>{2, -4, 6, 9}));
    sd = a;
    // Adds to what the destination already holds: 1 + 1 * 10 = 11.
    ippsAddProduct_32f(a.data(), b.data(), sd.data(), 4);
    EXPECT_EQ(sd, (std::vector<float>{11, -42, -87, 6.75f}));
    sd = a;
    ippsAddC_32f_I(1.0f, sd.data(), 4);
    EXPECT_EQ(sd, (std::vector<float>{2, -1, 4, 5.5f}));

    float lo = 0, hi = 0, mx = 0;
    ippsMinMax_32f(b.data(), 4, &lo, &hi);
    EXPECT_EQ(lo, -30);
    EXPECT_EQ(hi, 20);
    // Compares magnitudes, so -30 wins although the plain maximum is 20.
    ippsMaxAbs_32f(b.data(), 4, &mx);
    EXPECT_EQ(mx, 30);
    ippsMax_32f(a.data(), 4, &mx);
    EXPECT_EQ(mx, 4.5f);
    ippsMin_32f(a.data(), 4, &mx);
    EXPECT_EQ(mx, -2);

    // For 3 + 4i the power is 9 + 16 = 25 and the magnitude 5; its square is (9 - 16) + 24i.
    const Ipp32fc z[2] = {{3, 4}, {0, -2}};
    float p[2];
    ippsPowerSpectr_32fc(z, p, 2);
    EXPECT_EQ(p[0], 25);
    EXPECT_EQ(p[1], 4);
    ippsMagnitude_32fc(z, p, 2);
    EXPECT_EQ(p[0], 5);
    Ipp32fc prod[2];
    ippsMul_32fc(z, z, prod, 2);
    EXPECT_EQ(prod[0].re, -7);
    EXPECT_EQ(prod[0].im, 24);
}

// Null pointers and lengths of zero or less are refused with separate statuses.
TEST(IppVector, RefusesNullAndEmptyArguments)
{
    float x[4] = {};
    EXPECT_EQ(ippsZero_32f(nullptr, 4), ippStsNullPtrErr);
    EXPECT_EQ(ippsZero_32f(x, 0), ippStsSizeErr);
    EXPECT_EQ(ippsCopy_32f(x, nullptr, 4), ippStsNullPtrErr);
    EXPECT_EQ(ippsAdd_32f(x, x, nullptr, 4), ippStsNullPtrErr);
    EXPECT_EQ(ippsMulPack_32f(x, x, x, -1), ippStsSizeErr);
    float m;
    EXPECT_EQ(ippsMax_32f(x, 0, &m), ippStsSizeErr);
}

TEST(IppVector, AllocationIsAlignedAndSetWorks)
{
    for (int len : {1, 3, 1000})
    {
        Ipp32f* p = ippsMalloc_32f(len);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        ippsSet_32f(0.25f, p, len);
        EXPECT_EQ(p[len - 1], 0.25f);
        ippsZero_32f(p, len);
        EXPECT_EQ(p[0], 0.0f);
        ippsFree(p);
    }
    // A zero length yields null, and freeing null is allowed, so clean-up code needs no test of
    // its own.
    EXPECT_EQ(ippsMalloc_32f(0), nullptr);
    ippsFree(nullptr);
    // Move handles overlap.
    float v[5] = {1, 2, 3, 4, 5};
    // The ranges share four floats. An ascending copy would spread v[0] and leave 1 in v[4]
    // instead of 4.
    ippsMove_32f(v, v + 1, 4);
    EXPECT_EQ(v[4], 4);
    EXPECT_EQ(v[1], 1);
}
