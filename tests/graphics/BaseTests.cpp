// Drawing types, colour conversions, display colours and the reference count.

#include "graphics/base/CBaseObject.h"
#include "graphics/base/CColor.h"
#include "graphics/base/CRect.h"
#include "graphics/base/DisplayColors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace Pavo;

namespace
{

void expectRect(const CRect& r, double l, double t, double rr, double b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

} // namespace

TEST(CRect, BoundOfDisjointRectsIsEmptyAtTheLargerEdge)
{
    // The overlap takes the larger left and top and the smaller right and bottom. Here left is
    // max(0, 20) = 20 and right min(10, 30) = 10, which would give a width of -10, so right is
    // raised to 20. The vertical overlap 5 to 8 is kept even though the width is zero.
    CRect a(0, 0, 10, 10);
    a.bound(CRect(20, 5, 30, 8));
    expectRect(a, 20, 5, 20, 8);
    EXPECT_TRUE(a.isEmpty());

    CRect b(0, 0, 10, 10);
    b.bound(CRect(2, 20, 5, 30));
    expectRect(b, 2, 20, 5, 20);
    EXPECT_TRUE(b.isEmpty());

    CRect c(0, 0, 10, 10);
    c.bound(CRect(5, -5, 20, 5));
    expectRect(c, 5, 0, 10, 5);
    EXPECT_FALSE(c.isEmpty());
}

TEST(CRect, PointInsideIsHalfOpen)
{
    const CRect r(10, 20, 30, 40);
    // Left and top edges belong to the rect, right and bottom do not, so of two rects sharing an
    // edge only one claims a point on it.
    EXPECT_TRUE(r.pointInside(CPoint(10, 20)));
    EXPECT_TRUE(r.pointInside(CPoint(29.999, 39.999)));
    EXPECT_FALSE(r.pointInside(CPoint(30, 25)));
    EXPECT_FALSE(r.pointInside(CPoint(15, 40)));
    // Every ordered comparison with NaN is false. A check for "not outside" would therefore accept
    // this point; only a check that demands "inside" rejects it.
    EXPECT_FALSE(r.pointInside(CPoint(std::nan(""), 25)));
}

TEST(CRect, BounceKeepsTheSizeAndStaysInside)
{
    struct Case
    {
        CRect rect, other, expected;
    };
    const Case cases[] = {
        {{2, 2, 5, 5}, {0, 0, 10, 10}, {2, 2, 5, 5}},     // already inside
        {{-3, 1, 2, 4}, {0, 0, 10, 10}, {0, 1, 5, 4}},    // off the left
        {{8, 7, 12, 12}, {0, 0, 10, 10}, {6, 5, 10, 10}}, // off the right and bottom
        {{-5, 0, 15, 3}, {0, 0, 10, 10}, {0, 0, 20, 3}},  // wider, starting left
        {{2, 0, 22, 3}, {0, 0, 10, 10}, {0, 0, 20, 3}},   // wider, starting inside
        {{0, 3, 4, 23}, {0, 0, 10, 10}, {0, 0, 4, 20}},   // taller
    };
    for (const Case& c : cases)
    {
        CRect r = c.rect;
        // The rect is moved, not cut: {8, 7, 12, 12} overshoots by 2 on both axes and becomes {6,
        // 5, 10, 10}. When it is larger than the other rect, the left or top edge wins and the far
        // side sticks out, as 20 wide in 10 wide ends at 0 to 20.
        r.bounce(c.other);
        expectRect(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    }
}

TEST(CRect, SetTopLeftChangesTheSize)
{
    CRect r(10, 10, 20, 20);
    // Only the corner moves: right and bottom stay at 20, so 10 by 10 grows to 20 by 20. setSize
    // then keeps the corner and moves right and bottom, while offset moves all four edges.
    r.setTopLeft(CPoint(0, 0));
    expectRect(r, 0, 0, 20, 20);
    r.setSize(CPoint(5, 6));
    expectRect(r, 0, 0, 5, 6);
    r.offset(CPoint(1, 2));
    expectRect(r, 1, 2, 6, 8);
    EXPECT_EQ(r.center(), CPoint(3.5, 5));
}

TEST(CColor, ConvertNoAlphaPremultipliesAndMakesOpaque)
{
    // Each channel becomes channel * alpha / 255: 128 * 128 / 255 = 64.25, stored as 64. Alpha 0
    // thus gives opaque black and alpha 255 changes nothing; a shift by 8 in place of the division
    // would turn 200 into 199 in the last case.
    EXPECT_EQ(convertCColorNoAlpha(CColor(255, 128, 0, 128)), CColor(128, 64, 0, 255));
    EXPECT_EQ(convertCColorNoAlpha(CColor(200, 17, 255, 0)), CColor(0, 0, 0, 255));
    EXPECT_EQ(convertCColorNoAlpha(CColor(200, 17, 255, 255)), CColor(200, 17, 255, 255));
}

TEST(CColor, ConstantsAndDisplayColours)
{
    EXPECT_EQ(kTransparentCColor, CColor(255, 255, 255, 0));
    EXPECT_EQ(kGreyCColor, CColor(127, 127, 127, 255));
    EXPECT_EQ(kMagentaCColor, CColor(255, 0, 255, 255));
    EXPECT_EQ(kDisplayTextColor, CColor(250, 200, 60, 225));
    EXPECT_EQ(kDisplayTextColorDARK, CColor(125, 100, 30, 225));
    EXPECT_EQ(kDisplayTextDark, CColor(193, 163, 161, 225));
    EXPECT_EQ(kDisplayColorBand, CColor(162, 152, 43, 225));
    // The ramp is one colour at five rising opacities.
    const CColor ramp[] = {kDisplayColor1, kDisplayColor2, kDisplayColor3, kDisplayColor4, kDisplayColor5};
    const int alphas[] = {20, 60, 120, 130, 200};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ramp[i], CColor(static_cast<uint8_t>(displayR), static_cast<uint8_t>(displayG),
                                  static_cast<uint8_t>(displayB), static_cast<uint8_t>(alphas[i])));
    // The loop compares against displayR, displayG and displayB themselves, so it would still pass
    // if those changed; this line pins their actual values.
    EXPECT_EQ(kDisplayColor3, CColor(161, 163, 193, 120));
}

namespace
{

// Atomic because the threaded test runs destructors on two threads. Both tests share it, so each
// sets it to 0 first.
std::atomic<int> gDeleted{0};

class Counted : public CBaseObject
{
public:
    ~Counted() override { gDeleted.fetch_add(1); }
};

} // namespace

TEST(CBaseObject, ForgetDeletesWhenTheLastReferenceGoes)
{
    gDeleted = 0;
    auto* a = new Counted();
    // A new object already holds one reference, its creator's, so a single forget without any
    // remember deletes it.
    EXPECT_EQ(a->getNbReference(), 1);
    EXPECT_EQ(a->notify(nullptr, "message"), 0);
    a->forget();
    EXPECT_EQ(gDeleted.load(), 1);

    auto* b = new Counted();
    b->remember();
    b->forget();
    EXPECT_EQ(gDeleted.load(), 1);
    // Reading b is still valid here because remember and forget cancelled out; after the next
    // forget only the counter may be looked at.
    EXPECT_EQ(b->getNbReference(), 1);
    b->forget();
    EXPECT_EQ(gDeleted.load(), 2);
}

// Two threads dropping the last two references at once: exactly one of them deletes each object
// (a second delete would be reported by the sanitizer build, a missing one by the count).
TEST(CBaseObject, ConcurrentForgetDeletesExactlyOnce)
{
    gDeleted = 0;
    constexpr int kObjects = 20000;
    std::vector<Counted*> objects(kObjects);
    for (auto& o : objects)
    {
        o = new Counted();
        // Two references per object, one for each worker to drop.
        o->remember();
    }
    std::atomic<bool> go{false};
    auto worker = [&]
    {
        // Both threads spin here until go is set, so that neither gets through the list before the
        // other has started. They then walk it in the same order, which makes them likely to meet
        // at the same object.
        while (!go.load())
        {
        }
        for (Counted* o : objects)
            o->forget();
    };
    std::thread t1(worker), t2(worker);
    go = true;
    // Both joins must come before the count is read, since deletions may still be running until
    // then.
    t1.join();
    t2.join();
    EXPECT_EQ(gDeleted.load(), kObjects);
}
