#pragma once
// The system page's view of the effect's content folder: a label, the current root in a box (its
// right end kept visible when it is too wide), a Select button that lets the user choose another
// folder and an Open button that shows the folder in the desktop's file browser. A click lights
// its button, which fades out over the next redraws. Thread contract: main thread only.

#include "gui/view/CView.h"

namespace Pavo
{

class CContentLocationView : public CView
{
public:
    // effectName is the caller's and must outlive the view.
    CContentLocationView(const CRect& rect, const char* effectName);
    ~CContentLocationView() override = default;

    void draw(CDrawContext* context) override;
    // Every click is handled.
    long onMouseDown(const CPoint& where, long buttons) override;

    const CRect& getPathRect() const { return pathRect; }
    const CRect& getSelectRect() const { return selectRect; }
    const CRect& getOpenRect() const { return openRect; }

private:
    void drawButton(CDrawContext* context, const CRect& rect, int glow, const char* title);

    const char* effectName;
    CRect labelRect, pathRect, selectRect, openRect;
    int selectGlow = 0;
    int openGlow = 0;
};

} // namespace Pavo
