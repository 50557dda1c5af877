// SearchContext: loading the dictionary list, reset, the plain-text search, the shared line
// test and hit recorder (offerHit), refine filters and the hit list.
#include "engine/search/search_context.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/search/canonical_header_match.h"
#include "engine/text/text_search.h"
#include "engine/search/two_thread_scan.h"

SearchContext::SearchContext() = default;

SearchContext::~SearchContext() {
    delete[] key_;
    releaseTables();
}

const char *SearchContext::loadDictionary(const char *path) {
    dictionaries_.clear();
    if (path == nullptr) return nullptr;
    std::unique_ptr<LoadedDictionary> d(new LoadedDictionary);
    d->populateOnMap = tuning_.populateMappings;
    d->formatMemo = formatMemo();
    if (const char *message = d->load(path)) return message;
    dictionaries_.push_back(std::move(d));
    return nullptr;
}

/*
 * loadDictionaries --
 *	Maps every path into a new list and puts it in place only when all of them could be
 *	mapped. A dictionary of the current list whose path comes again (each one at most
 *	once) is moved into the new list after a refresh, so that what was built for it is
 *	kept when its file did not change.
 */
const char *SearchContext::loadDictionaries(const std::vector<std::string> &paths, size_t *failed) {
    std::vector<std::unique_ptr<LoadedDictionary>> list(paths.size());
    std::vector<bool> reused(dictionaries_.size(), false);
    for (size_t i = 0; i < paths.size(); ++i) {
        size_t k = 0;
        while (k < dictionaries_.size() && (reused[k] || dictionaries_[k]->path() != paths[i])) ++k;
        if (k < dictionaries_.size() && dictionaries_[k]->refresh() == nullptr && dictionaries_[k]->text() != nullptr) {
            reused[k] = true;
            continue;  // moved over below, once every path is known to load
        }
        list[i].reset(new LoadedDictionary);
        list[i]->populateOnMap = tuning_.populateMappings;
        list[i]->formatMemo = formatMemo();
        if (const char *message = list[i]->load(paths[i].c_str())) {
            *failed = i;
            return message;
        }
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        if (list[i]) continue;
        for (size_t k = 0; k < dictionaries_.size(); ++k) {
            if (reused[k] && dictionaries_[k] && dictionaries_[k]->path() == paths[i]) {
                list[i] = std::move(dictionaries_[k]);
                list[i]->title.clear();
                break;
            }
        }
    }
    dictionaries_ = std::move(list);
    return nullptr;
}

const char *SearchContext::setTitles(const std::vector<std::string> &titles) {
    if (titles.size() > dictionaries_.size()) return "too many titles";
    for (size_t i = 0; i < dictionaries_.size(); ++i) dictionaries_[i]->title = i < titles.size() ? titles[i] : "";
    return nullptr;
}

bool SearchContext::reset() {
    clearHits();
    filters_.clear();
    filtersPrepared_ = false;
    return !dictionaries_.empty();
}

void SearchContext::clearHits() {
    collector_.clear();
    notedHitLines_.clear();
    hits_.clear();
    nearMatchCount_ = 0;
    ++hitListVersion_;
}

void SearchContext::replaceKey(const char *bytes, int32_t length, SearchKind kind) {
    char *copy = new char[static_cast<size_t>(length) + 1];
    if (length > 0) std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = '\0';
    delete[] key_;
    key_ = copy;
    keyLength_ = length;
    keyKind_ = kind;
    // Only approximate keys have near matches.
    keyHoldsNearLetters_ = kind == SearchKind::kApprox && holdsNearLetters(copy, static_cast<size_t>(length));
    spellingDistance_.reset();
}

void SearchContext::orderBySpellingOf(const char *input) {
    spellingDistance_.reset(new SpellingDistance(input, std::strlen(input)));
}

bool SearchContext::beginScan() {
    current_ = 0;
    searchFailurePath_.clear();
    hitSourceNames_.clear();
    scanBytes_ = 0;
    for (const std::unique_ptr<LoadedDictionary> &d : dictionaries_) {
        searchFailure_ = d->refresh();
        if (searchFailure_ != nullptr) {
            searchFailurePath_ = d->path();
            return false;
        }
        d->populateSoon();
        hitSourceNames_.push_back(d->name());
        scanBytes_ += d->size();
    }
    collector_.begin(hitOrder_, hitLimit_);
    notedHitLines_.clear();
    hits_.setHighlighter(std::make_shared<const HitHighlighter>(
        keyKind_ == SearchKind::kPlain ? HitHighlighter::forKey(key_, key_ != nullptr ? static_cast<size_t>(keyLength_) : 0)
                                       : HitHighlighter::forSpans()));
    handedOut_ = 0;
    receiverRefused_ = false;
    searching_ = true;
    stopRequested_ = false;
    scanStarted_ = lastProgress_ = std::chrono::steady_clock::now();
    return true;
}

