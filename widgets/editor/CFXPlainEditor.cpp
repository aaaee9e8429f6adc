/*
 * Gathers the effect's non-text parameters into a list once, at construction, and turns that list
 * into a centred grid of knobs whenever the editor joins a window. The layout step creates the
 * knob and value box of each cell and records a caption rectangle beside them. Captions are not
 * child views: drawing paints them straight from those rectangles. Leaving the window destroys the
 * controls but keeps the list, so the next opening lays out the same parameters again.
 */
#include "widgets/editor/CFXPlainEditor.h"

#include "core/plugin/InsertFX.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/context/CDrawContext.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"

#include <algorithm>

namespace Pavo
{
namespace
{
constexpr int kMaxColumns = 8;
constexpr int kFirstColumns = 5;
constexpr double kMaxCellHeight = 86;
constexpr double kMinCellHeight = 66;
constexpr double kLabelHeight = 14;
constexpr int kLabelFontSize = 10;
constexpr long kLabelFace = 1; // bold
const CColor kLabelColor(170, 176, 188, 255);
} // namespace

CFXPlainEditor::CFXPlainEditor(CInsertFX* fx) : CFXGenericEditor(fx)
{
    // Without an effect the list stays empty, and layout then adds no controls.
    if (!fx) return;
    for (int i = 0; i < fx->getParameterCount(); ++i)
    {
        Arvo::ParameterProperty* p = fx->getParameterProperty(i);
        // Text parameters carry names, not settings a knob could turn.
        if (p && p->getUnitType() != Arvo::kUnitText) cells.push_back({p, CRect()});
    }
}

bool CFXPlainEditor::attached(CView* parent)
{
    // A view that still has no width is not laid out, and laidOut stays false so a later attach
    // tries again.
    if (!laidOut && getViewSize().getWidth() > 0) layout();
    return CFXGenericEditor::attached(parent);
}

bool CFXPlainEditor::removed(CView* parent)
{
    const bool answer = CFXGenericEditor::removed(parent);
    removeAll(true);
    laidOut = false;
    return answer;
}

void CFXPlainEditor::layout()
{
    laidOut = true;
    const int n = int(cells.size());
    if (n == 0) return;
    const double areaW = kAreaRight - kAreaLeft, areaH = kAreaBottom - kAreaTop;
    int columns = std::min(n, kFirstColumns);
    int rows = (n + columns - 1) / columns;
    // Columns are added until rows are tall enough or eight columns are reached. With 30
    // parameters, 5 columns need 6 rows of 57, under the minimum of 66, so it settles on 6 columns
    // and 5 rows of 68.4. With 48 it stops at 8 columns and accepts rows of 57.
    while (columns < kMaxColumns && areaH / rows < kMinCellHeight)
    {
        ++columns;
        rows = (n + columns - 1) / columns;
    }
    const double cellW = areaW / columns;
    const double cellH = std::min(kMaxCellHeight, areaH / rows);
    const double knobW = gNormalDial ? gNormalDial->getWidth() : 0;
    const double knobH = gNormalDial ? gNormalDial->getHeight() / kNormalDialFrames : 0;
    // Centre the grid in the area; a short last row is centred too.
    const double top = kAreaTop + (areaH - cellH * rows) / 2;
    for (int i = 0; i < n; ++i)
    {
        const int row = i / columns, col = i % columns;
        // The last row may hold fewer cells. For 7 parameters in 5 columns, row 1 holds 2 cells of
        // 92.8, so its left edge is 118 + (464 - 185.6) / 2 = 257.2.
        const int inRow = std::min(columns, n - row * columns);
        const double left = kAreaLeft + (areaW - cellW * inRow) / 2 + col * cellW;
        const double y = top + row * cellH;
        const double cx = left + cellW / 2;
        cells[i].label = CRect(left + 1, y, left + cellW - 1, y + kLabelHeight);
        const int kx = int(cx - knobW / 2), ky = int(y + kLabelHeight + 2);
        createDial(kx, ky, int(cx - kValueBoxWidth / 2.0), int(ky + knobH + 2), cells[i].property, false, false);
    }
}

void CFXPlainEditor::drawRect(CDrawContext* context, const CRect& updateRect)
{
    context->setFont(kNormalFont, kLabelFontSize, kLabelFace);
    context->setFontColor(kLabelColor);
    for (const Cell& c : cells)
    {
        // Only labels the update touches: the meters beside them redraw every 25 ms.
        if (c.label.right <= updateRect.left || c.label.left >= updateRect.right || c.label.bottom <= updateRect.top ||
            c.label.top >= updateRect.bottom)
            continue;
        // A parameter with an empty short name is captioned with its long one.
        context->drawString(c.property->getParamShortName()[0] ? c.property->getParamShortName()
                                                               : c.property->getParamLongName(),
                            c.label, true, kCenterText);
    }
    CFXGenericEditor::drawRect(context, updateRect);
}

bool CFXPlainEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXPlainEditor") || CFXGenericEditor::isTypeOf(name);
}

} // namespace Pavo
