// Finding a Tibetan font and drawing shaped Tibetan text into a coverage bitmap.
#include "engine/tibetan_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace tibetan {

namespace {

// The families tried, in order, when none is asked for.
const char *const kPreferredFamilies[] = {"Tibetan Machine Uni", "Noto Serif Tibetan"};

// A font serves when it has the letters, subjoined letters and vowel signs in use.
bool coversTibetan(FcPattern *font) {
    FcCharSet *charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    const FcChar32 needed[] = {0x0F40, 0x0F62, 0x0F90, 0x0FB1, 0x0F72, 0x0F74, 0x0F0B};
    for (FcChar32 c : needed) {
        if (!FcCharSetHasChar(charset, c)) return false;
    }
    return true;
}

// Distance from the regular upright style, to prefer Regular over Bold or Italic.
int styleDistance(FcPattern *font) {
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    return std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
}

bool familyIs(FcPattern *font, const char *family) {
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8 *>(family)) == 0) return true;
    }
    return false;
}

}  // namespace

/*
 * findTibetanFont --
 *	Lists the installed fonts (once per call; callers keep the answer) and picks the best
 *	Tibetan one for the family asked for. A family that is not installed gives nothing
 *	rather than fontconfig's substitute, so that callers can tell the user.
 */
FontFile findTibetanFont(const std::string &family) {
    FontFile found;
    if (!FcInit()) return found;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_CHARSET, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (fonts == nullptr) return found;

    std::vector<std::string> wanted;
    if (!family.empty()) {
        wanted.push_back(family);
    } else {
        for (const char *f : kPreferredFamilies) wanted.push_back(f);
        wanted.push_back("");  // then any font that covers Tibetan
    }
    for (const std::string &name : wanted) {
        FcPattern *best = nullptr;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern *font = fonts->fonts[i];
            if (!name.empty() && !familyIs(font, name.c_str())) continue;
            if (!coversTibetan(font)) continue;
            if (best == nullptr || styleDistance(font) < styleDistance(best)) best = font;
        }
        if (best != nullptr) {
            FcChar8 *file = nullptr;
            FcPatternGetString(best, FC_FILE, 0, &file);
            FcPatternGetInteger(best, FC_INDEX, 0, &found.index);
            found.path = reinterpret_cast<const char *>(file);
            break;
        }
    }
    FcFontSetDestroy(fonts);
    return found;
}

// Tall and deep syllables of everyday spelling: superscript, root and two subscripts with a
// vowel above or below, and the signs M and ~M. Their ink sets the height of every image
// of a font and size, which is far less than the font's own ascent and descent (Tibetan
// fonts reserve room for four-letter Sanskrit stacks).
const char kReferenceText[] =
    "\u0F66\u0F92\u0FB2\u0F72\u0F7E\u0F0B\u0F56\u0F66\u0F92\u0FB2\u0F74\u0F56\u0F66"
    "\u0F0B\u0F62\u0F92\u0FB1\u0F74\u0F0B\u0F55\u0FB1\u0FAD\u0F7C\u0F0B\u0F67\u0F71\u0F74\u0F83";

struct TibetanRenderer::SizedFont {
    FT_Face face = nullptr;
    hb_font_t *font = nullptr;
    int ascent = 0;   // pixels above the baseline that every image has (reference ink)
    int descent = 0;  // pixels below it

    ~SizedFont() {
        if (font != nullptr) hb_font_destroy(font);
        if (face != nullptr) FT_Done_Face(face);
    }
};

TibetanRenderer::TibetanRenderer() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
}

