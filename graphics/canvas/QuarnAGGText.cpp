/*
 * Selects fonts, measures UTF-8 strings and draws them glyph by glyph. text asks textOrigin for
 * the aligned pen position, then looks up each character in the font cache, passes it to drawGlyph
 * and advances the pen. Units depend on the cache type: outline glyphs stay in world units and go
 * through drawPath, bitmap glyphs are placed in device pixels, and LCD glyphs in thirds of a pixel
 * across. font must come first, because it fixes that type and the size of the glyphs.
 */
#include "graphics/canvas/QuarnAGG.h"
#include "graphics/canvas/QuarnAGGRenderer.h"
#include "graphics/lcd/SafeCast.h"

#include <agg_scanline_bin.h>

#include <cmath>

namespace
{

// Lies above U+10FFFF, so it cannot be mistaken for a decoded character.
constexpr uint32_t kNoCodePoint = 0xFFFFFFFFu;

// Decodes one UTF-8 character at p and returns where the next one starts; a NUL ends the text
// wherever it stands. Bytes that cannot start a character, sequences cut short by a byte that does
// not continue them, and values beyond U+10FFFF give kNoCodePoint and are skipped by the callers.
const char* nextCodePoint(const char* p, uint32_t& cp)
{
    const unsigned char lead = static_cast<unsigned char>(*p);
    if (lead < 0x80)
    {
        cp = lead;
        return p + 1;
    }
    if (lead < 0xC0)
    {
        cp = kNoCodePoint;
        return p + 1;
    }
    int n = 0;
    // The leading one bits of the first byte give the sequence length: 0xE2 is 1110 0010, so n is
    // 3.
    while (n < 8 && (lead & (0x80 >> n)))
        ++n;
    // Masks off the length bits. For E2 82 AC the lead leaves 2, and adding six bits per byte
    // gives 0x82 and then 0x20AC. A lead of 0xFF asks for seven more bytes, 42 bits, which is why
    // the value has 64.
    uint64_t value = lead & (0x3Fu >> (n - 1));
    const char* q = p + 1;
    for (int i = 1; i < n; ++i, ++q)
    {
        const unsigned char c = static_cast<unsigned char>(*q);
        if ((c & 0xC0) != 0x80)
        {
            // Cut short (a NUL among them): resume at the byte that broke the sequence.
            cp = kNoCodePoint;
            return q;
        }
        value = (value << 6) | (c & 0x3Fu);
    }
    cp = value > 0x10FFFF ? kNoCodePoint : uint32_t(value);
    return q;
}

} // namespace

void QuarnAGG::font(const char* fontName, const char* fontData, long fontSize, double height,
                    FontCacheType type, double angle)
{
    m_textAngle = angle;
    m_fontHeight = height;
    m_fontCacheType = type;
    const agg::glyph_ft2_lcd_type engineType = (type >= GrayFontCache && type <= VectorFontCache)
                                                   ? agg::glyph_ft2_lcd_type(type)
                                                   : agg::glyph_ft2_native_mono;
    // Without a name the angle, height and type are still stored, but the engine keeps its current
    // face and size.
    if (fontName == nullptr) return;
    m_fontEngine.load_font(fontName, 0, engineType, fontData, fontSize);
    m_fontEngine.hinting(m_textHints == HintsStandard ? agg::glyph_ft2_hinting_default
                         : m_textHints == HintsAuto   ? agg::glyph_ft2_hinting_auto
                                                      : agg::glyph_ft2_hinting_none);
    if (type == VectorFontCache)
    {
        // Outlines get their scale later from the canvas transform, so the height stays in world
        // units; bitmaps are made at screen size.
        m_fontEngine.height(height);
        m_fontEngine.width(0.0);
        return;
    }
    m_fontEngine.height(worldToScreen(height));
    // Glyphs are widened by three sub-pixels per pixel times the oversampling; textWidth and text
    // divide the advances accordingly.
    if (type == LcdFontCache)
        m_fontEngine.width(worldToScreen(height) * 3.0 * m_fontEngine.oversampling());
    else
        m_fontEngine.width(0.0);
}

