/*
 * Turns character codes into glyph data with FreeType and AGG, one glyph at a time. load_font
 * makes a face current, and height or width must follow, because loading a face does not size it.
 * prepare_glyph loads one character and sends it down one of three paths (bitmap, outline or
 * coverage), which leave data, bounds and advance in members that the next glyph overwrites;
 * write_glyph_to then copies the data out. While a face is current, the setters for size, hinting,
 * flip, weight and condense rebuild the signature text and raise the change stamp, which tells a
 * cache to look elsewhere for its glyphs.
 */
#include "graphics/lcd/FontEngineLcd.h"

#include "graphics/lcd/SafeCast.h"

#include <agg_renderer_scanline.h>

#include <cstdio>
#include <cstring>

namespace agg
{

namespace
{

// Text far larger than any editor draws would take seconds and hundreds of megabytes per glyph:
// sizes stop at 1024 pixels high (times 15 wide for LCD glyphs, in 26.6 fixed point).
constexpr unsigned kMaxHeight26p6 = 1024u * 64u;
constexpr unsigned kMaxWidth26p6 = 1024u * 15u * 64u;
constexpr unsigned kInitialSignatureBytes = 496;
constexpr double kMaxWeight = 256.0;

// Gives a matrix term in 16.16 fixed point, so that the signature can print it as eight hex
// digits: 1.0 becomes 65536, printed as 00010000. Terms closer together than 1/65536 can print
// alike.
unsigned hex_term(double v)
{
    return unsigned(saturate_trunc(v * 65536.0));
}

// Walks a FreeType outline into an integer path, every point through the affine (26.6 fixed point
// in and out). Each step answers false on a tag sequence FreeType never writes.
template <class Path> class OutlineWalker
{
public:
    // Only references are kept, so the outline, the path and the matrix must outlive the walker.
    OutlineWalker(const FT_Outline& outline, Path& path, const trans_affine& affine, bool flip_y)
        : m_outline(outline), m_path(path), m_affine(affine), m_flip_y(flip_y)
    {
    }

    // One closed contour, points first .. last.
    bool contour(int first, int last)
    {
        // v_start is where the contour begins and where a closing curve ends; limit is the last
        // point the loop may consume. An on-curve first point needs no adjustment and is the start
        // itself.
        FT_Vector v_start = m_outline.points[first];
        FT_Vector v_last = m_outline.points[last];
        int limit = last;
        int i = first;
        int tag = tag_of(first);
        if (tag == FT_CURVE_TAG_CUBIC) return false;
        if (tag == FT_CURVE_TAG_CONIC)
        {
            if (tag_of(last) == FT_CURVE_TAG_ON)
            {
                // The first point is a control and the last lies on the curve, so the contour
                // starts at the last one. limit drops by one to keep that point from being drawn a
                // second time.
                v_start = v_last;
                limit = last - 1;
            }
            else
            {
                // With conic controls at both ends, the start is the implied on-curve point
                // halfway: x values of 0 and 64 give 32, which is half a pixel.
                v_start.x = (v_start.x + v_last.x) / 2;
                v_start.y = (v_start.y + v_last.y) / 2;
            }
            // Steps back one so that the loop's ++i lands on the first point again and handles it
            // as the control point it is.
            i = first - 1;
        }
        int x1, y1;
        put(v_start, x1, y1);
        m_path.move_to(x1, y1);

        bool closed = false;
        while (i < limit && !closed)
        {
            ++i;
            tag = tag_of(i);
            if (tag == FT_CURVE_TAG_ON)
            {
                put(m_outline.points[i], x1, y1);
                m_path.line_to(x1, y1);
                continue;
            }
            // Both helpers advance i to the last point they used, and set closed once their curve
            // has ended on v_start.
            const bool ok = tag == FT_CURVE_TAG_CONIC ? conics(i, limit, v_start, closed)
                                                      : cubic(i, limit, v_start, closed);
            if (!ok) return false;
        }
        m_path.close_polygon();
        return true;
    }

private:
    void put(const FT_Vector& v, int& ox, int& oy) const
    {
        double x = v.x / 64.0;
        double y = v.y / 64.0;
        // y is negated before the matrix is applied, so the affine works on flipped coordinates.
        if (m_flip_y) y = -y;
        m_affine.transform(&x, &y);
        ox = saturate_round(x * 64.0);
        oy = saturate_round(y * 64.0);
    }

    int tag_of(int i) const { return FT_CURVE_TAG(m_outline.tags[i]); }

    // A run of conic control points from point i: two in a row imply the on-curve point between
    // them; the run ends on an on-curve point or, at the contour's end, on its start.
    bool conics(int& i, int limit, const FT_Vector& v_start, bool& closed)
    {
        int x1, y1, x2, y2;
        FT_Vector control = m_outline.points[i];
        for (;;)
        {
            // No point is left to end the curve, so it returns to v_start. This is also the way
            // out for a contour whose last point is a control.
            if (i >= limit)
            {
                put(control, x1, y1);
                put(v_start, x2, y2);
                m_path.curve3(x1, y1, x2, y2);
                closed = true;
                return true;
            }
            ++i;
            FT_Vector vec = m_outline.points[i];
            const int tag = tag_of(i);
            put(control, x1, y1);
            if (tag == FT_CURVE_TAG_ON)
            {
                put(vec, x2, y2);
                m_path.curve3(x1, y1, x2, y2);
                return true;
            }
            if (tag != FT_CURVE_TAG_CONIC) return false;
            FT_Vector middle;
            middle.x = (control.x + vec.x) / 2;
            middle.y = (control.y + vec.y) / 2;
            put(middle, x2, y2);
            m_path.curve3(x1, y1, x2, y2);
            // The second control carries over to the next curve: with controls at x 0 and 128,
            // this curve ends at 64 and 128 shapes the one after it.
            control = vec;
        }
    }

    // Cubic: two control points, then an on-curve point or the contour's start.
    bool cubic(int& i, int limit, const FT_Vector& v_start, bool& closed)
    {
        // A second control must exist inside this contour; without the limit check, i + 1 could
        // read a point of the next contour.
        if (i + 1 > limit || tag_of(i + 1) != FT_CURVE_TAG_CUBIC) return false;
        int x1, y1, x2, y2, x3, y3;
        put(m_outline.points[i], x1, y1);
        put(m_outline.points[i + 1], x2, y2);
        // i now stands on the end point. Beyond limit, the two controls were the contour's last
        // points, and the curve ends on its start.
        i += 2;
        if (i <= limit)
        {
            put(m_outline.points[i], x3, y3);
            m_path.curve4(x1, y1, x2, y2, x3, y3);
            return true;
        }
        put(v_start, x3, y3);
        m_path.curve4(x1, y1, x2, y2, x3, y3);
        closed = true;
        return true;
    }

    const FT_Outline& m_outline;
    Path& m_path;
    const trans_affine& m_affine;
    bool m_flip_y;
};

// The bounds and size of a rasterised glyph; an empty glyph (a space) carries no data: its header
// would hold the storage's sentinel bounds, which overflow once a pen offset is added.
template <class Storage> void scanline_extent(Storage& storage, rect_i& bounds, unsigned& size)
{
    if (storage.rewind_scanlines())
    {
        // The storage's maxima are taken as the last covered cell, so one is added to make the
        // right and bottom edges exclusive: cells 2 to 5 give 2 and 6.
        bounds = rect_i(storage.min_x(), storage.min_y(), storage.max_x() + 1, storage.max_y() + 1);
        size = storage.byte_size();
    }
    else
    {
        bounds = rect_i(0, 0, 0, 0);
        size = 0;
    }
}

} // namespace

font_engine_ft2_lcd::font_engine_ft2_lcd(unsigned max_faces) : m_max_faces(max_faces == 0 ? 1 : max_faces)
{
    m_faces = new FT_Face[m_max_faces];
    m_face_names = new char*[m_max_faces];
    for (unsigned i = 0; i < m_max_faces; ++i)
    {
        m_faces[i] = nullptr;
        m_face_names[i] = nullptr;
    }
    m_signature_size = kInitialSignatureBytes;
    m_signature = new char[m_signature_size];
    m_signature[0] = 0;
    m_scanlines_aa.build_tables();
    m_rasterizer.gamma(gamma_none());
    // A failure is only recorded here; load_font then refuses to load anything.
    m_library_initialized = FT_Init_FreeType(&m_library) == 0;
}

font_engine_ft2_lcd::~font_engine_ft2_lcd()
{
    for (unsigned i = 0; i < m_num_faces; ++i)
    {
        delete[] m_face_names[i];
        // Faces must go before the library, as FT_Done_FreeType destroys any still open and would
        // leave these handles dangling.
        FT_Done_Face(m_faces[i]);
    }
    delete[] m_face_names;
    delete[] m_faces;
    delete[] m_signature;
    if (m_library_initialized) FT_Done_FreeType(m_library);
}

int font_engine_ft2_lcd::find_face(const char* face_name) const
{
    for (unsigned i = 0; i < m_num_faces; ++i)
    {
        if (std::strcmp(face_name, m_face_names[i]) == 0) return int(i);
    }
    return -1;
}

bool font_engine_ft2_lcd::load_font(const char* font_name, unsigned face_index, glyph_ft2_lcd_type ren_type,
                                    const char* font_mem, long font_mem_size)
{
    if (!m_library_initialized || font_name == nullptr) return false;
    m_last_error = 0;

    int idx = find_face(font_name);
    // The name alone identifies an open face, so font_mem and face_index count only when the name
    // is not in the table.
    if (idx >= 0)
    {
        m_cur_face = m_faces[idx];
        m_name = m_face_names[idx];
    }
    else
    {
        // The table is full, so the face loaded earliest is closed, however recently it was used.
        // Faces and names shift down together because the same index pairs them; with 32 slots, 31
        // stay and the last is free.
        if (m_num_faces >= m_max_faces)
        {
            delete[] m_face_names[0];
            FT_Done_Face(m_faces[0]);
            std::memmove(m_faces, m_faces + 1, (m_max_faces - 1) * sizeof(FT_Face));
            std::memmove(m_face_names, m_face_names + 1, (m_max_faces - 1) * sizeof(char*));
            m_num_faces = m_max_faces - 1;
            m_faces[m_num_faces] = nullptr;
            m_face_names[m_num_faces] = nullptr;
        }
        // FreeType reads the memory in place: the owner keeps it alive while the face is cached.
        if (font_mem != nullptr && font_mem_size > 0)
            m_last_error =
                FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(font_mem),
                                   FT_Long(font_mem_size), FT_Long(face_index), &m_faces[m_num_faces]);
        else
            m_last_error = FT_New_Face(m_library, font_name, FT_Long(face_index), &m_faces[m_num_faces]);
        // After a failure no face is current, even if one was before, so prepare_glyph returns
        // false until a later load succeeds. The signature keeps its old text.
        if (m_last_error != 0)
        {
            m_faces[m_num_faces] = nullptr;
            m_face_names[m_num_faces] = nullptr;
            m_cur_face = nullptr;
            m_name = nullptr;
            return false;
        }
        // The name is copied, so the caller's string need not outlive the call; m_name points to
        // the engine's copy.
        size_t len = std::strlen(font_name);
        m_face_names[m_num_faces] = new char[len + 1];
        std::memcpy(m_face_names[m_num_faces], font_name, len + 1);
        m_cur_face = m_faces[m_num_faces];
        m_name = m_face_names[m_num_faces];
        ++m_num_faces;
    }

