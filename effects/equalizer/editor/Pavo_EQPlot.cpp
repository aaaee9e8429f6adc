/*
 * Turns the settings of a set of biquad bands into one dB curve and paints it through the AGG
 * renderer. Most setters only store a value and raise a flag; the work waits for draw, which
 * refreshes the responses of changed bands, combines the enabled ones into screen points, and then
 * builds, fills and strokes the path. Two levels of flags keep repaints cheap: a band's own flag
 * covers its response, pointsDirty covers the combined curve. Column frequencies are asked of the
 * callback, by default the plot itself.
 */
#include "effects/equalizer/editor/Pavo_EQPlot.h"

#include "effects/equalizer/EQCoefficients.h"
#include "effects/equalizer/editor/EQAxis.h"
#include "graphics/base/CColorAgg.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"

#include <cmath>

namespace Pavo
{

const float freqTableSmall[12] = {16, 32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000, 0};

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kLowestBandHz = 10.0;
// Responses this close to 0 dB are drawn as exactly 0.
constexpr float kFlatDb = 0.01f;
// 20 / ln 10.
constexpr double kDbPerNeper = 8.685889638065037;
// The curve starts and ends on the 0 dB line this far outside the area.
constexpr double kOutside = 10.0;
constexpr unsigned kGradientAlpha = 120;
constexpr unsigned kGradientMiddleAlpha = 12;
} // namespace

Pavo_EQPlot::Pavo_EQPlot() : highestSteps(axisSteps(18000.0)) {}

Pavo_EQPlot::Pavo_EQPlot(const Pavo_EQPlot& other)
{
    *this = other;
}

// Flags and cached responses are copied along with the settings, so the copy can draw without
// recomputing bands that were up to date.
Pavo_EQPlot& Pavo_EQPlot::operator=(const Pavo_EQPlot& other)
{
    if (this == &other) return *this;
    gradient = other.gradient;
    bandCount = other.bandCount;
    bands = other.bands;
    highestSteps = other.highestSteps;
    points = other.points;
    pointsDirty = other.pointsDirty;
    step = other.step;
    columns = other.columns;
    maxDB = other.maxDB;
    closePlot = other.closePlot;
    lowest = other.lowest;
    highest = other.highest;
    // The default callback points at its own plot. Copied as it stands, it would leave this plot
    // calling into other, even after other is gone. A foreign callback is shared and must outlive
    // both plots.
    callback = other.callback == &other ? this : other.callback;
    return *this;
}

void Pavo_EQPlot::setNumBands(int n)
{
    if (n < 0 || n == bandCount) return;
    bandCount = n;
    // One spare entry, as the display has always kept.
    bands.resize(size_t(n) + 1);
    // Removing bands leaves no dirty band behind to trigger a new sum, so the flag is raised here.
    pointsDirty = true;
}

Pavo_EQPlot::CEQData* Pavo_EQPlot::band(int b)
{
    return b >= 0 && b < bandCount ? &bands[size_t(b)] : nullptr;
}

const Pavo_EQPlot::CEQData* Pavo_EQPlot::getBand(int b) const
{
    return b >= 0 && b < bandCount ? &bands[size_t(b)] : nullptr;
}

// Only marks the band: the next draw recomputes its response and then raises pointsDirty itself.
// The frequency, gain and Q setters work the same way.
void Pavo_EQPlot::setBandType(int b, int type)
{
    if (CEQData* d = band(b))
    {
        d->type = type;
        d->dirty = true;
    }
}

void Pavo_EQPlot::setBandFreq(int b, float frequency)
{
    if (CEQData* d = band(b))
    {
        d->frequency = frequency;
        d->dirty = true;
    }
}

void Pavo_EQPlot::setBandGain(int b, float gain)
{
    if (CEQData* d = band(b))
    {
        d->gain = gain;
        d->dirty = true;
    }
}

void Pavo_EQPlot::setBandQ(int b, float q)
{
    if (CEQData* d = band(b))
    {
        d->q = q;
        d->dirty = true;
    }
}

void Pavo_EQPlot::setBandEnabled(int b, bool enabled)
{
    if (CEQData* d = band(b))
    {
        d->enabled = enabled;
        // A response does not depend on the switch, so it stays valid and only the sum is redone.
        pointsDirty = true;
    }
}

void Pavo_EQPlot::setMaxDB(float db)
{
    maxDB = db;
    pointsDirty = true;
}

void Pavo_EQPlot::setMaxFreq(float f)
{
    highest = f;
    highestSteps = axisSteps(f);
}

void Pavo_EQPlot::setClosePlot(bool close)
{
    closePlot = close;
    pointsDirty = true;
}