bool SearchContext::afterChunk(uint64_t done) {
    // Nothing to report once the last chunk is done.
    if (progressCallback_ && !stopRequested_ && done < scanBytes_) {
        const auto now = std::chrono::steady_clock::now();
        const auto interval = std::chrono::milliseconds(progressIntervalMs_);
        if (now - scanStarted_ >= interval && now - lastProgress_ >= interval) {
            progressCallback_(scanBytes_ > 0 ? static_cast<double>(done) / static_cast<double>(scanBytes_) : 1.0);
            lastProgress_ = std::chrono::steady_clock::now();
        }
    }
    return !stopRequested_;
}

void SearchContext::stopScan() {
    // A cache being built keeps its lines: they are the first examined lines, and the next
    // search builds on.
    clearHits();
    searchFailure_ = "search stopped";
    current_ = 0;
    searching_ = false;
    stopRequested_ = false;
}

uint32_t SearchContext::chunkEndOffset(uint32_t size, uint32_t from) const {
    const uint32_t chunk = tuning_.scanChunkBytes > 0 ? tuning_.scanChunkBytes : 1;
    return size - from > chunk ? from + chunk : size;
}

bool SearchContext::handOutHitLines() {
    LoadedDictionary &d = *dictionaries_[current_];
    // Within a group ordered by spelling the closest first: the starts are read from the
    // notes (which reads the text, into room made before) and sorted outside the scans.
    std::vector<uint32_t> sortedStarts[kRankCount], sortedEnds[kRankCount];
    for (int g = 0; g < kRankCount; ++g)
        if (notedHitLines_.byCloseness(g)) sortedStarts[g].reserve(notedHitLines_.size(g));
    const bool decoded = runGuardedScan(d.text(), d.size(), [&] {
        for (int g = 0; g < kRankCount; ++g) {
            if (!notedHitLines_.byCloseness(g)) continue;
            NotedHitLines::Cursor cursor(notedHitLines_, g, d.text(), d.size());
            for (uint32_t start, end; cursor.next(&start, &end);) sortedStarts[g].push_back(start);
        }
    });
    if (!decoded) {
        notedHitLines_.clear();
        return false;
    }
    for (int g = 0; g < kRankCount; ++g)
        if (notedHitLines_.byCloseness(g)) notedHitLines_.orderByCloseness(g, &sortedStarts[g], &sortedEnds[g]);
    auto handOutLine = [&](uint32_t start, uint32_t end) {
        const char *lineStart = d.text() + start;
        const char *lineEnd = end != UINT32_MAX ? d.text() + end
                                                : static_cast<const char *>(std::memchr(
                                                      lineStart, '\n', static_cast<size_t>(d.end() - lineStart)));
        if (lineEnd == nullptr) lineEnd = d.end();
        const char *dash = static_cast<const char *>(
            std::memchr(lineStart, d.separatorByte(), static_cast<size_t>(lineEnd - lineStart)));
        handOut(lineStart, dash != nullptr ? dash : lineStart, lineEnd, dash != nullptr, false);
        return !receiverRefused_;
    };
    const bool read = runGuardedScan(d.text(), d.size(), [&] {
        for (int g = 0; g < kRankCount && !receiverRefused_; ++g) {
            if (!notedHitLines_.byCloseness(g)) {
                NotedHitLines::Cursor cursor(notedHitLines_, g, d.text(), d.size());
                uint32_t start, end;
                while (cursor.next(&start, &end) && handOutLine(start, end)) {
                }
                continue;
            }
            for (size_t k = 0; k < sortedStarts[g].size() && !receiverRefused_; ++k)
                handOutLine(sortedStarts[g][k], sortedEnds[g].empty() ? UINT32_MAX : sortedEnds[g][k]);
        }
    });
    notedHitLines_.clear();
    return read;
}

bool SearchContext::finishScan() {
    // The hits carry the encoding of their dictionary to the display: decided now for the
    // dictionaries that kept some, if nothing needed it before.
    std::vector<TextEncoding> encodings(dictionaries_.size(), TextEncoding::kLatin1);
    for (current_ = 0; current_ < dictionaries_.size(); ++current_) {
        LoadedDictionary &d = *dictionaries_[current_];
        if (!d.encodingDecided() && collector_.holdsSource(static_cast<uint32_t>(current_)) &&
            !d.decideEncoding()) {
            abandonScan();
            return false;
        }
        encodings[current_] = d.matchingEncoding();
    }
    // The searches emptied the lists before they scanned.
    collector_.publish(&hits_, encodings);
    current_ = 0;
    searching_ = false;
    return true;
}

