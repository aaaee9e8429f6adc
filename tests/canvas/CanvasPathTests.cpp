// Paths, shapes, strokes and gradient fills.

#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using canvastest::Surface;

namespace
{

// Counts a pixel as a whole however faint its coverage, so the result for an anti-aliased shape
// tends to exceed its geometric area.
long inkedPixels(const Surface& s)
{
    long n = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            n += s.pixel(x, y)[3] != 0;
    return n;
}

} // namespace

// Zero alpha, zero width and negative width each have to suppress the stroke. They share one
// check, so the visible line may be drawn only after it.
TEST(CanvasPaths, InvisibleStrokesChangeNothing)
{
    Surface s(20, 20);
    s.canvas.lineColor(255, 255, 255, 0);
    s.canvas.line(0, 10, 20, 10);
    s.canvas.lineColor(255, 255, 255, 255);
    s.canvas.lineWidth(0);
    s.canvas.line(0, 10, 20, 10);
    s.canvas.lineWidth(-2);
    s.canvas.line(0, 10, 20, 10);
    EXPECT_TRUE(s.allEqual(0, 0, 0, 0));
    s.canvas.lineWidth(1);
    // A line of width 1 centred on 10.5 covers y from 10 to 11, which is exactly row 10. Centred
    // on 10 it would spread over rows 9 and 10 at half coverage.
    s.canvas.line(0, 10.5, 20, 10.5);
    EXPECT_EQ(s.pixel(5, 10)[3], 255);
    EXPECT_EQ(s.pixel(5, 9)[3], 0);
}

TEST(CanvasPaths, RectangleOutlineInteriorAndLineColourFill)
{
    Surface s(20, 20);
    s.canvas.noFill();
    s.canvas.lineColor(255, 255, 255, 255);
    // Half-pixel corners centre the outline on pixels, so column 4 is fully covered while the
    // inside stays empty.
    s.canvas.rectangle(4.5, 4.5, 15.5, 15.5);
    EXPECT_EQ(s.pixel(4, 10)[3], 255);
    EXPECT_EQ(s.pixel(10, 10)[3], 0);

    // Surface::fill() rewrites the pixels and leaves the canvas state alone, so colours and path
    // carry on from here.
    s.fill(0, 0, 0, 0);
    s.canvas.noLine();
    s.canvas.fillColor(0, 255, 0, 255);
    s.canvas.rectangle(4, 4, 16, 16);
    EXPECT_EQ(s.argb(10, 10), 0xFF00FF00u);
    EXPECT_EQ(s.argb(3, 10), 0u);

    // Flag 3 fills the same path with the line colour; flag 4 draws nothing.
    s.canvas.lineColor(0, 0, 255, 255);
    s.canvas.drawPath(QuarnAGG::FillWithLineColor);
    EXPECT_EQ(s.argb(10, 10), 0xFF0000FFu);
    // Red differs from the blue already on the surface, so a draw under flag 4 would show up.
    s.canvas.lineColor(255, 0, 0, 255);
    s.canvas.drawPath(4);
    EXPECT_EQ(s.argb(10, 10), 0xFF0000FFu);
}

TEST(CanvasPaths, HalfArcLiesBelowTheCentreLine)
{
    Surface s(100, 100);
    s.canvas.noFill();
    s.canvas.lineColor(255, 255, 255, 255);
    // Angles run from 0 to pi with y growing downwards, so the arc passes through (50, 70) and
    // misses (50, 30).
    s.canvas.arc(50, 50, 20, 20, 0, M_PI);
    EXPECT_GT(s.pixel(50, 70)[3], 100);
    EXPECT_EQ(s.pixel(50, 30)[3], 0);
    EXPECT_EQ(s.pixel(50, 60)[3], 0) << "no fill inside";

    s.fill(0, 0, 0, 0);
    s.canvas.fillColor(255, 255, 255, 255);
    s.canvas.noLine();
    s.canvas.arc(50, 50, 20, 20, 0, M_PI);
    // Filling joins the two ends of the arc with a straight line along y = 50, so (50, 60) is
    // inside and (50, 40) is outside.
    EXPECT_EQ(s.pixel(50, 60)[3], 255) << "the half disc is filled";
    EXPECT_EQ(s.pixel(50, 40)[3], 0);
}