// Spreads the axis steps between lowest and highest evenly over the width. With the default 22 and
// 18000 Hz, the middle column gives their geometric mean, about 629 Hz.
float Pavo_EQPlot::x2Freq(float x, float width)
{
    if (!(width > 0.0f)) return lowest;
    return axisFrequency(lowest, double(x) * (highestSteps - axisSteps(lowest)) / width);
}

void Pavo_EQPlot::computeResponse(CEQData& d, double width, int count)
{
    double c[5];
    const double w0 = 2.0 * kPi * std::max(double(d.frequency), kLowestBandHz) / kPlotSampleRate;
    computeEQCoefficients(d.type, w0, d.q, d.gain, c);
    const double b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    d.response.assign(size_t(count), 0.0f);
    int k = 0;
    // A width of 300 comes with a count of 301: the loop fills 300 entries and the last stays at 0
    // dB.
    for (double x = 0; x < width && k < count; x += step, ++k)
    {
        const double f = callback->x2Freq(float(x), float(width));
        const double s = std::sin(kPi * f / kPlotSampleRate);
        const double phi = 4.0 * s * s;
        // The cookbook's magnitude of a normalised biquad at phi = 4 sin^2(w / 2).
        const double num = (b0 + b1 + b2) * (b0 + b1 + b2) + (b0 * b2 * (phi - 4.0) - b1 * (b0 + b2)) * phi;
        const double den = (1.0 + a1 + a2) * (1.0 + a1 + a2) + phi * ((phi - 4.0) * a2 - a1 * (a2 + 1.0));
        // The factor is 10, not 20, because num and den are squared magnitudes.
        float db = static_cast<float>(10.0 * (std::log10(num) - std::log10(den)));
        // A degenerate band (no formula, or a Q of 0 on a pass filter) adds nothing.
        if (!std::isfinite(db) || (db > -kFlatDb && db < kFlatDb)) db = 0.0f;
        d.response[size_t(k)] = db;
    }
    d.dirty = false;
}

void Pavo_EQPlot::draw(CDrawContext* context, const CRect& area)
{
    const double W = area.right - area.left;
    const double H = area.bottom - area.top;
    if (!context || !(W >= 1.0) || !(H > 0.0)) return;
    if (points.size() < size_t(W))
    {
        points.resize(size_t(W) + 1);
        pointsDirty = true;
    }
    const int n = int(W / step);
    const int count = int(W / step + 1);
    columns = n;
    for (int b = 0; b < bandCount; ++b)
    {
        CEQData& d = bands[size_t(b)];
        // A band computed for another width would be read past its end.
        if (d.dirty || d.response.size() != size_t(count))
        {
            computeResponse(d, W, count);
            pointsDirty = true;
        }
    }
    if (pointsDirty)
    {
        for (int i = 0; i < n; ++i)
        {
            // Adding dB values equals multiplying linear gains: bands at +6 and -6 dB give u = 1
            // and a total of 0 dB.
            double u = 1.0;
            for (int b = 0; b < bandCount; ++b)
                if (bands[size_t(b)].enabled) u *= std::pow(10.0, 0.05 * bands[size_t(b)].response[size_t(i)]);
            const double total = kDbPerNeper * std::log(u);
            // With maxDB 20 and H 200, 0 dB lands 100 pixels below the top, +20 dB on the top edge
            // and -20 dB on the bottom.
            points[size_t(i)] = CPoint(area.left + step * i, area.top + H * (maxDB - total) / (2.0 * maxDB));
        }
        pointsDirty = false;
    }
    // Both anchors lie at 0 dB, so the closing edge runs along that line and the fill lies between
    // it and the curve.
    points[size_t(n)] = CPoint(area.right + kOutside, area.top + H / 2);
    points[0] = CPoint(area.left - kOutside, area.top + H / 2);

    QuarnAGG* agg = context->getRenderer();
    if (!agg) return;
    // The cached points leave out the context's offset, which is added only while the path is
    // built.
    const CPoint& o = context->getOffset();
    agg->resetPath();
    agg->moveTo(points[0].x + o.x, points[0].y + o.y);
    for (int i = 0; i <= n; ++i)
        agg->lineTo(points[size_t(i)].x + o.x, points[size_t(i)].y + o.y);
    if (closePlot) agg->closePolygon();
    if (gradient)
    {
        QuarnAGG::Color outer = aggColorFromCColor(context->getFrameColor());
        QuarnAGG::Color middle = outer;
        outer.a = kGradientAlpha;
        middle.a = kGradientMiddleAlpha;
        agg->fillLinearGradient(area.left + o.x, area.top + o.y, area.left + o.x, area.bottom + o.y, outer, middle,
                                outer);
    }
    agg->drawPath(QuarnAGG::FillAndStroke);
    agg->resetPath();
}

} // namespace Pavo
