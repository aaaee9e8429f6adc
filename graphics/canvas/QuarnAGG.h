/*
 * Declares the canvas's state and the AGG objects it draws with. A caller attaches a buffer, sets
 * colours, line width and clip box, then builds a path or asks for a shape, image or string. Path
 * points collect in m_path and are read back through a chain of converters that flatten curves,
 * add strokes and transform the result on demand. The renderers all write to the one m_rbuf,
 * through pixel formats that differ in how they blend. attach has to come before the other
 * settings, because it resets many of them.
 */
#pragma once

// The software canvas every editor pixel is drawn through: shapes, gradients, images and text into a
// premultiplied BGRA buffer it does not own, on AGG's rasterizer, converters and pixel formats and
// our own LCD glyph engine.
//
// Thread contract: a canvas is used by one thread at a time (the GUI thread while drawing); it takes
// no locks, allocates only while its working buffers grow, and separate canvases share nothing.

#include "graphics/canvas/QuarnCompOp.h"
#include "graphics/lcd/FontEngineLcd.h"
#include "graphics/lcd/GlyphCacheLcd.h"
#include "graphics/lcd/RenRgbaLcd.h"

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_image_filters.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_trans_affine.h>

#include <cstdint>

struct QuarnAGGRenderer;

class QuarnAGG
{
public:
    // The record through which owners hand a pixel buffer to the canvas.
    struct Image
    {
        // Lowest address of the block, whatever the sign of the stride. The record does not own it
        // and never frees it.
        unsigned char* pixels = nullptr;
        // Row 0 of the picture: the same as pixels for a positive stride, the last row in memory
        // for a negative one.
        unsigned char* firstRow = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        // Bytes from one row to the next, negative when the rows lie bottom-up in memory.
        int32_t stride = 0;

        Image() = default;
        Image(unsigned char* px, int32_t w, int32_t h, int32_t s) { attach(px, w, h, s); }
        // Fills the record; the first row lies at the end of the block for a negative stride.
        void attach(unsigned char* px, int32_t w, int32_t h, int32_t s);
    };

    // Blue in byte 0, green in 1, red in 2, alpha in 3.
    struct LcdOrder
    {
        // Has to agree with agg::order_bgra, because the LCD renderer and the other renderers
        // write to the same bytes.
        enum order_e
        {
            R = 2,
            G = 1,
            B = 0,
            A = 3
        };
    };

    using BlendMode = int32_t;
    // The values up to BlendInvertRgb go straight to AGG as operator numbers, so their order has
    // to stay that of agg::comp_op_e: BlendSrcOver is 3, as comp_op_src_over is.
    enum : int32_t
    {
        BlendClear = 0,
        BlendSrc,
        BlendDst,
        BlendSrcOver,
        BlendDstOver,
        BlendSrcIn,
        BlendDstIn,
        BlendSrcOut,
        BlendDstOut,
        BlendSrcAtop,
        BlendDstAtop,
        BlendXor,
        BlendAdd,
        BlendSub,
        BlendMultiply,
        BlendScreen,
        BlendOverlay,
        BlendDarken,
        BlendLighten,
        BlendColorDodge,
        BlendColorBurn,
        BlendHardLight,
        BlendSoftLight,
        BlendDifference,
        BlendExclusion,
        BlendContrast,
        BlendInvert,
        BlendInvertRgb,
        // One past the last operator, BlendInvertRgb at 27. It stands for plain alpha blending
        // without an operator, and blendMode uses it as its upper limit.
        BlendAlpha = 28
    };

    using DrawPathFlag = int32_t;
    // Alternatives, not bits to combine: StrokeOnly | FillAndStroke would be 3, which is
    // FillWithLineColor.
    enum : int32_t
    {
        FillOnly = 0,
        StrokeOnly = 1,
        FillAndStroke = 2,
        FillWithLineColor = 3
    };

    using ImageFilter = int32_t;
    enum : int32_t
    {
        NoFilter = 0,
        Bilinear,
        Hanning,
        Hermite,
        Quadric,
        Bicubic,
        CatmullRom,
        Spline16,
        Spline36,
        Blackman
    };

    using FontCacheType = int32_t;
    enum : int32_t
    {
        RasterFontCache = 0,
        GrayFontCache = 1,
        LcdFontCache = 2,
        VectorFontCache = 3
    };

