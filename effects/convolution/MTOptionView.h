#pragma once
// The convolution effect's line on the system page: a check box that switches the tail convolver's
// worker thread, which the effect also stores as the suite-wide "THREADING" preference.
// Thread contract: main thread only.

#include "gui/view/CView.h"

class CFXImpulse;

namespace Pavo
{

class CMTOptionView : public CView
{
public:
    CMTOptionView(const CRect& size, CFXImpulse* effect);

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseEntered(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    const char* getClassName() const override { return "CMTOptionView"; }

    bool getState() const { return state; }
    const CRect& getCheckBox() const { return checkBox; }

private:
    CFXImpulse* effect;
    bool state;
    CRect checkBox;
    CRect textRect;
};

} // namespace Pavo