TEST(CanvasPaths, RoundedRectRadiusShrinksUntilTheArcsMeet)
{
    Surface s(60, 40);
    s.canvas.noLine();
    s.canvas.fillColor(255, 255, 255, 255);
    // The box is 40 by 20, so a radius of 100 has to drop to half the shorter side, which is 10.
    s.canvas.roundedRect(10, 10, 50, 30, 100);
    // With the radius cut to 10 the ends are half discs: the corner pixel stays empty, the mid-edge fills.
    EXPECT_EQ(s.pixel(10, 10)[3], 0);
    EXPECT_EQ(s.pixel(30, 10)[3], 255);
    EXPECT_EQ(s.pixel(11, 20)[3], 255);
    const long ink = inkedPixels(s);
    // The expected area is the 20 by 20 middle plus two half discs of radius 10, about 400 + 314 =
    // 714. The tolerance of 40 absorbs edge pixels that are partly covered but counted whole.
    EXPECT_NEAR(double(ink), 20.0 * 20.0 + M_PI * 100.0, 40.0);

    // Per-corner radii: only the top-left corner is rounded.
    s.fill(0, 0, 0, 0);
    s.canvas.roundedRect(10, 10, 50, 30, 8, 0, 0, 0);
    // The corner centre is (18, 18). Even the nearest point of this pixel, (11, 11), is 9.9 away,
    // beyond the radius of 8.
    EXPECT_EQ(s.pixel(10, 10)[3], 0);
    EXPECT_EQ(s.pixel(49, 10)[3], 255);
    EXPECT_EQ(s.pixel(49, 29)[3], 255);
    EXPECT_EQ(s.pixel(10, 29)[3], 255);
}

// Closing an empty path adds nothing, and closing a closed one adds nothing more. Three points and
// one close command make the four vertices, and the count is the same after drawing because
// drawPath() keeps the path.
TEST(CanvasPaths, PathStaysForAnotherFlagAndClosesOnlyAfterAVertex)
{
    Surface s(20, 20);
    s.canvas.resetPath();
    s.canvas.closePolygon();
    EXPECT_EQ(s.canvas.path().total_vertices(), 0u);
    s.canvas.moveTo(2, 2);
    s.canvas.lineTo(18, 2);
    s.canvas.lineTo(18, 18);
    s.canvas.closePolygon();
    s.canvas.closePolygon();
    EXPECT_EQ(s.canvas.path().total_vertices(), 4u);
    s.canvas.noLine();
    s.canvas.fillColor(255, 255, 255, 255);
    s.canvas.drawPath(QuarnAGG::FillOnly);
    // The triangle lies where x is greater than y, so (16, 5) is inside and (5, 16) is outside.
    EXPECT_EQ(s.pixel(16, 5)[3], 255);
    EXPECT_EQ(s.pixel(5, 16)[3], 0);
    EXPECT_EQ(s.canvas.path().total_vertices(), 4u);
}

