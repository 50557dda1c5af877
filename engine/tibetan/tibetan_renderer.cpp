// Finding a Tibetan font and drawing shaped Tibetan text into a coverage bitmap.
#include "engine/tibetan/tibetan_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace tibetan {

namespace {

// The families tried, in order, when none is asked for.
const char *const kPreferredFamilies[] = {"Tibetan Machine Uni", "Noto Serif Tibetan"};

// The letters, subjoined letters and vowel signs in use.
const FcChar32 kNeededCharacters[] = {0x0F40, 0x0F62, 0x0F90, 0x0FB1, 0x0F72, 0x0F74, 0x0F0B};

// A font serves when it has all of kNeededCharacters.
bool coversTibetan(FcPattern *font) {
    FcCharSet *charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    for (FcChar32 c : kNeededCharacters) {
        if (!FcCharSetHasChar(charset, c)) return false;
    }
    return true;
}

// The installed fonts that cover kNeededCharacters, with the objects asked for (and their
// character sets). Fontconfig picks them by their character sets itself: copying those of
// every installed font out to test them here took most of a millisecond of start-up.
FcFontSet *listTibetanFonts(FcObjectSet *objects) {
    FcPattern *pattern = FcPatternCreate();
    FcCharSet *needed = FcCharSetCreate();
    for (FcChar32 c : kNeededCharacters) FcCharSetAddChar(needed, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, needed);
    FcCharSetDestroy(needed);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    FcPatternDestroy(pattern);
    return fonts;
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
    FcObjectSet *objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_CHARSET, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet *fonts = listTibetanFonts(objects);
    FcObjectSetDestroy(objects);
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

std::vector<std::string> tibetanFamilies() {
    std::vector<std::string> families;
    if (!FcInit()) return families;
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_CHARSET, nullptr);
    FcFontSet *fonts = listTibetanFonts(objects);
    FcObjectSetDestroy(objects);
    if (fonts == nullptr) return families;
    const FontFile chosen = findTibetanFont("");
    std::string first;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern *font = fonts->fonts[i];
        FcChar8 *name = nullptr;
        // A font's first family name is its own (later ones are translations).
        if (!coversTibetan(font) || FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch) {
            continue;
        }
        const std::string family = reinterpret_cast<const char *>(name);
        FcChar8 *file = nullptr;
        int index = 0;
        FcPatternGetString(font, FC_FILE, 0, &file);
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        if (file != nullptr && chosen.path == reinterpret_cast<const char *>(file) && chosen.index == index) {
            first = family;
        }
        families.push_back(family);
    }
    FcFontSetDestroy(fonts);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    if (!first.empty()) {
        families.erase(std::find(families.begin(), families.end(), first));
        families.insert(families.begin(), first);
    }
    return families;
}

// Tall and deep syllables of everyday spelling: superscript, root and two subscripts with a
// vowel above or below, and the signs M and ~M. Their ink sets the height of every image
// of a font and size, which is far less than the font's own ascent and descent (Tibetan
// fonts reserve room for four-letter Sanskrit stacks).
const char kReferenceText[] =
    "\u0F66\u0F92\u0FB2\u0F72\u0F7E\u0F0B\u0F56\u0F66\u0F92\u0FB2\u0F74\u0F56\u0F66"
    "\u0F0B\u0F62\u0F92\u0FB1\u0F74\u0F0B\u0F55\u0FB1\u0FAD\u0F7C\u0F0B\u0F67\u0F71\u0F74\u0F83";

// A glyph as FreeType drew it, kept so that each glyph is loaded and rendered once.
struct GlyphImage {
    bool valid = false;
    int left = 0;  // bitmap offset from the origin, right
    int top = 0;   // bitmap offset from the origin, up
    int width = 0;
    int rows = 0;
    // Ink box from the metrics, in pixels around the origin.
    int inkLeft = 0;
    int inkRight = 0;
    int inkTop = 0;
    int inkBottom = 0;
    bool hasInk = false;
    std::vector<uint8_t> coverage;  // width * rows
};

