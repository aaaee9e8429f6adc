#pragma once
// The caption an effect editor puts beside a control: a small bold text in the panel's label grey,
// drawn over the window's background, deaf to the mouse so clicks reach the control under it.
// Thread contract: main thread.

#include "graphics/base/CRect.h"

namespace Pavo
{

class CTextLabel;
class CViewContainer;

enum class PanelLabelAlign
{
    kLeft,
    kCenter,
    kRight
};

// Adds the caption to the container, which takes its reference; answers it for the caller to look at.
CTextLabel* addPanelLabel(CViewContainer* container, const CRect& box, const char* text,
                          PanelLabelAlign align = PanelLabelAlign::kCenter);

} // namespace Pavo
