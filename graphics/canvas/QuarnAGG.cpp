/*
 * Binds the canvas to a pixel buffer and keeps the state that later drawing uses. attach comes
 * first: it clips to the new buffer and puts colours, line style, text alignment and blend mode
 * back to their defaults, so a caller's choices for these belong after it. Clip changes end in
 * applyClipBox, which sets the renderers and the rasterizer together. fillColor and lineColor go
 * through scaledColor, which works the master alpha in at the moment a colour is set.
 */
#include "graphics/canvas/QuarnAGG.h"

#include "graphics/lcd/SafeCast.h"

#include <cmath>
#include <cstring>

namespace
{

// The rasterizer works in 1/256 pixel integers; coordinates beyond this would overflow them.
constexpr double kMaxCoordinate = 4.0e6;

// At 256 steps a pixel the limit becomes 1.024e9, and even the distance between the two extremes,
// 2.048e9, fits a signed 32-bit integer.
double clampCoordinate(double v)
{
    // NaN fails both comparisons of the next line, which would hand it back unchanged.
    if (!(v == v)) return 0.0;
    return v < -kMaxCoordinate ? -kMaxCoordinate : (v > kMaxCoordinate ? kMaxCoordinate : v);
}

} // namespace

void QuarnAGG::Image::attach(unsigned char* px, int32_t w, int32_t h, int32_t s)
{
    pixels = px;
    width = w;
    height = h;
    stride = s;
    firstRow = px;
    // With 10 rows and a stride of -400 the first row starts 9 * 400 = 3600 bytes into the block,
    // and adding the stride then steps back towards px.
    if (px != nullptr && s < 0 && h > 0) firstRow = px + ptrdiff_t(h - 1) * -ptrdiff_t(s);
}

QuarnAGG::QuarnAGG()
    : m_pixFormat(m_rbuf), m_pixFormatComp(m_rbuf, agg::comp_op_src_over), m_pixFormatPre(m_rbuf),
      m_pixFormatCompPre(m_rbuf, agg::comp_op_src_over), m_renBase(m_pixFormat),
      m_renBaseComp(m_pixFormatComp), m_renBasePre(m_pixFormatPre), m_renBaseCompPre(m_pixFormatCompPre),
      m_renLcd(m_rbuf), m_renSolid(m_renBase), m_renSolidComp(m_renBaseComp), m_renSolidLcd(m_renLcd),
      m_convCurve(m_path), m_convStroke(m_convCurve), m_pathTransform(m_convCurve, m_transform),
      m_strokeTransform(m_convStroke, m_transform), m_fontEngine(32), m_fontCacheManager(m_fontEngine, 32)
{
    // Nothing can be drawn before a buffer is attached.
    m_renBase.clip_box_naked(0, 0, -1, -1);
    m_renBaseComp.clip_box_naked(0, 0, -1, -1);
    m_renBasePre.clip_box_naked(0, 0, -1, -1);
    m_renBaseCompPre.clip_box_naked(0, 0, -1, -1);
    m_renLcd.clip_box(0, 0, -1, -1);
    m_imageFilterLut.calculate(agg::image_filter_bilinear(), true);
    m_convStroke.width(m_lineWidth);
    m_convStroke.line_cap(m_lineCap);
    m_convStroke.line_join(m_lineJoin);
    m_rasterizer.gamma(agg::gamma_none());
    m_rasterizer.filling_rule(agg::fill_non_zero);
    // pod_auto_array leaves its elements uninitialised.
    for (unsigned i = 0; i < 256; ++i)
        m_fillGradient[i] = Color(0, 0, 0, 0);
}

QuarnAGG::~QuarnAGG() = default;

void QuarnAGG::attach(Image& image)
{
    // Passes the start of the block, not firstRow: AGG's buffer works out the first row itself
    // when the stride is negative.
    attach(image.pixels, image.width > 0 ? uint32_t(image.width) : 0u,
           image.height > 0 ? uint32_t(image.height) : 0u, image.stride);
}

