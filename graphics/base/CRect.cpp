#include "graphics/base/CRect.h"

#include <algorithm>

namespace Pavo
{

CRect& CRect::bound(const CRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::max(left, std::min(right, other.right));
    bottom = std::max(top, std::min(bottom, other.bottom));
    return *this;
}

CRect& CRect::bounce(const CRect& other)
{
    if (left < other.left)
        offset(other.left - left, 0.0);
    else if (right > other.right)
    {
        offset(-(right - other.right), 0.0);
        // A rect wider than other would now stick out on the left: its left edge wins.
        if (left < other.left) offset(other.left - left, 0.0);
    }
    if (top < other.top)
        offset(0.0, other.top - top);
    else if (bottom > other.bottom)
    {
        offset(0.0, -(bottom - other.bottom));
        if (top < other.top) offset(0.0, other.top - top);
    }
    return *this;
}

} // namespace Pavo
