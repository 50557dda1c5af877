// pellix-search's command-line parser.
#include "cli/search_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/text/unicode_text.h"
#include "engine/tibetan/searched_text.h"

namespace {

// Turns the command line into a SearchOptions value, then rewrites its texts into the form the
// engine searches. ParseSearchOptions runs a Reader over the words: run() tells operands from
// options, longOption and shortOptions fill the fields, and the tables below map the words of a
// choice to numbers. Mistakes go through fail(), which leaves the first one in action and error,
// so callers must look at action before using the other fields. ReadSearchedTexts is a separate
// later step that changes the query and the -r and -x texts in place.
struct Name {
    const char *word;
    int value;
};

const Name kKinds[] = {{"plain", static_cast<int>(SearchKind::kPlain)},
                       {"approx", static_cast<int>(SearchKind::kApprox)},
                       {"phonetic", static_cast<int>(SearchKind::kPhonetic)}};
const Name kAreas[] = {{"header", kAreaHeader},
                       {"start", kAreaStart},
                       {"definition", kAreaDefinition},
                       {"anywhere", kAreaAnywhere}};
// The numbers here and in kVowels are truth values: longOption compares them with 0 to get a bool,
// so one table type serves both flags and enums.
const Name kOrders[] = {{"file", 0}, {"best", 1}};
const Name kVowels[] = {{"strict", 0}, {"together", 1}};
const Name kColors[] = {{"auto", static_cast<int>(ColorChoice::kAuto)},
                        {"always", static_cast<int>(ColorChoice::kAlways)},
                        {"never", static_cast<int>(ColorChoice::kNever)}};

// The array length N is deduced, so a table can grow without a count to keep in step. Words match
// whole and in their exact case. When none matches, *value is left alone, and the caller goes on
// with the number it put there first.
template <size_t N>
bool lookUp(const Name (&names)[N], const std::string &word, int *value) {
    for (const Name &n : names) {
        if (word == n.word) {
            *value = n.value;
            return true;
        }
    }
    return false;
}

// A non-negative decimal number that fits in 32 bits.
bool parseCount(const std::string &text, int32_t *value) {
    // Checked before the conversion because strtoull itself accepts leading blanks and a sign:
    // "-1" would come back as a huge positive number instead of a mistake.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    const unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    // Two limits: errno catches what does not fit in unsigned long long, the comparison what does
    // not fit in int32_t. 2147483647 passes, 2147483648 is refused.
    if (errno != 0 || n > static_cast<unsigned long long>(INT32_MAX)) return false;
    *value = static_cast<int32_t>(n);
    return true;
}

// Walks the words, handing out option values; records the first mistake.
class Reader {
public:
    Reader(int argc, const char *const argv[], SearchOptions *options)
        : argc_(argc), argv_(argv), options_(options) {}

    // A mistake also replaces kHelp, kVersion or kList, so "--help --bogus" is a usage error.
    // Later mistakes are dropped, since one error often brings on others.
    void fail(const std::string &message) {
        if (options_->action != SearchOptions::kUsageError) {
            options_->action = SearchOptions::kUsageError;
            options_->error = message;
        }
    }

    // The value of option `name` whose word is argv[*i]: what follows `attached` in the
    // same word when not empty, else the next word. False (and a mistake) when missing.
    bool value(int *i, const char *attached, const char *name, std::string *out) {
        // With "-n5" the caller passes "5" and *i stays; with "-n 5" it passes the empty end of
        // the word, and the next word is taken and *i moved past it, so that run() does not read
        // it again. The next word is taken whatever it looks like: "-x -c" excludes the text "-c".
        if (attached != nullptr && *attached != '\0') {
            *out = attached;
            return true;
        }
        if (*i + 1 >= argc_) {
            fail(std::string("option ") + name + " needs a value");
            return false;
        }
        *out = argv_[++*i];
        return true;
    }

    // The value of the long option `name` (--name=VALUE or --name VALUE); an empty
    // attached value is a mistake of its own.
    bool longValue(int *i, const char *attached, const char *name, std::string *out) {
        // "--table=" arrives as an empty string and "--table" as null. value() treats both as
        // nothing attached, so without this test "--table= QUERY" would take the query as the file
        // name.
        if (attached != nullptr && *attached == '\0') {
            fail(std::string("option ") + name + " needs a value");
            return false;
        }
        return value(i, attached, name, out);
    }