    using TextAlignment = int32_t;
    // Both axes share these numbers, so only the argument's position tells them apart:
    // textAlignment(AlignTop, AlignLeft) compiles, but stores 1 and 0, which mean right and
    // baseline.
    enum : int32_t
    {
        AlignLeft = 0,
        AlignRight = 1,
        AlignCenter = 2,
        AlignBaseline = 0,
        AlignTop = 1
    };

    using TextHintsType = int32_t;
    enum : int32_t
    {
        HintsNone = 0,
        HintsStandard = 1,
        HintsAuto = 2
    };

    typedef agg::rgba8 Color;
    // Computes a row's address from start and stride and keeps no table of row pointers, so
    // attaching a buffer allocates nothing.
    typedef agg::row_accessor<agg::int8u> RenderingBuffer;
    typedef agg::order_bgra Order;
    // Takes colours not yet multiplied by their alpha and leaves premultiplied pixels behind; the
    // blender_rgba_pre format below expects colours that are already multiplied.
    typedef agg::pixfmt_alpha_blend_rgba<agg::blender_rgba<Color, Order>, RenderingBuffer> PixFormat;
    // The custom-blend formats choose their operator at run time through comp_op, while the
    // alpha-blend formats have theirs fixed by the type.
    typedef agg::pixfmt_custom_blend_rgba<QuarnCompOpAdaptor<Color, Order>, RenderingBuffer> PixFormatComp;
    typedef agg::pixfmt_alpha_blend_rgba<agg::blender_rgba_pre<Color, Order>, RenderingBuffer> PixFormatPre;
    typedef agg::pixfmt_custom_blend_rgba<QuarnCompOpAdaptorPre<Color, Order>, RenderingBuffer>
        PixFormatCompPre;
    typedef agg::renderer_base<PixFormat> RendererBase;
    typedef agg::renderer_base<PixFormatComp> RendererBaseComp;
    typedef agg::renderer_base<PixFormatPre> RendererBasePre;
    typedef agg::renderer_base<PixFormatCompPre> RendererBaseCompPre;
    typedef agg::ren_rgba_lcd<RenderingBuffer, LcdOrder> RendererLcd;
    typedef agg::renderer_scanline_aa_solid<RendererBase> RendererSolid;
    typedef agg::renderer_scanline_aa_solid<RendererBaseComp> RendererSolidComp;
    typedef agg::renderer_scanline_aa_solid<RendererLcd> RendererSolidLcd;
    typedef agg::span_allocator<Color> SpanAllocator;
    // A fixed table inside the object, so a gradient's colours need no heap memory.
    typedef agg::pod_auto_array<Color, 256> GradientArray;
    typedef agg::conv_curve<agg::path_storage> ConvCurve;
    typedef agg::conv_stroke<ConvCurve> ConvStroke;
    typedef agg::conv_transform<ConvCurve> PathTransform;
    // The transform is applied to the finished outline, so a scale in it would widen the stroke as
    // well.
    typedef agg::conv_transform<ConvStroke> StrokeTransform;

    QuarnAGG();
    ~QuarnAGG();
    // Renderers point at formats, formats at m_rbuf, and converters at m_path and m_transform. A
    // member-wise copy would still draw through the members of its source.
    QuarnAGG(const QuarnAGG&) = delete;
    QuarnAGG& operator=(const QuarnAGG&) = delete;

    // Buffer, clipping, colours and blending.
    void attach(unsigned char* pixels, uint32_t width, uint32_t height, int32_t stride);
    void attach(Image& image);
    void clipBox(double x1, double y1, double x2, double y2);
    void clearAll(unsigned r, unsigned g, unsigned b, unsigned a = 255);
    void alignPoint(double& x, double& y) const;
    void blendMode(BlendMode mode);
    BlendMode blendMode() const { return m_blendMode; }
    // Only records the mode; unlike blendMode it sets no operator in the pixel formats.
    void imageBlendMode(BlendMode mode) { m_imageBlendMode = mode; }
    BlendMode imageBlendMode() const { return m_imageBlendMode; }
    // Stored as given, without the master alpha that fillColor and lineColor apply.
    void imageBlendColor(Color c) { m_imageBlendColor = c; }
    void imageBlendColor(unsigned r, unsigned g, unsigned b, unsigned a = 255);
    Color imageBlendColor() const { return m_imageBlendColor; }
    // Affects colours set from now on; the current fill and line colours keep the alpha they were
    // stored with.
    void masterAlpha(double alpha) { m_masterAlpha = alpha; }
    double masterAlpha() const { return m_masterAlpha; }
    void fillColor(Color c);
    void fillColor(unsigned r, unsigned g, unsigned b, unsigned a = 255);
    // Returns the colour after the master alpha was applied. Saving it and setting it again
    // applies that factor twice: at 0.5, an alpha of 200 is stored as 100 and would come back as
    // 50.
    Color fillColor() const { return m_fillColor; }
    void noFill();
    void lineColor(Color c);
    void lineColor(unsigned r, unsigned g, unsigned b, unsigned a = 255);
    Color lineColor() const { return m_lineColor; }
    void noLine();
    void lineWidth(double w);
    double lineWidth() const { return m_lineWidth; }