    m_glyph_rendering = ren_type;
    if (m_cur_face && m_name) update_signature();
    return true;
}

void font_engine_ft2_lcd::update_char_size()
{
    // Without a resolution the size is set in whole pixels and the 26.6 fraction is cut: 12.75 is
    // held as 816 and gives 12. FreeType takes a width of 0 as equal to the height, so setting
    // only the height scales evenly.
    if (m_resolution != 0)
        m_last_error = FT_Set_Char_Size(m_cur_face, FT_F26Dot6(m_width), FT_F26Dot6(m_height), m_resolution,
                                        m_resolution);
    else
        m_last_error = FT_Set_Pixel_Sizes(m_cur_face, m_width >> 6, m_height >> 6);
}

bool font_engine_ft2_lcd::height(double h)
{
    // The size is stored even with no face, and reaches FreeType when a later height or width call
    // finds one. The result tells only whether a face was current; FreeType's own error goes to
    // m_last_error.
    m_height = saturate_trunc_unsigned(h * 64.0, kMaxHeight26p6);
    if (m_cur_face == nullptr) return false;
    update_char_size();
    update_signature();
    return true;
}

bool font_engine_ft2_lcd::width(double w)
{
    m_width = saturate_trunc_unsigned(w * 64.0, kMaxWidth26p6);
    if (m_cur_face == nullptr) return false;
    update_char_size();
    update_signature();
    return true;
}

