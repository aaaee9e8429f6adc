// One full editor redraw on the canvas: a 700 x 500 background blit, 20 anti-aliased knob arcs and
// 40 short LCD text lines, in the mix a typical effect editor draws.

#include "graphics/canvas/QuarnAGG.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

constexpr int kWidth = 700;
constexpr int kHeight = 500;

// Reads the whole file into memory. If the file can't be opened the result is an empty vector and
// no error is raised here, so the text figures depend on this font being installed.
std::vector<char> readFace()
{
    std::ifstream in("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> background()
{
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = px.data() + (size_t(y) * kWidth + x) * 4;
            // Multiplying before the integer division is what makes the ramp: x = 699 gives 40 +
            // 13980 / 700 = 59, while x / kWidth on its own would be 0 for every column. The third
            // byte adds a fine pattern from 36 to 43, and the fourth is constant at 255.
            p[0] = uint8_t(40 + (x * 20) / kWidth);
            p[1] = uint8_t(38 + (y * 20) / kHeight);
            p[2] = uint8_t(36 + ((x ^ y) & 7));
            p[3] = 255;
        }
    return px;
}

// Owns the pixels, the font bytes and the canvas that uses them. Member order matters:
// backgroundImage takes its pointer from backgroundPixels, so the pixels must be declared first.
// The vectors must not be resized afterwards, since the canvas and the image were given raw
// pointers into them.
struct Editor
{
    std::vector<uint8_t> frame = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
    std::vector<uint8_t> backgroundPixels = background();
    QuarnAGG::Image backgroundImage{backgroundPixels.data(), kWidth, kHeight, kWidth * 4};
    std::vector<char> face = readFace();
    QuarnAGG canvas;
    char lines[40][32];

    Editor()
    {
        canvas.attach(frame.data(), kWidth, kHeight, kWidth * 4);
        // The glyphs come from the bytes in face, whatever the name passed here says. This is the
        // one place a font is chosen, and every later text call relies on it.
        canvas.font("arial.ttf", face.data(), long(face.size()), 12.0, QuarnAGG::LcdFontCache);
        // Formatted up front so that number formatting stays out of the timings. The texts run
        // from "Band 1  -15.0 dB" to "Band 40  +14.2 dB", 17 characters at most, well inside the
        // 32 bytes.
        for (int i = 0; i < 40; ++i)
            std::snprintf(lines[i], sizeof(lines[i]), "Band %d  %+.1f dB", i + 1, (i - 20) * 0.75);
    }

    // Sets its fill, line and width state anew each time, because the previous call ended with
    // lines off and a width of 1. The blit comes first, as it covers the whole frame and wipes the
    // arcs and text of the last pass.
    void redraw(double phase)
    {
        canvas.clipBox(0, 0, kWidth, kHeight);
        canvas.blendImage(backgroundImage, 0, 0, 255);
        canvas.noFill();
        canvas.lineWidth(3.0);
        for (int i = 0; i < 20; ++i)
        {
            // Two rows of ten knobs: i = 13 lands in column 3 of row 1, at x = 45 + 3 * 68 = 249
            // and y = 60 + 110 = 170.
            const double cx = 45 + (i % 10) * 68;
            const double cy = 60 + (i / 10) * 110;
            // The wrap keeps the value below 1 however far phase has grown: at phase 0 knob 19
            // gets 1.33, which becomes 0.33.
            const double value = std::fmod(phase + i * 0.07, 1.0);
            canvas.lineColor(70, 70, 78, 255);
            // Track first, value on top: both arcs start at the same angle, and only the last
            // argument of the second shrinks with the value.
            canvas.arc(cx, cy, 24, 24, M_PI * 0.75, M_PI * 1.5);
            canvas.lineColor(90, 200, 255, 255);
            canvas.arc(cx, cy, 24, 24, M_PI * 0.75, M_PI * 1.5 * value);
        }
        canvas.lineWidth(1.0);
        canvas.noLine();
        canvas.fillColor(225, 232, 240, 255);
        canvas.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignCenter);
        // Four columns of ten rows; the last line, i = 39, sits at x = 530 and y = 460, inside the
        // 500-pixel height.
        for (int i = 0; i < 40; ++i)
            canvas.text(20 + (i % 4) * 170, 280 + (i / 4) * 20, lines[i]);
    }
};

void BM_EditorRedraw(benchmark::State& state)
{
    Editor editor;
    double phase = 0.0;
    editor.redraw(phase); // glyphs enter the cache once, as on an editor's first paint
    for (auto _ : state)
    {
        phase += 0.01;
        editor.redraw(phase);
        benchmark::DoNotOptimize(editor.frame.data());
    }
}
BENCHMARK(BM_EditorRedraw)->Unit(benchmark::kMillisecond);

// The parts alone, to see where a redraw's time goes.
void BM_BackgroundBlit(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state)
    {
        editor.canvas.blendImage(editor.backgroundImage, 0, 0, 255);
        benchmark::DoNotOptimize(editor.frame.data());
    }
}
BENCHMARK(BM_BackgroundBlit)->Unit(benchmark::kMillisecond);

// Reference for the blit: a plain copy of the same bytes.
void BM_MemcpyFrame(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state)
    {
        std::memcpy(editor.frame.data(), editor.backgroundPixels.data(), editor.frame.size());
        benchmark::DoNotOptimize(editor.frame.data());
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

void BM_KnobArcs(benchmark::State& state)
{
    // The drawing state is set once, since nothing in the loop changes it. Each knob gets a single
    // full arc here, 20 a pass, where redraw draws 40, so this figure is not the whole arc share
    // of a redraw.
    Editor editor;
    editor.canvas.noFill();
    editor.canvas.lineWidth(3.0);
    editor.canvas.lineColor(90, 200, 255, 255);
    for (auto _ : state)
    {
        for (int i = 0; i < 20; ++i)
            editor.canvas.arc(45 + (i % 10) * 68, 60 + (i / 10) * 110, 24, 24, M_PI * 0.75, M_PI * 1.5);
        benchmark::DoNotOptimize(editor.frame.data());
    }
}
BENCHMARK(BM_KnobArcs)->Unit(benchmark::kMillisecond);

void BM_LcdTextLines(benchmark::State& state)
{
    Editor editor;
    editor.canvas.fillColor(225, 232, 240, 255);
    // An untimed first pass puts the glyphs in the cache, so the loop measures drawing from a warm
    // cache.
    for (int i = 0; i < 40; ++i)
        editor.canvas.text(20 + (i % 4) * 170, 280 + (i / 4) * 20, editor.lines[i]);
    for (auto _ : state)
    {
        for (int i = 0; i < 40; ++i)
            editor.canvas.text(20 + (i % 4) * 170, 280 + (i / 4) * 20, editor.lines[i]);
        benchmark::DoNotOptimize(editor.frame.data());
    }
}
BENCHMARK(BM_LcdTextLines)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