    // The last box given to clipBox and the inclusive pixel box it became.
    void clipBox(double* x1, double* y1, double* x2, double* y2) const;
    // Both corners are inside, so the width is x2 - x1 + 1; x1 greater than x2 means that nothing
    // can be drawn.
    agg::rect_i pixelClipBox() const { return m_renBase.clip_box(); }
    // In x this counts thirds of a pixel, in y whole rows.
    agg::rect_i lcdClipBox() const { return m_renLcd.clip_box(); }
    // 0 before a buffer is attached, and after attaching a null one.
    uint32_t width() const { return m_rbuf.width(); }
    uint32_t height() const { return m_rbuf.height(); }

    // World-to-screen and screen-to-world of a length (the transform is always the identity).
    double worldToScreen(double s) const;
    double screenToWorld(double s) const;

    // Paths, shapes and gradients.
    void resetPath() { m_path.remove_all(); }
    void moveTo(double x, double y) { m_path.move_to(x, y); }
    void lineTo(double x, double y) { m_path.line_to(x, y); }
    void closePolygon();
    void drawPath(DrawPathFlag flag = FillAndStroke);
    void line(double x1, double y1, double x2, double y2);
    void rectangle(double x1, double y1, double x2, double y2);
    void roundedRect(double x1, double y1, double x2, double y2, double r);
    void roundedRect(double x1, double y1, double x2, double y2, double r1, double r2, double r3, double r4);
    void arc(double cx, double cy, double rx, double ry, double start, double sweep);
    void ellipse(double cx, double cy, double rx, double ry);
    void fillLinearGradient(double x1, double y1, double x2, double y2, Color c1, Color c2,
                            double profile = 1.0);
    void fillLinearGradient(double x1, double y1, double x2, double y2, Color c1, Color c2, Color c3);
    // True until fillColor, noFill or attach puts a solid fill back.
    bool fillIsGradient() const { return m_fillGradientFlag == 1; }
    const GradientArray& fillGradient() const { return m_fillGradient; }
    const agg::path_storage& path() const { return m_path; }

    // Images.
    void imageFilter(ImageFilter f);
    ImageFilter imageFilter() const { return m_imageFilter; }
    int32_t imageResample() const { return m_imageResample; }
    const agg::image_filter_lut& imageFilterLut() const { return m_imageFilterLut; }
    void transformImage(const Image& img, int imgX1, int imgY1, int imgX2, int imgY2, double dstX1,
                        double dstY1, double dstX2, double dstY2);
    void blendImage(Image& img, int imgX1, int imgY1, int imgX2, int imgY2, double dstX, double dstY,
                    unsigned alpha = 255);
    void blendImage(Image& img, double dstX, double dstY, unsigned alpha = 255);

    // Text.
    void font(const char* fontName, const char* fontData, long fontSize, double height,
              FontCacheType type = LcdFontCache, double angle = 0.0);
    double fontHeight() const { return m_fontHeight; }
    FontCacheType fontCacheType() const { return m_fontCacheType; }
    void textAlignment(TextAlignment alignX, TextAlignment alignY);
    TextAlignment textAlignX() const { return m_textAlignX; }
    TextAlignment textAlignY() const { return m_textAlignY; }
    void textHints(TextHintsType hints) { m_textHints = hints; }
    TextHintsType textHints() const { return m_textHints; }
    void textFauxWeight(double weight);
    double textFauxWeight() const { return m_fauxWeight; }
    void textCondense(double factor);
    double textCondense() const { return m_condense; }
    double textWidth(const char* str);
    void text(double x, double y, const char* str, bool roundOff = false, double ddx = 0.0, double ddy = 0.0);

    // The text engine and its caches (read-only views for measuring and tests).
    const agg::font_engine_ft2_lcd& fontEngine() const { return m_fontEngine; }
    const agg::font_cache_manager_lcd& fontCache() const { return m_fontCacheManager; }

private:
    // Gives the struct declared at the top access to the private renderers, rasterizer and
    // scanline.
    friend struct QuarnAGGRenderer;

