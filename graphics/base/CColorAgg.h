#pragma once
// The renderer's colour is AGG's rgba8 with the same four bytes in the same order.

#include "graphics/base/CColor.h"

#include <agg_color_rgba.h>

namespace Pavo
{

inline agg::rgba8 aggColorFromCColor(CColor color)
{
    return agg::rgba8(color.red, color.green, color.blue, color.alpha);
}

} // namespace Pavo