// The anti-aliased coverage of a disc against a numpy supersampling of the same disc.
TEST(CanvasPaths, FilledDiscAreaMatchesNumpy)
{
    // The unequal sides would expose swapped rows and columns in the raw file. The disc spans
    // about 10.85 to 51.75 across and 7.35 to 48.25 down, so the surface cuts none of it off.
    const int w = 64, h = 56;
    const double cx = 31.3, cy = 27.8, r = 20.45;
    Surface s(w, h);
    s.canvas.noLine();
    s.canvas.fillColor(255, 255, 255, 255);
    s.canvas.ellipse(cx, cy, r, r);

    const std::string raw = canvastest::scratchDir() + "/disc.alpha";
    {
        // The inner scope closes the stream, and so flushes it, before Python opens the file. Rows
        // are written without padding, as the script's reshape(h, w) expects.
        std::ofstream out(raw, std::ios::binary);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.put(char(s.pixel(x, y)[3]));
    }
    // Tests 16 by 16 points in each pixel and takes the share inside the circle as its coverage.
    // With an opaque white fill, alpha / 255 is the canvas's own coverage, so the two arrays
    // compare directly.
    const char* script = R"(
import sys, numpy as np
w, h, cx, cy, r = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
a = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w) / 255.0
n = 16
o = (np.arange(n) + 0.5) / n
ys = (np.arange(h)[:, None] + o[None, :]).reshape(-1)
xs = (np.arange(w)[:, None] + o[None, :]).reshape(-1)
inside = ((xs[None, :] - cx) ** 2 + (ys[:, None] - cy) ** 2) <= r * r
cov = inside.reshape(h, n, w, n).mean(axis=(1, 3))
print(abs(a - cov).max(), a.sum(), cov.sum(), np.pi * r * r)
)";
    // Streams print six significant digits by default, enough to pass 31.3, 27.8 and 20.45 on
    // unchanged.
    std::ostringstream args[5];
    args[0] << w;
    args[1] << h;
    args[2] << cx;
    args[3] << cy;
    args[4] << r;
    const std::string out = canvastest::runPython(
        script, {raw, args[0].str(), args[1].str(), args[2].str(), args[3].str(), args[4].str()});
    ASSERT_FALSE(out.empty()) << "python failed";
    std::istringstream in(out);
    double maxDiff, ours, numpyArea, analytic;
    in >> maxDiff >> ours >> numpyArea >> analytic;
    EXPECT_LT(maxDiff, 0.12) << "edge coverage within the curve flattening tolerance";
    // The disc covers about 1314 pixels, so this allows a total error of roughly 4 pixels even if
    // each single pixel passes the check above.
    EXPECT_NEAR(ours, numpyArea, numpyArea * 0.003);
    // Checks the reference itself against pi * r * r, so that a mistake in the script cannot pass
    // for agreement.
    EXPECT_NEAR(numpyArea, analytic, analytic * 0.002);
}

TEST(CanvasGradients, TwoColourTablesFollowTheProfile)
{
    QuarnAGG c;
    const QuarnAGG::Color c1(0, 0, 0, 255), c2(255, 255, 255, 255);
    // A profile of 0.0 leaves no ramp: the table jumps from the first colour to the second between
    // entries 128 and 129.
    c.fillLinearGradient(0, 0, 100, 0, c1, c2, 0.0);
    for (int i = 0; i <= 128; ++i)
        EXPECT_EQ(c.fillGradient()[i].r, 0) << i;
    for (int i = 129; i < 256; ++i)
        EXPECT_EQ(c.fillGradient()[i].r, 255) << i;

    c.fillLinearGradient(0, 0, 100, 0, c1, c2, 1.0);
    EXPECT_EQ(c.fillGradient()[0].r, 0);
    EXPECT_EQ(c.fillGradient()[255].r, 255);
    for (int i = 1; i < 255; ++i)
    {
        // start 1, end 255: k = trunc((i - 1) * 256 / 254 + 0.5), channel = floor(255 * k / 256).
        const int k = int((i - 1) * 256.0 / 254.0 + 0.5);
        // At i = 128, k = int(127 * 256 / 254 + 0.5) = 128 and the channel is 255 * 128 / 256 =
        // 127, rounded down.
        EXPECT_EQ(c.fillGradient()[i].r, (255 * k) / 256) << i;
    }
    EXPECT_TRUE(c.fillIsGradient());
    EXPECT_EQ(c.fillColor().a, 255);
    EXPECT_EQ(c.fillColor().r, 0);
    // Setting a plain colour also ends gradient filling.
    c.fillColor(1, 2, 3, 4);
    EXPECT_FALSE(c.fillIsGradient());
}

