/*
 * Connects the canvas state to AGG's scanline rendering. Callers load the canvas rasterizer,
 * usually through quarnClamped, and then call render for paint or renderImage for pictures;
 * scanlines from it ask a span generator for colours, and the result goes to the base renderer
 * passed in. Image spans also pass through SpanConvImageBlend on the way. The scanline, span
 * allocator and rasterizer belong to the canvas and are shared by these calls, so they cannot be
 * nested.
 */
#pragma once

// The span pipelines of the canvas: solid and gradient fills, image spans with the image blend
// colour, over whichever base renderer the blend mode selects. Internal to the canvas sources.

#include "graphics/canvas/QuarnAGG.h"

#include <agg_image_accessors.h>
#include <agg_renderer_scanline.h>
#include <agg_span_converter.h>
#include <agg_span_gradient.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>

// Keeps every vertex handed to the rasterizer inside the range of its 1/256 pixel integers, NaN
// becoming 0, so no coordinate from a caller's layout arithmetic can overflow it.
template <class VertexSource> class QuarnClampedVertices
{
public:
    // Holds a reference only; the source must outlive the wrapper.
    explicit QuarnClampedVertices(VertexSource& src) : m_src(src) {}
    void rewind(unsigned id) { m_src.rewind(id); }
    unsigned vertex(double* x, double* y)
    {
        unsigned cmd = m_src.vertex(x, y);
        // Commands such as closing a polygon carry no position and pass through untouched.
        if (agg::is_vertex(cmd))
        {
            *x = clamp(*x);
            *y = clamp(*y);
        }
        return cmd;
    }

private:
    static double clamp(double v)
    {
        // 4.0e6 * 256 is 1.024e9, which fits a signed 32-bit integer with room to spare.
        constexpr double kMax = 4.0e6;
        // NaN has to be caught first, because both comparisons below are false for it and would
        // let it through.
        if (!(v == v)) return 0.0;
        return v < -kMax ? -kMax : (v > kMax ? kMax : v);
    }
    VertexSource& m_src;
};

// Deduces the source type. Callers keep the result in a named local, since add_path takes its
// source by non-const reference.
template <class VertexSource> QuarnClampedVertices<VertexSource> quarnClamped(VertexSource& src)
{
    return QuarnClampedVertices<VertexSource>(src);
}

// A read-only pixel view over an image record, in the shape AGG's accessors and filters expect.
class QuarnImageAdaptor
{
public:
    typedef QuarnAGG::Color color_type;
    typedef QuarnAGG::Order order_type;
    typedef agg::int8u value_type;
    enum pix_width_e
    {
        pix_width = 4
    };

    // Keeps a reference to the record, which must stay alive while spans are generated.
    explicit QuarnImageAdaptor(const QuarnAGG::Image& img) : m_img(img) {}

    unsigned width() const { return unsigned(m_img.width); }
    unsigned height() const { return unsigned(m_img.height); }
    // Widening before the multiplication lets a negative stride step backwards: with a stride of
    // -400, row 2 starts 800 bytes before firstRow.
    const agg::int8u* row_ptr(int y) const { return m_img.firstRow + ptrdiff_t(y) * m_img.stride; }
    const agg::int8u* pix_ptr(int x, int y) const { return row_ptr(y) + ptrdiff_t(x) * 4; }

    // image_accessor_clip uses this to store its background colour in the same byte order as the
    // image.
    static void make_pix(agg::int8u* p, const color_type& c)
    {
        p[order_type::R] = c.r;
        p[order_type::G] = c.g;
        p[order_type::B] = c.b;
        p[order_type::A] = c.a;
    }

private:
    const QuarnAGG::Image& m_img;
};

// Composites the image blend colour onto every image span, then scales the span by its alpha.
class SpanConvImageBlend
{
public:
    SpanConvImageBlend(QuarnAGG::BlendMode mode, QuarnAGG::Color color) : m_mode(mode), m_color(color) {}

    void prepare() {}

