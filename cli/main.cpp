// pellix-search: Pellix's search engine as a terminal command. Reads the command line
// (search_options), chooses the files (dictionary_search: ChooseSearchFiles), decides the
// hits (DictionarySearch) and prints them (HitPrinter). Exit status as grep's: 0 when
// something matched, 1 when nothing did, 2 on an error (message on standard error).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "cli/closed_output.h"
#include "cli/dictionary_search.h"
#include "cli/hit_printer.h"
#include "cli/search_options.h"
#include "engine/dictionary/settings_file.h"
#include "cli/text_split.h"
#include "common/program_location.h"

#ifndef PELLIX_VERSION
#define PELLIX_VERSION "unknown"
#endif

namespace {

const int kMatched = 0;
const int kNoMatch = 1;
const int kTrouble = 2;
// The chunks of a scan while hits are printed to a pipe: between two, whether the reader
// is still there is asked (16 MB take a few milliseconds; the question costs microseconds).
const uint32_t kChunkWhilePrinting = 16u << 20;

int fail(const std::string &message) {
    std::fprintf(stderr, "pellix-search: %s\n", message.c_str());
    return kTrouble;
}

bool wantColour(ColorChoice choice, int fd) {
    if (choice != ColorChoice::kAuto) return choice == ColorChoice::kAlways;
    const char *noColour = std::getenv("NO_COLOR");
    const char *term = std::getenv("TERM");
    return isatty(fd) && !(noColour && *noColour) && !(term && std::strcmp(term, "dumb") == 0);
}

// Standard output carries the hits only (the engine's trace lines are off), in large
// pieces.
void bufferStandardOutput() {
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

// Writes out what is buffered soon after a hit that came while the rest of its dictionary
// is still being scanned: at once for the first, then at most once a clock tick (a few
// milliseconds), so that a long run of such hits costs few writes. A reader sees them
// without waiting for the scan, and a closed pipe ends the search at the next write.
class PromptWriter {
public:
    explicit PromptWriter(std::FILE *out) : out_(out) {}
    void soon() {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        if (now.tv_sec == last_.tv_sec && now.tv_nsec == last_.tv_nsec) return;
        last_ = now;
        std::fflush(out_);
    }

private:
    std::FILE *out_;
    struct timespec last_ = {-1, 0};
};

int finish(std::FILE *out, int status) {
    if (std::fflush(out) != 0 || std::ferror(out)) return fail("cannot write the output");
    return status;
}

// --list: one line per dictionary, "yes" or "no" (whether a search without -d reads it),
// its format, its title and its path, separated by TABs (control characters escaped);
// one that cannot be read says why in the place of its format and title.
int listDictionaries(const std::map<std::string, std::string> &settings, const std::string &dataDirectory) {
    HitPrinter printer(stdout, false);
    for (const ListedDictionary &d : ListDictionaries(settings, dataDirectory)) {
        const std::string line = std::string(d.searched ? "yes" : "no") + "\t" +
                                 (d.format.empty() ? "cannot be read: " + d.problem : d.format + "\t" + d.title) +
                                 "\t" + d.path;
        printer.plain(line.c_str(), line.size());
    }
    return finish(stdout, 0);
}

}  // namespace

int main(int argc, char *argv[]) {
    SearchOptions options = ParseSearchOptions(argc, argv);
    switch (options.action) {
    case SearchOptions::kHelp:
        PrintSearchUsage(stdout);
        return std::fflush(stdout) == 0 ? 0 : kTrouble;
    case SearchOptions::kVersion:
        std::printf("pellix-search %s\n", PELLIX_VERSION);
        return std::fflush(stdout) == 0 ? 0 : kTrouble;
    case SearchOptions::kUsageError:
        std::fprintf(stderr, "pellix-search: %s\n%s\nTry 'pellix-search --help' for more.\n",
                     options.error.c_str(), kSearchSynopsis);
        return kTrouble;
    case SearchOptions::kSearch:
    case SearchOptions::kList:
        break;
    }
    {
        std::string improper;
        if (!ReadSearchedTexts(&options, &improper)) return fail(improper);
    }

    std::string dataDirectory = ProgramDataDirectory(argv[0]);
    if (dataDirectory.empty()) dataDirectory = "lib";
    const std::string settingsPath = UserSettingsPath();
    const auto settings = settingsPath.empty() ? std::map<std::string, std::string>()
                                               : ReadSettingsFile(settingsPath);
    if (options.action == SearchOptions::kList) return listDictionaries(settings, dataDirectory);
    TakeProgramSettings(settings, &options);
    const SearchFiles files = ChooseSearchFiles(options, settings, dataDirectory);

    bufferStandardOutput();
    std::FILE *out = stdout;

    // Never destroyed (kept where a leak checker sees it): the process ends right after the
    // search, and the kernel takes the mapping and the memory back faster than unmapping and
    // freeing them one by one would.
    static DictionarySearch *const kept = new DictionarySearch;
    DictionarySearch &search = *kept;
    std::string error;
    std::vector<std::string> warnings;
    const bool prepared = search.prepare(options, files, &error, &warnings);
    for (const std::string &warning : warnings) std::fprintf(stderr, "pellix-search: %s\n", warning.c_str());
    if (!prepared) return fail(error);
    if (options.split) {
        bool found = false;
        if (!PrintTextSplit(search.context(), options.query, out, &found, &error)) return fail(error);
        return finish(out, found ? kMatched : kNoMatch);
    }
    const bool colour = wantColour(options.color, fileno(out));
    HitPrinter printer(out, colour, options.tibetan);
    search.marksWanted = colour;  // without colour the printer looks at no highlight
    PromptWriter prompt(out);
    const auto print = [&](const PrintableHit &hit) {
        if (hit.heading != nullptr) printer.heading(hit.heading);
        printer.print(hit.header, hit.headerLength, hit.headerMarks, hit.definition, hit.definitionLength,
                      hit.definitionMarks);
        if (hit.ahead && options.bestOrder) prompt.soon();
        return !ferror_unlocked(out);
    };
    // In file order each hit is printed as it is found: the first ones appear at once, a
    // closed pipe ends the search (by SIGPIPE, or by the write error when that is ignored),
    // and no hit is kept in memory. In best order without -n so are each dictionary's
    // whole-header hits spelt as typed, which come first (written out at once, as the rest
    // of the dictionary may take a while); of the others only where each lies is kept
    // until the dictionary is scanned. Hits recorded all the same (best order with -n) are
    // printed after the search.
    // A reader that goes away (| head) ends the search by SIGPIPE at the next write. Between
    // two chunks of the scan it is also asked whether it is still there: once it is gone,
    // a search that holds unwritten output or noted hits, or that finds one more hit, ends
    // at once, as it would at that write (with SIGPIPE ignored, the write error follows as
    // before); one that would write nothing more ends as before.
    bool readerGone = false;
    if (!options.countOnly && outputCanClose(fileno(out))) {
        search.context().adjustTuning([](SearchTuning &t) { t.scanChunkBytes = kChunkWhilePrinting; });
        search.context().setProgress(
            [&](double) {
                if (readerGone || !outputClosed(fileno(out))) return;
                readerGone = true;
                if (__fpending(out) > 0 || search.context().handsOutLater()) raise(SIGPIPE);
            },
            0);
    }
    if (!options.countOnly) {
        search.emitWhileSearching([&](const PrintableHit &hit) {
            if (readerGone) raise(SIGPIPE);
            return print(hit);
        });
    }
    int32_t count = 0;
    if (!search.run(options, &count, &error)) return fail(error);

    if (options.countOnly) {
        std::fprintf(out, "%d\n", static_cast<int>(count));
    } else {
        search.forEachHit(print);
    }
    return finish(out, count > 0 ? kMatched : kNoMatch);
}