TEST(CanvasGradients, ThreeColourTableAndRoundingDownOnFallingChannels)
{
    QuarnAGG c;
    const QuarnAGG::Color c1(255, 0, 0, 255), c2(0, 255, 0, 255), c3(0, 0, 255, 255);
    c.fillLinearGradient(0, 0, 10, 0, c1, c2, c3);
    // Held as a reference to the canvas's own table: the second gradient below is read through g
    // without fetching it again. The middle colour ends the first half at entry 127 and starts the
    // second at 128.
    const QuarnAGG::GradientArray& g = c.fillGradient();
    EXPECT_EQ(g[0].r, 255);
    EXPECT_EQ(g[127].g, 255);
    EXPECT_EQ(g[127].r, 0);
    EXPECT_EQ(g[128].g, 255);
    EXPECT_EQ(g[128].b, 0);
    EXPECT_EQ(g[255].b, 255);
    EXPECT_EQ(g[255].g, 0);

    // 200 → 100 at k = 128 gives 150; 100 → 201 at k = 128 gives 150 (floor of 50.5).
    c.fillLinearGradient(0, 0, 10, 0, QuarnAGG::Color(200, 100, 0, 255), QuarnAGG::Color(100, 201, 0, 255),
                         QuarnAGG::Color(0, 0, 0, 255));
    // Entry i with trunc(i / 127 * 256 + 0.5) = 128 is i = 63.5 → no integer; use the formula.
    for (int i = 0; i < 128; ++i)
    {
        const int k = int(i / 127.0 * 256.0 + 0.5);
        // C++ division rounds towards zero, so a falling channel needs its own floor. At i = 1, k
        // is 2 and fall is -200: the formula gives -(455 / 256) = -1 and red 199, where plain
        // division would leave 200.
        const int fall = (100 - 200) * k;
        const int expectR = 200 + (fall >= 0 ? fall / 256 : -((-fall + 255) / 256));
        EXPECT_EQ(g[i].r, expectR) << i;
        EXPECT_EQ(g[i].g, 100 + (101 * k) / 256) << i;
    }
}

TEST(CanvasGradients, GradientFillsAlongItsAxisAndClampsAtTheEnds)
{
    Surface s(100, 4);
    s.canvas.noLine();
    s.canvas.fillLinearGradient(20, 0, 80, 0, QuarnAGG::Color(0, 0, 0, 255), QuarnAGG::Color(255, 0, 0, 255),
                                1.0);
    // The rectangle reaches past both ends of the axis, so x = 5 has to take the first entry and x
    // = 95 the last.
    s.canvas.rectangle(0, 0, 100, 4);
    EXPECT_EQ(s.argb(5, 1), 0xFF000000u);
    EXPECT_EQ(s.argb(95, 1), 0xFFFF0000u);
    // Pixel centre 50.5 lies at distance 30.5 of 60: entry floor(256 * 488 / 960) = 130.
    const QuarnAGG::GradientArray& g = s.canvas.fillGradient();
    EXPECT_EQ(s.pixel(50, 1)[2], g[130].r);
    // Starting below any channel value lets the first pixel pass; after it, red may never fall
    // from left to right.
    int last = -1;
    for (int x = 0; x < 100; ++x)
    {
        EXPECT_GE(int(s.pixel(x, 1)[2]), last);
        last = s.pixel(x, 1)[2];
    }

    // A degenerate gradient gives every pixel an end entry; master alpha scales the colours once.
    s.canvas.masterAlpha(0.5);
    s.canvas.fillLinearGradient(30, 0, 30, 0, QuarnAGG::Color(0, 0, 0, 255), QuarnAGG::Color(255, 0, 0, 255),
                                1.0);
    EXPECT_EQ(s.canvas.fillGradient()[0].a, 127);
    EXPECT_EQ(s.canvas.fillGradient()[255].a, 127);
    // The table already holds the halved alpha, and raising the master alpha must not rebuild it.
    // Opaque red at alpha 127 is stored premultiplied as 127, so 255 would mean that the scaling
    // was lost.
    s.canvas.masterAlpha(1.0);
    s.fill(0, 0, 0, 0);
    s.canvas.rectangle(0, 0, 100, 4);
    for (int x = 0; x < 100; ++x)
        EXPECT_TRUE(s.pixel(x, 1)[2] == 0 || s.pixel(x, 1)[2] == 127) << x;
}
