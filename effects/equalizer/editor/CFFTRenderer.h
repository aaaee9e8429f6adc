#pragma once
// The GUI half of the equalizer's spectrum analyser: takes the newest snapshot the audio side
// published (CSpectrumFeed), windows and transforms it, turns the power spectrum into dB levels, lets
// the shown curve rise at once and fall slowly, and draws it over a logarithmic frequency axis as a
// filled line with a vertical gradient.
// Thread contract: main thread only. The audio thread touches only the feed, never this object.

#include "dsp/SampleRates.h"
#include "graphics/base/CColor.h"
#include "graphics/base/CRect.h"
#include "platform/ipp/IppTypes.h"

#include <vector>

class CSpectrumFeed;

namespace Pavo
{

class CDrawContext;

class CFFTRenderer
{
public:
    // Levels never drop below -floor dB, which is also the bottom of the drawing.
    static constexpr float kFloorDb = 90.0f;
    static constexpr float kCeilingDb = 100.0f;
    static constexpr float kDisplayStart = -200.0f;
    // Bins are spaced for this rate whatever the host runs at.
    static constexpr float kSampleRate = DSP::kDefaultSampleRate;

    CFFTRenderer(int lowestHz, int highestHz);
    ~CFFTRenderer();
    CFFTRenderer(const CFFTRenderer&) = delete;
    CFFTRenderer& operator=(const CFFTRenderer&) = delete;

    // The audio side's hand-over this renderer reads; not owned.
    void setFeed(CSpectrumFeed* source) { feed = source; }
    // A power of two from 2 to 65536; other sizes are refused (false) and change nothing.
    bool setFFTSize(int n);
    long getFFTSize() const { return size; }
    void setFFTTriggerSamples(int k);
    long getFFTTriggerSamples() const { return trigger; }
    void setLineColor(const CColor& c) { lineColor = c; }
    void setFillColor(const CColor& c) { fillColor = c; }
    const CColor& getLineColor() const { return lineColor; }
    const CColor& getFillColor() const { return fillColor; }

    // Transforms the pending snapshot; true when there was one.
    virtual bool updateFFT();
    // Transforms, smooths and draws into the area.
    void draw(CDrawContext* context, const CRect* area);
    void drawDataAsLine(CDrawContext* context, const float* values, long valid, long transformSize,
                        const CRect& area, bool fill, const CColor& line, const CColor& fillColour);
    // The value the curve shows at pixel column x of an area W pixels wide: the bin under that column's
    // frequency blended towards the next by a raised cosine; -floor beyond the valid bins.
    float columnValue(const float* values, long valid, long transformSize, int x, int W) const;

    // Lets the shown curve sink to the floor from here on (the audio stopped).
    void dropLevels();
    // True while the shown curve still moves towards the levels (another redraw changes it).
    bool isSettling() const;

    const float* getLevels() const { return levels.data(); }
    const float* getDisplay() const { return display.data(); }
    float getLowest() const { return lowest; }
    float getHighest() const { return highest; }

private:
    void freeTransform();

    CSpectrumFeed* feed = nullptr;
    CColor lineColor;
    CColor fillColor;
    float lowest;
    float highest;
    long size = 0;
    long trigger = 0;
    std::vector<float> snapshot;
    std::vector<Ipp32fc> transform;
    std::vector<float> power;
    std::vector<float> levels;
    std::vector<float> display;
    FFTSpec_C_32fc* spec = nullptr;
    unsigned char* work = nullptr;
};

} // namespace Pavo
