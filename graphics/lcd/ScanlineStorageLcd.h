#pragma once

// Scanline storage for glyphs. In LCD mode every scanline arrives at three times the horizontal
// resolution and each sub-pixel's coverage is spread over its four neighbours (a five-tap filter),
// which keeps the colour fringes of sub-pixel text small. In plain mode it stores grey coverage as is.

#include <agg_scanline_storage_aa.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace agg
{

class scanline_storage_lcd
{
public:
    // The five-tap weights, one unit in the last place below 0.4, 0.2 and 0.1: with these exact
    // values a full coverage of 255 spreads to 25 + 50 + 101 + 50 + 25 = 251 and never overflows.
    static constexpr double kPrimary = 0.39999999999999997;
    static constexpr double kSecondary = 0.19999999999999998;
    static constexpr double kTertiary = 0.09999999999999999;

    scanline_storage_lcd() = default;

    void lcd(bool on) { m_lcd = on; }
    bool lcd() const { return m_lcd; }

    // Fills the three distribution tables; the glyph engine does this once when it is built.
    void build_tables()
    {
        for (int i = 0; i < 256; ++i)
        {
            m_primary[i] = int8u(kPrimary * i);
            m_secondary[i] = int8u(kSecondary * i);
            m_tertiary[i] = int8u(kTertiary * i);
        }
    }
    int8u primary(int i) const { return m_primary[i & 255]; }
    int8u secondary(int i) const { return m_secondary[i & 255]; }
    int8u tertiary(int i) const { return m_tertiary[i & 255]; }

    // Renderer interface for render_scanlines.
    void prepare() { m_storage.prepare(); }

    template <class Scanline> void render(const Scanline& sl)
    {
        if (!m_lcd)
        {
            m_storage.render(sl);
            return;
        }
        distribute(sl);
    }

    // Stored glyph: bounds, serialisation and reading back.
    int min_x() const { return m_storage.min_x(); }
    int min_y() const { return m_storage.min_y(); }
    int max_x() const { return m_storage.max_x(); }
    int max_y() const { return m_storage.max_y(); }
    unsigned byte_size() const { return m_storage.byte_size(); }
    void serialize(int8u* data) const { m_storage.serialize(data); }
    bool rewind_scanlines() { return m_storage.rewind_scanlines(); }
    template <class Scanline> bool sweep_scanline(Scanline& sl) { return m_storage.sweep_scanline(sl); }

private:
    // The spread scanline handed to the plain storage: spans over one cover buffer.
    struct out_scanline
    {
        struct span
        {
            int32 x;
            int32 len;
            const int8u* covers;
        };
        typedef const span* const_iterator;
        int y_ = 0;
        std::vector<span> spans;
        int y() const { return y_; }
        unsigned num_spans() const { return unsigned(spans.size()); }
        const_iterator begin() const { return spans.data(); }
    };

    template <class Scanline> void distribute(const Scanline& sl)
    {
        unsigned n = sl.num_spans();
        if (n == 0) return;
        typename Scanline::const_iterator it = sl.begin();
        int x0 = it->x;
        int xe = x0;
        {
            typename Scanline::const_iterator last = sl.begin();
            for (unsigned i = 1; i < n; ++i)
                ++last;
            xe = last->x + std::abs(int(last->len)) - 1;
        }
        if (xe < x0) return;
        size_t size = size_t(xe - x0) + 5;
        m_coverage.assign(size, 0);
        m_distributed.assign(size, 0);

        it = sl.begin();
        for (unsigned s = 0; s < n; ++s)
        {
            // Step only between spans: some scanline iterators read ahead when stepped.
            if (s > 0) ++it;
            int len = int(it->len);
            size_t at = size_t(it->x - x0) + 2;
            if (len < 0)
            {
                for (int k = 0; k < -len; ++k)
                    m_coverage[at + k] = *it->covers;
            }
            else
            {
                for (int k = 0; k < len; ++k)
                    m_coverage[at + k] = it->covers[k];
            }
        }

        int8u* b = m_distributed.data();
        for (size_t i = 2; i <= size_t(xe - x0) + 2; ++i)
        {
            int c = m_coverage[i];
            if (c == 0) continue;
            b[i - 2] = int8u(b[i - 2] + m_tertiary[c]);
            b[i - 1] = int8u(b[i - 1] + m_secondary[c]);
            b[i] = int8u(b[i] + m_primary[c]);
            b[i + 1] = int8u(b[i + 1] + m_secondary[c]);
            b[i + 2] = int8u(b[i + 2] + m_tertiary[c]);
        }

        m_out.spans.clear();
        m_out.y_ = sl.y();
        for (size_t i = 0; i < size;)
        {
            if (b[i] == 0)
            {
                ++i;
                continue;
            }
            size_t start = i;
            while (i < size && b[i] != 0)
                ++i;
            m_out.spans.push_back({int32(x0 - 2 + int(start)), int32(i - start), b + start});
        }
        if (!m_out.spans.empty()) m_storage.render(m_out);
    }

    bool m_lcd = false;
    int8u m_primary[256] = {};
    int8u m_secondary[256] = {};
    int8u m_tertiary[256] = {};
    std::vector<int8u> m_coverage;
    std::vector<int8u> m_distributed;
    out_scanline m_out;
    scanline_storage_aa8 m_storage;
};

} // namespace agg