void QuarnAGG::textFauxWeight(double weight)
{
    m_fauxWeight = weight;
    // The engine works at screen size, so the weight is converted with the scale in force at this
    // call.
    m_fontEngine.faux_weight(worldToScreen(weight));
}

void QuarnAGG::textCondense(double factor)
{
    m_condense = factor;
    m_fontEngine.condense(factor);
}

double QuarnAGG::textWidth(const char* str)
{
    if (str == nullptr) return 0.0;
    // With an oversampling of 4 the unit is 12, so an LCD advance of 120 counts as 10 pixels.
    const double unit = m_fontCacheType == LcdFontCache ? 3.0 * m_fontEngine.oversampling() : 1.0;
    double sum = 0.0;
    for (const char* p = str; *p;)
    {
        uint32_t cp;
        p = nextCodePoint(p, cp);
        if (cp == kNoCodePoint) continue;
        if (const agg::glyph_cache_lcd* gl = m_fontCacheManager.glyph(cp)) sum += gl->advance_x / unit;
    }
    return m_fontCacheType == VectorFontCache ? sum : screenToWorld(sum);
}

double QuarnAGG::capHeight()
{
    double a;
    // Measures the letter H and falls back to the ascender when the font has no such glyph.
    if (const agg::glyph_cache_lcd* gl = m_fontCacheManager.glyph('H'))
        a = double(gl->bounds.y2) - double(gl->bounds.y1);
    else
        a = m_fontEngine.ascender();
    return m_fontCacheType == VectorFontCache ? a : screenToWorld(a);
}

template <class Source> void QuarnAGG::renderGrayGlyph(Source& src)
{
    // Passing true selects the fill paint, so grey glyphs follow an active gradient.
    if (m_blendMode == BlendAlpha)
        QuarnAGGRenderer::render(*this, src, m_renBase, m_renSolid, true);
    else
        QuarnAGGRenderer::render(*this, src, m_renBaseComp, m_renSolidComp, true);
}

void QuarnAGG::text(double x, double y, const char* str, bool roundOff, double ddx, double ddy)
{
    if (str == nullptr || *str == 0 || !m_fontEngine.has_face()) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(ddx) || !std::isfinite(ddy)) return;

    double sx = 0.0, sy = 0.0;
    textOrigin(x, y, str, roundOff, ddx, ddy, sx, sy);
    agg::trans_affine textMatrix;
    // Turns about the anchor (x, y), not the aligned start, so centred text rotates around its
    // middle. drawGlyph applies the matrix to outlines only.
    if (m_textAngle > 0.01)
    {
        textMatrix *= agg::trans_affine_translation(-x, -y);
        textMatrix *= agg::trans_affine_rotation(m_textAngle);
        textMatrix *= agg::trans_affine_translation(x, y);
    }
    const bool lcd = m_fontCacheType == LcdFontCache;
    // The LCD pen already counts sub-pixels, so the factor 3 of textWidth is left out: with an
    // oversampling of 4, an advance of 120 moves it by 30, which is 10 pixels.
    const double advanceUnit = lcd ? m_fontEngine.oversampling() : 1.0;

    // The pen stays where glyph placement (1/256 pixel integers, sub-pixels for LCD) cannot overflow.
    constexpr double kMaxPen = 4.0e6;
    for (const char* p = str; *p;)
    {
        uint32_t cp;
        p = nextCodePoint(p, cp);
        if (cp == kNoCodePoint) continue;
        const agg::glyph_cache_lcd* gl = m_fontCacheManager.glyph(cp);
        if (gl == nullptr) continue;
        if (std::fabs(sx) > kMaxPen || std::fabs(sy) > kMaxPen) break;
        // A glyph without data, as a space may be, draws nothing but still moves the pen.
        if (gl->data != nullptr) drawGlyph(*gl, sx, sy, lcd, textMatrix);
        sx += gl->advance_x / advanceUnit;
        sy += gl->advance_y;
    }
}

