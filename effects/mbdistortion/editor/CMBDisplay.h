#pragma once
// Bandgrit's band display: the three bands as filled areas between the two split frequencies on a
// logarithmic axis, each as high as its gain. The user drags a split sideways or a band's gain line
// up and down; a middle click (or Command-click) puts a band's gain back to 0 dB.
// Thread contract: main thread, except parameterChanged, which runs on whatever thread changed the
// property (the audio thread for host automation and the effect's split interlock): it only stores
// the value and marks the view dirty; the geometry is recomputed on the main thread.

#include "core/params/ParameterChangeListener.h"
#include "gui/view/CView.h"

#include <atomic>

namespace Arvo
{
class ParameterProperty;
}

namespace Pavo
{

class CMBDisplay : public CView, private Arvo::ParameterChangeListener
{
public:
    static constexpr int kBands = 3;
    // The frequency axis runs from kLowestHz at the left edge to kHighestHz at the right.
    static constexpr float kLowestHz = 25.0f;
    static constexpr float kHighestHz = 22050.0f;
    // The gain axis: +-kGainRangeDb over the view's height.
    static constexpr float kGainRangeDb = 24.0f;
    // A gain dragged closer to 0 dB than this snaps to 0.
    static constexpr float kGainSnapDb = 2.0f;
    // Pixels around a split line that pick it, and the closest two splits may come on screen.
    static constexpr int kSplitPickPixels = 3;
    static constexpr double kSplitGapPixels = 4.0;
    static constexpr double kFineFactor = 0.05;

    enum DragKind
    {
        kNoDrag = -1,
        kSplitDrag = 0,
        kGainDrag = 1
    };

    CMBDisplay(const CRect& size, Arvo::ParameterProperty* lowerSplit, Arvo::ParameterProperty* upperSplit,
               Arvo::ParameterProperty* gain1, Arvo::ParameterProperty* gain2, Arvo::ParameterProperty* gain3);
    ~CMBDisplay() override;

    void draw(CDrawContext* context) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    long onMouseUp(const CPoint& where, long buttons) override;
    long onMouseMoved(const CPoint& where, long buttons) override;
    long onMouseExited(const CPoint& where, long buttons) override;
    const char* getClassName() const override { return "CMBDisplay"; }

    // The axes, in the view's parent coordinates.
    double xOfFrequency(float hz) const;
    float frequencyOfX(double x) const;
    double yOfGain(float db) const;

    // Main thread: what the display shows now.
    float getLowerSplit() const { return lowerSplit.load(std::memory_order_relaxed); }
    float getUpperSplit() const { return upperSplit.load(std::memory_order_relaxed); }
    float getBandGain(int band) const { return bandGain[band].load(std::memory_order_relaxed); }
    CRect getBandRect(int band);
    CRect getHandleRect(int band);
    DragKind getDragKind() const { return dragKind; }

private:
    void parameterChanged(Arvo::ParameterProperty* property) override;
    void updateGeometry();
    void showText(Arvo::ParameterProperty* property);
    bool nearX(double pointX, double lineX) const;

    Arvo::ParameterProperty* lowerSplitProperty;
    Arvo::ParameterProperty* upperSplitProperty;
    Arvo::ParameterProperty* gainProperty[kBands];
    std::atomic<float> lowerSplit{kHighestHz};
    std::atomic<float> upperSplit{0.0f};
    std::atomic<float> bandGain[kBands] = {};
    std::atomic<bool> geometryStale{true};
    float rangeTop = kGainRangeDb;
    float rangeBottom = -kGainRangeDb;
    float halfHeight;
    CRect bandRect[kBands];
    CRect handleRect[kBands];

    Arvo::ParameterProperty* dragged = nullptr;
    DragKind dragKind = kNoDrag;
    // Positive: the highest frequency the drag may reach; negative: minus the lowest.
    float splitLimit = 0.0f;
    float dragAnchor = 0.0f;
    long lastMouseState = 0;
};

} // namespace Pavo
