// runSearch: one whole search through the search context.
#include "engine/search/search_request.h"

#include "engine/search/search_context.h"

int32_t SearchResult::code() const {
    switch (error) {
    case SearchError::kNone: return count;
    case SearchError::kNoTable: return -999;
    case SearchError::kNoKey: return -1;
    // Turns the byte position back into the negative code that runSearch decoded: position 4 gives
    // -5.
    case SearchError::kBadInput: return -1 - static_cast<int32_t>(inputPosition);
    default: return 0;
    }
}

// An empty string does not mean success: kNoTable, kNoKey and kBadInput give one too, so callers
// test error first.
std::string searchFailureMessage(const SearchResult &result) {
    switch (result.error) {
    case SearchError::kNoDictionary: return "dictionary non initialised";
    case SearchError::kDictionaryChanged: return result.failureMessage;
    case SearchError::kStopped: return "search stopped";
    default: return "";
    }
}

SearchResult runSearch(SearchContext &context, const SearchRequest &request) {
    SearchResult result;
    // The reset comes before the settings and filters because it empties the filter list; filters
    // added earlier would be lost.
    if (!context.reset()) {
        result.error = SearchError::kNoDictionary;
        return result;
    }
    // These tests ask whether a value is present, not what it is, so a limit of 0 or a
    // vowelsTogether of false is still applied.
    if (request.limit) context.setHitLimit(*request.limit);
    if (request.order) context.setHitOrder(*request.order);
    if (request.vowelsTogether) context.setVowelsTogether(*request.vowelsTogether);
    for (const SearchFilter &filter : request.filters) {
        if (filter.require) {
            context.addRequire(filter.text.c_str(), filter.area);
        } else {
            context.addExclude(filter.text.c_str(), filter.area);
        }
    }
    const char *key = request.key.c_str();
    int32_t code;
    switch (request.kind) {
    case SearchKind::kPlain: code = context.searchText(key, request.area); break;
    case SearchKind::kApprox: code = context.approxSearch(key, request.area); break;
    default: code = context.phoneticSearch(key, request.area); break;
    }
    // A failure is looked for before code is read, so a search cut short never reports its return
    // value as a count. An empty failure path marks a stop rather than a changed dictionary.
    if (context.searchFailure() != nullptr) {
        result.error = context.searchFailurePath().empty() ? SearchError::kStopped : SearchError::kDictionaryChanged;
        result.failurePath = context.searchFailurePath();
        result.failureMessage = context.searchFailure();
        return result;
    }
    if (code == -999) {
        result.error = SearchError::kNoTable;
    } else if (code == -1) {
        result.error = SearchError::kNoKey;
    } else if (code < 0) {
        result.error = SearchError::kBadInput;
        // -999 and -1 are already taken above, so code is at most -2 here and the position at
        // least 1: -5 gives byte 4.
        result.inputPosition = static_cast<size_t>(-1 - static_cast<int64_t>(code));
    } else {
        result.count = code;
        result.nearCount = context.nearMatchCount();
        if (request.kind == SearchKind::kApprox) result.searched = context.approxSearched();
    }
    return result;
}