void font_engine_ft2_lcd::hinting(int h)
{
    m_hinting = h;
    if (m_cur_face && m_name) update_signature();
}

void font_engine_ft2_lcd::flip_y(bool flip)
{
    m_flip_y = flip;
    if (m_cur_face && m_name) update_signature();
}

void font_engine_ft2_lcd::faux_weight(double w)
{
    m_weight = w;
    if (m_cur_face && m_name) update_signature();
}

void font_engine_ft2_lcd::condense(double c)
{
    m_condense = c;
    if (m_cur_face && m_name) update_signature();
}

void font_engine_ft2_lcd::update_signature()
{
    if (m_name == nullptr) return;
    unsigned name_len = unsigned(std::strlen(m_name));
    // Leaves 257 bytes beyond m_name_len both at the start (239 + 257 = 496) and after growing: a
    // name of 300 gives a limit of 331 and a buffer of 588.
    if (name_len > m_name_len)
    {
        delete[] m_signature;
        m_signature_size = name_len + 288;
        m_signature = new char[m_signature_size];
        m_name_len = name_len + 31;
    }
    // The numbers printed after the name have no fixed length (a huge faux weight prints hundreds
    // of digits), so the text is measured first and the buffer grown whenever it would not fit.
    for (;;)
    {
        int n = std::snprintf(
            m_signature, m_signature_size, "%s,%u,%d,%d,%d:%dx%d,%d,%d,%08X%08X%08X%08X%08X%08X,%f,%f,%f",
            m_name, m_char_map, int(m_face_index), int(m_glyph_rendering), int(m_resolution), int(m_height),
            int(m_width), m_hinting, int(m_flip_y), hex_term(m_affine.sx), hex_term(m_affine.shy),
            hex_term(m_affine.shx), hex_term(m_affine.sy), hex_term(m_affine.tx), hex_term(m_affine.ty),
            m_weight, m_extra_advance, m_condense);
        if (n < 0)
        {
            m_signature[0] = 0;
            break;
        }
        // snprintf returns the length without the terminator, so 496 characters do not fit in 496
        // bytes; the buffer becomes 497 and the next pass prints the whole text.
        if (unsigned(n) < m_signature_size) break;
        delete[] m_signature;
        m_signature_size = unsigned(n) + 1;
        m_signature = new char[m_signature_size];
    }
    // Raised even when the text comes out the same, which costs a cache one more lookup by
    // signature. The buffer may have been replaced above, so a pointer from font_signature must
    // not be kept across a setter.
    ++m_change_stamp;
}