    void run() {
        std::vector<std::string> operands;
        bool optionsEnded = false;
        for (int i = 1; i < argc_; i++) {
            const char *arg = argv_[i];
            // A lone "-" and an empty word count as operands, not options. The test of arg[0]
            // comes first, so arg[1] is read only when the word has at least one character.
            if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
                operands.push_back(arg);
            } else if (std::strcmp(arg, "--") == 0) {
                optionsEnded = true;
            } else if (arg[1] == '-') {
                longOption(&i, arg);
            } else {
                shortOptions(&i, arg);
            }
        }
        // Help, version and list need no query, and whatever operands they were given are ignored.
        // After a mistake there is nothing more to check, as the first message stands.
        if (options_->action != SearchOptions::kSearch) return;
        if (options_->split) refuseBesideSplit();
        // Asked again because refuseBesideSplit may just have recorded a mistake; the query is
        // then left unset.
        if (options_->action != SearchOptions::kSearch) return;
        if (operands.empty()) {
            fail(options_->split ? "no text given to split" : "no query given");
        } else if (operands.size() > 1) {
            // The second operand is named because it is the first word too many: for the words bla
            // ma unquoted, the message shows 'ma'.
            fail(std::string(options_->split ? "more than one text given ('" : "more than one query given ('") +
                 operands[1] + (options_->split ? "'); quote a text of several words" : "'); quote a query of several words"));
        } else {
            options_->query = operands[0];
        }
    }

private:
    // The options of a search that a split has no use for are mistakes beside --split.
    void refuseBesideSplit() {
        // A fresh SearchOptions supplies the defaults to compare with, so they are written only in
        // the header. What is compared is the value, not whether the option was typed. For -n the
        // two agree, since parseCount never yields the default -1. Only the first option found in
        // this order is named.
        const SearchOptions defaults;
        const char *other = options_->countOnly                   ? "-c"
                            : options_->kind != defaults.kind     ? "-k"
                            : options_->area != defaults.area     ? "-a"
                            : !options_->required.empty()         ? "-r"
                            : !options_->excluded.empty()         ? "-x"
                            : options_->maxHits != defaults.maxHits ? "-n"
                            : !options_->table.empty()            ? "--table"
                                                                  : nullptr;
        if (other != nullptr) fail(std::string("option ") + other + " cannot be used with --split");
    }

    // Takes the result of lookUp, so a call site can look up and report in one line. It does not
    // stop the caller, which stores its starting number all the same; the usage error recorded
    // here keeps that number from being used.
    void choose(bool found, const char *what, const std::string &word) {
        if (!found) fail(std::string("unknown ") + what + " '" + word + "'");
    }

    void longOption(int *i, const char *arg) {
        const char *equals = std::strchr(arg, '=');
        // The name ends at the first '=', so a value may itself hold one: "--table=a=b" gives the
        // file "a=b".
        const std::string name = equals ? std::string(arg, static_cast<size_t>(equals - arg)) : arg;
        const char *attached = equals ? equals + 1 : nullptr;
        std::string v;
        if (name == "--help" && !equals) {
            // Set only while the action is still kSearch: of --help, --version and --list the
            // first one given wins, and none of them hides an earlier mistake.
            if (options_->action == SearchOptions::kSearch) options_->action = SearchOptions::kHelp;
        } else if (name == "--version" && !equals) {
            if (options_->action == SearchOptions::kSearch) options_->action = SearchOptions::kVersion;
        } else if (name == "--split" && !equals) {
            options_->split = true;
        } else if (name == "--list" && !equals) {
            if (options_->action == SearchOptions::kSearch) options_->action = SearchOptions::kList;
        } else if (name == "--table") {
            if (longValue(i, attached, "--table", &v)) options_->table = v;
        } else if (name == "--order") {
            int best = 0;
            if (longValue(i, attached, "--order", &v)) {
                choose(lookUp(kOrders, v, &best), "order", v);
                options_->bestOrder = best != 0;
                // Records that the user chose, even when the choice equals the default, so that
                // the settings file can be told apart from the command line (see orderGiven).
                options_->orderGiven = true;
            }
        } else if (name == "--vowels") {
            int together = 0;
            if (longValue(i, attached, "--vowels", &v)) {
                choose(lookUp(kVowels, v, &together), "vowels choice", v);
                options_->vowelsTogether = together != 0;
                options_->vowelsGiven = true;
            }
        } else if (name == "--tibetan" && !equals) {
            options_->tibetan = true;
        } else if (name == "--no-cache" && !equals) {
            options_->noCache = true;
        } else if (name == "--color" || name == "--colour") {
            // Never takes the next word: "--color QUERY" must not eat the query.
            int c = static_cast<int>(ColorChoice::kAuto);
            // Without "=" the choice is auto, which also undoes an earlier --color=always. The
            // test of equals also keeps a null attached from being made into a std::string.
            if (equals) choose(lookUp(kColors, attached, &c), "colour choice", attached);
            options_->color = static_cast<ColorChoice>(c);
        } else {
            fail(std::string("unknown option '") + arg + "'");
        }
    }