struct TibetanRenderer::SizedFont {
    FT_Face face = nullptr;
    hb_font_t *font = nullptr;
    std::map<unsigned, GlyphImage> glyphs;
    int ascent = 0;   // pixels above the baseline that every image has (reference ink)
    int descent = 0;  // pixels below it

    const GlyphImage &glyph(unsigned id) {
        auto it = glyphs.find(id);
        if (it != glyphs.end()) return it->second;
        GlyphImage &g = glyphs[id];
        if (FT_Load_Glyph(face, id, FT_LOAD_DEFAULT) != 0) return g;
        FT_Glyph_Metrics &m = face->glyph->metrics;
        g.inkLeft = static_cast<int>(m.horiBearingX >> 6);
        g.inkRight = static_cast<int>((m.horiBearingX + m.width + 63) >> 6);
        g.inkTop = static_cast<int>((m.horiBearingY + 63) >> 6);
        g.inkBottom = static_cast<int>((m.height - m.horiBearingY + 63) >> 6);
        g.hasInk = m.height > 0 && m.width > 0;
        g.valid = true;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.width = static_cast<int>(bitmap.width);
        g.rows = static_cast<int>(bitmap.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        for (int row = 0; row < g.rows; ++row) {
            const unsigned char *src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            std::copy(src, src + g.width, g.coverage.begin() + static_cast<long>(row) * g.width);
        }
        return g;
    }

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
    // HarfBuzz shapes with its own OpenType tables (much faster than asking FreeType for
    // every advance), scaled so that positions come out in 26.6 pixels at this size; the
    // glyph ids are those of the FreeType face, which draws them.
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(font.path.c_str());
    if (blob == nullptr) {
        *error = "cannot open font " + font.path;
        return nullptr;
    }
    hb_face_t *face = hb_face_create(blob, static_cast<unsigned>(font.index));
    hb_blob_destroy(blob);
    sized->font = hb_font_create(face);
    hb_face_destroy(face);
    hb_font_set_scale(sized->font, pixelSize * 64, pixelSize * 64);
    hb_font_set_ppem(sized->font, static_cast<unsigned>(pixelSize), static_cast<unsigned>(pixelSize));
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
        const GlyphImage &g = sized->glyph(p.glyph);
        if (g.valid) {
            layout->left = std::min(layout->left, p.x + g.inkLeft);
            layout->right = std::max(layout->right, p.x + g.inkRight);
            if (g.hasInk) {
                layout->top = std::max(layout->top, p.y + g.inkTop);
                layout->bottom = std::max(layout->bottom, g.inkBottom - p.y);
            }
        }
        penX += pos[i].x_advance;
        penY += pos[i].y_advance;
    }
    layout->right = std::max(layout->right, static_cast<int>((penX + 63) >> 6));
    hb_buffer_destroy(buffer);
}

bool TibetanRenderer::letterHeight(const FontFile &font, double *fraction, std::string *error) {
    // At a size of 1000 pixels, whole pixels are fine enough.
    const int size = 1000;
    SizedFont *sized = sizedFont(font, size, error);
    if (sized == nullptr) return false;
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(sized->font, 0x0F40, &glyph)) {
        *error = "font " + font.path + " has no letter ka";
        return false;
    }
    const GlyphImage &g = sized->glyph(glyph);
    *fraction = g.hasInk ? static_cast<double>(g.inkTop + g.inkBottom) / size : 0.0;
    if (*fraction <= 0.0) {
        *error = "font " + font.path + " draws no letter ka";
        return false;
    }
    return true;
}

namespace {

// Where a line may end: after a tsheg, a shad (single or double) or a blank.
size_t breakAfter(std::string_view utf8, size_t from) {
    for (size_t i = from; i < utf8.size(); ++i) {
        if (utf8[i] == ' ') return i + 1;
        if (i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i]) == 0xE0 &&
            static_cast<unsigned char>(utf8[i + 1]) == 0xBC) {
            const unsigned char third = static_cast<unsigned char>(utf8[i + 2]);
            if (third == 0x8B || third == 0x8D || third == 0x8E) return i + 3;
        }
    }
    return utf8.size();
}

}  // namespace