bool SearchContext::everyLineIsEntry() const {
    for (const std::unique_ptr<LoadedDictionary> &d : dictionaries_)
        if (!d->everyLineIsEntry()) return false;
    return true;
}

bool SearchContext::filtersReadEncoding() const {
    for (const SearchFilter &f : filters_)
        if (!encodingNeutral(f.text.data(), f.text.size())) return true;
    return false;
}

void SearchContext::abandonScan() {
    for (char *&copy : scanScratch_) {
        delete[] copy;
        copy = nullptr;
    }
    clearHits();
    if (LoadedDictionary *d = currentDictionary()) {
        searchFailurePath_ = d->path();
        d->dropMapping();
    }
    searchFailure_ = "dictionary changed";
    current_ = 0;
    searching_ = false;
}

namespace {

// What the plain search does with a line the walk accepted by its area: it offers it, and
// once no filter can reject a line and no further hit can be recorded, it has the walk
// count the lines it accepts from then on.
struct LineAcceptor {
    SearchContext *context;
    const TextNeedle *needle;
    int area;
    const char *end;
    bool filtered;
    int32_t *count;
    LineWalk *walk;
    // Whether the walk may only count: nothing rejects and nothing more is recorded.
    bool onlyCounts() const { return !filtered && context->hitListFull(); }
    static void accept(void *self, const char *match) {
        LineAcceptor &a = *static_cast<LineAcceptor *>(self);
        const char *lineEnd = static_cast<const char *>(std::memchr(match, '\n', static_cast<size_t>(a.end - match)));
        if (lineEnd == nullptr) lineEnd = a.end;
        if (a.context->offerHit(match, lineEnd, a.area, *a.needle) != 0)
            *a.count = static_cast<int32_t>(static_cast<uint32_t>(*a.count) + 1u);
        a.walk->countOnly = a.onlyCounts();
    }
};

// The lines a helper thread's walk accepted while this thread's walk records hits: their
// matches, in file order, in room set out before the walk (never more than the hit limit:
// then the helper only counts).
struct HitsKeptAside {
    std::vector<const char *> matches;
    LineWalk *walk = nullptr;
    static void accept(void *self, const char *match) {
        HitsKeptAside &a = *static_cast<HitsKeptAside *>(self);
        a.matches.push_back(match);
        if (a.matches.size() == a.matches.capacity()) a.walk->countOnly = true;
    }
};

// The most hits a helper thread keeps aside for a walk that records them (8 bytes a hit).
constexpr int32_t kMostHitsKeptAside = 1 << 16;

// Where the scan goes on after counting the line of last, an occurrence that began before
// stop: after that line's LF, or at stop when that lies further (or when nothing was
// counted); the end of the text when the line has no LF.
const char *nextAfterLineOf(const char *last, const char *stop, const char *end) {
    if (last == nullptr) return stop;
    const char *lineEnd = static_cast<const char *>(std::memchr(last, '\n', static_cast<size_t>(end - last)));
    return lineEnd == nullptr ? end : lineEnd + 1 > stop ? lineEnd + 1 : stop;
}

}  // namespace

/*
 * searchText --
 *	Case-insensitive search for the input in the whole dictionary. Each line is tested
 *	once, on the leftmost occurrence that begins in it; the search then goes on at the
 *	next line.
 * Results:
 *	The number of accepted lines (not bounded by hitLimit), or -1 for an empty input;
 *	0 with searchFailure set when the dictionary changed.
 * Side effects:
 *	Replaces key ('W'); empties earlier hits and records up to hitLimit new ones;
 *	may map a changed dictionary again.
 */
