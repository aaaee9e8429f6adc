/*
 * Defines the named constant colours and flattens a translucent colour onto black.
 */
#include "graphics/base/CColor.h"

namespace Pavo
{

// White bytes with alpha 0; operator== compares all four bytes, so a black with alpha 0 is not
// equal to it.
const CColor kTransparentCColor(255, 255, 255, 0);
const CColor kBlackCColor(0, 0, 0, 255);
const CColor kWhiteCColor(255, 255, 255, 255);
const CColor kGreyCColor(127, 127, 127, 255);
const CColor kRedCColor(255, 0, 0, 255);
const CColor kGreenCColor(0, 255, 0, 255);
const CColor kBlueCColor(0, 0, 255, 255);
const CColor kYellowCColor(255, 255, 0, 255);
const CColor kMagentaCColor(255, 0, 255, 255);
const CColor kCyanCColor(0, 255, 255, 255);

CColor convertCColorNoAlpha(CColor color)
{
    // Single precision on purpose: the truncated products are what text fields have always shown.
    const float f = static_cast<float>(color.alpha) / 255.0f;
    // (250, 200, 60, 225) is scaled by about 0.882 and truncated to (220, 176, 52, 255).
    return CColor(static_cast<uint8_t>(static_cast<float>(color.red) * f),
                  static_cast<uint8_t>(static_cast<float>(color.green) * f),
                  static_cast<uint8_t>(static_cast<float>(color.blue) * f), 255);
}

} // namespace Pavo
