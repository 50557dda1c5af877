// The approximate-Wylie search: the input and every dictionary header are turned
// syllable by syllable into their approximate forms by the ApproxTable, and a line is a
// candidate when its header's form contains the input's form.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/tables/approx_table.h"
#include "engine/tibetan/run_together_wylie.h"
#include "engine/search/converted_header_search.h"
#include "engine/search/header_line_scan.h"
#include "engine/search/search_context.h"
#include "engine/text/text_search.h"

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
// Capitals that Wylie uses as letters of their own: the long vowels A I U, the
// retroflex T Th D Dh N Sh, the anusvara M, the visarga H and the vocalic R and L.
bool isWylieCapital(char c) { return std::strchr("AIUTDNSMHRL", c) != nullptr; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool separatesWords(char c) { return c == ' ' || c == ',' || c == '-' || c == '\t'; }
bool isVowelLetter(char c) { return c != '\0' && std::strchr("aeiouAEIOU", c) != nullptr; }

// Whether the dot text[at] follows a vowel of the syllable it ends (a letter after the
// vowel may come between: bla.ma, sangs.rgyas), and is not the dot of g.y, the prefix g
// before the root y (g.yu, also inside syllables run together: phog.yon).
bool afterVowelOfSyllable(const std::string &text, size_t at) {
    if (at > 0 && at + 1 < text.size() && text[at - 1] == 'g' && text[at + 1] == 'y') return false;
    for (size_t i = at; i > 0; --i) {
        const char c = text[i - 1];
        if (separatesWords(c) || c == '.') return false;
        if (isVowelLetter(c)) return true;
    }
    return false;
}

}  // namespace

/*
 * readApproxInput --
 *   The user's input as the approximate conversion reads it, byte for byte as long as the
 *   input: a '-' separates syllables like a space (rin-po-che), so does a '.' after the
 *   vowel of a syllable (bla.ma; not the one of g.yu), and capitals that only
 *   mark the start of a word are folded to small letters. In Wylie some capitals are
 *   letters of their own (the long vowels A I U, the retroflex T Th D N Sh, the anusvara
 *   M, the visarga H, the vocalic R and L); these are folded only
 *     - when they begin a word, or follow the a-chung that begins it, and are followed by a
 *       small letter (Sa skya, Lha sa, Om, 'Dul ba);
 *     - in a word of two or more letters without a small letter (RGYAL po);
 *     - everywhere when the input holds no small letter at all (SA SKYA).
 *   A Wylie capital inside a word (paN Di ta, oM, dA) or alone (A li) stays. Every
 *   other capital (E, O, G, K, ...) means nothing in Wylie and is always folded
 *   (E wam, Rgyal po, mChod).
 *   Only the input is folded; dictionary headers are read as they are written.
 */