    void generate(QuarnAGG::Color* span, int, int, unsigned len)
    {
        // BlendDst would leave the span as it is, and modes outside the range have no operator
        // here, so both skip the compositing.
        const bool composite = m_mode != QuarnAGG::BlendDst && m_mode >= 0 && m_mode < QuarnAGG::BlendAlpha;
        const unsigned ca = m_color.a;
        // Full alpha must bypass the scaling below, since 255 * 255 / 256 is 254 and would darken
        // the image slightly.
        if (!composite && ca >= 255) return;
        for (unsigned i = 0; i < len; ++i)
        {
            QuarnAGG::Color& s = span[i];
            if (composite)
            {
                // Weights the blend colour by the pixel's own alpha, so transparent parts of the
                // image add no colour. Adding 255 keeps full values whole: 255 * 255 + 255 is
                // 65280, and / 256 gives 255. A channel of 200 at alpha 128 gives 100. The alpha
                // is read before blend overwrites it.
                const unsigned sa = s.a;
                // Span colours are laid out red, green, blue, alpha.
                QuarnCompOpTable<QuarnAGG::Color, agg::order_rgba>::blend(
                    unsigned(m_mode), &s.r, agg::int8u((m_color.r * sa + 255) / 256),
                    agg::int8u((m_color.g * sa + 255) / 256), agg::int8u((m_color.b * sa + 255) / 256),
                    agg::int8u((255 * sa + 255) / 256), agg::cover_full);
            }
            if (ca < 255)
            {
                // Colour channels are scaled along with alpha to keep the pixel premultiplied; at
                // ca = 128, 255 becomes 127.
                s.r = agg::int8u((s.r * ca) / 256);
                s.g = agg::int8u((s.g * ca) / 256);
                s.b = agg::int8u((s.b * ca) / 256);
                s.a = agg::int8u((s.a * ca) / 256);
            }
        }
    }

private:
    QuarnAGG::BlendMode m_mode;
    QuarnAGG::Color m_color;
};

struct QuarnAGGRenderer
{
    typedef agg::span_interpolator_linear<agg::trans_affine> Interpolator;

    // Renders a scanline source (the rasterizer, or a cached grey glyph) with the fill paint when
    // fill is set, else with the line colour.
    template <class Source, class BaseRenderer, class SolidRenderer>
    static void render(QuarnAGG& c, Source& src, BaseRenderer& ren, SolidRenderer& solid, bool fill)
    {
        if (fill && c.m_fillGradientFlag == 1)
        {
            typedef agg::span_gradient<QuarnAGG::Color, Interpolator, agg::gradient_x,
                                       QuarnAGG::GradientArray>
                GradientSpan;
            // The matrix was already inverted by setGradientGeometry, so it takes screen pixels to
            // distances, which the span turns into table entries between D1 and D2.
            Interpolator interpolator(c.m_fillGradientMatrix);
            agg::gradient_x function;
            GradientSpan span(interpolator, function, c.m_fillGradient, c.m_fillGradientD1,
                              c.m_fillGradientD2);
            agg::render_scanlines_aa(src, c.m_scanline, ren, c.m_allocator, span);
            return;
        }
        solid.color(fill ? c.m_fillColor : c.m_lineColor);
        agg::render_scanlines(src, c.m_scanline, solid);
    }

    template <class BaseRenderer, class SolidRenderer>
    static void render(QuarnAGG& c, BaseRenderer& ren, SolidRenderer& solid, bool fill)
    {
        render(c, c.m_rasterizer, ren, solid, fill);
    }

    template <class BaseRenderer, class SpanGenerator>
    static void renderSpans(QuarnAGG& c, BaseRenderer& ren, SpanGenerator& span)
    {
        SpanConvImageBlend converter(c.m_imageBlendMode, c.m_imageBlendColor);
        agg::span_converter<SpanGenerator, SpanConvImageBlend> pipeline(span, converter);
        agg::render_scanlines_aa(c.m_rasterizer, c.m_scanline, ren, c.m_allocator, pipeline);
    }

    template <class BaseRenderer>
    static void renderImage(QuarnAGG& c, const QuarnAGG::Image& img, BaseRenderer& ren,
                            Interpolator& interpolator)
    {
        typedef agg::image_accessor_clip<QuarnImageAdaptor> Accessor;
        QuarnImageAdaptor source(img);
        const QuarnAGG::ImageFilter filter = c.m_imageFilter;
        if (filter == QuarnAGG::Bilinear)
        {
            // Samples outside the image are transparent here, so edges fade out; the other
            // samplers read opaque black there. This one computes its own weights and does not use
            // the table.
            agg::span_image_filter_rgba_bilinear_clip<QuarnImageAdaptor, Interpolator> span(
                source, QuarnAGG::Color(0, 0, 0, 0), interpolator);
            renderSpans(c, ren, span);
            return;
        }
        Accessor accessor(source, QuarnAGG::Color(0, 0, 0, 255));
        if (filter == QuarnAGG::NoFilter)
        {
            agg::span_image_filter_rgba_nn<Accessor, Interpolator> span(accessor, interpolator);
            renderSpans(c, ren, span);
        }
        else if (c.m_imageFilterLut.diameter() == 2)
        {
            // Filters of radius 1, such as Hanning and Hermite, have a diameter of 2 and need just
            // four pixels; wider ones take the general kernel below.
            agg::span_image_filter_rgba_2x2<Accessor, Interpolator> span(accessor, interpolator,
                                                                         c.m_imageFilterLut);
            renderSpans(c, ren, span);
        }
        else
        {
            agg::span_image_filter_rgba<Accessor, Interpolator> span(accessor, interpolator,
                                                                     c.m_imageFilterLut);
            renderSpans(c, ren, span);
        }
    }
};
