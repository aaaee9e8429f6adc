/*
 * Keeps prepared glyphs so that each is rasterised once per combination of engine settings while
 * its cache lives. The manager compares change stamps, has the pool select the cache for the
 * current signature, and looks the character up there. On a miss the engine prepares the glyph,
 * the cache reserves memory for it and the engine writes its data in. A glyph's memory belongs to
 * its cache, so returned pointers die when the pool drops that cache.
 */
#include "graphics/lcd/GlyphCacheLcd.h"

#include <cstring>

namespace agg
{

font_cache_lcd::font_cache_lcd(const char* signature) : m_allocator(16384 - 16)
{
    // Copies the text with its terminator, because the engine reuses its signature buffer.
    size_t len = std::strlen(signature);
    m_signature.assign(signature, signature + len + 1);
}

bool font_cache_lcd::font_is(const char* signature) const
{
    return std::strcmp(signature, m_signature.data()) == 0;
}

const glyph_cache_lcd* font_cache_lcd::find_glyph(unsigned code) const
{
    if (code > 0xFFFF)
    {
        auto it = m_supplementary.find(code);
        return it == m_supplementary.end() ? nullptr : it->second;
    }
    // The high byte picks the block and the low byte the entry: U+20AC is entry 0xAC of block
    // 0x20.
    glyph_cache_lcd** block = m_glyphs[code >> 8];
    return block ? block[code & 0xFF] : nullptr;
}

glyph_cache_lcd* font_cache_lcd::cache_glyph(unsigned code, unsigned glyph_index, unsigned data_size,
                                             glyph_lcd_data_type data_type, const rect_i& bounds,
                                             double advance_x, double advance_y)
{
    glyph_cache_lcd** slot = nullptr;
    if (code > 0xFFFF)
    {
        auto [it, added] = m_supplementary.try_emplace(code, nullptr);
        if (!added) return nullptr;
        slot = &it->second;
    }
    else
    {
        glyph_cache_lcd**& block = m_glyphs[code >> 8];
        if (block == nullptr)
        {
            block = reinterpret_cast<glyph_cache_lcd**>(
                m_allocator.allocate(sizeof(glyph_cache_lcd*) * 256, sizeof(glyph_cache_lcd*)));
            // The allocator hands out raw memory, and lookups take a null entry to mean "not
            // cached".
            std::memset(block, 0, sizeof(glyph_cache_lcd*) * 256);
        }
        slot = &block[code & 0xFF];
        if (*slot) return nullptr;
    }
    auto* glyph =
        reinterpret_cast<glyph_cache_lcd*>(m_allocator.allocate(sizeof(glyph_cache_lcd), sizeof(double)));
    glyph->glyph_index = glyph_index;
    // An empty glyph such as a space gets no data but is still cached for its advance.
    glyph->data = m_allocator.allocate(data_size);
    glyph->data_size = glyph->data ? data_size : 0;
    glyph->data_type = data_type;
    glyph->bounds = bounds;
    glyph->advance_x = advance_x;
    glyph->advance_y = advance_y;
    *slot = glyph;
    return glyph;
}

void font_cache_pool_lcd::font(const char* signature)
{
    for (auto& f : m_fonts)
    {
        if (f->font_is(signature))
        {
            // A hit does not move the cache in the list, so the order stays that of creation, not
            // of use.
            m_cur = f.get();
            return;
        }
    }
    // The cache dropped may be the current one; m_cur is set again just below, before anything
    // reads it.
    if (m_fonts.size() >= m_max_fonts) m_fonts.erase(m_fonts.begin());
    m_fonts.push_back(std::make_unique<font_cache_lcd>(signature));
    m_cur = m_fonts.back().get();
}

glyph_cache_lcd* font_cache_pool_lcd::cache_glyph(unsigned code, unsigned glyph_index, unsigned data_size,
                                                  glyph_lcd_data_type data_type, const rect_i& bounds,
                                                  double advance_x, double advance_y)
{
    if (m_cur == nullptr) return nullptr;
    return m_cur->cache_glyph(code, glyph_index, data_size, data_type, bounds, advance_x, advance_y);
}

void font_cache_manager_lcd::synchronize()
{
    // The stamp spares a search by signature for each glyph. It starts at -1 and the engine's at
    // 0, so the first call selects a cache.
    if (m_change_stamp != m_engine.change_stamp())
    {
        m_fonts.font(m_engine.font_signature());
        m_change_stamp = m_engine.change_stamp();
    }
}

const glyph_cache_lcd* font_cache_manager_lcd::glyph(unsigned code)
{
    // A failed load_font leaves the old signature in place; without this test, glyphs of the
    // earlier face would still be served.
    if (!m_engine.has_face()) return nullptr;
    synchronize();
    if (const glyph_cache_lcd* gl = m_fonts.find_glyph(code)) return gl;
    // Nothing is stored for a character the engine cannot prepare, so the next request tries
    // again.
    if (!m_engine.prepare_glyph(code)) return nullptr;
    ++m_prepared;
    glyph_cache_lcd* gl =
        m_fonts.cache_glyph(code, m_engine.glyph_index(), m_engine.data_size(), m_engine.data_type(),
                            m_engine.bounds(), m_engine.advance_x(), m_engine.advance_y());
    // Must come before another glyph is prepared, as the engine holds the data of one at a time.
    if (gl) m_engine.write_glyph_to(gl->data);
    return gl;
}

} // namespace agg