int32_t SearchContext::searchText(const char *input, int area) {
    searchFailure_ = nullptr;
    size_t length = std::strlen(input);
    if (length == 0) return -1;
    // The key is a 32-bit length; a longer input could never match a line anyway.
    if (length > static_cast<size_t>(INT32_MAX)) return -1;
    replaceKey(input, static_cast<int32_t>(length), SearchKind::kPlain);
    clearHits();

    int32_t count = 0;
    // When nothing can reject a line and nothing is recorded, a line with an occurrence
    // is simply counted: the line test (which looks back for the line start and for the
    // dash) would accept it anyway.
    // (In the pipe and tab formats a comment or a line without the separator is no entry:
    // there every line is looked at.)
    const bool filtered = !filters_.empty();
    const bool nothingRejects = area == kAreaAnywhere && !filtered && everyLineIsEntry();
    const LineRule lineRule = area == kAreaStart        ? LineRule::kStart
                              : area == kAreaHeader     ? LineRule::kHeader
                              : area == kAreaDefinition ? LineRule::kDefinition
                                                        : LineRule::kAnywhere;
    const bool countOnly = nothingRejects && hitLimit_ <= 0;
    // Made for each rule met; owned out here, so that nothing of it is lost to a jump.
    std::unique_ptr<TextNeedle> needle;
    // A count splits large chunks with a helper thread.
    std::unique_ptr<HelperThread> helper;
    const bool keyReadsEncoding = !encodingNeutral(key_, length);
    const bool headerArea = area == kAreaStart || area == kAreaHeader;
    // At the start of entries and in headers, a key typed with a "+" that the standard
    // spelling leaves out is scanned for in that spelling, the headers with a "+" also as
    // typed (canonical_header_match.h).
    const std::string standardKey = headerArea && std::memchr(key_, '+', length) != nullptr
                                        ? standardSpellingOfKey(std::string(key_, length))
                                        : std::string();
    const bool keyRespelt = !standardKey.empty() && standardKey != std::string(key_, length);
    std::unique_ptr<TextNeedle> writtenNeedle;
    // Owned out here too: the hits a helper thread's walk keeps aside.
    HitsKeptAside aside;
    const bool scanned = scanDictionaries([&](LoadedDictionary &d, const char *from, const char *chunkEnd) {
        const char *end = d.end();
        const TextEncoding encoding = d.matchingEncoding();
        if (!needle || needle->encoding() != encoding) {
            if (keyRespelt) {
                needle.reset(new TextNeedle(standardKey.data(), standardKey.size(), encoding));
                writtenNeedle.reset(new TextNeedle(key_, length, encoding));
            } else {
                needle.reset(new TextNeedle(key_, length, encoding));
            }
        }
        // Occurrences that begin in the chunk; the rest of the text is there to compare.
        const char *position = from;
        if (countOnly) {
            // Counts the lines with an occurrence that begins in [start, stop) and returns
            // where the next chunk begins: after the line of the last occurrence counted.
            auto countFrom = [&](const char *start, const char *stop) {
                const char *last;
                count = static_cast<int32_t>(static_cast<uint32_t>(count) + needle->countLines(start, stop, end, &last));
                return nextAfterLineOf(last, stop, end);
            };
            const char *split = helperSplitPoint(from, chunkEnd, tuning_.countSplitBytes);
            if (split == nullptr) return countFrom(from, chunkEnd);
            if (!helper) helper.reset(new HelperThread);
            // A mapping made without populating it: each thread maps in its own half.
            const bool populate = !d.populated();
            uint32_t theirCount = 0;
            const char *theirLast = nullptr;
            // The lines of the first half all end before split (split follows an LF), so
            // the two halves count the lines a single pass would.
            const bool started = scanOnTwoThreads(
                *helper, d.text(), d.size(),
                [&] {
                    if (populate) populateMappedRange(from, split);
                    countFrom(from, split);
                },
                [&] {
                    if (populate) populateMappedRange(split, chunkEnd);
                    theirCount = needle->countLines(split, chunkEnd, end, &theirLast);
                });
            if (!started) return countFrom(from, chunkEnd);
            count = static_cast<int32_t>(static_cast<uint32_t>(count) + theirCount);
            return nextAfterLineOf(theirLast, chunkEnd, end);
        }
        // One step the old way over [position, stop), a walk (walked) before or not: once
        // no further hit can be recorded, the rest is only counted; otherwise the next
        // occurrence is found (before a walk, only in the line the part begins in) and its
        // line tested. Returns where the scan goes on.
        const bool exact = needle->anchorsExact();
        auto stepOldWay = [&](const char *position, const char *stop, bool walked) -> const char * {
            if (walked && nothingRejects && hitListFull()) {
                const char *last;
                count = static_cast<int32_t>(static_cast<uint32_t>(count) +
                                             needle->countLines(position, stop, end, &last));
                return nextAfterLineOf(last, stop, end);
            }
            if (!walked && exact) {
                const char *lf = static_cast<const char *>(
                    std::memchr(position, '\n', static_cast<size_t>(stop - position)));
                if (lf != nullptr) stop = lf + 1;
            }
            const char *occurrence = needle->find(position, stop, end);
            if (occurrence == nullptr) return stop;
            const char *lineEnd = static_cast<const char *>(
                std::memchr(occurrence, '\n', static_cast<size_t>(end - occurrence)));
            if (lineEnd == nullptr) lineEnd = end;
            // 32-bit count with wrap-around (a file below 4 GB holds fewer than 2^32
            // lines), added without signed overflow.
            if (offerHit(occurrence, lineEnd, area, *needle) != 0) {
                count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
            }
            return lineEnd + 1;
        };
        // The walk from the line start `position` over the starts before stop; returns the
        // line start the scan goes on at (past the line the walk stopped in when it decided
        // that line).
        auto walkFrom = [&](const char *position, const char *stop, bool countOnly) -> const char * {
            LineWalk walk;
            walk.rule = lineRule;
            walk.lineStart = position;
            LineAcceptor acceptor{this, needle.get(), area, end, filtered, &count, &walk};
            walk.accept = &LineAcceptor::accept;
            walk.acceptContext = &acceptor;
            walk.countOnly = countOnly;
            const char *stopped = needle->walkLines(position, stop, end, &walk);
            count = static_cast<int32_t>(static_cast<uint32_t>(count) + walk.counted);
            if (stopped <= position) return position;
            if (!walk.decided) return walk.lineStart;
            const char *lf = static_cast<const char *>(std::memchr(stopped, '\n', static_cast<size_t>(end - stopped)));
            return lf == nullptr ? end : lf + 1;
        };
        // From a line start on, the vector walk decides whole lines by the area as far as it
        // goes, counting them itself once nothing more can be recorded; the few bytes it
        // leaves at the end go the old way. A walk that only counts goes on past the chunk,
        // up to runOn, in pieces of walkSplitBytes, each split between two threads where
        // there are two (the halves' counts only add up), so that a hand-over serves many
        // chunks' worth. A part that begins inside a line first finishes that line; for a
        // key the walk must verify (longer keys, mostly rare), the part goes to its next
        // occurrence first, and only the start and header areas are walked (elsewhere the
        // finder, which looks at nothing but candidates, is as fast).
        // The part [position, stop) of the chunk; where the scan goes on after it.
        auto scanPart = [&](const char *position, const char *chunkEnd, const char *runOn) -> const char * {
        // The walk knows Pellix's own format only (the header ends at the first '-').
        bool walked = !d.linesWithoutSeparatorAreEntries() || d.bodyOffset() != 0 || (!exact && !headerArea);
        while (position < chunkEnd) {
            const bool atLineStart = position == d.text() || position[-1] == '\n';
            if (!walked && atLineStart) {
                walked = true;
                const bool onlyCounts = !filtered && hitListFull();
                // A walk that records hits splits its part too when the helper's hits can
                // be kept aside in room set out before: file order, a limit of some
                // thousand hits (the program's), no filter; they are offered after this
                // half's, in file order. (In best order any later line may be a better hit.)
                const bool keepsAside = !filtered && !onlyCounts && hitOrder_ == HitOrder::kFile && hitLimit_ > 0 &&
                                        hitLimit_ <= kMostHitsKeptAside;
                const uint32_t piece = tuning_.walkSplitBytes > 0 ? tuning_.walkSplitBytes : 1;
                const char *pieceEnd = chunkEnd;
                if (onlyCounts || keepsAside) {
                    pieceEnd = static_cast<size_t>(runOn - position) > piece ? position + piece : runOn;
                    if (pieceEnd < chunkEnd) pieceEnd = chunkEnd;
                }
                const char *split =
                    onlyCounts || keepsAside ? helperSplitPoint(position, pieceEnd, piece / 8) : nullptr;
                const char *mine = position, *theirs = split;
                bool started = false;
                aside.matches.clear();
                if (split != nullptr) {
                    if (!helper) helper.reset(new HelperThread);
                    if (keepsAside) aside.matches.reserve(static_cast<size_t>(hitLimit_));
                    const bool populate = !d.populated();
                    uint32_t theirCount = 0;
                    started = scanOnTwoThreads(
                        *helper, d.text(), d.size(),
                        [&] {
                            if (populate) populateMappedRange(position, split);
                            mine = walkFrom(position, split, onlyCounts);
                        },
                        [&] {
                            if (populate) populateMappedRange(split, pieceEnd);
                            LineWalk walk;
                            walk.rule = lineRule;
                            walk.lineStart = split;
                            walk.countOnly = onlyCounts;
                            aside.walk = &walk;
                            walk.accept = &HitsKeptAside::accept;
                            walk.acceptContext = &aside;
                            const char *stopped = needle->walkLines(split, pieceEnd, end, &walk);
                            theirCount = walk.counted;
                            if (stopped <= split) return;
                            if (!walk.decided) {
                                theirs = walk.lineStart;
                                return;
                            }
                            const char *lf = static_cast<const char *>(
                                std::memchr(stopped, '\n', static_cast<size_t>(end - stopped)));
                            theirs = lf == nullptr ? end : lf + 1;
                        });
                    if (started) count = static_cast<int32_t>(static_cast<uint32_t>(count) + theirCount);
                }
                if (!started) {
                    position = walkFrom(position, pieceEnd, onlyCounts);
                    if (pieceEnd == chunkEnd) continue;
                    // A walk that ran on: the rest of its piece.
                    while (position < pieceEnd) position = stepOldWay(position, pieceEnd, true);
                    return position;
                }
                // What each walk left of its half, the old way, and between them the hits the
                // helper kept aside.
                while (mine < split) mine = stepOldWay(mine, split, true);
                for (size_t k = 0; k < aside.matches.size(); ++k) {
                    if (!filtered && hitListFull()) {
                        count = static_cast<int32_t>(static_cast<uint32_t>(count) +
                                                     static_cast<uint32_t>(aside.matches.size() - k));
                        break;
                    }
                    const char *match = aside.matches[k];
                    const char *lineEnd =
                        static_cast<const char *>(std::memchr(match, '\n', static_cast<size_t>(end - match)));
                    if (offerHit(match, lineEnd != nullptr ? lineEnd : end, area, *needle) != 0)
                        count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
                }
                while (theirs < pieceEnd) theirs = stepOldWay(theirs, pieceEnd, true);
                return theirs;
            }
            position = stepOldWay(position, chunkEnd, walked);
        }
        return position;
        };
        if (!headerArea) return scanPart(position, chunkEnd, end);
        // The lines whose header counts only in the standard spelling are offered in
        // their place in file order, the rest of the chunk scanned around them.
        const std::vector<CanonicalHeaderLine> &standard = canonicalHeadersOf(d).lines();
        const uint32_t fromOffset = static_cast<uint32_t>(from - d.text());
        auto next = std::lower_bound(standard.begin(), standard.end(), fromOffset,
                                     [](const CanonicalHeaderLine &l, uint32_t o) { return l.lineStart < o; });
        for (; next != standard.end() && d.text() + next->lineStart < chunkEnd; ++next) {
            HitRank rank;
            if (!acceptedByStandardSpelling(*next, d.text(), end, *needle, keyRespelt ? *writtenNeedle : *needle,
                                            area, &rank)) continue;
            const char *lineStart = d.text() + next->lineStart;
            const char *lineEnd = d.text() + next->lineEnd;
            if (position < lineStart) position = scanPart(position, lineStart, lineStart);
            if (offerHit(lineStart, lineEnd, area, rank) != 0) count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
            if (position <= lineEnd) position = lineEnd == end ? end : lineEnd + 1;
        }
        // A count may run on up to the next of those lines.
        const char *runOn = next != standard.end() ? d.text() + next->lineStart : end;
        return position < chunkEnd ? scanPart(position, chunkEnd, runOn < chunkEnd ? chunkEnd : runOn) : position;
    }, keyReadsEncoding);
    if (!scanned) count = 0;
    return count;
}