void QuarnAGG::attach(unsigned char* pixels, uint32_t width, uint32_t height, int32_t stride)
{
    if (pixels == nullptr) width = height = 0;
    m_rbuf.attach(pixels, width, height, stride);

    m_renBase.reset_clipping(true);
    m_renBaseComp.reset_clipping(true);
    m_renBasePre.reset_clipping(true);
    m_renBaseCompPre.reset_clipping(true);
    // The LCD renderer counts x in thirds of a pixel: a width of 100 gives 3 * 100 - 3 = 297,
    // where pixel 99 begins.
    m_renLcd.clip_box(0, 0, 3 * int(width) - 3, int(height) - 1);

    m_transform.reset();
    lineWidth(1.0);

    const unsigned alpha = unsigned(agg::saturate_trunc(255.0 * m_masterAlpha)) & 255u;
    m_lineColor = Color(0, 0, 0, agg::int8u(alpha));
    m_fillColor = Color(255, 255, 255, agg::int8u(alpha));
    m_fillGradientFlag = 0;

    textAlignment(AlignLeft, AlignTop);
    // Has to follow the attaching of m_rbuf, because the box is cut to that buffer's size.
    clipBox(0, 0, width, height);

    m_lineCap = agg::round_cap;
    m_lineJoin = agg::round_join;
    m_convStroke.line_cap(m_lineCap);
    m_convStroke.line_join(m_lineJoin);

    m_fontEngine.flip_y(true);

    imageFilter(Bilinear);
    m_imageResample = 0;

    m_masterAlpha = 1.0;
    m_rasterizer.gamma(agg::gamma_none());

    blendMode(BlendAlpha);
}

void QuarnAGG::clipBox(double x1, double y1, double x2, double y2)
{
    m_clipBox[0] = x1;
    m_clipBox[1] = y1;
    m_clipBox[2] = x2;
    m_clipBox[3] = y2;
    applyClipBox();
}

void QuarnAGG::clipBox(double* x1, double* y1, double* x2, double* y2) const
{
    *x1 = m_clipBox[0];
    *y1 = m_clipBox[1];
    *x2 = m_clipBox[2];
    *y2 = m_clipBox[3];
}

// The renderers' boxes include their last pixel, the rasterizer's ends at a coordinate. After
// clipBox(10, 10, 20, 20) on a large enough buffer the renderers admit pixels 10 to 20, but
// geometry stops at x = 20.0, the right edge of pixel 19. The LCD box then runs from 30 to 60 in
// x.
void QuarnAGG::applyClipBox()
{
    int ix1 = agg::saturate_trunc(m_clipBox[0]);
    int iy1 = agg::saturate_trunc(m_clipBox[1]);
    int ix2 = agg::saturate_trunc(m_clipBox[2]);
    int iy2 = agg::saturate_trunc(m_clipBox[3]);
    if (ix1 > ix2) std::swap(ix1, ix2);
    if (iy1 > iy2) std::swap(iy1, iy2);

    // renderer_base clips the box to the buffer and leaves (1, 1, 0, 0) when nothing remains.
    m_renBase.clip_box(ix1, iy1, ix2, iy2);
    m_renBaseComp.clip_box(ix1, iy1, ix2, iy2);
    m_renBasePre.clip_box(ix1, iy1, ix2, iy2);
    m_renBaseCompPre.clip_box(ix1, iy1, ix2, iy2);
    const agg::rect_i& c = m_renBase.clip_box();
    m_renLcd.clip_box(3 * c.x1, c.y1, 3 * c.x2, c.y2);

    // Geometry is cut at the exact box, and also at the buffer's edges: that changes no pixel the
    // buffer has, and keeps huge shapes from filling the rasterizer with cells nobody sees.
    auto within = [](double v, double hi)
    {
        v = clampCoordinate(v);
        return v < 0.0 ? 0.0 : (v > hi ? hi : v);
    };
    const double w = double(m_rbuf.width());
    const double h = double(m_rbuf.height());
    m_rasterizer.reset();
    m_rasterizer.clip_box(within(m_clipBox[0], w), within(m_clipBox[1], h), within(m_clipBox[2], w),
                          within(m_clipBox[3], h));
}

