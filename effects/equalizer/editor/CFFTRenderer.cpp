/*
 * Turns the newest block of samples into the spectrum curve. Data passes through five buffers of
 * equal length, snapshot, transform, power, levels and display, which setFFTSize sizes together
 * with the FFT plan. draw runs the whole chain: updateFFT refreshes the levels if a snapshot is
 * waiting, the display values move towards them, and the lower half goes to drawDataAsLine, which
 * asks columnValue for one value per pixel column. Since the smoothing happens inside draw, the
 * curve's speed depends on how often it is redrawn.
 */
#include "effects/equalizer/editor/CFFTRenderer.h"

#include "dsp/AntiDenormal.h"
#include "dsp/FFTSetup.h"
#include "effects/equalizer/SpectrumFeed.h"
#include "effects/equalizer/editor/EQAxis.h"
#include "graphics/base/CColorAgg.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/context/CDrawContext.h"
#include "platform/ipp/IppsFFT.h"
#include "platform/ipp/IppsMemory.h"
#include "platform/ipp/IppsVector.h"

#include <algorithm>
#include <cmath>

namespace Pavo
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxOrder = 16;
// 20 / ln 10: L is 20 log10 of the power.
constexpr double kDbPerNeper = 8.685889638065037;
// Shifts the scale so that a power of 0.01, which is -40 by the formula above, lands on 0 dB, the
// top edge of the drawing.
constexpr float kLevelOffset = 40.0f;
// The shown curve falls by this share of its distance to the levels per redraw.
constexpr double kFall = 0.1;
constexpr float kGradientBottomShare = 0.2f;
constexpr double kGradientProfile = 0.7;
// Below this distance the shown curve counts as arrived.
constexpr float kSettled = 0.01f;
// The blend between two bins: a raised cosine in this many steps.
constexpr int kBlendSteps = 65535;

const std::vector<float>& blendTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(kBlendSteps);
        for (int j = 0; j < kBlendSteps; ++j)
            t[size_t(j)] = float((1.0 - std::cos(kPi * j / kBlendSteps)) / 2.0);
        return t;
    }();
    return table;
}
} // namespace

CFFTRenderer::CFFTRenderer(int lowestHz, int highestHz)
    : lineColor(kDisplayColor5), fillColor(kDisplayColor2), lowest(float(lowestHz)), highest(float(highestHz))
{
    setFFTSize(CSpectrumFeed::kDefaultSize);
    trigger = std::min<long>(size, CSpectrumFeed::kDefaultSize);
}

CFFTRenderer::~CFFTRenderer()
{
    freeTransform();
}

void CFFTRenderer::freeTransform()
{
    ippsFree(spec);
    ippsFree(work);
    spec = nullptr;
    work = nullptr;
}

bool CFFTRenderer::setFFTSize(int n)
{
    if (n < 2 || (n & (n - 1)) != 0) return false;
    int order = 0;
    while ((1 << order) < n)
        ++order;
    if (order > kMaxOrder) return false;
    FFTSpec_C_32fc* made = nullptr;
    unsigned char* madeWork = nullptr;
    Core::my_ippsFFTInitAlloc_C_32fc(&made, order, IPP_FFT_DIV_FWD_BY_N, ippAlgHintFast, &madeWork);
    // The old plan is released only once the new one exists, so a failed allocation leaves the
    // renderer working at its former size.
    if (!made) return false;
    freeTransform();
    spec = made;
    work = madeWork;
    size = n;
    // Limits the trigger to the block length and never raises it again: going from 4096 to 2048
    // and back leaves 2048. Zero means not yet set and takes n.
    trigger = std::min<long>(trigger > 0 ? trigger : n, n);
    snapshot.assign(size_t(n), 0.0f);
    transform.assign(size_t(n), Ipp32fc{0.0f, 0.0f});
    power.assign(size_t(n), 0.0f);
    levels.assign(size_t(n), -kFloorDb);
    display.assign(size_t(n), kDisplayStart);
    return true;
}

void CFFTRenderer::setFFTTriggerSamples(int k)
{
    if (k >= 1) trigger = std::min<long>(k, size);
}

