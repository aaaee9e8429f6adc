// The equalizer editor's GUI-thread costs on the curve area (419 x 139): the plot redrawn with one
// band moved and with nothing changed, and one analyser snapshot transformed and drawn.
#include "effects/equalizer/SpectrumFeed.h"
#include "effects/equalizer/editor/CFFTRenderer.h"
#include "effects/equalizer/editor/Pavo_EQPlot.h"
#include "graphics/context/CDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Measures editor drawing through a context built without a frame. The plot cases share the
// four-band set-up and differ in whether a band changes before each draw; the analyser case hands
// its feed new samples before each draw. Objects are built before the timed loops and reused, so
// whatever they keep between draws carries over.
const Pavo::CRect kArea(141, 91, 560, 230);

void fourBands(Pavo::Pavo_EQPlot& plot)
{
    plot.setNumBands(4);
    plot.setMinFreq(16);
    plot.setMaxFreq(22050);
    const float freqs[4] = {220, 1000, 4000, 12000};
    for (int b = 0; b < 4; ++b)
    {
        plot.setBandType(b, b == 0 ? 1 : 0);
        plot.setBandFreq(b, freqs[b]);
        plot.setBandQ(b, 0.9f);
        plot.setBandGain(b, 6.0f);
    }
}

void BM_PlotOneBandMoved(benchmark::State& state)
{
    Pavo::CDrawContext context(nullptr, nullptr, nullptr);
    Pavo::Pavo_EQPlot plot;
    fourBands(plot);
    float f = 1000;
    for (auto _ : state)
    {
        // Every pass changes the frequency. It grows by 1 % from 1000, passes 2000 after 70 steps
        // (about 2007) and then restarts at 1000.
        f = f > 2000 ? 1000 : f * 1.01f;
        plot.setBandFreq(1, f);
        plot.draw(&context, kArea);
    }
}
BENCHMARK(BM_PlotOneBandMoved);

void BM_PlotUnchanged(benchmark::State& state)
{
    Pavo::CDrawContext context(nullptr, nullptr, nullptr);
    Pavo::Pavo_EQPlot plot;
    fourBands(plot);
    // The first draw after the set-up happens untimed, so the loop sees only repeats with
    // unchanged settings.
    plot.draw(&context, kArea);
    for (auto _ : state)
        plot.draw(&context, kArea);
}
BENCHMARK(BM_PlotUnchanged);

void BM_AnalyserSnapshot(benchmark::State& state)
{
    Pavo::CDrawContext context(nullptr, nullptr, nullptr);
    CSpectrumFeed feed;
    Pavo::CFFTRenderer analyser(16, 22050);
    analyser.setFeed(&feed);
    std::vector<float> tone(2048);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.3 * std::sin(0.07 * double(i)));
    Pavo::CRect area = kArea;
    for (auto _ : state)
    {
        // Copying inside the loop gives each draw a new snapshot; the copy is therefore included
        // in the time.
        feed.copyData(tone.data(), long(tone.size()));
        analyser.draw(&context, &area);
    }
}
BENCHMARK(BM_AnalyserSnapshot);
} // namespace

BENCHMARK_MAIN();
