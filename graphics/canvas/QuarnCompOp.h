/*
 * Composites one source pixel onto one destination pixel with an operator picked by number at run
 * time. An adaptor multiplies a plain source by its alpha, or passes a premultiplied one through,
 * and hands it to the table, which turns the number into a blend_pix function and calls it. No
 * state is kept: the destination is read and written in place through p, with Order giving each
 * channel's position. The operators written here count in 8-bit units, 255 being full.
 */
#pragma once

// The canvas's 28 compositing operators, numbered as its blend modes are: clear 0 … xor 11, plus 12,
// minus 13, multiply 14 … exclusion 24, contrast 25, invert 26, invert RGB 27. Debian's AGG ships a
// shorter table (no minus, contrast or invert), so the canvas keeps its own; operators AGG has are
// AGG's, the three it lacks are written here. All work on premultiplied colours.

#include <agg_pixfmt_rgba.h>

// Moves the destination's colours away from or towards half its alpha and leaves that alpha as it
// was. With both pixels opaque, d = 200 and s = 127 give (73 * 255 >> 8) + 127 = 199, almost
// unchanged, while s = 255 gives (73 * 511 >> 8) + 127 = 272, cut to 255.
template <class ColorT, class Order> struct QuarnCompOpContrast
{
    typedef typename ColorT::value_type value_type;

    static void blend_pix(value_type* p, value_type r, value_type g, value_type b, value_type a,
                          agg::cover_type cover)
    {
        int sr = r, sg = g, sb = b, sa = a;
        // Partial coverage weakens the source before blending. Adding 255 before the shift rounds
        // up: 255 at cover 128 gives 128, and a non-zero value at non-zero cover never drops to 0.
        if (cover < 255)
        {
            sr = (sr * cover + 255) >> 8;
            sg = (sg * cover + 255) >> 8;
            sb = (sb * cover + 255) >> 8;
            sa = (sa * cover + 255) >> 8;
        }
        const int da = p[Order::A];
        const long d2a = da >> 1;
        const int s2a = sa >> 1;
        auto channel = [&](int d, int s)
        {
            // Stretches the destination about its half alpha by the source's distance from its own.
            long v = (((long(d) - d2a) * long((s - s2a) * 2 + 255)) >> 8) + d2a;
            // Kept within 0 to da, since a premultiplied colour may not exceed its alpha.
            if (v < 0) v = 0;
            return value_type(v > da ? da : v);
        };
        p[Order::R] = channel(p[Order::R], sr);
        p[Order::G] = channel(p[Order::G], sg);
        p[Order::B] = channel(p[Order::B], sb);
    }
};

// ByColour picks the weight of the inversion at compile time: the source's alpha for all three
// channels, or each channel's own source colour. On an opaque pixel, d = 200 under an opaque white
// source becomes 55; invert with sa = 128 gives 28 + 100 = 128.
template <class ColorT, class Order, bool ByColour> struct QuarnCompOpInvert
{
    typedef typename ColorT::value_type value_type;

    // Dca' = (Da - Dca) * S + Dca * (1 - Sa), S being Sa (invert) or Sca (invert RGB);
    // Da' = Sa + Da - Sa * Da.
    static void blend_pix(value_type* p, value_type r, value_type g, value_type b, value_type a,
                          agg::cover_type cover)
    {
        unsigned sr = r, sg = g, sb = b, sa = a;
        if (cover < 255)
        {
            sr = (sr * cover + 255) >> 8;
            sg = (sg * cover + 255) >> 8;
            sb = (sb * cover + 255) >> 8;
            sa = (sa * cover + 255) >> 8;
        }
        // The scaling rounds up, so zero here means that the source alpha or the cover was zero,
        // and the pixel stays untouched.
        if (sa == 0) return;
        const unsigned da = p[Order::A];
        const unsigned s1a = 255 - sa;
        auto channel = [&](unsigned d, unsigned s)
        {
            unsigned k = ByColour ? s : sa;
            // The values are unsigned, so a colour above its alpha has to give 0 here or the
            // difference would wrap.
            unsigned dd = da > d ? da - d : 0;
            unsigned inv = (dd * k + 255) >> 8;
            unsigned v = inv + ((d * s1a + 255) >> 8);
            return value_type(v > 255 ? 255 : v);
        };
        p[Order::R] = channel(p[Order::R], sr);
        p[Order::G] = channel(p[Order::G], sg);
        p[Order::B] = channel(p[Order::B], sb);
        // An opaque source gives 255 + da - da = 255; over an empty destination the result is sa.
        p[Order::A] = value_type(sa + da - ((sa * da + 255) >> 8));
    }
};

template <class ColorT, class Order> struct QuarnCompOpTable
{
    typedef typename ColorT::value_type value_type;
    typedef void (*func_type)(value_type*, value_type, value_type, value_type, value_type, agg::cover_type);
    static constexpr unsigned kCount = 28;

    static func_type get(unsigned op)
    {
        // An entry's position is its operator number, so the order is fixed; a new operator goes
        // at the end, with kCount raised to match.
        static const func_type table[kCount] = {
            agg::comp_op_rgba_clear<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_src<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_dst<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_src_over<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_dst_over<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_src_in<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_dst_in<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_src_out<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_dst_out<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_src_atop<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_dst_atop<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_xor<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_plus<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_minus<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_multiply<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_screen<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_overlay<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_darken<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_lighten<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_color_dodge<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_color_burn<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_hard_light<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_soft_light<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_difference<ColorT, Order>::blend_pix,
            agg::comp_op_rgba_exclusion<ColorT, Order>::blend_pix,
            QuarnCompOpContrast<ColorT, Order>::blend_pix,
            QuarnCompOpInvert<ColorT, Order, false>::blend_pix,
            QuarnCompOpInvert<ColorT, Order, true>::blend_pix,
        };
        // Numbers past the table, including a negative one converted to unsigned, fall back to
        // entry 3, source over.
        return table[op < kCount ? op : 3];
    }

    static void blend(unsigned op, value_type* p, value_type r, value_type g, value_type b, value_type a,
                      agg::cover_type cover)
    {
        get(op)(p, r, g, b, a, cover);
    }
};

// Plain (non-premultiplied) source: premultiplied by its alpha, then composited.
template <class ColorT, class Order> struct QuarnCompOpAdaptor
{
    typedef ColorT color_type;
    typedef Order order_type;
    typedef typename color_type::value_type value_type;
    typedef typename color_type::calc_type calc_type;
    typedef typename color_type::long_type long_type;

    static AGG_INLINE void blend_pix(unsigned op, value_type* p, value_type r, value_type g, value_type b,
                                     value_type a, agg::cover_type cover)
    {
        // Only the colours are multiplied; alpha goes on as it is, and the operator applies the
        // cover. With 8-bit channels, r = 200 at a = 128 is passed as 100.
        QuarnCompOpTable<ColorT, Order>::blend(op, p, color_type::multiply(r, a), color_type::multiply(g, a),
                                               color_type::multiply(b, a), a, cover);
    }
};

// Premultiplied source, composited as it is.
template <class ColorT, class Order> struct QuarnCompOpAdaptorPre
{
    typedef ColorT color_type;
    typedef Order order_type;
    typedef typename color_type::value_type value_type;
    typedef typename color_type::calc_type calc_type;
    typedef typename color_type::long_type long_type;

    static AGG_INLINE void blend_pix(unsigned op, value_type* p, value_type r, value_type g, value_type b,
                                     value_type a, agg::cover_type cover)
    {
        QuarnCompOpTable<ColorT, Order>::blend(op, p, r, g, b, a, cover);
    }
};
