/*
 * Builds a caption label with one fixed look and hands it to a container, so the captions made
 * here match in font, colour and mouse behaviour.
 */
#include "widgets/editor/PanelLabel.h"

#include "graphics/fonts/CFontDesc.h"
#include "gui/text/CTextLabel.h"
#include "gui/view/CViewContainer.h"

namespace Pavo
{
namespace
{
constexpr int32_t kLabelFontSize = 10;
const CColor kLabelColor(170, 176, 188, 255);
constexpr CTxtFace kBold = 1;
} // namespace

CTextLabel* addPanelLabel(CViewContainer* container, const CRect& box, const char* text, PanelLabelAlign align)
{
    // Without a container nothing is created, so there is no label left without an owner; callers
    // must be ready for null.
    if (!container) return nullptr;
    auto* label = new CTextLabel(box, text);
    label->setTransparency(true);
    label->setTextTransparency(true);
    label->setFont(kNormalFont, kLabelFontSize);
    label->setTxtFace(kBold);
    label->setFontColor(kLabelColor);
    label->setHoriAlign(align == PanelLabelAlign::kLeft    ? kLeftText
                        : align == PanelLabelAlign::kRight ? kRightText
                                                           : kCenterText);
    label->setMouseEnabled(false);
    container->addView(label);
    return label;
}

} // namespace Pavo
