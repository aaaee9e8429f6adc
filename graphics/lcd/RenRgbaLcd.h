#pragma once

// Writes sub-pixel glyph coverage into a 4-byte pixel buffer: sub-pixel x lies in pixel x / 3, and
// x mod 3 selects its red, green or blue byte (left to right). The alpha byte is never written.

#include <agg_basics.h>
#include <agg_color_rgba.h>

namespace agg
{

template <class RenBuf, class Order> class ren_rgba_lcd
{
public:
    typedef rgba8 color_type;
    typedef RenBuf rbuf_type;

    ren_rgba_lcd() = default;
    explicit ren_rgba_lcd(rbuf_type& rbuf) : m_rbuf(&rbuf) {}

    void attach(rbuf_type& rbuf) { m_rbuf = &rbuf; }

    // x in sub-pixels (the pixel clip times three), y in rows; both ends included.
    void clip_box(int x1, int y1, int x2, int y2) { m_clip = rect_i(x1, y1, x2, y2); }
    const rect_i& clip_box() const { return m_clip; }

    void prepare() {}

    // Runs of one cover only come from storages that LCD glyphs never use; they draw nothing.
    void blend_hline(int, int, int, const color_type&, cover_type) {}

    void blend_solid_hspan(int x, int y, int len, const color_type& c, const cover_type* covers)
    {
        if (m_rbuf == nullptr || c.a == 0 || y < m_clip.y1 || y > m_clip.y2 || len <= 0) return;
        if (x < m_clip.x1)
        {
            int skip = m_clip.x1 - x;
            len -= skip;
            if (len <= 0) return;
            covers += skip;
            x = m_clip.x1;
        }
        if (x + len > m_clip.x2)
        {
            len = m_clip.x2 - x;
            if (len <= 0) return;
        }
        int8u* row = m_rbuf->row_ptr(y);
        const int alpha = c.a;
        for (int i = 0; i < len; ++i, ++x)
        {
            int8u* p = row + (x / 3) * 4;
            int channel = x % 3;
            int offset = channel == 0 ? Order::R : (channel == 1 ? Order::G : Order::B);
            int k = channel == 0 ? c.r : (channel == 1 ? c.g : c.b);
            int v = (alpha * (int(covers[i]) + 1)) >> 8;
            int d = p[offset];
            p[offset] = int8u((d * 256 + v * (k - d)) >> 8);
        }
    }

private:
    rbuf_type* m_rbuf = nullptr;
    rect_i m_clip{0, 0, -1, -1};
};

} // namespace agg