TibetanRenderer::~TibetanRenderer() {
    fonts_.clear();  // faces before the library
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

TibetanRenderer::SizedFont *TibetanRenderer::sizedFont(const FontFile &font, int pixelSize,
                                                       std::string *error) {
    std::string key = font.path + '\n' + std::to_string(font.index) + '\n' + std::to_string(pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    if (library_ == nullptr) {
        *error = "cannot start FreeType";
        return nullptr;
    }
    auto sized = std::make_unique<SizedFont>();
    if (FT_New_Face(static_cast<FT_Library>(library_), font.path.c_str(), font.index, &sized->face) != 0) {
        sized->face = nullptr;
        *error = "cannot open font " + font.path;
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(sized->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        *error = "font " + font.path + " has no size " + std::to_string(pixelSize);
        return nullptr;
    }
    // HarfBuzz reads the face's size as it is now: 26.6 positions at this pixel size.
    sized->font = hb_ft_font_create_referenced(sized->face);
    SizedFont *result = sized.get();
    fonts_[key] = std::move(sized);
    // The reference text's ink, with a pixel to spare above and below.
    Layout reference;
    layOut(result, kReferenceText, &reference);
    result->ascent = reference.top + 1;
    result->descent = reference.bottom + 1;
    return result;
}

/*
 * layOut --
 *	Shapes the text and works out each glyph's whole-pixel origin and the ink's box
 *	around the pen start on the baseline.
 */
void TibetanRenderer::layOut(SizedFont *sized, std::string_view utf8, Layout *layout) {
    FT_Face face = sized->face;
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                       static_cast<int>(utf8.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_TIBETAN);
    hb_buffer_set_language(buffer, hb_language_from_string("bo", -1));
    hb_shape(sized->font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);

    long penX = 0;  // 26.6
    long penY = 0;
    for (unsigned i = 0; i < count; ++i) {
        Placed p;
        p.glyph = info[i].codepoint;
        p.x = static_cast<int>((penX + pos[i].x_offset + 32) >> 6);
        p.y = static_cast<int>((penY + pos[i].y_offset + 32) >> 6);
        layout->glyphs.push_back(p);
        if (FT_Load_Glyph(face, p.glyph, FT_LOAD_DEFAULT) == 0) {
            FT_Glyph_Metrics &m = face->glyph->metrics;
            layout->left = std::min(layout->left, p.x + static_cast<int>(m.horiBearingX >> 6));
            layout->right = std::max(layout->right,
                                     p.x + static_cast<int>((m.horiBearingX + m.width + 63) >> 6));
            if (m.height > 0) {
                layout->top = std::max(layout->top, p.y + static_cast<int>((m.horiBearingY + 63) >> 6));
                layout->bottom = std::max(
                    layout->bottom, static_cast<int>((m.height - m.horiBearingY + 63) >> 6) - p.y);
            }
        }
        penX += pos[i].x_advance;
        penY += pos[i].y_advance;
    }
    layout->right = std::max(layout->right, static_cast<int>((penX + 63) >> 6));
    hb_buffer_destroy(buffer);
}

/*
 * render --
 *	Lays the text out and draws each glyph's anti-aliased bitmap into the coverage map
 *	(keeping the darker value where glyphs overlap). The box is the font's common one
 *	(see kReferenceText), widened wherever this text's ink reaches beyond it.
 */
bool TibetanRenderer::render(const FontFile &font, int pixelSize, std::string_view utf8,
                             RenderedText *out, std::string *error) {
    SizedFont *sized = sizedFont(font, pixelSize, error);
    if (sized == nullptr) return false;
    FT_Face face = sized->face;
    Layout layout;
    layOut(sized, utf8, &layout);
    int top = std::max(sized->ascent, layout.top);
    int bottom = std::max(sized->descent, layout.bottom);

    out->width = std::max(1, layout.right - layout.left);
    out->height = top + bottom;
    out->ascent = top;
    out->coverage.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);

    for (const Placed &p : layout.glyphs) {
        if (FT_Load_Glyph(face, p.glyph, FT_LOAD_DEFAULT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        int originX = p.x - layout.left + face->glyph->bitmap_left;
        int originY = top - p.y - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = originY + static_cast<int>(row);
            if (y < 0 || y >= out->height) continue;
            const unsigned char *src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            uint8_t *dst = &out->coverage[static_cast<size_t>(y) * static_cast<size_t>(out->width)];
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int x = originX + static_cast<int>(col);
                if (x < 0 || x >= out->width) continue;
                dst[x] = std::max(dst[x], static_cast<uint8_t>(src[col]));
            }
        }
    }
    return true;
}

}  // namespace tibetan
