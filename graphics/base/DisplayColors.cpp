/*
 * Sets one base colour at five alpha levels, plus the text and band colours.
 */
#include "graphics/base/DisplayColors.h"

// Constants, so that every colour below is fixed before any initialiser of another unit reads it.
constexpr int kDisplayR = 161;
constexpr int kDisplayG = 163;
constexpr int kDisplayB = 193;
const int displayR = kDisplayR;
const int displayG = kDisplayG;
const int displayB = kDisplayB;

const Pavo::CColor kDisplayTextColor(250, 200, 60, 225);
// Half of kDisplayTextColor in red, green and blue, at the same alpha.
const Pavo::CColor kDisplayTextColorDARK(125, 100, 30, 225);
// The base colour with red and blue exchanged.
const Pavo::CColor kDisplayTextDark(193, 163, 161, 225);
const Pavo::CColor kDisplayColorBand(162, 152, 43, 225);
// From here on only alpha differs, rising from 20 to 200.
const Pavo::CColor kDisplayColor1(kDisplayR, kDisplayG, kDisplayB, 20);
const Pavo::CColor kDisplayColor2(kDisplayR, kDisplayG, kDisplayB, 60);
const Pavo::CColor kDisplayColor3(kDisplayR, kDisplayG, kDisplayB, 120);
const Pavo::CColor kDisplayColor4(kDisplayR, kDisplayG, kDisplayB, 130);
const Pavo::CColor kDisplayColor5(kDisplayR, kDisplayG, kDisplayB, 200);
