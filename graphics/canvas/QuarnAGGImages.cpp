/*
 * Draws images onto the canvas in two ways. transformImage rasterizes a destination rectangle and
 * samples the image through an inverted matrix, so the image can be scaled or turned, while
 * blendImage transforms just the destination origin and moves pixels one to one. Both drop records
 * that usable refuses and choose their renderer by m_blendMode. imageFilter prepares state that
 * transformImage later reads, so it has to be called first.
 */
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/canvas/QuarnAGGRenderer.h"
#include "graphics/lcd/SafeCast.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

bool usable(const QuarnAGG::Image& img)
{
    // A stride may be negative, so its magnitude is compared. Widening to 64 bits keeps abs and
    // the multiplication from overflowing; a width of 10 needs at least 40 bytes per row.
    return img.pixels != nullptr && img.firstRow != nullptr && img.width > 0 && img.height > 0 &&
           std::abs(int64_t(img.stride)) >= int64_t(img.width) * 4;
}

} // namespace

// Passing true normalises the weights, so flat areas keep their brightness at any sub-pixel
// position. QuarnAGGRenderer::renderImage picks its sampler from m_imageFilter and from the
// diameter of this table.
void QuarnAGG::imageFilter(ImageFilter f)
{
    m_imageFilter = f;
    switch (f)
    {
    case Bilinear:
        m_imageFilterLut.calculate(agg::image_filter_bilinear(), true);
        break;
    case Hanning:
        m_imageFilterLut.calculate(agg::image_filter_hanning(), true);
        break;
    case Hermite:
        m_imageFilterLut.calculate(agg::image_filter_hermite(), true);
        break;
    case Quadric:
        m_imageFilterLut.calculate(agg::image_filter_quadric(), true);
        break;
    case Bicubic:
        m_imageFilterLut.calculate(agg::image_filter_bicubic(), true);
        break;
    case CatmullRom:
        m_imageFilterLut.calculate(agg::image_filter_catrom(), true);
        break;
    case Spline16:
        m_imageFilterLut.calculate(agg::image_filter_spline16(), true);
        break;
    case Spline36:
        m_imageFilterLut.calculate(agg::image_filter_spline36(), true);
        break;
    case Blackman:
        m_imageFilterLut.calculate(agg::image_filter_blackman144(), true);
        break;
    default:
        // No filter, or a value without a filter: the weight table stays as it is.
        break;
    }
}

void QuarnAGG::transformImage(const Image& img, int imgX1, int imgY1, int imgX2, int imgY2, double dstX1,
                              double dstY1, double dstX2, double dstY2)
{
    // The caller's path is replaced here, even when a later check returns without drawing.
    m_path.remove_all();
    m_path.move_to(dstX1, dstY1);
    m_path.line_to(dstX2, dstY1);
    m_path.line_to(dstX2, dstY2);
    m_path.line_to(dstX1, dstY2);
    m_path.close_polygon();
    if (imgX1 == imgX2 || imgY1 == imgY2 || dstX1 == dstX2 || dstY1 == dstY2) return;
    if (!usable(img) || !std::isfinite(dstX1) || !std::isfinite(dstY1) || !std::isfinite(dstX2) ||
        !std::isfinite(dstY2))
        return;

    // Three corners fix the affine map from image to destination. Spans need the way back from
    // screen pixel to image, hence the inversion once m_transform is joined on: with image 0 to
    // 100 stretched over 0 to 200 and an identity transform, screen x 50 reads image x 25.
    const double parallelogram[6] = {dstX1, dstY1, dstX2, dstY1, dstX2, dstY2};
    agg::trans_affine mtx(double(imgX1), double(imgY1), double(imgX2), double(imgY2), parallelogram);
    mtx *= m_transform;
    // A source or destination of no area has no mapping back into the image.
    if (!mtx.is_valid()) return;
    mtx.invert();
    if (!std::isfinite(mtx.sx) || !std::isfinite(mtx.shy) || !std::isfinite(mtx.shx) ||
        !std::isfinite(mtx.sy) || !std::isfinite(mtx.tx) || !std::isfinite(mtx.ty))
        return;
    QuarnAGGRenderer::Interpolator interpolator(mtx);

    m_rasterizer.reset();
    auto outline = quarnClamped(m_pathTransform);
    m_rasterizer.add_path(outline);
    if (m_blendMode == BlendAlpha)
        QuarnAGGRenderer::renderImage(*this, img, m_renBasePre, interpolator);
    else
        QuarnAGGRenderer::renderImage(*this, img, m_renBaseCompPre, interpolator);
}

