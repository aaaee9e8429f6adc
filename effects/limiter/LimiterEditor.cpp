/*
 * Shows the limiter's release dial and a bar fed with the gain applied last. On the base class's
 * timer, refreshMeters reads the gain factor and hands it to the meter. The meter pointer is set
 * in buildControls and cleared in controlsReleased, and a refresh without a meter does nothing.
 */
#include "effects/limiter/LimiterEditor.h"

#include "effects/limiter/LimiterEffect.h"
#include "graphics/png/CBitmap.h"
#include "widgets/meters/Pavo_SimpleLED_VU2.h"

namespace Pavo
{
namespace
{
// Shared by every editor of the bundle.
CBitmap* gLedSlider = nullptr;
// The captions and the bar's well and scale under the controls.
CBitmap* gPanel = nullptr;
constexpr int kLedPitch = 4;
constexpr int kLedMargin = 3;
} // namespace

CFXLimiterEditor::CFXLimiterEditor(CFXLimiter* fx) : CFXTimedEditor(fx, kTimerMs), limiter(fx)
{
    openResources();
    shareGlobalBitmap(&gLedSlider, "LEDSlider.png");
    shareGlobalBitmap(&gPanel, "Capstop_Panel.png");
    closeResources();
    setBackground(gPanel);
    setMouseEnabled(true);
}

void CFXLimiterEditor::buildControls()
{
    if (!limiter) return;
    createBIGDial(280, 122, 320, 247, limiter->getParameterProperty(CFXLimiter::kRelease), false);
    meter = new Pavo_SimpleLED_VU2(CRect(201, 305, 201 + 297, 305 + 18), 1, Pavo_SimpleLED_VU2::kHorizontalReduction,
                                   kLedPitch, kLedMargin, kLedMargin, gLedSlider);
    meter->setRange(kReductionRangeDb);
    addView(meter);
}

void CFXLimiterEditor::controlsReleased()
{
    meter = nullptr;
}

CFXLimiterEditor::~CFXLimiterEditor()
{
    removeAll(true);
    // The background is detached before the shares go, so the view does not keep a released
    // bitmap.
    setBackground(nullptr);
    releaseGlobalBitmap(&gLedSlider);
    releaseGlobalBitmap(&gPanel);
}

void CFXLimiterEditor::refreshMeters()
{
    if (!limiter || !meter) return;
    // A factor of 1.0 means no reduction; 0.5 is about 6 dB, half of kReductionRangeDb.
    const float gain = limiter->getGainFactor();
    meter->setVUValue(&gain, 1);
}

bool CFXLimiterEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXLimiterEditor") || CFXGenericEditor::isTypeOf(name);
}

CView* CFXLimiterEditor::newCopy() const
{
    // Built afresh, so the new editor takes its own bitmap shares and starts without a meter; a
    // member copy would carry over this editor's pointer.
    return new CFXLimiterEditor(limiter);
}

} // namespace Pavo
