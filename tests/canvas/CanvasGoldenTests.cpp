// Scenes compared with committed images (tests/canvas/golden), checked by eye when they were made.
// On a mismatch the actual and a difference image are written to <build>/canvas-tests/.

#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using canvastest::Surface;

namespace
{

// A knob as the editors draw one: track arc, value arc, cap and pointer.
void knob(QuarnAGG& c, double cx, double cy, double r, double value)
{
    // The track starts at 135 degrees and sweeps 270, leaving a quarter turn open. value runs from
    // 0 to 1 along it: 0.3 ends at 135 + 81 = 216 degrees.
    const double start = M_PI * 0.75, range = M_PI * 1.5;
    c.noFill();
    c.lineWidth(3.0);
    c.lineColor(70, 70, 78, 255);
    c.arc(cx, cy, r, r, start, range);
    c.lineColor(90, 200, 255, 255);
    c.arc(cx, cy, r, r, start, range * value);
    c.lineWidth(1.0);
    c.noLine();
    c.fillColor(150, 150, 160, 255);
    c.ellipse(cx, cy, r * 0.62, r * 0.62);
    c.lineColor(20, 20, 24, 255);
    c.lineWidth(2.0);
    // Drawn after the cap, which would cover it: the pointer runs from 0.2 to 0.55 of the radius
    // and the cap reaches 0.62.
    const double a = start + range * value;
    c.line(cx + std::cos(a) * r * 0.2, cy + std::sin(a) * r * 0.2, cx + std::cos(a) * r * 0.55,
           cy + std::sin(a) * r * 0.55);
}

// A premultiplied test picture: colour ramps with a falling alpha and a checker.
std::vector<uint8_t> picture(int w, int h)
{
    // Rows are packed without padding, four bytes a pixel in the order blue, green, red, alpha.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Fully opaque at the left edge; at a width of 32 the last column has 255 - 155 = 100.
            const int a = 255 - (x * 160) / w;
            const bool check = ((x / 4) + (y / 4)) % 2 == 0;
            const int r = check ? 255 : (x * 255) / w;
            const int g = (y * 255) / h;
            const int b = check ? 40 : 200;
            // Colours are scaled by alpha so that none exceeds it: blue 200 at alpha 100 is stored
            // as 78.
            p[0] = uint8_t(b * a / 255);
            p[1] = uint8_t(g * a / 255);
            p[2] = uint8_t(r * a / 255);
            p[3] = uint8_t(a);
        }
    return px;
}

} // namespace

TEST(CanvasGolden, Shapes)
{
    Surface s(200, 120);
    s.canvas.clearAll(30, 32, 38, 255);
    QuarnAGG& c = s.canvas;
    c.lineColor(255, 255, 255, 255);
    c.fillColor(200, 60, 40, 255);
    c.rectangle(10.5, 10.5, 60.5, 40.5);
    c.fillColor(40, 160, 90, 200);
    c.lineWidth(2.0);
    c.roundedRect(40, 25, 110, 60, 8);
    c.noFill();
    c.lineColor(255, 220, 0, 255);
    c.lineWidth(1.5);
    c.ellipse(150, 35, 30, 18);
    knob(c, 35, 90, 18, 0.3);
    knob(c, 85, 90, 18, 0.85);
    c.lineWidth(1.0);
    for (int i = 0; i < 6; ++i)
    {
        c.lineColor(255, 255, 255, 255);
        c.lineWidth(0.5 + i * 0.5);
        c.line(120 + i * 12, 70, 130 + i * 12, 112);
    }
    // The two discs overlap, so adding turns the shared area towards purple, where alpha blending
    // would show the upper disc alone.
    c.blendMode(QuarnAGG::BlendAdd);
    c.noLine();
    c.fillColor(0, 0, 160, 255);
    c.ellipse(170, 90, 20, 20);
    c.fillColor(160, 0, 0, 255);
    c.ellipse(180, 100, 15, 15);
    c.blendMode(QuarnAGG::BlendAlpha);
    EXPECT_EQ(canvastest::compareGolden("shapes", s), "");
}

TEST(CanvasGolden, Gradients)
{
    Surface s(200, 120);
    s.canvas.clearAll(0, 0, 0, 255);
    QuarnAGG& c = s.canvas;
    c.noLine();
    const QuarnAGG::Color dark(20, 30, 60, 255), light(250, 200, 120, 255), mid(60, 220, 120, 255);
    c.fillLinearGradient(10, 0, 190, 0, dark, light, 1.0);
    c.rectangle(10, 5, 190, 25);
    // Same colours and same span as the bar above; the last argument alone differs, so the picture
    // shows what it changes.
    c.fillLinearGradient(10, 0, 190, 0, dark, light, 0.3);
    c.rectangle(10, 30, 190, 50);
    c.fillLinearGradient(10, 0, 190, 0, dark, mid, light);
    c.rectangle(10, 55, 190, 75);
    // A vertical fade to a fifth of the alpha, as the spectrum display fills its curve.
    c.fillLinearGradient(0, 80, 0, 115, QuarnAGG::Color(90, 200, 255, 255), QuarnAGG::Color(90, 200, 255, 51),
                         0.7);
    // The path goes from the baseline up to the curve and back down to it, so the fill gets a flat
    // lower edge. The curve stays between y 82 and 112, inside the gradient's 80 to 115.
    c.resetPath();
    c.moveTo(10, 115);
    for (int x = 10; x <= 190; x += 5)
        c.lineTo(x, 97 - 15 * std::sin(x / 20.0));
    c.lineTo(190, 115);
    c.closePolygon();
    c.lineColor(255, 255, 255, 255);
    c.drawPath(QuarnAGG::FillAndStroke);
    // A diagonal gradient inside a disc.
    c.fillLinearGradient(150, 80, 190, 115, QuarnAGG::Color(255, 0, 0, 255), QuarnAGG::Color(0, 0, 255, 255),
                         1.0);
    c.noLine();
    c.ellipse(170, 97, 15, 15);
    EXPECT_EQ(canvastest::compareGolden("gradients", s), "");
}