void QuarnAGG::textOrigin(double x, double y, const char* str, bool roundOff, double ddx, double ddy,
                          double& sx, double& sy)
{
    // The width only matters when the string is anchored by its middle or its right end.
    const bool measured = m_textAlignX == AlignCenter || m_textAlignX == AlignRight;
    const double w = measured ? textWidth(str) : 0.0;
    double dx = m_textAlignX == AlignCenter ? -w / 2.0 : (m_textAlignX == AlignRight ? -w : 0.0);
    const double a = capHeight();
    // y is the baseline, so top alignment moves it by the full cap height and centring by half; a
    // cap height of 10 gives -10 or -5, negated when the engine is flipped.
    double dy = m_textAlignY == AlignCenter ? -a / 2.0 : (m_textAlignY == AlignTop ? -a : 0.0);
    if (m_fontEngine.flip()) dy = -dy;

    sx = x + dx;
    sy = y + dy;
    if (roundOff)
    {
        // The offsets ddx and ddy are added after truncation, so a fractional shift survives
        // rounding.
        sx = std::trunc(sx);
        sy = std::trunc(sy);
    }
    sx += ddx;
    sy += ddy;
    // Bitmap glyphs are placed in device pixels (LCD ones in sub-pixels); outlines go through drawPath.
    if (m_fontCacheType != VectorFontCache)
    {
        m_transform.transform(&sx, &sy);
        // Three sub-pixels make one pixel across; vertical positions stay in whole-pixel units.
        if (m_fontCacheType == LcdFontCache) sx *= 3.0;
    }
}

void QuarnAGG::drawGlyph(const agg::glyph_cache_lcd& gl, double sx, double sy, bool lcd,
                         const agg::trans_affine& textMatrix)
{
    switch (gl.data_type)
    {
    case agg::glyph_lcd_data_mono:
    {
        agg::serialized_scanlines_adaptor_bin monoAdaptor;
        agg::serialized_scanlines_adaptor_bin::embedded_scanline monoScanline;
        agg::renderer_scanline_bin_solid<RendererBase> monoRenderer(m_renBase);
        // AGG's scanline adaptors round the offset to an integer, so bitmap glyphs snap to whole
        // pixels, or to thirds across for LCD.
        monoAdaptor.init(gl.data, gl.data_size, sx, sy);
        monoRenderer.color(m_fillColor);
        agg::render_scanlines(monoAdaptor, monoScanline, monoRenderer);
        break;
    }
    case agg::glyph_lcd_data_gray8:
    {
        agg::serialized_scanlines_adaptor_aa8 grayAdaptor;
        agg::serialized_scanlines_adaptor_aa8::embedded_scanline grayScanline;
        grayAdaptor.init(gl.data, gl.data_size, sx, sy);
        if (lcd)
        {
            // The LCD renderer takes the fill colour itself and does not consult the gradient
            // table.
            m_renSolidLcd.color(m_fillColor);
            agg::render_scanlines(grayAdaptor, grayScanline, m_renSolidLcd);
        }
        else
        {
            renderGrayGlyph(grayAdaptor);
        }
        break;
    }
    case agg::glyph_lcd_data_outline:
    {
        // Outline coordinates are integers with 6 fraction bits, so 160 stands for 2.5 units.
        agg::serialized_integer_path_adaptor<agg::int32, 6> pathAdaptor;
        pathAdaptor.init(gl.data, gl.data_size, sx, sy);
        agg::conv_transform<agg::serialized_integer_path_adaptor<agg::int32, 6>, const agg::trans_affine>
            placed(pathAdaptor, textMatrix);
        // Each outline glyph replaces the canvas path, so a path built before text does not
        // survive it. It is stroked as well when the line colour and width allow.
        m_path.remove_all();
        m_path.concat_path(placed, 0);
        drawPath(FillAndStroke);
        break;
    }
    default:
        break;
    }
}