namespace {

// The last LF before position, searched back to text, or null.
const char *lastLineFeedBefore(const char *text, const char *position) {
    return static_cast<const char *>(memrchr(text, '\n', static_cast<size_t>(position - text)));
}

}  // namespace

SearchContext::PreparedFilter::PreparedFilter(SearchArea area, const char *text, size_t length, TextEncoding encoding)
    : area(area), needle(text, length, encoding), hasExactBytes(true) {
    exactBytes = fromTclUtf8(text, length);
    if (encoding == TextEncoding::kLatin1) {
        const std::string typed = exactBytes;
        hasExactBytes = utf8ToLatin1(typed.data(), typed.size(), &exactBytes);
    } else {
        // Whole characters only: bytes that are no UTF-8 would end inside a character.
        hasExactBytes = isWellFormedUtf8(exactBytes.data(), exactBytes.size());
    }
}

void SearchContext::prepareFilters(TextEncoding encoding) {
    if (filtersPrepared_ && filtersEncoding_ == encoding) return;
    preparedRequire_.clear();
    preparedExclude_.clear();
    // Newest first, as they were always tried.
    for (auto f = filters_.rbegin(); f != filters_.rend(); ++f) {
        (f->require ? preparedRequire_ : preparedExclude_)
            .emplace_back(new PreparedFilter(f->area, f->text.data(), f->text.size(), encoding));
    }
    filtersPrepared_ = true;
    filtersEncoding_ = encoding;
}