    // One word of short options: flags may be grouped (-c), an option with a value takes
    // the rest of the word or the next word.
    void shortOptions(int *i, const char *arg) {
        // Goes letter by letter through the word: in "-cn5" the c sets its flag and goes on, then
        // n takes "5" and ends the word.
        for (const char *p = arg + 1; *p != '\0'; p++) {
            const char letter = *p;
            const char name[3] = {'-', letter, '\0'};
            std::string v;
            int n = 0;
            switch (letter) {
            case 'c':
                options_->countOnly = true;
                // Inside the switch this continues the for loop with the next letter, whereas
                // break leads on to the reading of a value below.
                continue;
            case 'h':
                if (options_->action == SearchOptions::kSearch) options_->action = SearchOptions::kHelp;
                continue;
            case 'k':
            case 'a':
            case 'r':
            case 'x':
            case 'n':
            case 'd':
                break;
            default:
                fail(std::string("unknown option '-") + letter + "'");
                return;
            }
            // p + 1 is the rest of the word, an empty string after the last letter, which makes
            // value() turn to the next word. This one call serves the six letters that take a
            // value; a new one must be added to both switches.
            if (!value(i, p + 1, name, &v)) return;
            switch (letter) {
            case 'k':
                choose(lookUp(kKinds, v, &n), "search kind", v);
                options_->kind = static_cast<SearchKind>(n);
                break;
            case 'a':
                choose(lookUp(kAreas, v, &n), "search area", v);
                options_->area = n;
                break;
            case 'r':
                options_->required.push_back(v);
                break;
            case 'x':
                options_->excluded.push_back(v);
                break;
            case 'n':
                // A failed parse leaves maxHits as it was. Zero is accepted, and a repeated -n
                // replaces the earlier number, while -r, -x and -d collect theirs.
                if (!parseCount(v, &options_->maxHits)) fail("bad number for -n: '" + v + "'");
                break;
            case 'd':
                options_->dictionaries.push_back(v);
                break;
            }
            return;  // the value took the rest of the word
        }
    }

    int argc_;
    const char *const *argv_;
    SearchOptions *options_;
};

}  // namespace

namespace {

// One text in the form that is searched; false with a message when it cannot be.
bool readSearched(std::string *text, bool keepTibetan, const char *what, std::string *error) {
    // The text is replaced only on success; on a failure it keeps what the user typed.
    const tibetan::SearchedText searched = tibetan::searchedText(*text);
    if (!searched.ok) {
        std::vector<char32_t> codes;
        size_t bad = 0;
        tibetan::decodeUtf8(*text, &codes, &bad);
        // The error index is used as an index into the decoded characters, not the bytes, so the
        // text is decoded again to find the character to name. An index past the end gives
        // character 0 instead of a read outside the vector.
        const char32_t c = searched.errorIndex < codes.size() ? codes[searched.errorIndex] : 0;
        *error = std::string("improper input: ") + what + " holds " +
                 tibetan::describeCharacter(c, true) + " at position " +
                 std::to_string(searched.errorIndex) + ", which has no Wylie letter";
        return false;
    }
    *text = keepTibetan ? searched.cleaned : searched.wylie;
    return true;
}

}  // namespace

