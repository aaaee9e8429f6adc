#pragma once
// The display colours that the editor shell, the effect editors and their displays draw with.

#include "graphics/base/CColor.h"

// The red, green and blue of kDisplayColor1 ... kDisplayColor5.
extern const int displayR;
extern const int displayG;
extern const int displayB;

extern const Pavo::CColor kDisplayTextColor;
extern const Pavo::CColor kDisplayTextColorDARK;
extern const Pavo::CColor kDisplayTextDark;
extern const Pavo::CColor kDisplayColorBand;
extern const Pavo::CColor kDisplayColor1;
extern const Pavo::CColor kDisplayColor2;
extern const Pavo::CColor kDisplayColor3;
extern const Pavo::CColor kDisplayColor4;
extern const Pavo::CColor kDisplayColor5;
