/*
 * Builds the compressor's editor and feeds its meters. The constructor obtains the shared
 * pictures, then buildControls() creates the controls on the effect's parameter properties and
 * keeps plain pointers to those needed later. On each refresh refreshMeters() carries gain and
 * input levels from the effect to the meters, until controlsReleased() clears the pointers.
 */
#include "effects/compressor/CompressorEditor.h"

#include "core/params/ParameterProperty.h"
#include "effects/compressor/CompressorEffect.h"
#include "effects/compressor/RatioDisplay.h"
#include "graphics/png/CBitmap.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/meters/Pavo_SimpleLED_VU2.h"
#include "widgets/sliders/Pavo_HorizontalSlider.h"

namespace Pavo
{
namespace
{
// The editor's pictures, shared by every editor of the bundle.
CBitmap* gOnOffButton = nullptr;
CBitmap* gThresholdLeds = nullptr;
CBitmap* gReductionLeds = nullptr;
CBitmap* gSliderHandle = nullptr;
CBitmap* gClipLamp = nullptr;
CBitmap* gPanel = nullptr;

using SharedBitmap = Pavo::CFXGenericEditor::SharedBitmap;
// The constructor and the destructor both walk this table, so a picture listed here is shared and
// released in step.
const SharedBitmap kBitmaps[] = {
    {&gOnOffButton, "OnOff_Button.png"}, {&gThresholdLeds, "Treshold.png"}, {&gReductionLeds, "GR.png"},
    {&gSliderHandle, "Slider.png"},      {&gClipLamp, "ClipOn.png"},
    // The captions and meter wells under the controls.
    {&gPanel, "Squeezel_Panel.png"},
};

constexpr int kSwitchFrameHeight = 29;
constexpr double kSwitchWidth = 32;
constexpr double kSwitchInset = 8;
constexpr int kLedPitch = 4;
} // namespace

CFXCompressorEditor::CFXCompressorEditor(CFXCompressor* fx) : CFXTimedEditor(fx, kTimerMs), compressor(fx)
{
    openResources();
    for (const SharedBitmap& b : kBitmaps) shareGlobalBitmap(b.global, b.name);
    closeResources();
    // gPanel is null until the loop above has shared the pictures, so the background cannot be set
    // earlier.
    setBackground(gPanel);
    setMouseEnabled(true);
}

void CFXCompressorEditor::buildControls()
{
    CFXCompressor* fx = compressor;
    if (!fx) return;
    auto row = [fx](int r) { return fx->getParameterProperty(r); };

    createDial(329, 95, 320, 145, row(CFXCompressor::kRatio), false, false);
    createDial(169, 164, 220, 191, row(CFXCompressor::kAttack), false, true);
    createDial(489, 164, 420, 191, row(CFXCompressor::kRelease), false, true);

    auto makeSwitch = [this](double x, double y, Arvo::ParameterProperty* p) {
        auto* b = new Pavo_ActionButton(CRect(x, y, x + kSwitchWidth, y + kSwitchFrameHeight), p, gOnOffButton,
                                        kSwitchFrameHeight, true, 1.0f);
        // The two switches stand 17 apart but are 29 tall, so their rectangles overlap. The inset
        // leaves mouse areas from 367 to 380 and from 384 to 397, which do not.
        b->setMouseableArea(CRect(x + kSwitchInset, y + kSwitchInset, x + kSwitchWidth - kSwitchInset,
                                  y + kSwitchFrameHeight - kSwitchInset));
        addView(b);
        return b;
    };
    autoGainButton = makeSwitch(395, 359, row(CFXCompressor::kAutoGain));
    sidechainButton = makeSwitch(395, 376, row(CFXCompressor::kSidechain));

    // The curve depends on both ratio and threshold, so the display gets both properties.
    ratioDisplay = new CRatioDisplay(CRect(428, 327, 428 + 76, 327 + 76), row(CFXCompressor::kRatio),
                                     row(CFXCompressor::kThreshold));
    addView(ratioDisplay);

    clipLED = new Pavo_ClipLED(CRect(372, 349, 372 + 12, 349 + 12), gClipLamp);
    addView(clipLED);

    // One channel, for the single gain refreshMeters() sends; the threshold meter takes two, left
    // and right.
    grMeter = new Pavo_SimpleLED_VU2(CRect(243, 381, 243 + 135, 381 + 14), 1,
                                     Pavo_SimpleLED_VU2::kHorizontalReduction, kLedPitch, 7, 5, gReductionLeds);
    grMeter->setRange(kReductionRangeDb);
    addView(grMeter);

    thresholdMeter = new Pavo_SimpleLED_VU2(CRect(194, 344, 194 + 183, 344 + 22), 2,
                                            Pavo_SimpleLED_VU2::kHorizontalLevel, kLedPitch, 6, 6, gThresholdLeds);
    thresholdMeter->setRange(kLevelRangeDb);
    addView(thresholdMeter);

    Pavo_HorizontalSlider::CInfo slider;
    // Without the picture the height is 0 and the slider's rectangle is empty, but the controls
    // are still built.
    const double handleHeight = gSliderHandle ? gSliderHandle->getHeight() : 0;
    slider.rect = CRect(234, 350, 391, 350 + handleHeight);
    slider.handle = gSliderHandle;
    slider.handleStart = 2;
    slider.handleEnd = 127;
    slider.property = row(CFXCompressor::kThreshold);
    slider.textBuffer = false;
    slider.mouseArea = CRect(234, 366, 391, slider.rect.bottom);
    thresholdSlider = new CMySlider(slider);
    thresholdSlider->setMouseableArea(CRect(235, 344, 235 + 144, 344 + 35));
    thresholdMeter->setLinkedSlider(thresholdSlider);
    addView(thresholdSlider);

    createBIGDial(280, 170, 320, 295, row(CFXCompressor::kMix), false);
}

// Drops the pointers without deleting anything; with grMeter null, refreshMeters() returns at
// once.
void CFXCompressorEditor::controlsReleased()
{
    grMeter = thresholdMeter = nullptr;
    clipLED = nullptr;
    thresholdSlider = nullptr;
    ratioDisplay = nullptr;
    autoGainButton = sidechainButton = nullptr;
}

CFXCompressorEditor::~CFXCompressorEditor()
{
    // Controls and background go before the pictures they use are released.
    removeAll(true);
    setBackground(nullptr);
    for (const SharedBitmap& b : kBitmaps) releaseGlobalBitmap(b.global);
}

void CFXCompressorEditor::refreshMeters()
{
    // grMeter stands for the whole set: buildControls() sets the pointers and controlsReleased()
    // clears them together, so clipLED and thresholdMeter are not tested themselves.
    if (!compressor || !grMeter) return;
    float gain = compressor->getEngine().getMeterGain();
    // A gain of 0.9995, for example, is shown as exactly 1.
    if (gain > kNoReduction) gain = 1.0f;
    grMeter->setVUValue(&gain, 1);
    float levels[2] = {};
    // Reading the levels also clears the peaks, so they are fetched once and the same pair goes to
    // both the lamp and the meter.
    compressor->getInputLevel(levels[0], levels[1]);
    clipLED->setValueLR(levels[0], levels[1]);
    thresholdMeter->setVUValue(levels, 2);
}

bool CFXCompressorEditor::isTypeOf(const char* name) const
{
    return sameName(name, "CFXCompressorEditor") || CFXGenericEditor::isTypeOf(name);
}

// The copy works on the same effect but starts with null control pointers until its own controls
// are built.
CView* CFXCompressorEditor::newCopy() const
{
    return new CFXCompressorEditor(compressor);
}

} // namespace Pavo