double font_engine_ft2_lcd::ascender() const
{
    if (m_cur_face == nullptr || m_cur_face->height == 0) return 0.0;
    // Scales the ascender by its share of the face's line height: 1800 of 2400 units at a height
    // of 16 pixels gives 12.
    return m_cur_face->ascender * (m_height / 64.0) / m_cur_face->height;
}

bool font_engine_ft2_lcd::add_kerning(unsigned first, unsigned second, double* x, double* y)
{
    // first and second are glyph indices, not character codes; 0 stands for a missing glyph and
    // has no kerning.
    if (m_cur_face == nullptr || first == 0 || second == 0 || !FT_HAS_KERNING(m_cur_face)) return false;
    FT_Vector delta;
    if (FT_Get_Kerning(m_cur_face, first, second, FT_KERNING_DEFAULT, &delta) != 0) return false;
    double dx = delta.x / 64.0;
    double dy = delta.y / 64.0;
    // Kerning is a displacement, so only the 2x2 part applies; the full matrix would add its
    // translation again at each pair.
    if (m_glyph_rendering >= glyph_ft2_lcd) m_affine.transform_2x2(&dx, &dy);
    *x += dx;
    *y += dy;
    return true;
}

int font_engine_ft2_lcd::load_flags() const
{
    // Any value other than default or auto loads the glyph unhinted.
    switch (m_hinting)
    {
    case glyph_ft2_hinting_default:
        return FT_LOAD_DEFAULT;
    case glyph_ft2_hinting_auto:
        return FT_LOAD_FORCE_AUTOHINT;
    default:
        return FT_LOAD_NO_HINTING;
    }
}

// Walks a TrueType/CFF outline into the integer path: on-curve points, quadratic controls (two in a
// row imply an on-curve point halfway) and cubic control pairs, each contour closed.
bool font_engine_ft2_lcd::decompose_outline(const FT_Outline& outline)
{
    m_path.remove_all();
    OutlineWalker<path_type> walker(outline, m_path, m_affine, m_flip_y);
    int first = 0;
    for (int n = 0; n < outline.n_contours; ++n)
    {
        // FreeType stores the index of each contour's last point, so the next one begins just
        // after it: ends of 3 and 7 mean points 0 to 3 and 4 to 7. A false result leaves a partly
        // built path that callers must not use.
        const int last = outline.contours[n];
        if (last < first || last >= outline.n_points) return false;
        if (!walker.contour(first, last)) return false;
        first = last + 1;
    }
    return true;
}