// Writes the bytes directly, so clip box and blend mode have no effect, and the colour is stored
// as given, not multiplied by its alpha.
void QuarnAGG::clearAll(unsigned r, unsigned g, unsigned b, unsigned a)
{
    const unsigned w = m_rbuf.width();
    const unsigned h = m_rbuf.height();
    if (w == 0 || h == 0) return;
    const agg::int8u alpha = agg::int8u(agg::saturate_trunc((a & 255u) * m_masterAlpha) & 255);
    agg::int8u px[4];
    px[Order::R] = agg::int8u(r);
    px[Order::G] = agg::int8u(g);
    px[Order::B] = agg::int8u(b);
    px[Order::A] = alpha;
    for (unsigned y = 0; y < h; ++y)
    {
        agg::int8u* row = m_rbuf.row_ptr(int(y));
        for (unsigned x = 0; x < w; ++x, row += 4)
            std::memcpy(row, px, 4);
    }
}

void QuarnAGG::alignPoint(double& x, double& y) const
{
    m_transform.transform(&x, &y);
    x = std::floor(x) + 0.5;
    y = std::floor(y) + 0.5;
    m_transform.inverse_transform(&x, &y);
}

void QuarnAGG::blendMode(BlendMode mode)
{
    // Values outside the operator table and the plain mode have no meaning; they are refused.
    if (mode < 0 || mode > BlendAlpha) return;
    m_blendMode = mode;
    // BlendAlpha is only recorded; the two comp formats then keep the operator they had.
    if (mode < BlendAlpha)
    {
        m_pixFormatComp.comp_op(unsigned(mode));
        m_pixFormatCompPre.comp_op(unsigned(mode));
    }
}

void QuarnAGG::imageBlendColor(unsigned r, unsigned g, unsigned b, unsigned a)
{
    m_imageBlendColor = Color(agg::int8u(r), agg::int8u(g), agg::int8u(b), agg::int8u(a));
}

// An alpha of 200 at a master alpha of 0.5 becomes 100. The mask keeps the low eight bits and does
// not limit the value, so the product has to lie within 0 to 255.
QuarnAGG::Color QuarnAGG::scaledColor(unsigned r, unsigned g, unsigned b, unsigned a) const
{
    const int alpha = agg::saturate_trunc((a & 255u) * m_masterAlpha) & 255;
    return Color(agg::int8u(r), agg::int8u(g), agg::int8u(b), agg::int8u(alpha));
}

void QuarnAGG::fillColor(Color c)
{
    fillColor(c.r, c.g, c.b, c.a);
}

void QuarnAGG::fillColor(unsigned r, unsigned g, unsigned b, unsigned a)
{
    m_fillColor = scaledColor(r, g, b, a);
    // A solid colour takes over from a gradient set earlier.
    m_fillGradientFlag = 0;
}

void QuarnAGG::noFill()
{
    m_fillColor = Color(0, 0, 0, 0);
    m_fillGradientFlag = 0;
}

void QuarnAGG::lineColor(Color c)
{
    lineColor(c.r, c.g, c.b, c.a);
}

void QuarnAGG::lineColor(unsigned r, unsigned g, unsigned b, unsigned a)
{
    m_lineColor = scaledColor(r, g, b, a);
}

void QuarnAGG::noLine()
{
    m_lineColor = Color(0, 0, 0, 0);
}

void QuarnAGG::lineWidth(double w)
{
    m_lineWidth = w;
    // A NaN or negative width is kept (it disables stroking) but never reaches the stroker.
    m_convStroke.width(w > 0.0 ? clampCoordinate(w) : 0.0);
}

double QuarnAGG::worldToScreen(double s) const
{
    double x1 = 0.0, y1 = 0.0, x2 = s, y2 = s;
    m_transform.transform(&x1, &y1);
    m_transform.transform(&x2, &y2);
    // The diagonal to (s, s) is s times the square root of 2 long, and 0.7071068 takes that factor
    // out again: 10 gives 14.142, then 10. The root loses the sign, so the return restores it.
    const double d = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) * 0.7071068;
    return s < 0.0 ? -d : d;
}

double QuarnAGG::screenToWorld(double s) const
{
    double x1 = 0.0, y1 = 0.0, x2 = s, y2 = s;
    m_transform.inverse_transform(&x1, &y1);
    m_transform.inverse_transform(&x2, &y2);
    const double d = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) * 0.7071068;
    return s < 0.0 ? -d : d;
}

void QuarnAGG::textAlignment(TextAlignment alignX, TextAlignment alignY)
{
    m_textAlignX = alignX;
    m_textAlignY = alignY;
}
