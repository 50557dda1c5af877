// Shaped Tibetan drawn with HarfBuzz and FreeType: the font search, the bitmap's height,
// ink and edges, and that stacked letters really stack. Skipped without a Tibetan font.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/tibetan/tibetan_renderer.h"

using tibetan::FontFile;
using tibetan::RenderedText;
using tibetan::TibetanRenderer;

namespace {

constexpr int kSize = 24;

class TibetanRendering : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = tibetan::findTibetanFont("");
        if (font_.path.empty()) GTEST_SKIP() << "no Tibetan font installed";
    }

    RenderedText draw(const std::string &text) {
        RenderedText out;
        std::string error;
        EXPECT_TRUE(renderer_.render(font_, kSize, text, &out, &error)) << error;
        EXPECT_EQ(out.coverage.size(), static_cast<size_t>(out.width) * out.height);
        return out;
    }

    // Pixels with more than half coverage in rows [from, to).
    static int inkIn(const RenderedText &r, int from, int to) {
        int count = 0;
        for (int y = std::max(0, from); y < std::min(to, r.height); ++y) {
            for (int x = 0; x < r.width; ++x) count += r.coverage[y * r.width + x] > 128;
        }
        return count;
    }

    FontFile font_;
    TibetanRenderer renderer_;
};

}  // namespace

TEST(TibetanFont, FamiliesThatAreMissingOrNotTibetanGiveNothing) {
    EXPECT_EQ(tibetan::findTibetanFont("No Such Family Anywhere").path, "");
    // DejaVu is installed with Tk's fonts but has no Tibetan letters.
    EXPECT_EQ(tibetan::findTibetanFont("DejaVu Sans").path, "");
}

TEST_F(TibetanRendering, TashiHasTheFontsHeightAndInkAroundTheBaseline) {
    RenderedText tashi = draw("\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66");  // bkra shis
    RenderedText ka = draw("\u0F40");
    // Every text of one font and size has one height and baseline, so images line up.
    EXPECT_EQ(tashi.height, ka.height);
    EXPECT_EQ(tashi.ascent, ka.ascent);
    EXPECT_GE(tashi.height, kSize);
    EXPECT_LE(tashi.height, 3 * kSize);
    EXPECT_GT(tashi.ascent, 0);
    EXPECT_LT(tashi.ascent, tashi.height);
    // Ink on the letters above the baseline, and nothing cut off at the edges: the first
    // and last rows and columns are blank.
    EXPECT_GT(inkIn(tashi, 0, tashi.ascent), 40);
    EXPECT_EQ(inkIn(tashi, 0, 1) + inkIn(tashi, tashi.height - 1, tashi.height), 0);
    // Three syllable parts and a tsheg side by side: wider than one letter, not absurdly.
    EXPECT_GT(tashi.width, 3 * ka.width);
    EXPECT_LT(tashi.width, 8 * ka.width);
}

TEST_F(TibetanRendering, StackedLettersStack) {
    RenderedText rgya = draw("\u0F62\u0F92\u0FB1");
    int apart = draw("\u0F62").width + draw("\u0F42").width + draw("\u0F61").width;
    EXPECT_LT(rgya.width * 2, apart) << "rgya is " << rgya.width << " wide, r g y " << apart;
    // ...and all three are drawn: more ink than the ga alone.
    RenderedText ga = draw("\u0F42");
    EXPECT_GT(inkIn(rgya, 0, rgya.height) * 5, inkIn(ga, 0, ga.height) * 6);
}

TEST_F(TibetanRendering, BadFontFileIsAnError) {
    RenderedText out;
    std::string error;
    FontFile missing{"/nonexistent/font.ttf", 0};
    EXPECT_FALSE(renderer_.render(missing, kSize, "\u0F40", &out, &error));
    EXPECT_NE(error.find("cannot open font"), std::string::npos) << error;
}

TEST_F(TibetanRendering, EmptyTextIsABlankSliver) {
    RenderedText empty = draw("");
    EXPECT_EQ(empty.width, 1);
    EXPECT_EQ(empty.height, draw("\u0F40").height);
    EXPECT_EQ(inkIn(empty, 0, empty.height), 0);
}
