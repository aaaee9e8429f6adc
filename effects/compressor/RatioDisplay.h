#pragma once
// The compressor's transfer curve: output level over input level, straight up to the threshold and
// flatter by the ratio above it, filled below. Threshold and ratio changes glide in over a few frames.
// Thread contract: main thread, except parameterChanged (any thread that sets the threshold or the
// ratio), which only stores the new targets and marks the view dirty.

#include "core/params/ParameterChangeListener.h"
#include "gui/view/CView.h"

#include <atomic>

namespace Arvo
{
class ParameterProperty;
}

namespace Pavo
{

class CRatioDisplay : public CView, public Arvo::ParameterChangeListener
{
public:
    // Ratios from here up count as limiting and draw at 1:55.
    static constexpr float kLimitingRatio = 10.0f;
    static constexpr float kLimitingSlope = 1.0f / 55.0f;
    // The input axis reaches this far below the deepest threshold the slider sets (-48 dB).
    static constexpr float kSpanMarginDb = 10.0f;
    static constexpr float kDeepestThresholdDb = 48.0f;

    CRatioDisplay(const CRect& size, Arvo::ParameterProperty* ratio, Arvo::ParameterProperty* threshold);
    ~CRatioDisplay() override;

    void draw(CDrawContext* context) override;
    void parameterChanged(Arvo::ParameterProperty* property) override;
    const char* getClassName() const override { return "CRatioDisplay"; }

    // The curve's corner points for the values shown now, in the view's parent coordinates.
    struct Curve
    {
        CPoint origin, knee, end;
    };
    Curve curve() const;
    float getSlopeShown() const { return slopeShown; }
    float getDepthShown() const { return depthShown; }
    float getSlopeTarget() const { return slopeTarget.load(std::memory_order_relaxed); }
    float getDepthTarget() const { return depthTarget.load(std::memory_order_relaxed); }
    float getSpan() const { return span.load(std::memory_order_relaxed); }

private:
    Arvo::ParameterProperty* ratio;
    Arvo::ParameterProperty* threshold;
    std::atomic<float> slopeTarget{0.1f};
    float slopeShown = 0.1f;
    std::atomic<float> depthTarget{49.0f};
    float depthShown = 49.0f;
    std::atomic<float> span{1.0f};
    std::atomic<float> scale;
};

} // namespace Pavo