char *SearchContext::copyTrimmed(const char *start, size_t length, size_t *outLength, int slot) {
    size_t first;
    const size_t n = trimmedBounds(start, length, &first);
    char *copy = new char[n + 1];
    scanScratch_[slot] = copy;
    if (n > 0) std::memcpy(copy, start + first, n);
    copy[n] = '\0';
    *outLength = n;
    return copy;
}

/*
 * offerLine --
 *	The line test shared by all three searches: area, require filters, exclude filters;
 *	then the hit collector decides, by the hit limit and the order, whether the line is
 *	recorded. Filters are compared by the rule of the dictionary's encoding.
 * Results:
 *	1 when the line counts as a hit (recorded or not), 0 when it is rejected.
 * Side effects:
 *	May hand a copy of the line's header and definition to the collector, which may
 *	drop a worse hit for it.
 */
int SearchContext::offerHit(const char *position, const char *lineEnd, int area, HitRank rank) {
    const int accepted = offerLine(position, lineEnd, area, rank, nullptr);
    if (accepted != 0 && (rank == kRankNearWhole || rank == kRankNear)) ++nearMatchCount_;
    return accepted;
}

int SearchContext::offerHit(const char *position, const char *lineEnd, int area, const TextNeedle &headerKey) {
    return offerLine(position, lineEnd, area, kRankOther, &headerKey);
}