TEST(CanvasGolden, ImageBlends)
{
    Surface s(200, 120);
    s.canvas.clearAll(60, 60, 60, 255);
    QuarnAGG& c = s.canvas;
    std::vector<uint8_t> px = picture(32, 24);
    QuarnAGG::Image img(px.data(), 32, 24, 32 * 4);
    c.blendImage(img, 5, 5, 255);
    c.blendImage(img, 42, 5, 128);
    c.blendImage(img, 8, 4, 23, 19, 79, 9, 255);
    // Image settings hold until a later call changes them, so the order of these lines is part of
    // the scene.
    c.imageBlendColor(QuarnAGG::Color(255, 0, 0, 255));
    c.imageFilter(QuarnAGG::NoFilter);
    c.transformImage(img, 0, 0, 32, 24, 5, 40, 69, 88);
    c.imageFilter(QuarnAGG::Bilinear);
    // Twice the size, like the copy before it, but placed half a pixel off the grid, so its edges
    // fall between pixels.
    c.transformImage(img, 0, 0, 32, 24, 74.5, 40.5, 138.5, 88.5);
    c.imageFilter(QuarnAGG::CatmullRom);
    // Enlarged by 1.625 both ways, 32 to 52 and 24 to 39, so source and target pixels do not line
    // up.
    c.transformImage(img, 0, 0, 32, 24, 143, 40, 195, 79);
    c.imageFilter(QuarnAGG::NoFilter);
    c.imageBlendColor(QuarnAGG::Color(255, 255, 255, 128));
    c.transformImage(img, 0, 0, 32, 24, 110, 5, 142, 29);
    c.imageBlendColor(QuarnAGG::Color(255, 40, 40, 255));
    c.imageBlendMode(QuarnAGG::BlendSrcAtop);
    c.transformImage(img, 0, 0, 32, 24, 150, 5, 182, 29);
    c.imageBlendMode(QuarnAGG::BlendDst);
    c.imageBlendColor(QuarnAGG::Color(0, 0, 0, 255));
    c.blendMode(QuarnAGG::BlendAdd);
    // This copy and the next share an area of 22 by 20 pixels, where their colours add up.
    c.blendImage(img, 5, 92, 255);
    c.blendImage(img, 15, 96, 255);
    c.blendMode(QuarnAGG::BlendAlpha);
    c.masterAlpha(0.5);
    c.blendImage(img, 60, 92, 255);
    c.masterAlpha(1.0);
    EXPECT_EQ(canvastest::compareGolden("image_blends", s), "");
}

namespace
{

// Both text tests draw this scene, so their pictures differ by the glyph cache type alone. Text is
// aligned to its vertical middle, so y is the centre of a line.
void textScene(Surface& s, QuarnAGG::FontCacheType type)
{
    QuarnAGG& c = s.canvas;
    c.clearAll(28, 30, 34, 255);
    c.noLine();
    c.fillColor(225, 232, 240, 255);
    c.textAlignment(QuarnAGG::AlignLeft, QuarnAGG::AlignCenter);
    const double heights[] = {10.0, 12.0, 14.0, 18.0};
    double y = 10.0;
    for (double h : heights)
    {
        canvastest::useRegular(c, h, type);
        c.text(6.0, y, "Threshold -12.5 dB  Ratio 4:1");
        // The gap grows with the height: lines at 10, 25, 42 and 61, then the bold one at 84.
        y += h + 5.0;
    }
    const std::vector<char>& bold = canvastest::boldFace();
    c.font("arialbd.ttf", bold.data(), long(bold.size()), 12.0, type);
    c.fillColor(120, 210, 255, 255);
    c.text(6.0, y, "Bold: Output Gain +3.0 dB");
    y += 18.0;
    c.fillColor(240, 236, 225, 255);
    // Covers from y = 93 to the bottom, so the scene also has dark glyphs on a light ground.
    c.rectangle(0, y - 9, s.width, s.height);
    c.fillColor(20, 20, 24, 255);
    // The bold face is still current, so the regular one has to be chosen again.
    canvastest::useRegular(c, 12.0, type);
    c.textAlignment(QuarnAGG::AlignCenter, QuarnAGG::AlignCenter);
    c.text(s.width / 2.0, y + 2, "Dark on light, centred");
}

} // namespace

TEST(CanvasGolden, LcdText)
{
    Surface s(240, 120);
    textScene(s, QuarnAGG::LcdFontCache);
    EXPECT_EQ(canvastest::compareGolden("lcd_text", s), "");
}

TEST(CanvasGolden, GreyText)
{
    Surface s(240, 120);
    textScene(s, QuarnAGG::GrayFontCache);
    EXPECT_EQ(canvastest::compareGolden("grey_text", s), "");
}
