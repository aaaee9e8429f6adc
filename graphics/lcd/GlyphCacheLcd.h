#pragma once

// Glyph caches of the canvas: one cache per engine signature, up to a fixed number of them (the
// oldest dropped first). Within a cache, glyphs of the basic plane sit in a two-level table of
// 256 x 256 entries; characters above U+FFFF are kept by their full code point in a map of their
// own, so no two characters ever share a cached glyph.

#include "graphics/lcd/FontEngineLcd.h"

#include <agg_array.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace agg
{

struct glyph_cache_lcd
{
    unsigned glyph_index;
    int8u* data;
    unsigned data_size;
    glyph_lcd_data_type data_type;
    rect_i bounds;
    double advance_x;
    double advance_y;
};

class font_cache_lcd
{
public:
    explicit font_cache_lcd(const char* signature);
    font_cache_lcd(const font_cache_lcd&) = delete;
    font_cache_lcd& operator=(const font_cache_lcd&) = delete;

    bool font_is(const char* signature) const;
    const glyph_cache_lcd* find_glyph(unsigned code) const;
    // Returns null when the code is cached already (an existing glyph is never overwritten).
    glyph_cache_lcd* cache_glyph(unsigned code, unsigned glyph_index, unsigned data_size,
                                 glyph_lcd_data_type data_type, const rect_i& bounds, double advance_x,
                                 double advance_y);

private:
    block_allocator m_allocator;
    std::vector<char> m_signature;
    glyph_cache_lcd** m_glyphs[256] = {};
    std::unordered_map<unsigned, glyph_cache_lcd*> m_supplementary;
};

class font_cache_pool_lcd
{
public:
    explicit font_cache_pool_lcd(unsigned max_fonts = 32) : m_max_fonts(max_fonts == 0 ? 1 : max_fonts) {}

    // Selects the cache of the signature, creating it (and dropping the oldest when full).
    void font(const char* signature);
    const font_cache_lcd* font() const { return m_cur; }
    unsigned num_fonts() const { return unsigned(m_fonts.size()); }
    const glyph_cache_lcd* find_glyph(unsigned code) const
    {
        return m_cur ? m_cur->find_glyph(code) : nullptr;
    }
    glyph_cache_lcd* cache_glyph(unsigned code, unsigned glyph_index, unsigned data_size,
                                 glyph_lcd_data_type data_type, const rect_i& bounds, double advance_x,
                                 double advance_y);

private:
    unsigned m_max_fonts;
    std::vector<std::unique_ptr<font_cache_lcd>> m_fonts;
    font_cache_lcd* m_cur = nullptr;
};

// Serves glyphs of the engine's current settings, preparing and caching those not seen yet.
class font_cache_manager_lcd
{
public:
    font_cache_manager_lcd(font_engine_ft2_lcd& engine, unsigned max_fonts = 32)
        : m_fonts(max_fonts), m_engine(engine)
    {
    }

    const glyph_cache_lcd* glyph(unsigned code);
    unsigned num_fonts() const { return m_fonts.num_fonts(); }
    // How many glyphs the engine has prepared (a measure of cache misses, for tests).
    unsigned prepared_count() const { return m_prepared; }

private:
    void synchronize();

    font_cache_pool_lcd m_fonts;
    font_engine_ft2_lcd& m_engine;
    int m_change_stamp = -1;
    unsigned m_prepared = 0;
};

} // namespace agg