int SearchContext::offerLine(const char *position, const char *lineEnd, int area, HitRank rank,
                             const TextNeedle *headerKey) {
    const char *textEnd = dictEnd();
    const char *lf = lastLineFeedBefore(dictText(), position);
    const char *lineStart = lf ? lf + 1 : dictText();
    const TextEncoding encoding = dictEncoding();
    prepareFilters(encoding);

    // The separator ends the header ('-' in Pellix's own format, '|' or TAB); in the
    // other formats a line without it, or a comment line at the top, is no entry.
    const LoadedDictionary &d = *currentDictionary();
    if (lineStart < dictText() + d.bodyOffset()) return 0;
    const char *dash = static_cast<const char *>(
        std::memchr(lineStart, d.separatorByte(), static_cast<size_t>(lineEnd - lineStart)));
    const bool hasDash = dash != nullptr;
    if (!hasDash && !d.linesWithoutSeparatorAreEntries()) return 0;
    if (!hasDash) {
        dash = lineStart;  // no dash: empty header, every area passes
    } else {
        switch (area) {
        case kAreaStart:
            if (position != lineStart) return 0;
            break;
        case kAreaHeader:
            if (position >= dash) return 0;
            break;
        case kAreaDefinition:
            if (position <= dash) return 0;
            break;
        default:
            break;
        }
    }

    for (const auto &f : preparedRequire_) {
        bool holds;
        switch (f->area) {
        case kAreaStart: {
            // Case-sensitive comparison of the line's first bytes; they may run past the
            // line end but never past the end of the text.
            const size_t n = f->exactBytes.size();
            holds = f->hasExactBytes && static_cast<size_t>(textEnd - lineStart) >= n &&
                    std::memcmp(lineStart, f->exactBytes.data(), n) == 0;
            break;
        }
        case kAreaDefinition:
            holds = f->needle.find(dash, lineEnd, textEnd) != nullptr;
            break;
        case kAreaHeader:
            holds = f->needle.find(lineStart, dash, textEnd) != nullptr;
            break;
        default:
            holds = f->needle.find(lineStart, lineEnd, textEnd) != nullptr;
            break;
        }
        if (!holds) return 0;
    }

    for (const auto &f : preparedExclude_) {
        bool rejects;
        switch (f->area) {
        case kAreaStart:
            rejects = f->needle.find(lineStart, dash, textEnd) == lineStart;
            break;
        case kAreaDefinition:
            rejects = f->needle.find(dash, lineEnd, textEnd) != nullptr;
            break;
        case kAreaHeader:
            rejects = f->needle.find(lineStart, dash, textEnd) != nullptr;
            break;
        default:
            rejects = f->needle.find(lineStart, lineEnd, textEnd) != nullptr;
            break;
        }
        if (rejects) return 0;
    }

    if (headerKey != nullptr && hitOrder_ == HitOrder::kBest) {
        // How the trimmed header matches the key: whole, at its start, or not at all.
        rank = kRankOther;
        size_t first;
        const size_t n = hasDash ? trimmedBounds(lineStart, static_cast<size_t>(dash - lineStart), &first) : 0;
        if (n > 0) {
            const char *headerStart = lineStart + first;
            const char *headerEnd = headerStart + n;
            const char *matchEnd = headerKey->matchEnd(headerStart, headerEnd);
            if (matchEnd != nullptr) rank = matchEnd == headerEnd ? kRankWhole : kRankStart;
        }
    }
    if (streaming()) {
        if (!hitListFull()) handOut(lineStart, dash, lineEnd, hasDash, true);
        return 1;
    }
    const bool noted = handingOutInOrder();
    // Once the receiver refused a hit, nothing more is handed out (or noted).
    if (noted && receiverRefused_) return 1;
    // Within a group, a table search puts the headers spelt closest to the input first; the
    // distance is measured only for a hit that could be kept at all, and only as far as
    // it must stay below to be kept.
    const uint32_t toBeat = collector_.closenessToBeat(rank);
    if (toBeat == 0) return 1;
    uint32_t closeness = 0;
    if (spellingDistance_ && hitOrder_ == HitOrder::kBest) {
        size_t first = 0;
        const size_t n = hasDash ? trimmedBounds(lineStart, static_cast<size_t>(dash - lineStart), &first) : 0;
        closeness = spellingDistance_->to(lineStart + first, n, toBeat);
        if (closeness >= toBeat) return 1;
    }

    if (noted) {
        // The dictionary's first hits in display order, whole headers spelt as typed (in
        // file order among themselves: nothing shown before them can still be found), go
        // out at once; the others are noted.
        if (rank == kRankWhole && closeness == 0) {
            handOut(lineStart, dash, lineEnd, hasDash, true);
            return 1;
        }
        notedHitLines_.note(rank, dictText(), d.size(), static_cast<uint32_t>(lineStart - dictText()),
                            static_cast<uint32_t>(lineEnd - dictText()), keyKind_ != SearchKind::kPlain, closeness,
                            spellingDistance_ && hitOrder_ == HitOrder::kBest);
        return 1;
    }
    // Both copies are made before either is linked in, so a fault while reading the
    // mapping leaves the two lists as long as each other.
    size_t headerLength = 0, definitionLength = 0;
    char *header = copyTrimmed(lineStart, static_cast<size_t>(dash - lineStart), &headerLength, 0);
    const char *definitionStart = hasDash ? dash + 1 : lineStart;
    char *definition = copyTrimmed(definitionStart, static_cast<size_t>(lineEnd - definitionStart),
                                   &definitionLength, 1);
    // A line break of a converted definition is shown, printed and exported as one.
    if (d.isImage()) std::replace(definition, definition + definitionLength, kDefinitionBreak, '\n');
    collector_.add(rank, closeness, header, headerLength, definition, definitionLength,
                   static_cast<uint32_t>(current_));
    scanScratch_[0] = scanScratch_[1] = nullptr;
    return 1;
}