bool CFFTRenderer::updateFFT()
{
    // snapshot holds exactly size samples, so a feed set to another length is not read at all.
    if (!feed || !spec || feed->getFFTSize() != size) return false;
    if (!feed->takeSnapshot(snapshot.data())) return false;
    // Blackman: 0.42 - 0.5 cos x + 0.08 cos 2x with cos 2x = 2 cos^2 x - 1.
    const float perSample = 1.0f / float(size - 1);
    for (long i = 0; i < size; ++i)
    {
        const float c = std::cos(float(2.0 * kPi) * float(i) * perSample);
        // The window is 0 at the first sample (c = 1: 0.34 - 0.34) and 1 in the middle (c = -1:
        // 0.34 + 0.66).
        const float w = 0.34f + c * (-0.5f + 0.16f * c);
        transform[size_t(i)] = Ipp32fc{w * snapshot[size_t(i)], 0.0f};
    }
    ippsFFTFwd_CToC_32fc_I(transform.data(), spec, work);
    ippsPowerSpectr_32fc(transform.data(), power.data(), int(size));
    for (long i = 0; i < size; ++i)
    {
        float level = float(kDbPerNeper * std::log(double(power[size_t(i)]))) + kLevelOffset;
        level = std::min(level, kCeilingDb);
        // A silent bin (log 0) and a NaN that came through both sit on the floor.
        levels[size_t(i)] = level >= -kFloorDb ? level : -kFloorDb;
    }
    return true;
}

void CFFTRenderer::dropLevels()
{
    std::fill(levels.begin(), levels.end(), -kFloorDb);
}

bool CFFTRenderer::isSettling() const
{
    for (long i = 0; i < size / 2; ++i)
        if (std::fabs(display[size_t(i)] - std::max(levels[size_t(i)], -kFloorDb)) > kSettled) return true;
    return false;
}

void CFFTRenderer::draw(CDrawContext* context, const CRect* area)
{
    if (!context || !area) return;
    updateFFT();
    for (long i = 0; i < size; ++i)
    {
        const float v = std::max(levels[size_t(i)], -kFloorDb);
        float& shown = display[size_t(i)];
        // A rise is taken over at once; a fall covers a tenth of the way, so from -20 towards -90
        // the next value is -27.
        if (v > shown)
            shown = v;
        else
            shown = float(double(shown) + double(v - shown) * kFall + DSP::kAntiDenormalFineD);
    }
    context->setLineWidth(1.0);
    // The input is real, so the upper half of the bins mirrors the lower and is left out.
    drawDataAsLine(context, display.data(), size / 2, size, *area, true, lineColor, fillColor);
}

float CFFTRenderer::columnValue(const float* values, long valid, long transformSize, int x, int W) const
{
    const float binWidth = kSampleRate / float(transformSize);
    const float s = (axisSteps(highest) - axisSteps(lowest)) / float(W);
    // Equal pixel distances are equal steps on the logarithmic axis: column 0 stands for the
    // lowest frequency and column W, just past the last, for the highest.
    const float f = axisFrequency(lowest, double(x) * s);
    const float p = f / binWidth;
    const long i = long(p);
    const float va = i >= 0 && i < valid ? values[i] : -kFloorDb;
    const float vb = i + 1 < valid ? values[i + 1] : va;
    // A quarter of the way to the next bin gives a weight of about 0.15, half way 0.5. The modulo
    // keeps the index inside the table.
    const float t = blendTable()[size_t(long((p - float(i)) * kBlendSteps) % kBlendSteps)];
    return va + (vb - va) * t;
}

void CFFTRenderer::drawDataAsLine(CDrawContext* context, const float* values, long valid, long transformSize,
                                  const CRect& area, bool fill, const CColor& line, const CColor& fillColour)
{
    QuarnAGG* agg = context ? context->getRenderer() : nullptr;
    const int W = int(area.right - area.left);
    const double H = area.bottom - area.top;
    if (!agg || !values || W < 1 || transformSize < 1) return;
    const CPoint& o = context->getOffset();
    agg->resetPath();
    agg->moveTo(area.left + o.x, area.bottom + o.y);
    for (int x = 0; x < W; ++x)
    {
        // A level above 0 dB lands above the area, 40 dB at 130/90 of its height, so the caller's
        // clip has to cut it off.
        const float v = columnValue(values, valid, transformSize, x, W);
        // -floor on the bottom edge, 0 dB on the top edge.
        const double y = std::floor(area.bottom - (v + kFloorDb) / kFloorDb * H);
        // Half a pixel moves the points to pixel centres, where a line one pixel wide covers whole
        // pixels.
        agg->lineTo(std::floor(area.left + x) + 0.5 + o.x, y + 0.5 + o.y);
    }
    if (fill)
    {
        agg->lineTo(area.right + o.x, area.bottom + o.y);
        agg->lineTo(area.left + o.x, area.bottom + o.y);
        agg->closePolygon();
    }
    context->setFrameColor(line);
    CColor faded = fillColour;
    faded.alpha = static_cast<unsigned char>(float(fillColour.alpha) * kGradientBottomShare);
    agg->fillLinearGradient(area.left + o.x, area.top + o.y, area.left + o.x, area.bottom + o.y,
                            aggColorFromCColor(fillColour), aggColorFromCColor(faded), kGradientProfile);
    agg->drawPath(fill ? QuarnAGG::FillAndStroke : QuarnAGG::StrokeOnly);
    agg->resetPath();
}

} // namespace Pavo
