// Best order handed out while searching (SearchContext::setHitReceiver with no hit limit):
// the hits a receiver gets are the hits recorded without one, in the same order, with the
// same counts, for plain, approximate and phonetic searches over several dictionaries; the
// first hits of each dictionary (whole header, spelt as typed) come while it is still being
// scanned, the others once it is done; after a refusal nothing follows. And the compact
// notes of where the other hits lie (noted_hit_lines.h) give back what was noted.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/noted_hit_lines.h"
#include "engine/text/spelling_distance.h"
#include "engine_test_support.h"

namespace {

std::vector<std::string> shippedLines() {
    std::ifstream in(std::string(PELLIX_LIB_DIR) + "/dictiona.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// One search of a kind ('W' plain, 'A' approximate, 'P' phonetic).
struct Query {
    char kind;
    const char *input;
};

const Query kQueries[] = {{'W', "bla ma"}, {'W', "sangs"}, {'W', "pa"},         {'W', "'bri"},
                          {'A', "bla ma"}, {'A', "sangs gyas"}, {'A', "mgun po"}, {'A', "pa"},
                          {'P', "lama"},   {'P', "sangye"},     {'P', "dorje"},   {'P', "pa"}};

int32_t run(SearchContext &c, const Query &q, int area) {
    switch (q.kind) {
    case 'A': return c.approxSearch(q.input, area);
    case 'P': return c.phoneticSearch(q.input, area);
    default: return c.searchText(q.input, area);
    }
}

// A context over the files, with the shipped tables, in best order with o and u together.
void prepare(SearchContext &c, const std::vector<std::string> &paths) {
    size_t failed = 0;
    ASSERT_EQ(c.loadDictionaries(paths, &failed), nullptr);
    ASSERT_EQ(c.loadApproxTable((std::string(PELLIX_LIB_DIR) + "/wylieapp.tbl").c_str()), nullptr);
    ASSERT_EQ(c.loadPhoneticTable((std::string(PELLIX_LIB_DIR) + "/peloose.pho").c_str()), nullptr);
    c.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    c.setHitOrder(HitOrder::kBest);
    c.setVowelsTogether(true);
    c.setHitLimit(INT32_MAX);
}

std::string line(uint32_t source, const char *header, size_t headerLength, const char *definition,
                 size_t definitionLength) {
    return std::to_string(source) + ":" + std::string(header, headerLength) + "|" +
           std::string(definition, definitionLength) + "\n";
}

TEST(BestOrderHandout, HandedOutHitsAreTheRecordedOnesForEveryKind) {
    const std::vector<std::string> shipped = shippedLines();
    ASSERT_GT(shipped.size(), 1000u);
    std::mt19937 random(2718);
    ScratchDir dir;
    int aheadSeen = 0, laterSeen = 0;
    for (int round = 0; round < 12; ++round) {
        // Two or three dictionaries of shipped lines, some of them several times (more
        // hits of the best groups), in random order.
        const int count = 2 + round % 2;
        std::vector<std::string> paths;
        for (int k = 0; k < count; ++k) {
            std::string text;
            const size_t lines = 50 + random() % 1500;
            for (size_t i = 0; i < lines; ++i) text += shipped[random() % shipped.size()] + "\n";
            paths.push_back(dir.write("d" + std::to_string(k) + ".txt", text));
        }
        for (const Query &q : kQueries) {
            for (const int area : {kAreaStart, kAreaHeader, kAreaAnywhere}) {
                if (q.kind != 'W' && area == kAreaAnywhere) continue;
                const std::string where = "round " + std::to_string(round) + " " + q.kind + " '" + q.input +
                                          "' area " + std::to_string(area);
                SearchContext recording;
                prepare(recording, paths);
                const int32_t expected = run(recording, q, area);
                std::string recorded;
                for (const Hit &h : recording.hits())
                    recorded += line(h.source, h.header, h.headerLength, h.definition, h.definitionLength);

                for (const int refuseAfter : {-1, 1, 3}) {
                    SearchContext handing;
                    prepare(handing, paths);
                    std::string handed, aheadOnes;
                    int received = 0;
                    uint32_t lastSource = 0;
                    bool laterInSource = false;
                    handing.setHitReceiver([&](const FoundHit &hit) {
                        const std::string l = line(hit.source, hit.header, hit.headerLength, hit.definition,
                                                   hit.definitionLength);
                        handed += l;
                        if (hit.source != lastSource) laterInSource = false;
                        lastSource = hit.source;
                        if (hit.ahead) {
                            // Before any hit of its dictionary that waited for the scan.
                            EXPECT_FALSE(laterInSource) << where;
                            aheadOnes += l;
                            ++aheadSeen;
                        } else {
                            laterInSource = true;
                            ++laterSeen;
                        }
                        return ++received != refuseAfter;
                    });
                    ASSERT_EQ(run(handing, q, area), expected) << where;
                    EXPECT_EQ(handing.nearMatchCount(), recording.nearMatchCount()) << where;
                    EXPECT_EQ(handing.hits().size(), 0u) << where;
                    if (refuseAfter < 0) {
                        EXPECT_EQ(handed, recorded) << where;
                    } else {
                        // The first hits, then nothing.
                        size_t end = 0;
                        for (int k = 0; k < refuseAfter && end != std::string::npos; ++k) {
                            end = recorded.find('\n', end);
                            if (end != std::string::npos) ++end;
                        }
                        EXPECT_EQ(handed, recorded.substr(0, end == std::string::npos ? recorded.size() : end))
                            << where << " refusing after " << refuseAfter;
                    }
                    // Ahead are exactly the recorded hits of rank 0 whose header is spelt
                    // as the input (the same letters: spelling distance 0), or every whole
                    // header for a plain key.
                    if (refuseAfter < 0) {
                        std::string whole;
                        for (const Hit &h : recording.hits()) {
                            if (h.rank != kRankWhole) continue;
                            if (q.kind != 'W' && SpellingDistance::lettersOf(h.header, h.headerLength) !=
                                                     SpellingDistance::lettersOf(q.input, std::strlen(q.input)))
                                continue;
                            whole += line(h.source, h.header, h.headerLength, h.definition, h.definitionLength);
                        }
                        EXPECT_EQ(aheadOnes, whole) << where;
                    }
                }
            }
        }
    }
    // The rounds met both kinds of hits.
    EXPECT_GT(aheadSeen, 50);
    EXPECT_GT(laterSeen, 1000);
}

// A whole-header hit is handed out while its dictionary is scanned: before the progress
// report of the chunk after it (small chunks, a report after each), and the hits that wait
// for the scan come after the last report; meanwhile the context says that some wait.
TEST(BestOrderHandout, FirstHitsComeWhileTheDictionaryIsScanned) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += i % 100 == 7 ? "bla ma - teacher\n" : "bla ma'i - of the teacher\n";
    LoadedContext loaded(text);
    SearchContext &c = loaded.context;
    c.setHitOrder(HitOrder::kBest);
    c.setHitLimit(INT32_MAX);
    c.adjustTuning([](SearchTuning &t) {
        t.scanChunkBytes = 512;
        t.writeTraceLines = false;
    });
    std::vector<std::string> events;
    // Every chunk ends with hits noted for later (the dictionary starts with one).
    int waiting = 0;
    c.setProgress(
        [&](double fraction) {
            events.push_back("progress " + std::to_string(fraction));
            waiting += c.handsOutLater();
        },
        0);
    c.setHitReceiver([&](const FoundHit &hit) {
        events.push_back(std::string(hit.ahead ? "ahead " : "later ") + std::string(hit.header, hit.headerLength));
        return true;
    });
    ASSERT_EQ(c.searchText("bla ma", kAreaHeader), 400);
    // Four whole headers, each before the report of a later chunk; 396 others after every
    // report.
    std::vector<size_t> ahead, later, progress;
    for (size_t k = 0; k < events.size(); ++k) {
        if (events[k].rfind("ahead bla ma", 0) == 0) ahead.push_back(k);
        else if (events[k].rfind("later bla ma'i", 0) == 0) later.push_back(k);
        else if (events[k].rfind("progress", 0) == 0) progress.push_back(k);
    }
    ASSERT_EQ(ahead.size(), 4u);
    ASSERT_EQ(later.size(), 396u);
    ASSERT_GT(progress.size(), 4u);
    EXPECT_LT(ahead.back(), progress.back());
    EXPECT_LT(ahead.front(), progress[progress.size() / 2]);
    EXPECT_GT(later.front(), progress.back());
    EXPECT_EQ(waiting, static_cast<int>(progress.size()));
    EXPECT_FALSE(c.handsOutLater());
}

// The notes against plain lists, over a text of lines of every length (from one byte, so
// that several line starts share eight bytes): steps of every size (within one byte, past it,
// back), more notes than a block holds, with and without ends and closenesses.
TEST(NotedHitLines, GiveBackWhatWasNoted) {
    std::mt19937 random(31337);
    for (int round = 0; round < 24; ++round) {
        std::string text;
        std::vector<uint32_t> lineStarts;
        const size_t size = round < 4 ? (size_t(12) << 20) : 100000 + random() % 400000;
        while (text.size() < size) {
            lineStarts.push_back(static_cast<uint32_t>(text.size()));
            const unsigned kind = random() % 10;
            const size_t length = kind < 3 ? random() % 8 : kind < 9 ? 8 + random() % 300 : 300 + random() % 5000;
            text.append(length, 'a');
            text.push_back('\n');
        }
        const uint32_t textSize = static_cast<uint32_t>(text.size());
        NotedHitLines notes;
        const bool withEnd = round % 2 == 1, withCloseness = round % 4 >= 2;
        std::vector<uint32_t> starts[kRankCount], ends[kRankCount], closenesses[kRankCount];
        size_t at[kRankCount] = {};  // index of the line noted last, per group
        const size_t total = round < 4 ? 150000 : random() % 4000;
        for (size_t k = 0; k < total; ++k) {
            const int g = static_cast<int>(random() % kRankCount);
            const unsigned kind = random() % 100;
            size_t line = kind < 90  ? at[g] + random() % 4
                          : kind < 97 ? at[g] + random() % 2000
                                      : random() % lineStarts.size();  // anywhere, also back
            if (line >= lineStarts.size()) line = random() % lineStarts.size();
            at[g] = line;
            const uint32_t start = lineStarts[line];
            const uint32_t end = start + static_cast<uint32_t>(random() % 300);
            const uint32_t closeness = static_cast<uint32_t>(random() % 4);
            notes.note(g, text.data(), textSize, start, end, withEnd, closeness, withCloseness);
            starts[g].push_back(start);
            if (withEnd) ends[g].push_back(end);
            if (withCloseness) closenesses[g].push_back(closeness);
        }
        EXPECT_EQ(notes.empty(), total == 0);
        for (int g = 0; g < kRankCount; ++g) {
            const std::string where = "round " + std::to_string(round) + " group " + std::to_string(g);
            ASSERT_EQ(notes.size(g), starts[g].size()) << where;
            EXPECT_EQ(notes.byCloseness(g), withCloseness && !starts[g].empty()) << where;
            std::vector<uint32_t> gotStarts, gotEnds;
            NotedHitLines::Cursor cursor(notes, g, text.data(), textSize);
            for (uint32_t start, end; cursor.next(&start, &end);) {
                gotStarts.push_back(start);
                if (end != UINT32_MAX) gotEnds.push_back(end);
            }
            // Once done, a cursor stays done.
            uint32_t start, end;
            EXPECT_FALSE(cursor.next(&start, &end)) << where;
            EXPECT_EQ(gotStarts, starts[g]) << where;
            EXPECT_EQ(gotEnds, ends[g]) << where;
            if (!notes.byCloseness(g)) continue;
            // Closest first, equals in the order noted.
            std::vector<size_t> order(starts[g].size());
            for (size_t k = 0; k < order.size(); ++k) order[k] = k;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return closenesses[g][a] < closenesses[g][b]; });
            std::vector<uint32_t> wantStarts, wantEnds;
            for (size_t k : order) {
                wantStarts.push_back(starts[g][k]);
                if (withEnd) wantEnds.push_back(ends[g][k]);
            }
            notes.orderByCloseness(g, &gotStarts, &gotEnds);
            EXPECT_EQ(gotStarts, wantStarts) << where;
            EXPECT_EQ(gotEnds, wantEnds) << where;
        }
        notes.clear();
        EXPECT_TRUE(notes.empty());
    }
}

}  // namespace
