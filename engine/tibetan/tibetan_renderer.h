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
    int ascent = 0;  // rows above the baseline
    std::vector<uint8_t> coverage;
};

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

    // False with *error set when the font cannot be opened or the size is unusable.
    bool render(const FontFile &font, int pixelSize, std::string_view utf8, RenderedText *out,
                std::string *error);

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

    void *library_ = nullptr;  // FT_Library
    std::map<std::string, std::unique_ptr<SizedFont>> fonts_;
};

}  // namespace tibetan
