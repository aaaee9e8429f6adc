/*
 * Builds shapes and gradients and paints them. Each shape method replaces m_path and hands it to
 * drawPath, which cleans the coordinates, feeds the transformed outline or stroke to the shared
 * rasterizer and renders it through the plain or the compositing renderer. The gradient methods
 * draw nothing: they fill a 256-entry colour table and store a matrix that later fills read, so
 * they must run before the shape and after the transform it should follow.
 */
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/canvas/QuarnAGGRenderer.h"
#include "graphics/lcd/SafeCast.h"

#include <agg_bezier_arc.h>
#include <agg_rounded_rect.h>

#include <cmath>

namespace
{

// c1 towards c2 by k / 256, each channel rounded down (also when it falls).
QuarnAGG::Color blendTowards(QuarnAGG::Color a, QuarnAGG::Color b, int k)
{
    auto channel = [k](int from, int to)
    {
        // Integer division truncates towards zero, so a falling channel is rounded on its
        // magnitude to get the floor: from 1 to 0 at k = 128, d is -128, q is -1 and the result 0.
        // At k = 256 the target is hit exactly.
        int d = (to - from) * k;
        int q = d >= 0 ? d / 256 : -((-d + 255) / 256);
        return agg::int8u(from + q);
    };
    return QuarnAGG::Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// A gradient longer than this would overflow AGG's 1/16 pixel integers; nothing that long is visible.
constexpr double kMaxGradientLength = 1.0e7;

} // namespace

void QuarnAGG::closePolygon()
{
    // AGG closes only when the last command is a vertex.
    m_path.close_polygon();
}

// Keeps the path where curve flattening and the rasterizer's integers stay finite: a NaN or an
// astronomically large control point would make curve subdivision run all but forever.
void QuarnAGG::sanitizePath()
{
    constexpr double kMax = 4.0e6;
    const unsigned n = m_path.total_vertices();
    for (unsigned i = 0; i < n; ++i)
    {
        double x, y;
        const unsigned cmd = m_path.vertex(i, &x, &y);
        if (!agg::is_vertex(cmd)) continue;
        // Written as a negated range test so that NaN, which fails every comparison, counts as
        // bad.
        const bool bad = !(x >= -kMax && x <= kMax) || !(y >= -kMax && y <= kMax);
        if (!bad) continue;
        // Only NaN differs from itself; it becomes 0, while infinities go to the nearest limit.
        // The stored vertex changes, so the path stays clamped after drawing.
        x = x == x ? (x < -kMax ? -kMax : (x > kMax ? kMax : x)) : 0.0;
        y = y == y ? (y < -kMax ? -kMax : (y > kMax ? kMax : y)) : 0.0;
        m_path.modify_vertex(i, x, y);
    }
}

void QuarnAGG::drawPath(DrawPathFlag flag)
{
    sanitizePath();
    // FillWithLineColor adds its outline without a reset of its own and needs this one; fill and
    // stroke reset again so that neither inherits the other's cells.
    m_rasterizer.reset();
    const bool plain = m_blendMode == BlendAlpha;
    auto fill = [&]()
    {
        if (m_fillColor.a == 0) return;
        m_rasterizer.reset();
        auto source = quarnClamped(m_pathTransform);
        m_rasterizer.add_path(source);
        if (plain)
            QuarnAGGRenderer::render(*this, m_renBase, m_renSolid, true);
        else
            QuarnAGGRenderer::render(*this, m_renBaseComp, m_renSolidComp, true);
    };
    auto stroke = [&]()
    {
        // The negated comparison also skips a NaN width.
        if (m_lineColor.a == 0 || !(m_lineWidth > 0.0)) return;
        m_rasterizer.reset();
        auto source = quarnClamped(m_strokeTransform);
        m_rasterizer.add_path(source);
        if (plain)
            QuarnAGGRenderer::render(*this, m_renBase, m_renSolid, false);
        else
            QuarnAGGRenderer::render(*this, m_renBaseComp, m_renSolidComp, false);
    };
    switch (flag)
    {
    case FillOnly:
        fill();
        break;
    case StrokeOnly:
        stroke();
        break;
    case FillAndStroke:
        // The stroke goes on top, so the line is not covered by the fill.
        fill();
        stroke();
        break;
    case FillWithLineColor:
        if (m_lineColor.a == 0) break;
        {
            auto source = quarnClamped(m_pathTransform);
            m_rasterizer.add_path(source);
        }
        if (plain)
            QuarnAGGRenderer::render(*this, m_renBase, m_renSolid, false);
        else
            QuarnAGGRenderer::render(*this, m_renBaseComp, m_renSolidComp, false);
        break;
    default:
        break;
    }
}

void QuarnAGG::line(double x1, double y1, double x2, double y2)
{
    m_path.remove_all();
    m_path.move_to(x1, y1);
    m_path.line_to(x2, y2);
    drawPath(StrokeOnly);
}

void QuarnAGG::rectangle(double x1, double y1, double x2, double y2)
{
    m_path.remove_all();
    m_path.move_to(x1, y1);
    m_path.line_to(x2, y1);
    m_path.line_to(x2, y2);
    m_path.line_to(x1, y2);
    m_path.close_polygon();
    drawPath(FillAndStroke);
}

void QuarnAGG::roundedRect(double x1, double y1, double x2, double y2, double r)
{
    m_path.remove_all();
    agg::rounded_rect rr(x1, y1, x2, y2, r);
    // Shrinks radii that do not fit: a radius of 8 on a side of 10 needs 16, so it is scaled by 10
    // / 16 to 5.
    rr.normalize_radius();
    rr.approximation_scale(worldToScreen(1.0) * 2.0);
    m_path.concat_path(rr, 0);
    drawPath(FillAndStroke);
}

void QuarnAGG::roundedRect(double x1, double y1, double x2, double y2, double r1, double r2, double r3,
                           double r4)
{
    m_path.remove_all();
    agg::rounded_rect rr;
    rr.rect(x1, y1, x2, y2);
    rr.radius(r1, r1, r2, r2, r3, r3, r4, r4);
    rr.normalize_radius();
    // Must precede concat_path, which generates the corner vertices; the scale gives larger shapes
    // on screen finer arcs.
    rr.approximation_scale(worldToScreen(1.0) * 2.0);
    m_path.concat_path(rr, 0);
    drawPath(FillAndStroke);
}

void QuarnAGG::arc(double cx, double cy, double rx, double ry, double start, double sweep)
{
    m_path.remove_all();
    agg::bezier_arc ba(cx, cy, rx, ry, start, sweep);
    m_path.concat_path(ba, 0);
    drawPath(FillAndStroke);
}

void QuarnAGG::ellipse(double cx, double cy, double rx, double ry)
{
    m_path.remove_all();
    agg::bezier_arc ba(cx, cy, rx, ry, 0.0, 6.283185307179586);
    m_path.concat_path(ba, 0);
    // The arc ends where it began but stays open; closing it makes the stroke join there instead
    // of ending in two caps.
    closePolygon();
    drawPath(FillAndStroke);
}

void QuarnAGG::fillLinearGradient(double x1, double y1, double x2, double y2, Color c1, Color c2,
                                  double profile)
{
    c1.a = agg::int8u(agg::saturate_trunc(c1.a * m_masterAlpha) & 255);
    c2.a = agg::int8u(agg::saturate_trunc(c2.a * m_masterAlpha) & 255);

    // Profiles far outside 0 … 1 only move the ramp off the table; keep the integers small.
    int p = agg::saturate_trunc(profile * 127.0);
    p = p < -100000 ? -100000 : (p > 100000 ? 100000 : p);
    // The ramp is centred on entry 128. A profile of 1 gives p = 127 and a ramp from 1 to 255; 0.5
    // gives 65 to 191.
    int start = 128 - p;
    int end = 128 + p;
    // Keeps the divisor below positive. A profile of 0 gives start 128 and end 129, a hard step:
    // entry 128 is c1 and entry 129 is c2.
    if (end <= start) end = start + 1;
    for (int i = 0; i < 256; ++i)
    {
        if (i < start)
            m_fillGradient[i] = c1;
        else if (i < end)
            m_fillGradient[i] = blendTowards(c1, c2, int((i - start) * 256.0 / (end - start) + 0.5));
        else
            m_fillGradient[i] = c2;
    }
    setGradientGeometry(x1, y1, x2, y2);
}

void QuarnAGG::fillLinearGradient(double x1, double y1, double x2, double y2, Color c1, Color c2, Color c3)
{
    c1.a = agg::int8u(agg::saturate_trunc(c1.a * m_masterAlpha) & 255);
    c2.a = agg::int8u(agg::saturate_trunc(c2.a * m_masterAlpha) & 255);
    c3.a = agg::int8u(agg::saturate_trunc(c3.a * m_masterAlpha) & 255);
    // Entry 127 reaches k = 256 and entry 128 starts at k = 0, so both hold exactly c2 and the
    // halves meet without a jump.
    for (int i = 0; i < 128; ++i)
        m_fillGradient[i] = blendTowards(c1, c2, int(i / 127.0 * 256.0 + 0.5));
    for (int i = 128; i < 256; ++i)
        m_fillGradient[i] = blendTowards(c2, c3, int((i - 128) / 127.0 * 256.0 + 0.5));
    setGradientGeometry(x1, y1, x2, y2);
}

void QuarnAGG::setGradientGeometry(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1;
    double dy = y2 - y1;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(dx) || !std::isfinite(dy))
        x1 = y1 = dx = dy = 0.0;
    agg::trans_affine mtx;
    // Maps the x axis onto the gradient line and then to the screen; inverted, it turns a screen
    // pixel into a distance along the line. From (10, 20) to (10, 70) the length is 50, and the
    // point (10, 45) gives x = 25, the middle of the table. m_transform is captured now, so later
    // changes to it do not move the gradient.
    mtx *= agg::trans_affine_rotation(std::atan2(dy, dx));
    mtx *= agg::trans_affine_translation(x1, y1);
    mtx *= m_transform;
    mtx.invert();
    m_fillGradientMatrix = mtx;
    m_fillGradientD1 = 0.0;
    double d2 = std::sqrt(dx * dx + dy * dy);
    m_fillGradientD2 = d2 == d2 ? (d2 > kMaxGradientLength ? kMaxGradientLength : d2) : 0.0;
    m_fillGradientFlag = 1;
    // render ignores this colour while the flag is 1, but drawPath skips a fill whose alpha is 0,
    // so it has to be opaque.
    m_fillColor = Color(0, 0, 0, 255);
}
