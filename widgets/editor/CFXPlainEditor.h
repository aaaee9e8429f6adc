#pragma once
// The editor of an effect that has none of its own: every parameter of the effect as a plain knob with
// its name and value box, on a grid between the window's meter columns, so nothing is out of reach.
// The knobs and boxes exist only while the editor is in a window: closed, nothing of it listens to the
// parameters, so their changes on other threads (state loads, the audio thread) never reach a view.
// Thread contract: main thread.

#include "widgets/editor/CFXGenericEditor.h"

#include <vector>

namespace Pavo
{

class CFXPlainEditor : public CFXGenericEditor
{
public:
    explicit CFXPlainEditor(CInsertFX* effect);

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CFXPlainEditor"; }

    // Where the knobs go, in the editor's coordinates; the window's side columns and bars stay clear.
    static constexpr double kAreaLeft = 118, kAreaTop = 60, kAreaRight = 582, kAreaBottom = 402;

private:
    void layout();

    struct Cell
    {
        Arvo::ParameterProperty* property;
        CRect label;
    };
    std::vector<Cell> cells;
    bool laidOut = false;
};

} // namespace Pavo
