// Speed of splitting a text into words (engine/reading): building the syllable trie of the
// dictionaries' headers, and splitting a text of 2 000 syllables over them, as the reader
// view does (each word with its first definition in every dictionary).
//
//   pellix_bench_split FILE...
//
// The files are loaded as one list of dictionaries in use. The text is made from them: the
// headers of every 97th line of each file in turn, a particle after each (la, kyi, 'i
// attached, dang...), and now and then a syllable no header has, up to 2 000 syllables; it
// is split as Wylie and as Tibetan script. Printed, each the median of several runs:
//   scan    a memchr pass over the line ends of every file (the floor any reading of the
//           headers has to pay);
//   build   the trie of every header of every file (a fresh DictionaryWords);
//   split   syllables and words of the text, the trie built (Wylie; Tibetan script);
//   +defs   the same with the first definition of every word in every dictionary.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/reading/dictionary_words.h"
#include "engine/reading/text_syllables.h"
#include "engine/reading/word_segmenter.h"
#include "engine/search/search_context.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

template <typename Work>
double medianMs(int runs, Work &&work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point t0 = Clock::now();
        work();
        times.push_back(msSince(t0));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The header of the line at p (up to its '-'), trimmed; empty when none.
std::string headerAt(const char *p, const char *end) {
    const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (lineEnd == nullptr) lineEnd = end;
    const char *dash = static_cast<const char *>(std::memchr(p, '-', static_cast<size_t>(lineEnd - p)));
    if (dash == nullptr) return std::string();
    std::string h(p, dash);
    while (!h.empty() && h.back() == ' ') h.pop_back();
    return h;
}

size_t syllablesOf(const std::string &text) {
    size_t n = 0;
    bool in = false;
    for (char c : text) {
        const bool part = c != ' ' && c != '/';
        if (part && !in) ++n;
        in = part;
    }
    return n;
}

// About `want` syllables of headers and particles from the dictionaries, in Wylie.
std::string makeText(const SearchContext &context, size_t want) {
    static const char *const kParticles[] = {"la", "kyi", "dang", "ni", "gis", "nas", "du", "las", "yang", "'i"};
    std::string text;
    size_t syllables = 0, made = 0;
    std::vector<const char *> cursor;
    for (const auto &d : context.dictionaries()) cursor.push_back(d->text());
    for (size_t round = 0; syllables < want; ++round) {
        const size_t which = round % context.dictionaries().size();
        const LoadedDictionary &d = *context.dictionaries()[which];
        const char *&p = cursor[which];
        for (int skip = 0; skip < 97 && p < d.end(); ++skip) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(d.end() - p)));
            p = nl ? nl + 1 : d.end();
        }
        if (p >= d.end()) p = d.text();
        std::string header = headerAt(p, d.end());
        if (header.empty() || header.find_first_not_of("abcdefghijklmnopqrstuvwxyz' ") != std::string::npos) continue;
        const char *particle = kParticles[made % 10];
        if (std::strcmp(particle, "'i") == 0 && std::strchr("aeiou", header.back()) != nullptr) {
            text += header + "'i ";
        } else {
            text += header + " " + particle + " ";
            ++syllables;
        }
        if (made % 13 == 0) {
            text += "zhwo ";
            ++syllables;
        }
        if (made % 5 == 4) text += "/ ";
        syllables += syllablesOf(header);
        ++made;
    }
    return text;
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellix_bench_split FILE...\n");
        return 2;
    }
    SearchContext context;
    std::vector<std::string> paths(argv + 1, argv + argc);
    size_t failed = 0;
    if (const char *message = context.loadDictionaries(paths, &failed)) {
        std::fprintf(stderr, "cannot load %s: %s\n", paths[failed].c_str(), message);
        return 2;
    }
    double bytes = 0;
    for (const auto &d : context.dictionaries()) bytes += d->size();

    const double scan = medianMs(9, [&] {
        size_t lines = 0;
        for (const auto &d : context.dictionaries()) {
            for (const char *p = d->text(); p < d->end(); ++lines) {
                const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(d->end() - p)));
                p = nl ? nl + 1 : d->end();
            }
        }
        if (lines == 0) std::puts("no lines");
    });
    size_t words = 0, nodes = 0;
    const double build = medianMs(9, [&] {
        DictionaryWords fresh;
        if (fresh.update(context.dictionaries()) != nullptr) std::puts("build failed");
        words = fresh.trie().wordCount();
        nodes = fresh.trie().nodeCount();
    });
    std::printf("%d dictionaries, %.1f MB, %zu headers as %zu trie nodes\n", static_cast<int>(context.dictionaries().size()),
                bytes / 1e6, words, nodes);
    std::printf("  scan   %8.2f ms  (memchr over the line ends)\n", scan);
    std::printf("  build  %8.2f ms  (%.1f x the scan)\n", build, build / scan);

    DictionaryWords built;
    built.update(context.dictionaries());
    const std::string wylie = makeText(context, 2000);
    const tibetan::ScriptConversion script = tibetan::wylieToTibetan(wylie);
    if (!script.ok) {
        std::fprintf(stderr, "text not convertible: %s\n", script.message.c_str());
        return 2;
    }
    for (const std::string *text : {&wylie, &script.text}) {
        const char *name = text == &wylie ? "Wylie" : "Tibetan script";
        size_t syllables = 0, count = 0, unknown = 0, definitions = 0;
        const double split = medianMs(15, [&] {
            const std::vector<TextSyllable> s = splitTextSyllables(*text);
            const std::vector<TextWord> w = segmentWords(built.trie(), s);
            syllables = s.size();
            count = w.size();
            unknown = static_cast<size_t>(std::count_if(w.begin(), w.end(), [](const TextWord &x) { return x.kind == WordKind::kUnknown; }));
        });
        const double withDefinitions = medianMs(15, [&] {
            const std::vector<TextWord> w = segmentWords(built.trie(), splitTextSyllables(*text));
            std::vector<WordDefinition> found;
            definitions = 0;
            for (const TextWord &word : w) {
                built.firstDefinitions(context.dictionaries(), word.node, &found);
                definitions += found.size();
            }
        });
        std::printf("  %-15s %zu syllables (%zu bytes) -> %zu words, %zu unknown\n", name, syllables, text->size(), count,
                    unknown);
        std::printf("    split  %8.2f ms\n", split);
        std::printf("    +defs  %8.2f ms  (%zu definitions; the reader view's target: 100 ms)\n", withDefinitions,
                    definitions);
    }
    return 0;
}
