// The hit printer against a byte-at-a-time model of what it writes without colour: long
// random texts (past the sixteen bytes the printer passes at a time) with control
// characters, DEL, C1 controls and Latin-1 letters at every position, read as UTF-8 and as
// Latin-1.
#include "cli/hit_printer.h"
#include "fuzz/printed_text_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

std::string printed(const std::string &header, const std::string &definition, bool utf8) {
    std::FILE *f = std::tmpfile();
    const TextHighlights marks{utf8, {}};
    HitPrinter(f, false).print(header.data(), header.size(), marks, definition.data(), definition.size(), marks);
    std::rewind(f);
    std::string out;
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
    std::fclose(f);
    return out;
}

TEST(HitPrinter, LongTextsAreWrittenAsTheModelSays) {
    const unsigned char special[] = {'\t', '\n', '\r', 0x01, 0x1B, 0x1F, 0x7F, 0x80, 0x85, 0x9B, 0x9F, 0xA0,
                                     0xC2, 0xC3, 0xA9, 0xE9, 0xFF, 0x20, 0x7E};
    std::mt19937 random(1299);
    for (int round = 0; round < 4000; ++round) {
        std::string texts[2];
        for (std::string &text : texts) {
            text.assign(random() % 120, 'a');
            for (char &c : text) c = static_cast<char>('a' + random() % 26);
            // None, one or many special bytes, anywhere.
            const unsigned count = random() % 3 == 0 ? 0 : 1 + random() % (random() % 2 ? 2 : 40);
            for (unsigned k = 0; k < count && !text.empty(); ++k)
                text[random() % text.size()] = static_cast<char>(special[random() % sizeof special]);
        }
        for (const bool utf8 : {true, false}) {
            const auto model = [&](const std::string &t) { return escaped(asUtf8(t, utf8)); };
            EXPECT_EQ(printed(texts[0], texts[1], utf8), model(texts[0]) + " - " + model(texts[1]) + "\n")
                << "round " << round << (utf8 ? " utf-8" : " latin-1");
        }
    }
}

}  // namespace