// Stops at the first text that cannot be read. Those before it have then already been rewritten,
// so after false the options should not be searched with.
bool ReadSearchedTexts(SearchOptions *options, std::string *error) {
    if (!readSearched(&options->query, options->kind == SearchKind::kPhonetic, "the query", error)) {
        return false;
    }
    for (std::string &text : options->required) {
        if (!readSearched(&text, false, "-r", error)) return false;
    }
    for (std::string &text : options->excluded) {
        if (!readSearched(&text, false, "-x", error)) return false;
    }
    return true;
}

// The Reader holds only a pointer to options, and the texts are copied into strings, so the result
// does not depend on argv afterwards.
SearchOptions ParseSearchOptions(int argc, const char *const argv[]) {
    SearchOptions options;
    Reader(argc, argv, &options).run();
    return options;
}

// Ends without a newline, because both the help and the usage error message add their own.
const char kSearchSynopsis[] =
    "Usage: pellix-search [OPTION]... QUERY\n   or: pellix-search [-d DICTIONARY]... --split TEXT\n   or: pellix-search --list";

void PrintSearchUsage(std::FILE *out) {
    std::fprintf(out, "%s\n", kSearchSynopsis);
    // Written with fputs, so a percent sign in the text would need no doubling. The defaults it
    // names are set elsewhere, as in SearchOptions, and must be changed here along with them.
    std::fputs(
        "Search a Tibetan-English dictionary; print each hit as 'header - definition'.\n"
        "\n"
        "  -k KIND        how QUERY is read: plain (text, the default), approx (approximate\n"
        "                 Wylie syllables) or phonetic (as it sounds)\n"
        "  -a AREA        where QUERY must occur: header (the default), start (at the start\n"
        "                 of the entry), definition or anywhere\n"
        "  -r TEXT        only entries that also hold TEXT anywhere (may be repeated)\n"
        "  -x TEXT        no entry that holds TEXT anywhere (may be repeated)\n"
        "  -n MAX         print at most MAX hits\n"
        "  -c             print only the number of hits\n"
        "  -d DICTIONARY  search this dictionary file (may be repeated: the files are\n"
        "                 searched in that order, each one's hits after a line\n"
        "                 '# FILE NAME')\n"
        "  --table FILE   the rule table of an approx or phonetic search\n"
        "  --order=ORDER  best (entries whose header is QUERY first, then those that\n"
        "                 begin with it, the closest spelling first) or file (the order\n"
        "                 of the file)\n"
        "  --vowels=HOW   together (an approx search also finds, after the others,\n"
        "                 entries that match with o and u, b and p, d and t, g and k\n"
        "                 as one) or strict\n"
        "  --color=WHEN   highlight matches: auto (when writing to a terminal, the default),\n"
        "                 always or never\n"
        "  --split        read QUERY as a Tibetan text (script or Wylie) and print its\n"
        "                 words, one a line: Wylie, TAB, word, particle or unknown,\n"
        "                 TAB, the first definition the dictionaries give (or nothing)\n"
        "  --tibetan      print each header followed by its Tibetan script\n"
        "  --no-cache     an approx or phonetic search neither reads nor writes the\n"
        "                 converted headers kept in ~/.cache/pellix\n"
        "  --list         list the dictionaries: those of Pellix's list and those in the\n"
        "                 dictionaries folders, each with whether it is searched by\n"
        "                 default, its format and its title; then exit\n"
        "  --help         show this help and exit\n"
        "  --version      show the version and exit\n"
        "\n"
        "QUERY and the -r and -x texts may be Tibetan script, pasted as it comes: it is\n"
        "searched as Wylie.\n"
        "Case is ignored. The dictionaries, the phonetic table, the order and the vowels\n"
        "default to those of Pellix's settings file (~/.pellix11 when it exists, else\n"
        "$XDG_CONFIG_HOME/pellix/settings), else to the program's: the dictionary that\n"
        "comes with Pellix, best first, o and u together.\n"
        "Exit status: 0 when something matched, 1 when nothing did, 2 on an error.\n",
        out);
}