std::string readApproxInput(const char *input) {
    std::string text(input);
    // A dot after a syllable that holds its vowel stands for the tsheg (bla.ma); in Wylie
    // a dot only ever parts a prefix from its root (g.yu).
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '.' && afterVowelOfSyllable(text, i)) text[i] = ' ';
    bool anyLower = false;
    for (char c : text) anyLower = anyLower || isLower(c);
    const size_t n = text.size();
    for (size_t start = 0; start < n;) {
        if (separatesWords(text[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        bool wordHasLower = false;
        for (; end < n && !separatesWords(text[end]); ++end)
            if (isLower(text[end])) wordHasLower = true;
        const bool foldWord = !anyLower || (!wordHasLower && end - start >= 2);
        for (size_t i = start; i < end; ++i) {
            if (!isUpper(text[i])) continue;
            // The first letter of a word, or the one after an a-chung that begins it ('Dul ba).
            const bool first = i == start || (i == start + 1 && text[start] == '\'');
            const bool initialCapital = first && i + 1 < end && isLower(text[i + 1]);
            if (foldWord || initialCapital || !isWylieCapital(text[i]))
                text[i] = static_cast<char>(text[i] - 'A' + 'a');
        }
        start = end;
    }
    for (char &c : text)
        if (c == '-') c = ' ';
    return text;
}

namespace {

/*
 * withPlainApostrophes --
 *   input with the marks people type for the apostrophe of Wylie (the a-chung) written
 *   as it: the typographic quotes that phones and word processors put in its place (’ ‘),
 *   the modifier letter apostrophe (ʼ), the acute accent (´) and the backtick.
 */
std::string withPlainApostrophes(const char *input) {
    std::string text;
    for (const char *p = input; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0xE2 && static_cast<unsigned char>(p[1]) == 0x80 &&
            (static_cast<unsigned char>(p[2]) == 0x98 || static_cast<unsigned char>(p[2]) == 0x99)) {
            text += '\'';
            p += 2;
        } else if ((c == 0xCA && static_cast<unsigned char>(p[1]) == 0xBC) ||
                   (c == 0xC2 && static_cast<unsigned char>(p[1]) == 0xB4)) {
            text += '\'';
            p += 1;
        } else {
            text += c == '`' ? '\'' : *p;
        }
    }
    return text;
}


// The syllables of an approximate input as readApproxInput gives it (words between
// spaces, commas and tabs).
size_t syllableCount(const std::string &text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!separatesWords(text[i]) && (i == 0 || separatesWords(text[i - 1]))) ++n;
    return n;
}

/*
 * approxReadings --
 *   What an approximate search tries, in order: the input as typed, then up to
 *   kMostReadings - 1 readings in which every word written run together (sangsrgyas) is
 *   split into syllables (tibetan::splitRunTogether) and every word of consonants only
 *   gets the a not typed (tibetan::withInherentA), reading j of each such word in the
 *   j-th (a word with fewer readings keeps its last). Only the readings of a word whose
 *   syllables all have a form in table count.
 */
// Whether every syllable of a reading has a form of its own in table, read as input: a
// reading that leaves some of the letters typed without a form reads another word.
bool everySyllableConverts(ApproxTable &table, const std::vector<std::string> &syllables) {
    table.setReadingInput(true);
    bool all = true;
    for (const std::string &s : syllables) {
        char form[256];
        const char *stop;
        if (convertApprox(table, s.c_str(), s.c_str() + s.size(), form, sizeof form, &stop) <= 0) {
            all = false;
            break;
        }
    }
    table.setReadingInput(false);
    return all;
}

std::vector<std::string> approxReadings(ApproxTable &table, const char *input) {
    constexpr size_t kMostReadings = 12;
    // Readings asked of the splitter, before those whose syllables do not all convert are
    // left out.
    constexpr size_t kMostAsked = 64;
    std::vector<std::string> tries{input};
    const std::string text = readApproxInput(input);
    struct Word {
        size_t start, length;
        std::vector<std::vector<std::string>> readings;
    };
    std::vector<Word> words;
    const size_t wordCount = syllableCount(text);
    for (size_t i = 0; i < text.size();) {
        if (separatesWords(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !separatesWords(text[end])) ++end;
        Word w{i, end - i, tibetan::splitRunTogether(text.substr(i, end - i), kMostAsked)};
        // A word without a vowel, typed as on a Tibetan keyboard (sngs for sangs): its
        // readings with the a written; a single letter only beside other words (typed
        // alone it is the start of a word being typed).
        if (w.readings.empty() && (end - i > 1 || wordCount > 1))
            for (const std::string &r : tibetan::withInherentA(text.substr(i, end - i), kMostAsked))
                w.readings.push_back({r});
        w.readings.erase(std::remove_if(w.readings.begin(), w.readings.end(),
                                        [&](const std::vector<std::string> &r) { return !everySyllableConverts(table, r); }),
                         w.readings.end());
        if (w.readings.size() > kMostReadings - 1) w.readings.resize(kMostReadings - 1);
        if (!w.readings.empty()) words.push_back(w);
        i = end;
    }
    if (words.empty()) return tries;
    size_t most = 0;
    for (const Word &w : words) most = std::max(most, w.readings.size());
    for (size_t j = 0; j < most && tries.size() < kMostReadings; ++j) {
        std::string reading;
        size_t at = 0;
        for (const Word &w : words) {
            reading.append(text, at, w.start - at);
            const std::vector<std::string> &syllables = w.readings[std::min(j, w.readings.size() - 1)];
            for (size_t k = 0; k < syllables.size(); ++k) reading += (k > 0 ? " " : "") + syllables[k];
            at = w.start + w.length;
        }
        reading.append(text, at, std::string::npos);
        tries.push_back(reading);
    }
    return tries;
}

/*
 * setApproxKey --
 *   Makes the approximate form of the input (read by readApproxInput) the search key
 *   (without its final space) and writes the trace line "approxWylie |key|" to standard
 *   output (unless the tuning's writeTraceLines is off). Sets *searched to the input
 *   syllables that gave a form, as typed, separated by single spaces (empty when none).
 * Results:
 *   0, or -1 when the input is empty or no syllable of it converts (key unchanged).
 */
int32_t setApproxKey(SearchContext &context, const char *input, std::string *searched) {
    searched->clear();
    if (input[0] == '\0') return -1;
    const std::string text = readApproxInput(input);
    char buffer[kConvertBufferSize];
    std::vector<char> spill;  // the form of an input too long for the buffer: made whole
    const char *stop;
    // One mark per syllable and a closing one; a syllable takes at least one byte.
    std::vector<SyllableMark> marks(text.size() + 2);
    int32_t markCount = 0;
    int32_t n;
    const char *textEnd = text.c_str() + text.size();
    // The input is read with the table's allowance for typing slips (a prefix mixed up).
    context.approxTable()->setReadingInput(true);
    const char *form = convertWhole(
        [&](char *out, int32_t capacity, const char **s) {
            return convertSyllables(*context.approxTable(), text.c_str(), textEnd, out, capacity, s, marks.data(),
                                    static_cast<int32_t>(marks.size()), &markCount);
        },
        textEnd, buffer, kConvertBufferSize, spill, &n, &stop);
    context.approxTable()->setReadingInput(false);
    // A syllable took part when its form is not empty; it is reported as typed, without
    // the spaces, commas and hyphens that follow it.
    for (int32_t k = 0; k + 1 < markCount; ++k) {
        if (marks[k + 1].outputOffset == marks[k].outputOffset) continue;
        size_t from = static_cast<size_t>(marks[k].textOffset);
        size_t to = static_cast<size_t>(marks[k + 1].textOffset);
        while (to > from && (text[to - 1] == ' ' || text[to - 1] == ',')) --to;
        if (!searched->empty()) *searched += ' ';
        searched->append(input + from, to - from);
    }
    if (n == 0) {
        searched->clear();
        return -1;
    }
    context.replaceKey(form, n - 1, SearchKind::kApprox);
    if (context.tuning().writeTraceLines) std::printf("approxWylie |%s|\n", context.key());
    return 0;
}

/*
 * chooseApproxReading --
 *   The index of the reading of tries (the input as typed, then its split readings) that
 *   the approximate search uses: among those that find something, the one whose best hit
 *   has the best rank, then the smallest spelling distance from tries[0], then the first;
 *   when none finds anything, the last that gave a key (or 0). search(text) runs one search, which the
 *   caller has set up to keep the best hit only.
 * Side effects:
 *   Searches, so the hits and the key are those of the last trial; stops at a trial that
 *   set the search failure.
 */
size_t chooseApproxReading(const SearchContext &context, const std::vector<std::string> &tries,
                           const std::function<int32_t(const std::string &)> &search) {
    const SpellingDistance typed(tries[0].c_str(), tries[0].size());
    size_t chosen = 0, lastWithKey = 0;
    bool anyFound = false;
    HitRank bestRank = kRankNear;
    uint32_t bestDistance = UINT32_MAX;
    for (size_t i = 0; i < tries.size(); ++i) {
        const int32_t found = search(tries[i]);
        if (context.searchFailure() != nullptr) break;
        if (found < 0) continue;
        lastWithKey = i;
        if (found == 0 || context.hits().empty()) continue;
        const Hit &best = context.hits()[0];
        const uint32_t distance = typed.to(best.header, best.headerLength);
        if (!anyFound || best.rank < bestRank || (best.rank == bestRank && distance < bestDistance)) {
            chosen = i;
            bestRank = best.rank;
            bestDistance = distance;
            anyFound = true;
        }
    }
    return anyFound ? chosen : lastWithKey;
}

}  // namespace

/*
 * approxSearch --
 *   The approximate search for input in area.
 * Results:
 *   The number of accepted lines (not bounded by hitLimit); -999 without an
 *   approximation table; -1 when the input gives no key.
 * Side effects:
 *   Replaces key ('A'), prints the trace line, empties earlier hits and records up to
 *   hitLimit new ones.
 */
int32_t SearchContext::approxSearch(const char *input, int area) {
    searchFailure_ = nullptr;
    approxSearched_.clear();
    if (approxTable_ == nullptr) return -999;
    // The input as typed, then its readings with run-together words split into syllables.
    const std::vector<std::string> tries = approxReadings(*approxTable_, withPlainApostrophes(input).c_str());
    auto search = [&](const std::string &text) {
        const int32_t status = setApproxKey(*this, text.c_str(), &approxSearched_);
        if (status < 0) return status;
        orderBySpellingOf(text.c_str());
        return tuning_.useConvertedHeaders ? searchConvertedHeaders(*this, *approxTable_, LoadedDictionary::kApproxSlot, area)
                                           : scanHeaderLines(*this, *approxTable_, area);
    };
    if (tries.size() == 1) return search(tries[0]);
    // Several readings: each is tried for its best hit alone (best order, one hit kept,
    // nothing handed out, no trace line), and the search is the one whose best hit names
    // its header best (a whole header before one that begins with the key, and so on, as
    // the hits are ranked), then is spelt closest to the letters typed (rgyalba: rgyal ba
    // before rgya lba), then comes first.
    const int32_t limit = hitLimit_;
    const HitOrder order = hitOrder_;
    std::function<bool(const FoundHit &)> receiver;
    receiver.swap(hitReceiver_);
    const bool trace = tuning_.writeTraceLines;
    tuning_.writeTraceLines = false;
    hitLimit_ = 1;
    hitOrder_ = HitOrder::kBest;
    const size_t chosen = chooseApproxReading(*this, tries, search);
    hitLimit_ = limit;
    hitOrder_ = order;
    receiver.swap(hitReceiver_);
    tuning_.writeTraceLines = trace;
    if (searchFailure_ != nullptr) return 0;
    const int32_t result = search(tries[chosen]);
    // Without a key nothing was searched: no hit of the trials stays.
    if (result < 0) clearHits();
    return result;
}