void font_engine_ft2_lcd::decompose_mono(const FT_Bitmap& bitmap, int x, int y0)
{
    // Cleared before the early return, so that an empty bitmap yields no scanlines instead of the
    // previous glyph's.
    m_scanlines_bin.prepare();
    const int rows = int(bitmap.rows);
    const int width = int(bitmap.width);
    if (rows <= 0 || width <= 0 || bitmap.buffer == nullptr) return;
    m_scanline_bin.reset(x, x + width);
    const int8u* buf = bitmap.buffer;
    int pitch = bitmap.pitch;
    if (m_flip_y)
    {
        // Flipped glyphs are read from the last row back to the first by negating the pitch.
        buf += pitch * (rows - 1);
        pitch = -pitch;
    }
    for (int i = 0; i < rows; ++i, buf += pitch)
    {
        m_scanline_bin.reset_spans();
        for (int j = 0; j < width; ++j)
        {
            // The leftmost pixel is the top bit of its byte: j = 10 tests byte 1 with mask 0x20.
            if (buf[j >> 3] & (0x80 >> (j & 7))) m_scanline_bin.add_cell(x + j, cover_full);
        }
        if (m_scanline_bin.num_spans())
        {
            m_scanline_bin.finalize(y0 - i - 1);
            m_scanlines_bin.render(m_scanline_bin);
        }
    }
}

bool font_engine_ft2_lcd::rasterize_coverage(bool lcd, double weight)
{
    // The signature keeps the values as given; the outline only ever sees a sane condense and a
    // contour no wider than the glyph could use, so no coordinate can overflow the rasterizer.
    const double condense = (m_condense >= 0.01 && m_condense <= 100.0) ? m_condense : 1.0;
    // NaN is the one value unequal to itself; it would pass through the clamp below unchanged, so
    // it becomes 0 first.
    if (!(weight == weight)) weight = 0.0;
    weight = weight < -kMaxWeight ? -kMaxWeight : (weight > kMaxWeight ? kMaxWeight : weight);
    // Weights within 1/16 of zero skip the contour step and its y stretch altogether.
    const bool contour = weight > 1.0 / 16.0 || weight < -1.0 / 16.0;
    // LCD outlines are loaded extra wide; at 15 columns per pixel, dividing by an oversampling of
    // 5 leaves the three sub-pixels. A larger condense narrows the glyph: 2 halves its width.
    const double x_scale = lcd ? 1.0 / (m_oversampling * condense) : 1.0 / condense;
    // The pipeline's converters refer to these two matrices, so assigning them here is enough to
    // set up the next pass.
    m_pipeline.mtx_a = trans_affine_scaling(x_scale, contour ? 100.0 : 1.0);
    m_pipeline.mtx_b = trans_affine_scaling(1.0, contour ? 0.01 : 1.0);
    // Drops the previous glyph's cells, which would otherwise be drawn together with this one.
    m_rasterizer.reset();
    if (contour)
    {
        m_pipeline.contour.width(weight);
        m_rasterizer.add_path(m_pipeline.trans_b);
    }
    else
    {
        m_rasterizer.add_path(m_pipeline.curves);
    }
    m_scanlines_aa.lcd(lcd);
    m_scanlines_aa.prepare();
    render_scanlines(m_rasterizer, m_scanline_aa, m_scanlines_aa);
    return true;
}

bool font_engine_ft2_lcd::prepare_glyph(unsigned glyph_code)
{
    // On false, the size, type and bounds may still be those of an earlier glyph, so read them
    // only after a true result.
    if (m_cur_face == nullptr) return false;
    m_glyph_index = FT_Get_Char_Index(m_cur_face, glyph_code);
    // A character the face lacks maps to glyph 0, the "missing" box: skip it instead of drawing it.
    if (m_glyph_index == 0) return false;
    m_last_error = FT_Load_Glyph(m_cur_face, m_glyph_index, load_flags());
    if (m_last_error != 0) return false;
    FT_GlyphSlot slot = m_cur_face->glyph;

    switch (m_glyph_rendering)
    {
    case glyph_ft2_native_mono:
        return prepare_mono(slot);
    case glyph_ft2_outline:
        return prepare_outline(slot);
    case glyph_ft2_gray8:
    case glyph_ft2_lcd:
        return prepare_coverage(slot);
    default:
        return false;
    }
}