    void applyClipBox();
    void sanitizePath();
    Color scaledColor(unsigned r, unsigned g, unsigned b, unsigned a) const;
    void setGradientGeometry(double x1, double y1, double x2, double y2);
    double capHeight();
    template <class Source> void renderGrayGlyph(Source& src);
    // text's stages: where the first glyph goes after alignment and rounding, then each glyph drawn.
    void textOrigin(double x, double y, const char* str, bool roundOff, double ddx, double ddy, double& sx,
                    double& sy);
    void drawGlyph(const agg::glyph_cache_lcd& glyph, double sx, double sy, bool lcd,
                   const agg::trans_affine& textMatrix);

    // Members are constructed in the order of declaration, and many take a reference to an earlier
    // one: the formats to this buffer, the renderer bases to the formats, the solid renderers to
    // the bases. Keep that order when adding or moving members.
    RenderingBuffer m_rbuf;
    PixFormat m_pixFormat;
    PixFormatComp m_pixFormatComp;
    PixFormatPre m_pixFormatPre;
    PixFormatCompPre m_pixFormatCompPre;
    RendererBase m_renBase;
    RendererBaseComp m_renBaseComp;
    RendererBasePre m_renBasePre;
    RendererBaseCompPre m_renBaseCompPre;
    RendererLcd m_renLcd;
    RendererSolid m_renSolid;
    RendererSolidComp m_renSolidComp;
    RendererSolidLcd m_renSolidLcd;
    // Keeps its span buffer between calls and grows it only when a longer span is needed.
    SpanAllocator m_allocator;
    // The corners just as the caller gave them, neither swapped nor cut to the buffer, so that the
    // getter returns the same numbers. The boxes in force are held by the renderers and the
    // rasterizer.
    double m_clipBox[4] = {0.0, 0.0, 0.0, 0.0};
    BlendMode m_blendMode = BlendAlpha;
    // attach assigns neither this nor m_imageBlendColor, so both carry over to the next buffer.
    BlendMode m_imageBlendMode = BlendDst;
    Color m_imageBlendColor{0, 0, 0, 0};
    agg::scanline_u8 m_scanline;
    // Has a clip box of its own, which cuts geometry before coverage is computed; the renderers'
    // boxes then limit the pixels written.
    agg::rasterizer_scanline_aa<> m_rasterizer;
    double m_masterAlpha = 1.0;
    // Already multiplied by the master alpha, as is m_lineColor.
    Color m_fillColor{255, 255, 255, 255};
    Color m_lineColor{0, 0, 0, 255};
    GradientArray m_fillGradient;
    agg::trans_affine m_fillGradientMatrix;
    double m_fillGradientD1 = 0.0;
    double m_fillGradientD2 = 0.0;
    // 1 while the fill is a gradient, 0 for the solid m_fillColor.
    int32_t m_fillGradientFlag = 0;
    agg::line_cap_e m_lineCap = agg::round_cap;
    agg::line_join_e m_lineJoin = agg::round_join;
    double m_textAngle = 0.0;
    TextAlignment m_textAlignX = AlignLeft;
    TextAlignment m_textAlignY = AlignTop;
    TextHintsType m_textHints = HintsStandard;
    double m_fontHeight = 0.0;
    FontCacheType m_fontCacheType = LcdFontCache;
    // NoFilter lasts until the first attach, which selects Bilinear.
    ImageFilter m_imageFilter = NoFilter;
    int32_t m_imageResample = 0;
    agg::image_filter_lut m_imageFilterLut;
    // The width as requested, possibly NaN or negative; the stroker holds a copy limited to 0 and
    // above.
    double m_lineWidth = 1.0;
    agg::path_storage m_path;
    // The path and stroke transforms refer to this object, so resetting it in attach reaches them
    // at once.
    agg::trans_affine m_transform;
    // The converters store no finished outline: each pass pulls the points from m_path again, so
    // changes to the path or line width show in the next drawing.
    ConvCurve m_convCurve;
    ConvStroke m_convStroke;
    PathTransform m_pathTransform;
    StrokeTransform m_strokeTransform;
    // Has to be declared before the cache manager, which is constructed with a reference to it.
    agg::font_engine_ft2_lcd m_fontEngine;
    agg::font_cache_manager_lcd m_fontCacheManager;
    double m_fauxWeight = 0.0;
    double m_condense = 1.0;
};
