// One search through the engine, from the command line's options.
#include "cli/dictionary_search.h"

#include <sys/stat.h>

#include <utility>

#include "engine/dictionary/dictionary_choice.h"
#include "engine/dictionary/dictionary_folder.h"
#include "engine/dictionary/settings_file.h"
#include "engine/search/header_index_store.h"
#include "engine/text/text_encoding.h"

namespace {

// Follows symbolic links, so a link to a regular file passes. Read permission is not tested here;
// such a file goes on to the loader.
bool isRegularFile(const std::string &path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A missing setting and an empty one look the same to the callers, which then take their next
// choice.
std::string setting(const std::map<std::string, std::string> &settings, const char *name) {
    const auto found = settings.find(name);
    return found == settings.end() ? std::string() : found->second;
}

}  // namespace

namespace {

// An entry {path use title} of the program's dictionary list.
struct ListEntry {
    std::string path;
    bool use;
    std::string title;
    bool fromFolder = false;
};

// The program's list: DictList (an entry that cannot be read as such is left out, as the
// program would not use it either), else DictPath, else the shipped dictionary; then the
// dictionaries of the folders that DictList does not hold, in use.
std::vector<ListEntry> programList(const std::map<std::string, std::string> &settings, const std::string &dataDirectory) {
    std::vector<ListEntry> list;
    std::vector<std::string> entries, fields;
    if (SplitTclList(setting(settings, "DictList"), &entries)) {
        for (const std::string &entry : entries) {
            if (!SplitTclList(entry, &fields) || fields.size() != 3 || fields[0].empty()) continue;
            list.push_back({fields[0], fields[1] == "1", fields[2]});
        }
    }
    if (list.empty()) {
        std::string path = setting(settings, "DictPath");
        if (path.empty()) path = dataDirectory + "/dictiona.txt";
        list.push_back({path, true, ""});
    }
    for (const std::string &path : offeredDictionaries(dataDirectory)) {
        bool listed = false;
        for (const ListEntry &e : list) listed = listed || e.path == path;
        if (!listed) list.push_back({path, true, "", true});
    }
    return list;
}

}  // namespace

std::vector<ListedDictionary> ListDictionaries(const std::map<std::string, std::string> &settings,
                                               const std::string &dataDirectory) {
    std::vector<ListedDictionary> listed;
    for (const ListEntry &e : programList(settings, dataDirectory)) {
        ListedDictionary d{e.path, e.use, "", e.title, ""};
        DictionaryDescription description;
        if (!isRegularFile(e.path)) {
            d.problem = "not a readable file";
        } else if (describeDictionary(e.path, &description, &d.problem)) {
            d.format = description.format;
            if (d.title.empty()) d.title = description.title;
        }
        listed.push_back(d);
    }
    return listed;
}

SearchFiles ChooseSearchFiles(const SearchOptions &options,
                              const std::map<std::string, std::string> &settings,
                              const std::string &dataDirectory) {
    SearchFiles files;
    files.dictionaries = options.dictionaries;
    files.titles.assign(files.dictionaries.size(), "");
    files.fromFolder.assign(files.dictionaries.size(), false);
    if (files.dictionaries.empty()) {
        DictionaryChoice inUse =
            DictionariesInUse(setting(settings, "DictList"), setting(settings, "DictPath"), dataDirectory);
        files.dictionaries = std::move(inUse.paths);
        files.titles = std::move(inUse.titles);
        files.fromFolder.assign(files.dictionaries.size(), false);
        // Then the dictionaries of the folders that the list does not hold, in use, as the
        // program offers them.
        for (const ListEntry &e : programList(settings, dataDirectory)) {
            if (!e.fromFolder) continue;
            files.dictionaries.push_back(e.path);
            files.titles.push_back(e.title);
            files.fromFolder.push_back(e.fromFolder);
        }
    }
    files.table = options.table;
    if (files.table.empty() && options.kind == SearchKind::kPhonetic) {
        files.table = PhoneticTableInUse(setting(settings, "PhonTable"), dataDirectory);
    }
    if (files.table.empty() && options.kind == SearchKind::kApprox) files.table = ApproxTableInUse(dataDirectory);
    return files;
}

void TakeProgramSettings(const std::map<std::string, std::string> &settings,
                         SearchOptions *options) {
    const std::string order = setting(settings, "HitOrder");
    if (!options->orderGiven && (order == "best" || order == "file")) {
        options->bestOrder = order == "best";
    }
    const std::string vowels = setting(settings, "VowelsTogether");
    if (!options->vowelsGiven && (vowels == "1" || vowels == "0")) {
        options->vowelsTogether = vowels == "1";
    }
}

bool DictionarySearch::prepare(const SearchOptions &options, const SearchFiles &files,
                               std::string *error, std::vector<std::string> *warnings) {
    if (files.dictionaries.empty()) {
        *error = "no dictionary is in use (the settings' dictionary list keeps every one unused)";
        return false;
    }
    std::vector<std::string> paths = files.dictionaries, titles = files.titles;
    std::vector<bool> fromFolder = files.fromFolder;
    fromFolder.resize(paths.size(), false);
    // A dictionary of a folder that cannot be used is left out; any other ends the search.
    auto leaveOut = [&](size_t i, const std::string &message) {
        if (!fromFolder[i]) {
            *error = message;
            return false;
        }
        if (warnings != nullptr) warnings->push_back(message + "; left out");
        paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
        titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(i));
        fromFolder.erase(fromFolder.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    };
    // The loaders stat and open the path themselves; a directory or a FIFO is refused by
    // them too, but here before it could block.
    for (size_t i = 0; i < paths.size();) {
        if (isRegularFile(paths[i])) {
            ++i;
        } else if (!leaveOut(i, "cannot open dictionary '" + paths[i] + "': not a readable file")) {
            return false;
        }
    }
    if (paths.empty()) {
        *error = "no dictionary can be read";
        return false;
    }
    // An approximate or phonetic search reads the converted headers (and how each
    // dictionary is read) that an earlier one kept in the user's cache folder, and keeps
    // what it builds there for the next.
    if (options.kind != SearchKind::kPlain && !options.noCache)
        context_.adjustTuning([](SearchTuning &t) { t.headerIndexDirectory = HeaderIndexStore::userDirectory(); });
    size_t failed = 0;
    while (const char *message = context_.loadDictionaries(paths, &failed)) {
        if (!leaveOut(failed, "cannot open dictionary '" + paths[failed] + "': " + message)) return false;
        if (paths.empty()) {
            *error = "no dictionary can be read";
            return false;
        }
    }
    context_.setTitles(titles);
    context_.setHitOrder(options.bestOrder ? HitOrder::kBest : HitOrder::kFile);
    context_.setVowelsTogether(options.vowelsTogether);
    if (options.kind == SearchKind::kPlain) return true;
    const bool phonetic = options.kind == SearchKind::kPhonetic;
    const char *what = phonetic ? "phonetic table" : "approximation table";
    if (!isRegularFile(files.table)) {
        *error = std::string("cannot load ") + what + " '" + files.table + "': not a readable file";
        return false;
    }
    const char *message = phonetic ? context_.loadPhoneticTable(files.table.c_str())
                                   : context_.loadApproxTable(files.table.c_str());
    if (message != nullptr) {
        *error = std::string("cannot load ") + what + " '" + files.table + "': " + message;
        return false;
    }
    return true;
}

bool DictionarySearch::run(const SearchOptions &options, int32_t *count, std::string *error) {
    SearchRequest request;
    request.kind = options.kind;
    request.area = static_cast<SearchArea>(options.area);
    request.key = options.query;
    for (const std::string &text : options.required) request.filters.push_back({true, text, kAreaAnywhere});
    for (const std::string &text : options.excluded) request.filters.push_back({false, text, kAreaAnywhere});
    request.limit = options.countOnly ? 0 : options.maxHits >= 0 ? options.maxHits : INT32_MAX;
    const SearchResult result = runSearch(context_, request);
    switch (result.error) {
    case SearchError::kNone:
        *count = result.count;
        return true;
    case SearchError::kNoTable: *error = "no rule table loaded"; break;
    case SearchError::kNoKey: *error = "improper input '" + options.query + "': it gives no search key"; break;
    case SearchError::kBadInput: {
        const size_t p = result.inputPosition;
        *error = "improper input '" + options.query + "': cannot read '" +
                 options.query.substr(p < options.query.size() ? p : options.query.size()) + "' as phonetics";
        break;
    }
    default: *error = searchFailureMessage(result); break;
    }
    return false;
}

void DictionarySearch::forEachHit(const std::function<bool(const PrintableHit &)> &emit) {
    // The program's display highlights by the same rule.
    const HitHighlighter &highlighter = context_.hits().highlighter();
    // As in the program's display and export: with several dictionaries, each one's
    // hits come after its name.
    const std::vector<std::string> &names = context_.hitSourceNames();
    int64_t shownSource = -1;
    for (size_t i = 0; i < context_.hits().size(); ++i) {
        const Hit &found = context_.hits()[i];
        const char *heading = nullptr;
        if (names.size() > 1 && found.source != shownSource) {
            shownSource = found.source;
            heading = found.source < names.size() ? names[found.source].c_str() : "";
        }
        PrintableHit hit{heading, found.header, found.headerLength, {}, found.definition, found.definitionLength, {},
                         false};
        // The span is worked out only where it is printed.
        markHit(highlighter, found.encoding, marksWanted && highlighter.marksSpan() ? context_.hitSpan(i) : HeaderSpan(),
                &hit);
        if (!emit(hit)) break;
    }
}

void DictionarySearch::emitWhileSearching(const std::function<bool(const PrintableHit &)> &emit) {
    context_.setHitReceiver([this, emit](const FoundHit &found) {
        const std::vector<std::string> &names = context_.hitSourceNames();
        PrintableHit &hit = streamed_;
        hit.heading = nullptr;
        if (names.size() > 1 && found.source != streamedSource_) {
            streamedSource_ = found.source;
            hit.heading = found.source < names.size() ? names[found.source].c_str() : "";
        }
        hit.header = found.header;
        hit.headerLength = found.headerLength;
        hit.definition = found.definition;
        hit.definitionLength = found.definitionLength;
        hit.ahead = found.ahead;
        // The search set the hit list's highlighter before it handed out anything.
        const HitHighlighter &highlighter = context_.hits().highlighter();
        markHit(highlighter, found.encoding,
                marksWanted && highlighter.marksSpan() ? context_.foundHitSpan(found) : HeaderSpan(), &hit, true);
        return emit(hit);
    });
}

void DictionarySearch::markHit(const HitHighlighter &highlighter, TextEncoding encoding, HeaderSpan span,
                               PrintableHit *hit, bool onePiece) const {
    if (!marksWanted) {
        hit->headerMarks.marks.clear();
        hit->definitionMarks.marks.clear();
        // A hit handed out holds its header, a NUL and its definition in one piece: both
        // read as UTF-8 when the piece does (NUL is no part of any sequence), as most hits
        // do; the one test is cheaper than two.
        if (onePiece && isWellFormedUtf8(hit->header, hit->headerLength + 1 + hit->definitionLength)) {
            hit->headerMarks.utf8 = hit->definitionMarks.utf8 = true;
            return;
        }
        hit->headerMarks.utf8 = isWellFormedUtf8(hit->header, hit->headerLength);
        hit->definitionMarks.utf8 = isWellFormedUtf8(hit->definition, hit->definitionLength);
        return;
    }
    highlighter.header(hit->header, hit->headerLength, encoding, span, &hit->headerMarks);
    highlighter.definition(hit->definition, hit->definitionLength, encoding, &hit->definitionMarks);
}