/*
 * wrap --
 *	Measures the text piece by piece (each ends after a tsheg, shad or blank; Tibetan
 *	shaping never reaches across them) and fills each line with as many pieces as fit in
 *	maxWidth, then lays each line out whole.
 */
void TibetanRenderer::wrap(SizedFont *sized, std::string_view utf8, int maxWidth,
                           std::vector<Layout> *lines) {
    Layout whole;
    layOut(sized, utf8, &whole);
    if (whole.right - whole.left <= maxWidth) {
        lines->push_back(std::move(whole));
        return;
    }
    size_t lineStart = 0;
    long lineWidth = 0;
    size_t pieceStart = 0;
    auto finishLine = [&](size_t end) {
        Layout line;
        layOut(sized, utf8.substr(lineStart, end - lineStart), &line);
        lines->push_back(std::move(line));
        lineStart = end;
        lineWidth = 0;
    };
    while (pieceStart < utf8.size()) {
        const size_t pieceEnd = breakAfter(utf8, pieceStart);
        Layout piece;
        layOut(sized, utf8.substr(pieceStart, pieceEnd - pieceStart), &piece);
        const long width = piece.right - piece.left;
        if (lineWidth > 0 && lineWidth + width > maxWidth) finishLine(pieceStart);
        lineWidth += width;
        pieceStart = pieceEnd;
    }
    if (lineStart < utf8.size()) finishLine(utf8.size());
}

void TibetanRenderer::draw(SizedFont *sized, const Layout &layout, int baseline, RenderedText *out) {
    for (const Placed &p : layout.glyphs) {
        const GlyphImage &g = sized->glyph(p.glyph);
        int originX = p.x - layout.left + g.left;
        int originY = baseline - p.y - g.top;
        for (int row = 0; row < g.rows; ++row) {
            int y = originY + row;
            if (y < 0 || y >= out->height) continue;
            const uint8_t *src = &g.coverage[static_cast<size_t>(row) * static_cast<size_t>(g.width)];
            uint8_t *dst = &out->coverage[static_cast<size_t>(y) * static_cast<size_t>(out->width)];
            for (int col = 0; col < g.width; ++col) {
                int x = originX + col;
                if (x < 0 || x >= out->width) continue;
                dst[x] = std::max(dst[x], src[col]);
            }
        }
    }
}

/*
 * render --
 *	Lays the text out, in lines when it is wider than maxWidth, and copies each glyph's
 *	anti-aliased bitmap into the coverage map (keeping the darker value where glyphs
 *	overlap). Each line's box is the font's common one (see kReferenceText), widened
 *	wherever the ink of any line reaches beyond it, so that lines are evenly spaced.
 */
bool TibetanRenderer::render(const FontFile &font, int pixelSize, std::string_view utf8,
                             RenderedText *out, std::string *error, int maxWidth) {
    if (utf8.size() > kMaxDrawnBytes) {
        *error = "text too long to draw";
        return false;
    }
    SizedFont *sized = sizedFont(font, pixelSize, error);
    if (sized == nullptr) return false;
    if (maxWidth <= 0 || maxWidth > kMaxImageSide) maxWidth = kMaxImageSide;
    std::vector<Layout> lines;
    wrap(sized, utf8, maxWidth, &lines);
    int top = sized->ascent;
    int bottom = sized->descent;
    int width = 1;
    for (const Layout &line : lines) {
        top = std::max(top, line.top);
        bottom = std::max(bottom, line.bottom);
        width = std::max(width, line.right - line.left);
    }
    const long height = static_cast<long>(top + bottom) * static_cast<long>(lines.size());
    if (width > kMaxImageSide || height > kMaxImageSide) {
        *error = "text too long to draw";
        return false;
    }
    out->width = width;
    out->height = static_cast<int>(height);
    out->ascent = top;
    out->lines = static_cast<int>(lines.size());
    out->coverage.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    for (size_t k = 0; k < lines.size(); ++k) {
        draw(sized, lines[k], static_cast<int>(k) * (top + bottom) + top, out);
    }
    return true;
}

}  // namespace tibetan