void SearchContext::handOut(const char *lineStart, const char *dash, const char *lineEnd, bool hasDash, bool ahead) {
    size_t headerFirst = 0, definitionFirst = 0;
    const size_t headerLength = trimmedBounds(lineStart, static_cast<size_t>(dash - lineStart), &headerFirst);
    const char *definitionStart = hasDash ? dash + 1 : lineStart;
    const size_t definitionLength =
        trimmedBounds(definitionStart, static_cast<size_t>(lineEnd - definitionStart), &definitionFirst);
    const size_t need = headerLength + definitionLength + 2;
    if (need > handoutRoom_) {
        // The old room goes only once the new one is in place: a fault while reading the
        // mapping below leaves the buffer owned.
        size_t room = handoutRoom_ > 0 ? handoutRoom_ : 256;
        while (room < need) room *= 2;
        handout_.reset(new char[room]);
        handoutRoom_ = room;
    }
    char *header = handout_.get();
    char *definition = header + headerLength + 1;
    std::memcpy(header, lineStart + headerFirst, headerLength);
    header[headerLength] = '\0';
    std::memcpy(definition, definitionStart + definitionFirst, definitionLength);
    definition[definitionLength] = '\0';
    // A line break of a converted definition is handed out as one.
    if (currentDictionary()->isImage()) std::replace(definition, definition + definitionLength, kDefinitionBreak, '\n');
    ++handedOut_;
    const FoundHit hit{header, headerLength, definition, definitionLength, static_cast<uint32_t>(current_),
                       dictEncoding(), ahead};
    if (!hitReceiver_(hit)) receiverRefused_ = true;
}

void SearchContext::addRequire(const char *text, int area) {
    if (text == nullptr || text[0] == '\0') return;
    filters_.push_back(SearchFilter{true, text, searchAreaOf(area)});
    filtersPrepared_ = false;
}

void SearchContext::addExclude(const char *text, int area) {
    if (text == nullptr || text[0] == '\0') return;
    filters_.push_back(SearchFilter{false, text, searchAreaOf(area)});
    filtersPrepared_ = false;
}
