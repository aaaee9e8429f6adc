/*
 * Lays out the label, path box and two buttons once from the view's rectangle, then draws them and
 * reacts to clicks. Each draw asks for the stored root again, so a newly chosen folder shows at
 * the next redraw without being kept here. A click sets a button's glow to 255; draw lowers it and
 * keeps the view dirty until a redraw has shown no glow.
 */
#include "presets/ContentLocationView.h"

#include "core/alerts/MessageBox.h"
#include "core/files/Open.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "gui/file/CFileSelector.h"
#include "presets/ContentLocation.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Pavo
{

namespace
{
constexpr long kBold = 1;
// Taken off at each redraw: a glow of 255 is down to 5 after 25 redraws and 0 after 26, and the
// 27th shows the button unlit.
constexpr int kGlowFade = 10;
constexpr double kButtonWidth = 100;
constexpr double kButtonGap = 3;
// The selector mode that chooses a folder.
constexpr long kFolderMode = 2;

bool inside(const CRect& r, const CPoint& p)
{
    // Edges included.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
} // namespace

// The half-unit offsets put thin lines on pixel centres. Example: left 10, top 20, right 310 give
// a path box from 10.5, 34.5 to 309.5, 47.5, a Select button from 10.5, 50.5 to 110.5, 64.5, and
// an Open button starting at 113.5.
CContentLocationView::CContentLocationView(const CRect& rect, const char* name) : CView(rect), effectName(name)
{
    const double l = rect.left, t = rect.top, r = rect.right;
    labelRect = CRect(l, t, r, t + 12);
    pathRect = CRect(std::floor(l) + 0.5, std::floor(t + 14) + 0.5, std::floor(r) - 0.5, std::floor(t + 28) - 0.5);
    selectRect = CRect(pathRect.left, pathRect.bottom + 3, pathRect.left + kButtonWidth, pathRect.bottom + 17);
    openRect = selectRect;
    openRect.offset(kButtonWidth + kButtonGap, 0);
}

void CContentLocationView::drawButton(CDrawContext* context, const CRect& rect, int glow, const char* title)
{
    CColor fill = kDisplayColor1;
    // Limited before the cast to 8 bits: an alpha of 200 plus a glow of 255 is 455, which would
    // wrap to 199.
    fill.alpha = static_cast<uint8_t>(std::min(255, int(kDisplayColor1.alpha) + glow));
    context->setFillColor(fill);
    context->setFrameColor(kDisplayColor3);
    context->drawRoundRect(rect, 2, kDrawFilledAndStroked);
    context->drawString(title, rect, true, kCenterText);
}

void CContentLocationView::draw(CDrawContext* context)
{
    context->setFont(kNormalFont, 12, kBold);
    context->setFontColor(kDisplayColor5);
    context->drawString("Preset Path", labelRect, true, kCenterText);

    context->setLineWidth(0.9);
    context->setFrameColor(kDisplayColor2);
    context->drawRect(pathRect, kDrawStroked);

    context->setFont(kNormalFont, 10, kBold);
    CRect textRect(pathRect.left + 3, pathRect.top, pathRect.right - 3, pathRect.bottom);
    // The shared buffer may change under the next call: keep a copy.
    const std::string root = getContentLocationRoot(effectName ? effectName : "");
    // The width is measured in the font set last, so the 10-point font must be chosen before this
    // test. A root that is too wide gives up 12 units on the left for the dots.
    if (context->getStringWidth(root.c_str()) > textRect.getWidth())
    {
        context->drawString("...", textRect, true, kLeftText);
        textRect.left += 12;
        context->drawString(root.c_str(), textRect, true, kRightText);
    }
    else
        context->drawString(root.c_str(), textRect, true, kLeftText);

    // Read before the glows are lowered, so the redraw that takes a glow to 0 still asks for one
    // more, which shows the button at rest.
    const bool again = selectGlow > 0 || openGlow > 0;
    context->line(size.left + 0.5, size.bottom - 0.5, size.right - 0.5, size.bottom - 0.5);

    context->setFont(kNormalFont, 12, kBold);
    drawButton(context, selectRect, selectGlow, "Select...");
    drawButton(context, openRect, openGlow, "Open...");

    selectGlow = std::max(0, selectGlow - kGlowFade);
    openGlow = std::max(0, openGlow - kGlowFade);
    setDirty(again);
}

long CContentLocationView::onMouseDown(const CPoint& where, long)
{
    const char* name = effectName ? effectName : "";
    if (inside(openRect, where))
    {
        openGlow = 255;
        setDirty();
        const std::string root = getContentLocationRoot(name);
        runProcess(root.c_str());
    }
    else if (inside(selectRect, where))
    {
        selectGlow = 255;
        setDirty();
        CFileSelector selector(getFrame());
        selector.setInitialPath(getContentLocationRoot(name), false);
        if (selector.run(kFolderMode))
        {
            const bAudio::StringList chosen = selector.getSelectedFiles();
            if (!chosen.empty() && chosen[0].c_str()[0])
            {
                std::string path = chosen[0].c_str();
                std::replace(path.begin(), path.end(), '\\', '/');
                // The stored root ends in one slash whether or not the selector gave one:
                // "/home/a" becomes "/home/a/".
                if (path.back() != '/') path += '/';
                // A path the preference cannot give back whole is refused there; the root stays.
                if (setContentLocationRoot(name, path.c_str()))
                    showMessageBox_OK("Information", "Don't forget to reload the plugin");
                setDirty();
            }
        }
    }
    return kMouseHandled;
}

} // namespace Pavo
