#pragma once
// A horizontal range control: two handles bound to the lower and upper end of a range, over an LED
// strip lit between them (the end segments in proportion to where each handle stands in its segment).
// Either handle drags; they cannot pass each other. Outside changes glide, drags move at once.
// Thread contract: main thread, except parameterChanged (any thread), which only stores the targets
// and marks the slider dirty.

#include "gui/control/CControl.h"

namespace Pavo
{

class CDualSlider : public CControl
{
public:
    // The handles' left edges stay at least this far apart.
    static constexpr double kMinHandleGap = 15;

    // Neither bitmap is referenced: the creator keeps them alive. The handle bitmap must not be null.
    CDualSlider(const CRect& bounds, const CRect& ledTrack, const CRect& handleTravel, int segmentWidth,
                int leftMargin, int rightMargin, Arvo::ParameterProperty* lower, Arvo::ParameterProperty* upper,
                CBitmap* ledStrip, CBitmap* handle);
    CDualSlider(const CDualSlider& other);
    ~CDualSlider() override;

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CDualSlider(*this); }
    const char* getClassName() const override { return "CDualSlider"; }
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void updateReadout() override;

    float getShownLower() const { return shownLower; }
    float getShownUpper() const { return shownUpper; }
    const CRect& getLowerHandle() const { return lowerHandle; }
    const CRect& getUpperHandle() const { return upperHandle; }
    int getSegmentCount() const { return segments; }
    // The segment index and fill (0..255) of a shown value.
    void segmentOf(float shown, int& index, int& fill) const;

private:
    CRect handleAt(float shown) const;

    Arvo::ParameterProperty* lower;
    Arvo::ParameterProperty* upper;
    float shownLower = 0, shownUpper = 1;
    float targetLower = 1, targetUpper = 1;
    Arvo::ParameterProperty* active = nullptr;
    CBitmap* handle;
    CRect travel;
    CRect handleImage;
    CRect lowerHandle, upperHandle;
    CBitmap* ledStrip;
    CRect ledTrack;
    int segmentWidth, leftMargin, rightMargin;
    int segments = 0;
    int usableWidth = 0;
    CPoint dragStart;
};

} // namespace Pavo
