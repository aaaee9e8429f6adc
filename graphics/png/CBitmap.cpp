/*
 * Decodes PNG data through libpng into 32-bit BGRA pixels, premultiplies them and draws the result
 * into other contexts. The loaders each open their own kind of stream and hand it to
 * loadFromStream, which runs decodeRows, premultiply and attachImage in that order. pixels holds
 * the memory, while image and renderer are given its address, so attachImage must follow a change
 * of size. Drawing goes through the target context's renderer, whose clip is shrunk by one pixel
 * during the call.
 */
#include "graphics/png/CBitmap.h"

#include <csetjmp>
#include <cstdlib>
#include <png.h>

namespace Pavo
{

namespace
{

// A failed read longjmps out through this frame too, so it must hold no object with a destructor.
void pngRead(png_structp png, png_bytep data, size_t length)
{
    IPavoPNGStream::readCallback(png, data, length);
}

// Everything libpng touches between setjmp and the last libpng call lives here as plain data, and the
// function holds no object with a destructor: an error longjmps back into it past libpng's frames.
struct DecodeJob
{
    CMACBitmap* pixels;
    uint32_t width;
    uint32_t height;
};

// On false the bitmap may already be resized and partly written, and the libpng structs are still
// the caller's to free. The size limit is inclusive: 8192 x 8192 x 4 is exactly 268435456 bytes
// and passes, one more row does not.
bool decodeRows(png_structp png, png_infop info, DecodeJob* job)
{
    // Must run before the first read: an error in a later libpng call, a short read included,
    // comes back here with a non-zero value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    // Width x height x 4 must fit the bitmap's 32-bit sizes (and a sane bound) before anything is allocated.
    if (w == 0 || h == 0 || static_cast<uint64_t>(w) * h * 4 > CBitmap::kMaxDecodedBytes) return false;
    job->pixels->setSize(w, h);
    uint8_t* base = job->pixels->getPixelPtr();
    // Reading pointer and size back catches a failed allocation before row addresses are built
    // from base.
    if (!base || job->pixels->getWidth() != w || job->pixels->getHeight() != h) return false;
    const size_t stride = job->pixels->getBytesPerRow();

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (depth == 16)
    {
        png_set_swap(png);
        png_set_strip_16(png);
    }
    // Every colour type, palettes included, must land as blue, green, red, alpha in memory.
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // libpng writes this many bytes into each row, so a shorter stride would be overrun. Equality
    // also rules out padding: at 4 bytes per pixel a width of 100 needs a stride of 400, and
    // premultiply relies on that to walk the picture as one run.
    if (png_get_rowbytes(png, info) != stride) return false;
    // An interlaced image takes several passes, each adding pixels to what the earlier ones left
    // in the same rows.
    for (int pass = 0; pass < passes; ++pass)
    {
        for (png_uint_32 y = 0; y < h; ++y)
        {
            png_bytep row = base + static_cast<size_t>(y) * stride;
            png_read_rows(png, &row, nullptr, 1);
        }
    }
    png_read_end(png, nullptr);
    job->width = w;
    job->height = h;
    return true;
}

// Premultiplied by a shift of 8: an opaque channel of c ends at c - 1 (255 becomes 254).
void premultiply(uint8_t* p, size_t count)
{
    for (size_t i = 0; i < count; ++i, p += 4)
    {
        const unsigned a = p[3];
        if (a == 0)
        {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        // With alpha 128 a channel of 200 becomes 25600 >> 8 = 100; the alpha byte is kept.
        p[0] = static_cast<uint8_t>((p[0] * a) >> 8);
        p[1] = static_cast<uint8_t>((p[1] * a) >> 8);
        p[2] = static_cast<uint8_t>((p[2] * a) >> 8);
    }
}

} // namespace

CBitmap::CBitmap() : pixels(new CMACBitmap()), renderer(new QuarnAGG()), context(renderer, pixels) {}

// The load result is dropped here, so callers ask isLoaded(). During construction the virtual
// loaders resolve to CBitmap's own versions, not to an override.
CBitmap::CBitmap(const char* name, bool fromFile) : CBitmap()
{
    if (fromFile)
        loadFromPath(name);
    else
        loadFromNewResource(name);
    context.setAGGRenderer(renderer);
    context.setBitmap(pixels);
}

// context is a member and outlives this body, so its pointers are cleared before their targets are
// deleted.
CBitmap::~CBitmap()
{
    image = QuarnAGG::Image();
    context.setAGGRenderer(nullptr);
    context.setBitmap(nullptr);
    delete renderer;
    delete pixels;
}

// Resets the view, the size and the flag; the memory held by pixels is not touched.
void CBitmap::dispose()
{
    image = QuarnAGG::Image();
    width = 0.0;
    height = 0.0;
    loaded = false;
}

void CBitmap::attachImage()
{
    image.attach(pixels->getPixelPtr(), static_cast<int32_t>(pixels->getWidth()),
                 static_cast<int32_t>(pixels->getHeight()), static_cast<int32_t>(pixels->getBytesPerRow()));
    renderer->attach(image);
}

// Negative sizes count as 0. The size is read back from pixels, so a surface without memory
// reports 0 x 0.
void CBitmap::setSize(int w, int h)
{
    dispose();
    pixels->setSize(w > 0 ? static_cast<uint32_t>(w) : 0u, h > 0 ? static_cast<uint32_t>(h) : 0u);
    attachImage();
    width = pixels->getPixelPtr() ? pixels->getWidth() : 0;
    height = pixels->getPixelPtr() ? pixels->getHeight() : 0;
    loaded = true;
}

// The stream is borrowed and read from its current position. Premultiplying twice would darken the
// picture, so it happens once, after a complete decode.
bool CBitmap::loadFromStream(IPavoPNGStream* stream)
{
    dispose();
    if (!stream) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, stream, pngRead);
    DecodeJob job{pixels, 0, 0};
    const bool ok = decodeRows(png, info, &job);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
    {
        // Never half-filled rows shown as a picture: the bitmap is empty and its memory released.
        pixels->destroy();
        renderer->attach(nullptr, 0, 0, 0);
        return false;
    }
    premultiply(pixels->getPixelPtr(), static_cast<size_t>(job.width) * job.height);
    width = job.width;
    height = job.height;
    loaded = true;
    attachImage();
    return true;
}

bool CBitmap::loadFromPath(const char* path)
{
    dispose();
    // The decode finishes before this returns, so the stream can live on the stack.
    PNGFileStream stream;
    if (!stream.open(path)) return false;
    return loadFromStream(&stream);
}

bool CBitmap::loadFromNewResource(const char* name)
{
    dispose();
    PNGNewResourceStream stream;
    if (!stream.open(name)) return false;
    return loadFromStream(&stream);
}

bool CBitmap::loadFromResource(const CResourceDescription& description)
{
    dispose();
    PNGResourceStream stream;
    if (!stream.open(description)) return false;
    return loadFromStream(&stream);
}

void CBitmap::draw(CDrawContext* ctx, const CRect& dest, const CPoint& offset)
{
    drawWithAlpha(ctx, dest, offset, 255, false);
}

void CBitmap::drawTransparent(CDrawContext* ctx, const CRect& dest, const CPoint& offset)
{
    draw(ctx, dest, offset);
}

void CBitmap::drawAlphaBlend(CDrawContext* ctx, const CRect& dest, const CPoint& offset, unsigned char alpha)
{
    drawWithAlpha(ctx, dest, offset, alpha, true);
}

void CBitmap::drawWithAlpha(CDrawContext* ctx, const CRect& dest, const CPoint& offset, unsigned alpha,
                            bool aligned)
{
    if (!ctx || !ctx->getRenderer() || !image.pixels) return;
    QuarnAGG* target = ctx->getRenderer();
    const CPoint o = ctx->getOffset();
    // The renderer's clip box includes its right and bottom edges.
    CRect clip = ctx->getLocalClipRect();
    clip.right -= 1;
    clip.bottom -= 1;
    // Leaves before the context's clip is changed, so there is nothing to undo.
    if (clip.left >= clip.right || clip.bottom <= clip.top) return;
    ctx->setClipRect(clip);
    double sx = offset.x, sy = offset.y;
    double dx = o.x + dest.left, dy = o.y + dest.top;
    if (aligned)
    {
        target->alignPoint(sx, sy);
        target->alignPoint(dx, dy);
    }
    // The source covers exactly the destination's size, so nothing is drawn past its edges.
    const int x1 = static_cast<int>(sx), y1 = static_cast<int>(sy);
    // Both ends are included: sx = 10 with a width of 32 gives 10 to 41, which is 32 columns. abs
    // keeps the size right when the edges of dest are swapped.
    const int x2 = static_cast<int>(sx + std::abs(dest.right - dest.left) - 1);
    const int y2 = static_cast<int>(sy + std::abs(dest.bottom - dest.top) - 1);
    target->blendImage(image, x1, y1, x2, y2, dx, dy, alpha);
    clip.right += 1;
    clip.bottom += 1;
    ctx->setClipRect(clip);
}

void CBitmap::drawScaled(CDrawContext* ctx, const CRect& source, const CRect& dest)
{
    if (!ctx || !ctx->getRenderer() || !image.pixels) return;
    QuarnAGG* target = ctx->getRenderer();
    const CPoint o = ctx->getOffset();
    CRect clip = ctx->getLocalClipRect();
    clip.right -= 1;
    clip.bottom -= 1;
    ctx->setClipRect(clip);
    (void)target->imageResample();
    target->imageFilter(QuarnAGG::Bilinear);
    target->imageBlendColor(QuarnAGG::Color(255, 0, 0, 255));
    target->imageBlendMode(QuarnAGG::BlendDst);
    target->transformImage(image, static_cast<int>(source.left), static_cast<int>(source.top),
                           static_cast<int>(source.right), static_cast<int>(source.bottom), dest.left + o.x,
                           dest.top + o.y, dest.right + o.x, dest.bottom + o.y);
    clip.right += 1;
    clip.bottom += 1;
    ctx->setClipRect(clip);
}

// Returns an object even when the entry is missing; isLoaded() tells the difference.
CBitmap* getCBitmap(const char* name)
{
    return new CBitmap(name, false);
}

} // namespace Pavo
