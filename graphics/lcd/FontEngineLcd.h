#pragma once

// Our glyph engine for the canvas text: several TrueType faces open at once and found by name,
// faces read from memory, glyphs as 1-bit bitmaps, grey coverage, LCD sub-pixel coverage or outlines,
// with faux weight and horizontal condensing. Every setting is summed up in a signature text that
// keys the glyph caches.

#include "graphics/lcd/ScanlineStorageLcd.h"

#include <agg_basics.h>
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_transform.h>
#include <agg_path_storage_integer.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_storage_bin.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace agg
{

// (Spelled so throughout the code base.)
enum glyph_ft2_hining : int
{
    glyph_ft2_hinting_none = 0,
    glyph_ft2_hinting_default = 1,
    glyph_ft2_hinting_auto = 2
};

enum glyph_ft2_lcd_type : int
{
    glyph_ft2_native_mono = 0,
    glyph_ft2_gray8 = 1,
    glyph_ft2_lcd = 2,
    glyph_ft2_outline = 3
};

// What a prepared glyph holds (the values of AGG's glyph cache).
enum glyph_lcd_data_type : int
{
    glyph_lcd_data_invalid = 0,
    glyph_lcd_data_mono = 1,
    glyph_lcd_data_gray8 = 2,
    glyph_lcd_data_outline = 3
};

// Outline to coverage: x scaled (and y stretched by 100 while emboldening, so that the contour
// widens horizontally only), curves flattened, optional contour, y shrunk back.
struct glyph_pipeline
{
    typedef path_storage_integer<int32, 6> path_type;
    typedef conv_transform<path_type> trans_a_type;
    typedef conv_curve<trans_a_type> curve_type;
    typedef conv_contour<curve_type> contour_type;
    typedef conv_transform<contour_type> trans_b_type;

    explicit glyph_pipeline(path_type& path)
        : trans_a(path, mtx_a), curves(trans_a), contour(curves), trans_b(contour, mtx_b)
    {
        curves.approximation_scale(4.0);
    }

    trans_affine mtx_a;
    trans_affine mtx_b;
    trans_a_type trans_a;
    curve_type curves;
    contour_type contour;
    trans_b_type trans_b;
};

class font_engine_ft2_lcd
{
public:
    typedef path_storage_integer<int32, 6> path_type;
    typedef serialized_integer_path_adaptor<int32, 6> path_adaptor_type;
    typedef serialized_scanlines_adaptor_aa8 gray8_adaptor_type;
    typedef serialized_scanlines_adaptor_bin mono_adaptor_type;

    // Thread contract: one engine per canvas, GUI thread only; no locks.
    explicit font_engine_ft2_lcd(unsigned max_faces = 32);
    ~font_engine_ft2_lcd();
    font_engine_ft2_lcd(const font_engine_ft2_lcd&) = delete;
    font_engine_ft2_lcd& operator=(const font_engine_ft2_lcd&) = delete;

    bool load_font(const char* font_name, unsigned face_index, glyph_ft2_lcd_type ren_type,
                   const char* font_mem = nullptr, long font_mem_size = 0);

    bool height(double h);
    bool width(double w);
    void hinting(int h);
    void flip_y(bool flip);
    void faux_weight(double w);
    void condense(double c);

    double ascender() const;
    double oversampling() const { return m_oversampling; }
    bool add_kerning(unsigned first, unsigned second, double* x, double* y);

    bool prepare_glyph(unsigned glyph_code);
    void write_glyph_to(int8u* data) const;

    // Accessors for the glyph cache.
    const char* font_signature() const { return m_signature; }
    unsigned signature_capacity() const { return m_name_len; }
    unsigned signature_bytes() const { return m_signature_size; }
    int change_stamp() const { return m_change_stamp; }
    int last_error() const { return m_last_error; }
    unsigned glyph_index() const { return m_glyph_index; }
    unsigned data_size() const { return m_data_size; }
    glyph_lcd_data_type data_type() const { return m_data_type; }
    const rect_i& bounds() const { return m_bounds; }
    double advance_x() const { return m_advance_x; }
    double advance_y() const { return m_advance_y; }

    const char* name() const { return m_name; }
    unsigned num_faces() const { return m_num_faces; }
    unsigned height_26p6() const { return m_height; }
    unsigned width_26p6() const { return m_width; }
    glyph_ft2_lcd_type glyph_rendering() const { return m_glyph_rendering; }
    bool has_face() const { return m_cur_face != nullptr; }
    bool flip() const { return m_flip_y; }
    double weight() const { return m_weight; }
    double condense() const { return m_condense; }

private:
    void update_signature();
    void update_char_size();
    int find_face(const char* face_name) const;
    int load_flags() const;
    // prepare_glyph by rendering: a native bitmap, a transformed outline, or coverage (gray or LCD).
    bool prepare_mono(FT_GlyphSlot slot);
    bool prepare_outline(FT_GlyphSlot slot);
    bool prepare_coverage(FT_GlyphSlot slot);
    bool decompose_outline(const FT_Outline& outline);
    void decompose_mono(const FT_Bitmap& bitmap, int x, int y);
    bool rasterize_coverage(bool lcd, double weight);

    int m_change_stamp = 0;
    int m_last_error = 0;
    const char* m_name = nullptr;
    unsigned m_name_len = 239;
    unsigned m_face_index = 0;
    unsigned m_char_map = 0;
    char* m_signature = nullptr;
    unsigned m_signature_size = 0;
    unsigned m_height = 0;
    unsigned m_width = 0;
    int m_hinting = glyph_ft2_hinting_auto;
    bool m_flip_y = false;
    bool m_library_initialized = false;
    FT_Library m_library = nullptr;
    FT_Face* m_faces = nullptr;
    char** m_face_names = nullptr;
    unsigned m_num_faces = 0;
    unsigned m_max_faces = 0;
    FT_Face m_cur_face = nullptr;
    unsigned m_resolution = 0;
    glyph_ft2_lcd_type m_glyph_rendering = glyph_ft2_lcd;
    unsigned m_glyph_index = 0;
    unsigned m_data_size = 0;
    glyph_lcd_data_type m_data_type = glyph_lcd_data_invalid;
    rect_i m_bounds{1, 1, 0, 0};
    double m_advance_x = 0.0;
    double m_advance_y = 0.0;
    trans_affine m_affine;
    double m_oversampling = 5.0;
    double m_weight = 0.0;
    double m_extra_advance = 0.0;
    double m_condense = 1.0;

    path_type m_path;
    glyph_pipeline m_pipeline{m_path};
    scanline_u8 m_scanline_aa;
    scanline_bin m_scanline_bin;
    scanline_storage_lcd m_scanlines_aa;
    scanline_storage_bin m_scanlines_bin;
    rasterizer_scanline_aa<> m_rasterizer;
};

} // namespace agg
