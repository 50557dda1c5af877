// A dictionary that changes on disk while it is loaded: shrunk, rewritten in place,
// replaced by rename, deleted, and shrunk in the middle of a scan. Each case runs in a
// child process, so that a crash (the SIGBUS of reading a page beyond the end of a
// shrunk file) fails the case instead of ending the test program.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/search/converted_header_search.h"
#include "engine/search/header_line_scan.h"
#include "engine/tables/phonetic_table.h"
#include "engine_test_support.h"

namespace {

// Runs body in a child process; it reports failure by exiting non-zero. Returns a
// description of how the child ended ("exit 0" when all went well).
std::string inChild(const std::function<bool()> &body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// A dictionary of many lines holding "ka" (so a scan runs over several pages), then one
// line with "tail".
std::string bigDictionary() {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "ka ba - entry number " + std::to_string(i) + "\n";
    return text + "zz - tail\n";
}

std::string hitHeaders(SearchContext &context) {
    std::string all;
    for (const Hit &h : context.hits()) all += std::string(h.header) + ",";
    return all;
}

void writeFile(const std::string &path, const std::string &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Each change between two searches: the second search sees the file as it is now (mapped
// anew), or reports "dictionary changed" when it cannot be mapped any more.
TEST(DictionaryChange, ASearchAfterAChangeSeesTheNewFileOrReportsIt) {
    struct Case {
        const char *name;
        std::function<void(const std::string &path, const std::string &dir)> change;
        int32_t tailHits;         // hits for "tail" after the change
        const char *failure;      // searchFailure after the change
    } cases[] = {
        {"shrink", [](const std::string &path, const std::string &) { truncate(path.c_str(), 100); }, 0, nullptr},
        {"rewrite in place, same size",
         [](const std::string &path, const std::string &) {
             // The first two lines become two more lines holding "tail"; the size stays.
             int fd = open(path.c_str(), O_WRONLY);
             const std::string lines = "zz - tail\nzz - tail\n";
             (void)pwrite(fd, lines.data(), lines.size(), 0);
             close(fd);
         },
         3, nullptr},
        {"rewrite in place, smaller",
         [](const std::string &path, const std::string &) { writeFile(path, "zz - tail\n"); }, 1, nullptr},
        {"replace by rename",
         [](const std::string &path, const std::string &dir) {
             writeFile(dir + "/new.txt", "zz - tail\nyy - tail\n");
             rename((dir + "/new.txt").c_str(), path.c_str());
         },
         2, nullptr},
        {"delete", [](const std::string &path, const std::string &) { unlink(path.c_str()); }, 0,
         "dictionary changed"},
        {"empty", [](const std::string &path, const std::string &) { truncate(path.c_str(), 0); }, 0,
         "dictionary changed"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        const std::string path = dir.write("dict.txt", bigDictionary());
        std::string outcome = inChild([&] {
            SearchContext context;
            if (context.loadDictionary(path.c_str()) != nullptr) return false;
            if (context.searchText("tail", kAreaAnywhere) != 1) return false;
            c.change(path, dir.path());
            const int32_t hits = context.searchText("tail", kAreaAnywhere);
            const bool failureAsExpected = c.failure == nullptr
                                               ? context.searchFailure() == nullptr
                                               : context.searchFailure() != nullptr &&
                                                     std::string(context.searchFailure()) == c.failure;
            if (hits != c.tailHits || !failureAsExpected) {
                std::fprintf(stderr, "%s: %d hits, failure %s\n", c.name, hits,
                             context.searchFailure() ? context.searchFailure() : "none");
                return false;
            }
            // The dictionary stays set: once the file is back, the next search finds it.
            writeFile(path, "zz - tail\n");
            return context.reset() && context.searchText("tail", kAreaAnywhere) == 1 &&
                   context.searchFailure() == nullptr;
        });
        EXPECT_EQ(outcome, "exit 0") << c.name;
    }
}

// The file shrinks in the middle of a scan, after some hits were recorded: the scan ends
// with "dictionary changed" and an empty hit list instead of a SIGBUS, and the next search
// maps the shrunk file.
TEST(DictionaryChange, AFileShrinkingDuringAScanEndsItCleanly) {
    ScratchDir dir;
    const std::string path = dir.write("dict.txt", bigDictionary());
    std::string outcome = inChild([&] {
        SearchContext context;
        if (context.loadDictionary(path.c_str()) != nullptr) return false;
        const char *text = context.dictText();
        const size_t size = context.dictionaries()[0]->size();
        volatile char sink = 0;
        const bool completed = context.scanDictionaries([&](LoadedDictionary &, const char *, const char *) {
            // Record two hits, as a search would, then lose the file under the mapping.
            const char *first = static_cast<const char *>(std::memchr(text, '\n', size));
            context.offerHit(text, first, kAreaAnywhere);
            context.offerHit(first + 1, static_cast<const char *>(std::memchr(first + 1, '\n', size)),
                             kAreaAnywhere);
            if (truncate(path.c_str(), 10) != 0) return text + size;
            for (size_t i = 0; i < size; i += 4096) sink = sink + text[i];  // faults past page 1
            return text + size;
        });
        if (completed || context.searchFailure() == nullptr ||
            std::string(context.searchFailure()) != "dictionary changed")
            return false;
        if (!context.hits().empty()) return false;
        if (context.dictText() != nullptr) return false;  // the stale mapping is gone
        // The search after it maps the shrunk file: "ka ba - en" (10 bytes).
        return context.searchText("ka", kAreaAnywhere) == 1 && hitHeaders(context) == "ka ba," &&
               context.searchFailure() == nullptr;
    });
    EXPECT_EQ(outcome, "exit 0");
}

// A large dictionary is read through on its own thread after loading; a file that shrinks
// before that thread starts or while it runs ends the next search with "dictionary
// changed" (no SIGBUS on either thread), and the search after it maps the shrunk file.
TEST(DictionaryChange, ALargeFileShrinkingBeforeItIsReadThroughEndsTheSearchCleanly) {
    ScratchDir dir;
    std::string big;
    while (big.size() <= LoadedDictionary::kExamineAtOnceBytes) big += bigDictionary();
    for (bool threadStarted : {false, true}) {
        const std::string path = dir.write("large.txt", big);
        std::string outcome = inChild([&] {
            SearchContext context;
            if (context.loadDictionary(path.c_str()) != nullptr) return false;
            // The thread starts (and is not waited for) when asked before any search.
            if (threadStarted) context.dictionaries()[0]->examinedBy(std::chrono::steady_clock::now());
            if (truncate(path.c_str(), 10) != 0) return false;
            const int32_t first = context.searchText("ka", kAreaAnywhere);
            if (first != 0 || context.searchFailure() == nullptr ||
                std::string(context.searchFailure()) != "dictionary changed" || !context.hits().empty())
                return false;
            return context.searchText("ka", kAreaAnywhere) == 1 && hitHeaders(context) == "ka ba," &&
                   context.searchFailure() == nullptr;
        });
        EXPECT_EQ(outcome, "exit 0") << (threadStarted ? "while the thread runs" : "before it starts");
    }
}

// Hits are kept before the dictionary's encoding is decided (the key "ka" compares the same
// under both rules); deciding it at the end of the scan reads the whole file. When the file
// shrank by then, the search ends with "dictionary changed" and no hits instead of a SIGBUS.
TEST(DictionaryChange, AFileShrinkingBeforeItsEncodingIsDecidedEndsTheSearchCleanly) {
    ScratchDir dir;
    const std::string path = dir.write("dict.txt", bigDictionary());
    std::string outcome = inChild([&] {
        SearchContext context;
        if (context.loadDictionary(path.c_str()) != nullptr) return false;
        const char *text = context.dictText();
        const bool completed = context.scanDictionaries([&](LoadedDictionary &d, const char *, const char *) {
            const char *first = static_cast<const char *>(std::memchr(text, '\n', d.size()));
            context.offerHit(text, first, kAreaAnywhere);
            if (truncate(path.c_str(), 10) != 0) std::abort();
            return d.end();  // nothing read past the first page here
        });
        if (completed || context.searchFailure() == nullptr ||
            std::string(context.searchFailure()) != "dictionary changed" || context.searchFailurePath() != path)
            return false;
        if (!context.hits().empty() || context.dictText() != nullptr) return false;
        return context.searchText("ka", kAreaAnywhere) == 1 && context.searchFailure() == nullptr &&
               context.dictionaries()[0]->encodingDecided();
    });
    EXPECT_EQ(outcome, "exit 0");
}

// A count splits each chunk between two threads; the file shrinks after the first chunk
// (from the progress callback, which runs between chunks). It is cut either right after
// this thread's half of the second and last chunk, so that only the helper thread's reads fault, or
// at its start, so that both do. Either way the count ends with "dictionary changed" once
// both threads are done, whether the mapping was populated at once or each thread maps in
// its half; the next count maps the shrunk file.
TEST(DictionaryChange, ACountSplitBetweenThreadsEndsCleanlyWhenTheFileShrinks) {
    ScratchDir dir;
    const std::string text = bigDictionary();
    const std::string path = dir.write("dict.txt", text);
    // Two chunks; the second, [chunk, size), is split at the line start after its middle.
    const size_t chunk = text.size() / 2 + 1;
    const size_t split = text.find('\n', chunk + (text.size() - chunk) / 2) + 1;
    const size_t page = 4096;
    for (const size_t cut : {(split + page - 1) / page * page + page, chunk}) {
        for (const bool populate : {true, false}) {
            writeFile(path, text);
            std::string outcome = inChild([&] {
                SearchContext context;
                context.adjustTuning([&](SearchTuning &t) { t.populateMappings = populate; });
                if (context.loadDictionary(path.c_str()) != nullptr) return false;
                context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = static_cast<uint32_t>(chunk); });
                context.adjustTuning([&](SearchTuning &t) { t.countSplitBytes = 1; });
                context.setHitLimit(0);
                context.setProgress(
                    [&](double) {
                        if (truncate(path.c_str(), static_cast<off_t>(cut)) != 0) std::abort();
                    },
                    0);
                if (context.searchText("ka", kAreaAnywhere) != 0 || context.searchFailure() == nullptr ||
                    std::string(context.searchFailure()) != "dictionary changed")
                    return false;
                context.setProgress(nullptr, 0);
                SearchContext fresh;
                if (fresh.loadDictionary(path.c_str()) != nullptr) return false;
                return context.searchText("ka", kAreaAnywhere) == fresh.searchText("ka", kAreaAnywhere) &&
                       context.searchFailure() == nullptr;
            });
            EXPECT_EQ(outcome, "exit 0") << "cut at " << cut << ", populate " << populate;
        }
    }
}

// A phonetic table that shrinks the dictionary file when it converts its first syllable,
// that is in the middle of a scan of the header lines.
class ShrinkingTable : public PhoneticTable {
public:
    explicit ShrinkingTable(std::string path) : path_(std::move(path)) {}
    int32_t emitSyllable(char *output, int32_t room) override {
        if (!shrunk_) {
            shrunk_ = true;
            if (truncate(path_.c_str(), 4096) != 0) std::abort();
        }
        return PhoneticTable::emitSyllable(output, room);
    }

private:
    std::string path_;
    bool shrunk_ = false;
};

// The scan of the header lines (approximate and phonetic searches) is guarded the same
// way; a fault that is no read of the guarded mapping keeps its default action.
TEST(DictionaryChange, HeaderScansAreGuardedAndOtherFaultsAreNotSwallowed) {
    ScratchDir dir;
    const std::string text = bigDictionary();
    const std::string path = dir.write("dict.txt", text);
    const std::string rules = dir.write("rules.pho", "%left\nk=K\nb=B\nz=S\n%right\na=A\n%input\nka=K A\n");
    // Lines that begin with "ka" within the first 4096 bytes, the last one cut short.
    int32_t shrunkHits = 0;
    for (size_t at = text.find("ka"); at < 4096; at = text.find("ka", at + 1)) ++shrunkHits;
    std::string outcome = inChild([&] {
        SearchContext context;
        ShrinkingTable table(path);
        if (context.loadDictionary(path.c_str()) != nullptr || table.load(rules.c_str()) != nullptr)
            return false;
        const char codes[] = {2, 29};  // K A
        context.replaceKey(codes, 2, SearchKind::kPhonetic);
        if (scanHeaderLines(context, table, kAreaAnywhere) != 0 || context.searchFailure() == nullptr ||
            !context.hits().empty())
            return false;
        if (context.loadPhoneticTable(rules.c_str()) != nullptr) return false;
        return context.phoneticSearch("ka", kAreaAnywhere) == shrunkHits && context.searchFailure() == nullptr;
    });
    EXPECT_EQ(outcome, "exit 0");

    // The same while the first search builds the converted headers, on one thread and with
    // each chunk split between two (a fault on either ends the search once both are done).
    for (const uint32_t split : {0u, 1u}) {
        writeFile(path, text);
        outcome = inChild([&] {
            SearchContext context;
            ShrinkingTable table(path);
            if (context.loadDictionary(path.c_str()) != nullptr || table.load(rules.c_str()) != nullptr)
                return false;
            context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = 1u << 16; });
            context.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = split; });
            const char codes[] = {2, 29};  // K A
            context.replaceKey(codes, 2, SearchKind::kPhonetic);
            if (searchConvertedHeaders(context, table, LoadedDictionary::kPhoneticSlot, kAreaAnywhere) != 0 ||
                context.searchFailure() == nullptr || std::string(context.searchFailure()) != "dictionary changed" ||
                !context.hits().empty())
                return false;
            if (context.loadPhoneticTable(rules.c_str()) != nullptr) return false;
            if (context.phoneticSearch("ka", kAreaAnywhere) != shrunkHits || context.searchFailure() != nullptr)
                return false;
            // The cache built by that search holds the shrunk file's lines.
            return context.dictionaries()[0]->converted(LoadedDictionary::kPhoneticSlot).state() ==
                       ConvertedHeaders::State::kComplete &&
                   context.phoneticSearch("ka", kAreaAnywhere) == shrunkHits;
        });
        EXPECT_EQ(outcome, "exit 0") << "split " << split;
    }

    outcome = inChild([&] {
        SearchContext context;
        if (context.loadDictionary(path.c_str()) != nullptr) return false;
        context.scanDictionaries([](LoadedDictionary &d, const char *, const char *) {
            raise(SIGBUS);
            return d.end();
        });
        return true;
    });
    EXPECT_EQ(outcome, "signal " + std::to_string(SIGBUS));
}

}  // namespace
