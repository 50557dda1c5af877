// Shaped Tibetan text as a coverage bitmap: fontconfig finds a Tibetan font, HarfBuzz
// shapes the text (stacks, vowel signs), FreeType draws the glyphs. Tk cannot do this
// itself: it draws one glyph per character without shaping, so stacked letters pile up.
// Nothing here knows about Tk; tibetan_image_command turns the bitmap into a photo image.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tibetan {

// A font file and the face in it.
struct FontFile {
    std::string path;  // empty: none found
    int index = 0;
};

// The font file of `family` if that family is installed and covers Tibetan; with an
// empty family, the first installed of Tibetan Machine Uni and Noto Serif Tibetan, else
// any font that covers Tibetan. The regular style is preferred.
FontFile findTibetanFont(const std::string &family);

// The installed families that cover Tibetan, each once: the one findTibetanFont("")
// chooses first, then the others in alphabetical order. Empty when there is none.
std::vector<std::string> tibetanFamilies();

// Text drawn as 8-bit coverage (0 blank, 255 ink), row by row from the top.
struct RenderedText {
    int width = 0;
    int height = 0;
    int ascent = 0;  // rows above the (first line's) baseline
    int lines = 1;   // lines the text was wrapped into
    std::vector<uint8_t> coverage;
};

// The widest and tallest image drawn: X pixmaps are at most 32 767 pixels a side, and an
// image beyond that kills a Tk program with BadAlloc when it is shown.
constexpr int kMaxImageSide = 32000;
// Longer texts are not drawn at all (the header keeps its Wylie): 6 000 syllables or so.
constexpr size_t kMaxDrawnBytes = 60000;

/*
 * TibetanRenderer --
 *	Owns the FreeType library and one face and HarfBuzz font per (file, pixel size), made
 *	on first use and kept, with every glyph drawn so far (each is rendered once). The bitmap is as tall as the font's ascent plus descent (more
 *	where a tall stack reaches beyond them), so that every text of one font and size has
 *	the same baseline and height; its width is the advance of the shaped text.
 */
class TibetanRenderer {
public:
    TibetanRenderer();
    ~TibetanRenderer();
    TibetanRenderer(const TibetanRenderer &) = delete;
    TibetanRenderer &operator=(const TibetanRenderer &) = delete;

    // False with *error set when the font cannot be opened or the size is unusable, or
    // the text is too long to draw (beyond kMaxDrawnBytes, or taller than kMaxImageSide
    // once wrapped). A text wider than maxWidth pixels (0: kMaxImageSide) is wrapped
    // after a tsheg, shad or blank into lines of that width at most, one below the other
    // (a syllable wider than that alone stands on a line of its own).
    bool render(const FontFile &font, int pixelSize, std::string_view utf8, RenderedText *out,
                std::string *error, int maxWidth = 0);

    // The height of the letter ka (U+0F40) as a fraction of the font's em: what makes
    // Tibetan of one font look as large as Latin of a given size (tibetan_script.tcl).
    // False with *error set when the font cannot be opened.
    bool letterHeight(const FontFile &font, double *fraction, std::string *error);

private:
    struct SizedFont;
    // A glyph at its whole-pixel origin (y up from the baseline).
    struct Placed {
        unsigned glyph = 0;
        int x = 0;
        int y = 0;
    };
    // Shaped glyphs and their ink's box in pixels around the pen start on the baseline:
    // left and right of it, above (top) and below (bottom) the baseline.
    struct Layout {
        std::vector<Placed> glyphs;
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };
    SizedFont *sizedFont(const FontFile &font, int pixelSize, std::string *error);
    void layOut(SizedFont *sized, std::string_view utf8, Layout *layout);
    // The text cut into lines no wider than maxWidth, each laid out.
    void wrap(SizedFont *sized, std::string_view utf8, int maxWidth, std::vector<Layout> *lines);
    // Copies the glyphs of layout into out, its box's left edge at x 0, baseline at row y.
    void draw(SizedFont *sized, const Layout &layout, int baseline, RenderedText *out);

    void *library_ = nullptr;  // FT_Library
    std::map<std::string, std::unique_ptr<SizedFont>> fonts_;
};

}  // namespace tibetan
