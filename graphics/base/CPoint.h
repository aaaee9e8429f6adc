#pragma once
// A point in toolkit coordinates: pixels as doubles, y growing downwards.

namespace Pavo
{

struct CPoint
{
    double x = 0.0;
    double y = 0.0;

    CPoint() = default;
    CPoint(double px, double py) : x(px), y(py) {}

    CPoint& offset(double dx, double dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
};

} // namespace Pavo
