#pragma once
// A rectangle as left, top, right, bottom. Nothing keeps right >= left or bottom >= top except bound().

#include "graphics/base/CPoint.h"

namespace Pavo
{

struct CRect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    CRect() = default;
    CRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }
    double width() const { return right - left; }
    double height() const { return bottom - top; }

    CPoint getTopLeft() const { return CPoint(left, top); }
    // Moves the top-left corner only, so the size changes.
    void setTopLeft(const CPoint& p)
    {
        left = p.x;
        top = p.y;
    }
    void setSize(const CPoint& size)
    {
        right = left + size.x;
        bottom = top + size.y;
    }
    CRect& offset(const CPoint& p)
    {
        left += p.x;
        right += p.x;
        top += p.y;
        bottom += p.y;
        return *this;
    }
    CRect& offset(double dx, double dy) { return offset(CPoint(dx, dy)); }

    // Half-open: the right and bottom edges are outside; NaN is never inside.
    bool pointInside(const CPoint& p) const
    {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    bool isEmpty() const { return left >= right || bottom <= top; }
    CPoint center() const { return CPoint((right - left) * 0.5 + left, (bottom - top) * 0.5 + top); }

    // Intersection in place; a disjoint pair leaves zero width or height, never a negative one.
    CRect& bound(const CRect& other);
    // Moves the rect (size kept) inside other, each axis on its own; a larger rect aligns left/top.
    CRect& bounce(const CRect& other);

    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

} // namespace Pavo
