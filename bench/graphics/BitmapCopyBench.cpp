// The copy rate of a 700 x 500 bitmap drawn at its own size (the background blit of every redraw),
// opaque and half transparent, beside a plain memcpy of the same 1.4 MB.

#include "graphics/context/CDrawContext.h"
#include "graphics/context/IDrawFrame.h"
#include "graphics/png/CBitmap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Pavo;

namespace
{

// Draws a generated bitmap through a drawing context into an in-memory frame and sets the byte
// rate beside that of memcpy. BenchFrame supplies the target, fillSource() the pixels, and
// drawBitmap() the timed loop shared by the opaque and half transparent cases. All three
// benchmarks count kBytes per pass, so their rates compare directly.
constexpr int kWidth = 700;
constexpr int kHeight = 500;
constexpr int64_t kBytes = int64_t(kWidth) * kHeight * 4;

class BenchFrame : public IDrawFrame
{
public:
    BenchFrame()
    {
        bitmap.setSize(kWidth, kHeight);
        // The bitmap must have its size first, as the renderer is given its pixel pointer and row
        // length. Resizing it later would call for another attach.
        renderer.attach(bitmap.getPixelPtr(), kWidth, kHeight, static_cast<int32_t>(bitmap.getBytesPerRow()));
    }
    CRect getDrawFrameSize() const override { return CRect(0, 0, kWidth, kHeight); }
    QuarnAGG* getDrawFrameRenderer() override { return &renderer; }
    IOSBitmap* getDrawFrameBitmap() override { return &bitmap; }

    // Declared before the renderer, so it is destroyed after it and the attached pixels outlive
    // their user.
    CMACBitmap bitmap;
    QuarnAGG renderer;
};

void fillSource(CBitmap& b, uint8_t alpha)
{
    b.setSize(kWidth, kHeight);
    const QuarnAGG::Image& img = b.getImage();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = img.pixels + y * img.stride + x * 4;
            // The cast keeps the low eight bits, so the ramps wrap: x = 300 with alpha 255 gives
            // 298, stored as 42.
            p[0] = static_cast<uint8_t>((x * alpha) >> 8);
            p[1] = static_cast<uint8_t>((y * alpha) >> 8);
            p[2] = static_cast<uint8_t>(((x + y) * alpha) >> 8);
            p[3] = alpha;
        }
}

void drawBitmap(benchmark::State& state, uint8_t alpha)
{
    BenchFrame frame;
    CDrawContext ctx(&frame, nullptr, nullptr);
    CBitmap source;
    fillSource(source, alpha);
    const CRect all(0, 0, kWidth, kHeight);
    for (auto _ : state)
    {
        // The frame is not cleared between passes, so a half transparent source lands on the
        // result of the previous draw.
        source.draw(&ctx, all);
        benchmark::DoNotOptimize(frame.bitmap.getPixelPtr());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_BitmapDrawOpaque(benchmark::State& state)
{
    drawBitmap(state, 255);
}

void BM_BitmapDrawHalfTransparent(benchmark::State& state)
{
    drawBitmap(state, 128);
}

void BM_MemcpySameBytes(benchmark::State& state)
{
    std::vector<uint8_t> src(kBytes, 7), dst(kBytes);
    for (auto _ : state)
    {
        std::memcpy(dst.data(), src.data(), kBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

} // namespace

BENCHMARK(BM_BitmapDrawOpaque);
BENCHMARK(BM_BitmapDrawHalfTransparent);
BENCHMARK(BM_MemcpySameBytes);
BENCHMARK_MAIN();
