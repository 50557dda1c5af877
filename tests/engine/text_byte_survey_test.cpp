// The byte survey of a dictionary text (text_byte_survey.h) against a byte-at-a-time model:
// short random texts over the bytes that count (every vector path and tail), texts large
// enough to be surveyed on several threads with the signs at the parts' edges, and a file
// that shrinks under its mapping.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/dictionary/scan_guard.h"
#include "engine/dictionary/text_byte_survey.h"
#include "engine_test_support.h"

namespace {

// The model: each byte by itself, an 0xE0 judged by the byte after it within [.., limit).
TextByteSurvey modelSurvey(const std::string &text, size_t from, size_t to, size_t limit) {
    TextByteSurvey s;
    for (size_t i = from; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) ++s.controlBytes;
        if (c == '\\') s.backslash = true;
        if (c == 0xE0 && i + 1 < limit) {
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0xBC && next <= 0xBF) s.tibetanBlock = true;
        }
    }
    return s;
}

void expectSame(const TextByteSurvey &got, const TextByteSurvey &want, const std::string &where) {
    EXPECT_EQ(got.controlBytes, want.controlBytes) << where;
    EXPECT_EQ(got.tibetanBlock, want.tibetanBlock) << where;
    EXPECT_EQ(got.backslash, want.backslash) << where;
}

TEST(TextByteSurvey, AgreesWithTheModelOnShortTexts) {
    // The bytes each test turns on, and their neighbours.
    const unsigned char bytes[] = {'a', ' ', '\t', '\r', '\n', 0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xE0,
                                   0xBB, 0xBC, 0xBF, 0xC0, 0xFC, 0xFF, '\\', 'n'};
    std::mt19937 random(4711);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 300, 'x');
        // Mostly plain text with the counted bytes here and there (rare ones decide the
        // booleans), sometimes dense.
        const unsigned density = 1 + random() % 40;
        for (char &c : text)
            if (random() % density == 0) c = static_cast<char>(bytes[random() % sizeof bytes]);
        const size_t from = text.empty() ? 0 : random() % (text.size() / 4 + 1);
        const size_t to = from + random() % (text.size() - from + 1);
        const size_t limit = to + random() % (text.size() - to + 1);
        const std::string where = "round " + std::to_string(round);
        expectSame(surveyTextBytesHere(text.data() + from, text.data() + to, text.data() + limit),
                   modelSurvey(text, from, to, limit), where);
        expectSame(surveyTextBytes(text.data(), text.data() + text.size()), modelSurvey(text, 0, text.size(), text.size()),
                   where + " whole");
    }
}

// Texts of 40 MB are surveyed in parts on several threads (where the machine has
// processors for them): a sign anywhere, an 0xE0 whose following byte lies in the next
// part, and the control bytes of every part are found.
TEST(TextByteSurvey, LargeTextsInPartsAgreeWithTheModel) {
    const size_t size = size_t(40) << 20;
    std::string text(size, 'a');
    for (size_t i = 80; i < size; i += 81) text[i] = '\n';  // lines of 80 bytes
    const TextByteSurvey plain = surveyTextBytes(text.data(), text.data() + size);
    expectSame(plain, modelSurvey(text, 0, size, size), "plain");
    EXPECT_FALSE(plain.tibetanBlock);
    EXPECT_FALSE(plain.backslash);
    // Each edge of two, three or four equal parts, and the end.
    for (const size_t edge : {size / 2, size / 3, size / 4, 2 * (size / 3), 3 * (size / 4), size - 1}) {
        std::string edged = text;
        edged[edge - 1] = '\xE0';
        if (edge < size) edged[edge] = '\xBD';
        const std::string where = "edge " + std::to_string(edge);
        expectSame(surveyTextBytes(edged.data(), edged.data() + size), modelSurvey(edged, 0, size, size), where);
        edged[edge - 1] = '\\';
        edged[edge] = 0x01;
        expectSame(surveyTextBytes(edged.data(), edged.data() + size), modelSurvey(edged, 0, size, size),
                   where + " backslash");
    }
    // An 0xE0 as the very last byte has no follower.
    text[size - 1] = '\xE0';
    EXPECT_FALSE(surveyTextBytes(text.data(), text.data() + size).tibetanBlock);
}

// A mapping whose file shrank: the survey, on whatever threads it runs, ends the guarded
// scan around it as a fault would, and the process goes on.
TEST(TextByteSurvey, ShrunkFileEndsTheGuardedScan) {
    ScratchDir dir;
    const size_t size = size_t(40) << 20;
    const std::string path = dir.write("large.txt", std::string(size, 'k'));
    const int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    void *mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    const char *text = static_cast<const char *>(mapped);
    TextByteSurvey survey;
    const bool read = runGuardedScan(text, size, [&] { survey = surveyTextBytes(text, text + size); });
    EXPECT_FALSE(read);
    munmap(mapped, size);
    close(fd);
}

}  // namespace