void QuarnAGG::blendImage(Image& img, int imgX1, int imgY1, int imgX2, int imgY2, double dstX, double dstY,
                          unsigned alpha)
{
    if (!usable(img)) return;
    m_transform.transform(&dstX, &dstY);
    const int tx = agg::saturate_trunc(dstX);
    const int ty = agg::saturate_trunc(dstY);
    const unsigned cover = unsigned(agg::saturate_trunc(alpha * m_masterAlpha)) & 255u;
    if (cover == 0) return;

    // The source's own pixel view; renderer_base clips the source rectangle to the image and the
    // destination to its clip box, so nothing outside either is read or written.
    RenderingBuffer source(img.pixels, unsigned(img.width), unsigned(img.height), img.stride);
    PixFormatPre sourcePixels(source);
    // Cut the source rectangle to the image first, so no edge arithmetic can overflow.
    const agg::rect_i area(imgX1 < 0 ? 0 : imgX1, imgY1 < 0 ? 0 : imgY1,
                           imgX2 >= img.width ? img.width - 1 : imgX2,
                           imgY2 >= img.height ? img.height - 1 : imgY2);
    if (area.x1 > area.x2 || area.y1 > area.y2) return;
    // The offset uses the uncut corner, so cutting the area does not shift the picture: imgX1 = -5
    // and tx = 100 give 105, and column 0 lands at 105. Two ints can differ by more than an int
    // holds, hence 64 bits and the range check.
    const int64_t dx = int64_t(tx) - imgX1;
    const int64_t dy = int64_t(ty) - imgY1;
    if (dx < -2147483647LL || dx > 2147483647LL || dy < -2147483647LL || dy > 2147483647LL) return;
    if (m_blendMode == BlendAlpha && cover == 255)
    {
        // Opaque rows at full cover replace the destination: copy them whole, blend only the rest.
        const agg::rect_i& clip = m_renBasePre.clip_box();
        // Shifts the clip box back into source coordinates. The row copy below writes to m_rbuf
        // directly, without renderer_base's clipping, and relies on these bounds.
        const int x1 = std::max<int64_t>(area.x1, int64_t(clip.x1) - dx);
        const int x2 = std::min<int64_t>(area.x2, int64_t(clip.x2) - dx);
        const int y1 = std::max<int64_t>(area.y1, int64_t(clip.y1) - dy);
        const int y2 = std::min<int64_t>(area.y2, int64_t(clip.y2) - dy);
        if (x1 > x2 || y1 > y2) return;
        const size_t bytes = size_t(x2 - x1 + 1) * 4;
        for (int y = y1; y <= y2; ++y)
        {
            const agg::int8u* src = img.firstRow + ptrdiff_t(y) * img.stride + ptrdiff_t(x1) * 4;
            // ANDing the pixels leaves 0xFF in the alpha byte only if every alpha is 0xFF; 0xFF
            // and 0x80 give 0x80. The shift by 8 * A expects a little-endian load.
            uint32_t all = 0xFFFFFFFFu;
            for (size_t i = 0; i < bytes; i += 4)
            {
                uint32_t px;
                std::memcpy(&px, src + i, 4);
                all &= px;
            }
            const bool opaque = (all >> (8 * Order::A) & 0xFFu) == 0xFFu;
            if (opaque)
            {
                std::memcpy(m_rbuf.row_ptr(int(y + dy)) + ptrdiff_t(x1 + dx) * 4, src, bytes);
            }
            else
            {
                const agg::rect_i row(x1, y, x2, y);
                m_renBasePre.blend_from(sourcePixels, &row, int(dx), int(dy), agg::cover_full);
            }
        }
    }
    else if (m_blendMode == BlendAlpha)
        m_renBasePre.blend_from(sourcePixels, &area, int(dx), int(dy), agg::cover_type(cover));
    else
        m_renBaseCompPre.blend_from(sourcePixels, &area, int(dx), int(dy), agg::cover_type(cover));
}

void QuarnAGG::blendImage(Image& img, double dstX, double dstY, unsigned alpha)
{
    // Corners are inclusive, so the last column is width - 1.
    blendImage(img, 0, 0, img.width - 1, img.height - 1, dstX, dstY, alpha);
}