bool font_engine_ft2_lcd::prepare_mono(FT_GlyphSlot slot)
{
    // FreeType draws this bitmap itself, so the matrix, the faux weight and condense have no
    // effect on mono glyphs.
    m_last_error = FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
    if (m_last_error != 0) return false;
    // y0 is one above the first row stored. For 10 rows with bitmap_top 8, rows run from 7 down to
    // -2; flipped, y0 is 2 and they run from 1 down to -8.
    int y0 = m_flip_y ? int(slot->bitmap.rows) - slot->bitmap_top : slot->bitmap_top;
    decompose_mono(slot->bitmap, slot->bitmap_left, y0);
    scanline_extent(m_scanlines_bin, m_bounds, m_data_size);
    m_data_type = glyph_lcd_data_mono;
    m_advance_x = slot->advance.x / 64.0;
    m_advance_y = slot->advance.y / 64.0;
    return true;
}

bool font_engine_ft2_lcd::prepare_outline(FT_GlyphSlot slot)
{
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || !decompose_outline(slot->outline)) return false;
    rect_d r = m_path.bounding_rect();
    // Rounds outward so that the box covers partly touched pixels: x from -0.25 to 7.1 gives -1 to
    // 8.
    m_bounds = rect_i(saturate_trunc(std::floor(r.x1)), saturate_trunc(std::floor(r.y1)),
                      saturate_trunc(std::ceil(r.x2)), saturate_trunc(std::ceil(r.y2)));
    m_data_size = m_path.byte_size();
    m_data_type = glyph_lcd_data_outline;
    double ax = slot->advance.x / 64.0;
    double ay = slot->advance.y / 64.0;
    m_advance_x = m_affine.sx * ax + m_affine.shx * ay + m_affine.tx;
    m_advance_y = m_affine.shy * ax + m_affine.sy * ay + m_affine.ty;
    return true;
}

bool font_engine_ft2_lcd::prepare_coverage(FT_GlyphSlot slot)
{
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || !decompose_outline(slot->outline)) return false;
    const bool lcd = m_glyph_rendering == glyph_ft2_lcd;
    const bool reverse = (slot->outline.flags & FT_OUTLINE_REVERSE_FILL) != 0;
    // The contour's sign depends on the direction the outline runs in. Reverse fill and a y flip
    // each turn that direction around, so the weight keeps its sign only when exactly one of them
    // holds.
    double w = reverse != m_flip_y ? m_weight : -m_weight;
    double extra = m_extra_advance;
    if (lcd)
    {
        // Coverage has three columns per pixel, so a weight of 0.5 becomes 1.5. The advance is
        // still in the wider units of the loaded outline, so extra spacing is multiplied by 3 * 5
        // = 15.
        w *= 3.0;
        extra *= 3.0 * m_oversampling;
    }
    rasterize_coverage(lcd, w);
    scanline_extent(m_scanlines_aa, m_bounds, m_data_size);
    m_data_type = glyph_lcd_data_gray8;
    // linearHoriAdvance is the unhinted advance in 16.16, whereas slot->advance is 26.6 and can be
    // changed by hinting. Oversampling and condense scale the coverage only, not this advance.
    double h = lcd ? slot->linearHoriAdvance / 65536.0 : slot->advance.x / 64.0;
    double ay = slot->advance.y / 64.0;
    m_advance_x = m_affine.sx * (extra + h) + m_affine.shx * ay + m_affine.tx;
    m_advance_y = m_affine.shy * (extra + h) + m_affine.sy * ay + m_affine.ty;
    return true;
}

void font_engine_ft2_lcd::write_glyph_to(int8u* data) const
{
    // Copies the glyph last prepared, so call it after a successful prepare_glyph and before the
    // next one. The buffer must hold data_size bytes; an empty glyph writes nothing.
    if (data == nullptr || m_data_size == 0) return;
    switch (m_data_type)
    {
    case glyph_lcd_data_mono:
        m_scanlines_bin.serialize(data);
        break;
    case glyph_lcd_data_gray8:
        m_scanlines_aa.serialize(data);
        break;
    case glyph_lcd_data_outline:
        m_path.serialize(data);
        break;
    default:
        break;
    }
}

} // namespace agg
