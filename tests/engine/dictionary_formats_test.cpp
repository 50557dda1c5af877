// The dictionary formats: the same entries written as Pellix's own line file, as pipe and
// tab files, as StarDict and dictd dictionaries (plain and dictzip'ed), with Wylie or
// Tibetan-script headers, give the same hits for every kind of input and area; titles come
// from the files; bad input is refused with a message and leaves the other dictionaries
// loaded.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dictionary_writers.h"
#include "engine/dictionary/line_format.h"
#include "engine/dictionary/dictzip.h"
#include "engine/tibetan/tibetan_script.h"
#include "engine_test_support.h"

namespace {

using dictionary_writers::Entry;
namespace w = dictionary_writers;

// Other tests rely on the order and number of these ten entries. Entry 0 is the target of the
// synonyms, the first six hold no "sems" (so a search for it finds only entries 6 and 7), and the
// .ifo cases write wordcounts of 10 and 11 against them. Some definitions hold line breaks, and
// one holds " - ", which must not be taken for a second separator.
const std::vector<Entry> kEntries = {
    {"bla ma", "spiritual teacher; guru\nthe second line of it"},
    {"bla ma'i rnal 'byor", "guru yoga"},
    {"sangs rgyas", "buddha, the awakened one"},
    {"sangs rgyas kyi zhing", "buddha field - pure land"},
    {"rin po che", "precious one; jewel\nalso a title of lamas"},
    {"rdo rje", "vajra; diamond"},
    {"sems", "mind"},
    {"sems can", "sentient being, one with a mind"},
    {"bkra shis bde legs", "good fortune and happiness, a greeting"},
    {"chos", "dharma\nphenomenon\nteaching"},
};

// One search: its kind ('W' plain, 'A' approximate, 'P' phonetic), input and area.
struct Query {
    // hitsOf treats a kind other than 'W' or 'A' as phonetic, so a mistyped letter would not be
    // noticed there.
    char kind;
    const char *input;
    int area;
};

// Each query has to find something in kEntries, or the comparison of the formats stops at it. "-
// pure" looks for a dash that belongs to the definition of "sangs rgyas kyi zhing", beside the
// dash that separates header and definition in Pellix's own format.
const Query kQueries[] = {
    {'W', "bla ma", kAreaAnywhere}, {'W', "bla ma", kAreaStart},      {'W', "bla ma", kAreaHeader},
    {'W', "guru", kAreaDefinition}, {'W', "mind", kAreaAnywhere},   {'W', "mind", kAreaDefinition},
    {'W', "sems", kAreaHeader},     {'W', "guru the", kAreaDefinition}, {'W', "line", kAreaAnywhere},
    {'W', "- pure", kAreaDefinition}, {'W', "sangs", kAreaStart},     {'A', "sangs gyas", kAreaHeader},
    {'A', "bla ma", kAreaStart},    {'A', "rin po ce", kAreaHeader},   {'A', "sem", kAreaAnywhere},
    {'P', "rinpoche", kAreaHeader}, {'P', "lama", kAreaStart},        {'P', "tashi delek", kAreaHeader},
    {'P', "dorje", kAreaAnywhere},  {'P', "sangye", kAreaHeader},
};

// The hits of query in the dictionary at path, as "header|definition" lines after the count.
std::string hitsOf(const std::string &path, const Query &q) {
    // A new context for each query keeps the hits and any state of one search from reaching the
    // next.
    SearchContext context;
    context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    const char *message = context.loadDictionary(path.c_str());
    // The refusal is returned as text in place of the hits, so a format that fails to load shows
    // its message in the failed comparison.
    if (message != nullptr) return std::string("refused: ") + message;
    EXPECT_EQ(context.loadApproxTable((std::string(PELLIX_LIB_DIR) + "/wylieapp.tbl").c_str()), nullptr);
    EXPECT_EQ(context.loadPhoneticTable((std::string(PELLIX_LIB_DIR) + "/peloose.pho").c_str()), nullptr);
    // The count is taken from the search's return value and the lines from hits(), so the
    // resulting text shows when the two disagree.
    int32_t count = q.kind == 'W'   ? context.searchText(q.input, q.area)
                    : q.kind == 'A' ? context.approxSearch(q.input, q.area)
                                    : context.phoneticSearch(q.input, q.area);
    std::string all = std::to_string(count) + "\n";
    for (const Hit &h : context.hits())
        all += std::string(h.header, h.headerLength) + "|" + std::string(h.definition, h.definitionLength) + "\n";
    return all;
}

// The entries with their headers in Tibetan script, each ending in a tsheg or a shad.
std::vector<Entry> inTibetanScript(const std::vector<Entry> &entries) {
    std::vector<Entry> converted;
    // Headers with an even index end in a shad (U+0F0D) and those with an odd index in a tsheg
    // (U+0F0B): "bla ma" at 0 gets the shad, "bla ma'i rnal 'byor" at 1 the tsheg. The expected
    // hits show neither mark, so converting back to Wylie has to drop both.
    for (size_t i = 0; i < entries.size(); ++i) {
        tibetan::ScriptConversion t = tibetan::wylieToTibetan(entries[i].header);
        EXPECT_TRUE(t.ok) << entries[i].header;
        converted.push_back({t.text + (i % 2 ? "\u0F0B" : "\u0F0D"), entries[i].definition});
    }
    return converted;
}

// Every format of the entries, by name: the path that names the dictionary.
std::vector<std::pair<std::string, std::string>> writeEveryFormat(const ScratchDir &dir, const std::vector<Entry> &entries,
                                                                  const std::string &prefix) {
    // The StarDict and dictd writers take a full path without extension, since they make several
    // files beside each other, while dir.write takes a name inside the scratch directory. The
    // prefix goes into both, so that two sets of entries can share one directory without
    // overwriting each other.
    const std::string base = dir.path() + "/" + prefix;
    std::vector<std::pair<std::string, std::string>> formats;
    formats.push_back({"pipe", dir.write(prefix + "pipe.txt", w::lineText(entries, "|"))});
    // The second comment line holds both " - " and "|", so it would mislead the choice of the
    // separator if comment lines were counted as entries.
    formats.push_back({"pipe with comments", dir.write(prefix + "comments.txt",
                                                       w::lineText(entries, "|", "# title: Commented\n# a comment - or | two\n"))});
    formats.push_back({"tab", dir.write(prefix + "tab.txt", w::lineText(entries, "\t"))});
    w::writeStarDict(base + "sd", "Star", entries, false);
    // A StarDict dictionary is named by its .ifo and a dictd one by its .index; the data files are
    // found next to them by the same base name.
    formats.push_back({"StarDict .dict", base + "sd.ifo"});
    w::writeStarDict(base + "sdz", "Star", entries, true);
    formats.push_back({"StarDict .dict.dz", base + "sdz.ifo"});
    w::writeStarDict(base + "sdh", "Star", entries, true, "h");
    formats.push_back({"StarDict html", base + "sdh.ifo"});
    w::writeDictd(base + "dd", "Dee", entries, false);
    formats.push_back({"dictd .dict", base + "dd.index"});
    w::writeDictd(base + "ddz", "Dee", entries, true);
    formats.push_back({"dictd .dict.dz", base + "ddz.index"});
    return formats;
}

// hitsOf gives one text per query, so a format passes only when count, order, headers and
// definitions of the hits all equal those of the " - " file.
TEST(DictionaryFormats, EveryFormatGivesTheHitsOfPellixsOwn) {
    ScratchDir dir;
    const std::string own = dir.write("own.txt", w::lineText(kEntries, " - "));
    std::vector<std::pair<std::string, std::string>> formats = writeEveryFormat(dir, kEntries, "w-");
    // Tibetan-script headers, in a line file and in StarDict, are found through their Wylie.
    for (const auto &f : writeEveryFormat(dir, inTibetanScript(kEntries), "t-"))
        formats.push_back({"Tibetan script, " + f.first, f.second});
    formats.push_back({"Tibetan script, Pellix's own",
                       dir.write("t-own.txt", w::lineText(inTibetanScript(kEntries), " - "))});
    for (const Query &q : kQueries) {
        const std::string expected = hitsOf(own, q);
        // A count of zero makes the text begin with "0\n". Without this check a query that finds
        // nothing would pass for each format, even one whose entries were lost. A count such as 10
        // begins with "10" and is not mistaken for it.
        ASSERT_NE(expected.substr(0, 2), "0\n") << "a query that finds nothing tells nothing: " << q.input << " area " << q.area;
        for (const auto &f : formats) EXPECT_EQ(hitsOf(f.second, q), expected) << f.first << ": " << q.kind << " " << q.input << " area " << q.area;
    }
}

TEST(DictionaryFormats, ALineBreakIsShownAsOneAndSearchedAsASpace) {
    ScratchDir dir;
    const std::string own = dir.write("own.txt", "chos - dharma\\nphenomenon\\nteaching\nsems - mind\n");
    EXPECT_EQ(hitsOf(own, {'W', "dharma phenomenon", kAreaDefinition}), "1\nchos|dharma\nphenomenon\nteaching\n");
    // The escape is no text: its letter n is not found.
    EXPECT_EQ(hitsOf(own, {'W', "nphenomenon", kAreaAnywhere}), "0\n");
    // An entry without the escape, in the same file, comes out unchanged.
    EXPECT_EQ(hitsOf(own, {'W', "mind", kAreaAnywhere}), "1\nsems|mind\n");
}

TEST(DictionaryFormats, TheSeparatorIsDecidedFromTheContent) {
    struct Case {
        const char *text;
        EntrySeparator separator;
        // Bytes to skip before the first entry. "# T\n" and "#\n" are 4 + 2 = 6 bytes, and the
        // UTF-8 byte order mark is 3. In the dash format a leading "#" line is not skipped, so the
        // offset stays 0 there.
        uint32_t bodyOffset;
    } cases[] = {
        {"ka - a|b\nkha - c\n", EntrySeparator::kDash, 0},
        {"ka|a - b\nkha|c\n", EntrySeparator::kPipe, 0},
        {"ka\ta - b|c\nkha\tc\n", EntrySeparator::kTab, 0},
        {"# T\n#\nka|a\nkha|b\n", EntrySeparator::kPipe, 6},
        {"\xEF\xBB\xBFka|a\n", EntrySeparator::kPipe, 3},
        {"ka-a\nkha-b\n", EntrySeparator::kDash, 0},
        {"# a comment - in the dash format\nka - a\n", EntrySeparator::kDash, 0},
        {"", EntrySeparator::kDash, 0},
    };
    // The first cases hold the other separators too, inside the definitions: "ka - a|b" is a dash
    // line because " - " comes first, "ka|a - b" a pipe line. Text without a pipe, a tab or a
    // spaced dash, and empty text, come out as kDash.
    for (const Case &c : cases) {
        LineFormat format;
        // strlen gives the full length here because none of the case texts holds a NUL byte.
        EXPECT_EQ(examineLineText(c.text, static_cast<uint32_t>(std::strlen(c.text)), &format), nullptr) << c.text;
        EXPECT_EQ(format.separator, c.separator) << c.text;
        EXPECT_EQ(format.bodyOffset, c.bodyOffset) << c.text;
    }
}

// The same unseparated line is treated in two ways. In a pipe file it is passed over, as is the
// comment holding "sems"; in Pellix's own format it is a hit with an empty header and the whole
// line as its definition.
TEST(DictionaryFormats, PipeAndTabLinesWithoutASeparatorAreNoEntries) {
    ScratchDir dir;
    const std::string pipe = dir.write("p.txt", "# sems | in a comment\nsems|mind\na line about sems\nsems can|being\n");
    EXPECT_EQ(hitsOf(pipe, {'W', "sems", kAreaAnywhere}), "2\nsems|mind\nsems can|being\n");
    const std::string own = dir.write("o.txt", "sems - mind\na line about sems\n");
    EXPECT_EQ(hitsOf(own, {'W', "sems", kAreaAnywhere}), "2\nsems|mind\n|a line about sems\n");
}

TEST(DictionaryFormats, TitlesComeFromTheFilesUnlessTheUserGaveOne) {
    ScratchDir dir;
    const std::string base = dir.path() + "/";
    w::writeStarDict(base + "s", "Rangjung Yeshe", kEntries, true);
    w::writeDictd(base + "d", "Jim Valby", kEntries, true);
    // The order matches names[] below. The third file has only plain comments, and its first one
    // becomes the title; in the fourth the "Title:" line wins although another comment stands
    // before it; the last has no comment and falls back to its file name.
    const std::vector<std::string> paths = {
        base + "s.ifo", base + "d.index", dir.write("p.txt", w::lineText(kEntries, "|", "# Ives Waldo\n# more\n")),
        dir.write("n.txt", w::lineText(kEntries, "|", "# about it\n# Title: Hopkins\n")), dir.write("o.txt", "ka - a\n")};
    SearchContext context;
    size_t failed = 0;
    ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr) << paths[failed];
    const char *names[] = {"Rangjung Yeshe", "Jim Valby", "Ives Waldo", "Hopkins", "o.txt"};
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(context.dictionaries()[i]->name(), names[i]);
    // One title for five dictionaries: it goes to the first, and the second, which gets none,
    // keeps the title from its own file.
    ASSERT_EQ(context.setTitles({"Mine"}), nullptr);
    EXPECT_EQ(context.dictionaries()[0]->name(), "Mine");
    EXPECT_EQ(context.dictionaries()[1]->name(), "Jim Valby");
}

TEST(DictionaryFormats, SynonymsAreFoundAsHeadwordsOfTheirEntry) {
    ScratchDir dir;
    // Each synonym is a word with the index of its entry, so "guru" and "lama" both lead to entry
    // 0, "bla ma". No header in kEntries holds the word "lama", so the single hit must come from
    // the synonym; it shows the synonym as header and the definition of entry 0.
    w::writeStarDict(dir.path() + "/s", "S", kEntries, false, "m", {{"guru", 0}, {"lama", 0}});
    EXPECT_EQ(hitsOf(dir.path() + "/s.ifo", {'W', "lama", kAreaHeader}),
              "1\nlama|spiritual teacher; guru\nthe second line of it\n");
}

TEST(DictionaryFormats, AChangedDictionaryIsReadAgain) {
    ScratchDir dir;
    w::writeStarDict(dir.path() + "/s", "S", kEntries, true);
    SearchContext context;
    ASSERT_EQ(context.loadDictionary((dir.path() + "/s.ifo").c_str()), nullptr);
    // The two hits are "sems" and "sems can".
    EXPECT_EQ(context.searchText("sems", kAreaHeader), 2);
    sleep(0);
    // The six entries kept hold no "sems", so the three hits after the change can only come from
    // the three entries added here. Hits from the old data would give 2.
    std::vector<Entry> fewer(kEntries.begin(), kEntries.begin() + 6);
    fewer.push_back({"sems nyid", "the mind itself, longer than before"});
    fewer.push_back({"sems dpa'", "hero"});
    fewer.push_back({"sems bskyed", "bodhicitta"});
    w::writeStarDict(dir.path() + "/s", "S", fewer, true);
    EXPECT_EQ(context.searchText("sems", kAreaHeader), 3);
    // The change is picked up by reading the files again, so it does not count as a failed search.
    EXPECT_EQ(context.searchFailure(), nullptr);
}

// Bad input: each case a message naming what is wrong; the dictionary loaded before stays.
TEST(DictionaryFormats, BadInputIsRefusedWithAMessageAndTheOthersStayLoaded) {
    ScratchDir dir;
    const std::string base = dir.path() + "/";
    const std::string good = dir.write("good.txt", w::lineText(kEntries, "|"));
    struct Case {
        const char *name;
        std::string path;
        const char *message;
    };
    std::vector<Case> cases;
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of "ELF" is one.
    std::string elf = "\x7f" "ELF\x02\x01\x01";
    // The explicit length 8 is needed because the literal begins with a NUL, at which the plain
    // constructor would stop. Each block holds one line end, which makes 200 lines with NUL bytes
    // in them.
    for (int i = 0; i < 200; ++i) elf += std::string("\0\0\0\x01\x02\n\x03\0", 8);
    cases.push_back({"binary", dir.write("a.out", elf), "unknown dictionary format: not text (NUL bytes in many lines)"});
    std::string controls;
    // Each of the 20 lines has four control characters and no NUL, so it is the rule for control
    // characters that refuses the file and not the one for NUL bytes.
    for (int i = 0; i < 20; ++i) controls += "ka\x1b[0m - \x1b[1mword\x07\x08\n";
    // Binary data after one line of text, in two lines: too few lines for the line rule.
    std::string shortBinary = "ka - the first letter\n";
    // The 400 blocks make 3200 bytes without a line end. In each 8 bytes four are below 0x20 and
    // one is 0x7F, so the share of control characters decides here.
    for (int i = 0; i < 400; ++i) shortBinary += std::string("\x7f" "ELF\0\x02\x01\0", 8);
    cases.push_back({"short binary", dir.write("piece.bin", shortBinary), "unknown dictionary format: not text (mostly control characters)"});
    cases.push_back({"controls", dir.write("c.txt", controls), "unknown dictionary format: not text (control characters in many lines)"});
    // Only one of the four lines, "ka - a", has a separator.
    cases.push_back({"no separator", dir.write("prose.txt", "Once upon a time\nthere was a word\nka - a\nand another\n"),
                     "unknown dictionary format: no separator (' - ', '|' or TAB) in most lines"});

    // The damaged cases start from a complete dictionary and then spoil one part, so that the
    // message can be traced to that part alone.
    w::writeStarDict(base + "noidx", "S", kEntries, false);
    std::remove((base + "noidx.idx").c_str());
    cases.push_back({"ifo without idx", base + "noidx.ifo", "the .idx file is missing"});
    w::writeStarDict(base + "nodict", "S", kEntries, false);
    std::remove((base + "nodict.dict").c_str());
    cases.push_back({"ifo without dict", base + "nodict.ifo", "the .dict or .dict.dz file is missing"});
    dir.write("notifo.ifo", "bookname=x\nwordcount=1\n");
    // A correct index entry: the word "a" and its NUL, then offset 0 and size 1 as four big-endian
    // bytes each, 2 + 4 + 4 = 10 bytes. It fits the one byte in the .dict, so only the missing
    // first line of the .ifo is left to refuse.
    dir.write("notifo.idx", std::string("a\0\0\0\0\0\0\0\0\1", 10));
    dir.write("notifo.dict", "x");
    cases.push_back({"not an ifo", base + "notifo.ifo", "not a StarDict .ifo file"});

    const std::string dz = w::dictzip(w::lineText(kEntries, "\t"));
    w::writeStarDict(base + "cut", "S", kEntries, true);
    // The first 30 bytes of a gzip file for 5000 characters: the end of the data and the trailer
    // are missing, which is reported as truncated and not as corrupt.
    w::writeBytes(base + "cut.dict.dz", w::dictzip(std::string(5000, 'x')).substr(0, 30));
    cases.push_back({"truncated dz", base + "cut.ifo", "the .dict.dz file is truncated"});
    w::writeStarDict(base + "bad", "S", kEntries, true);
    std::string corrupt = w::dictzip(std::string(2000, 'y') + "abc");
    // A gzip file ends in 8 bytes of CRC and length, so the byte 12 from the end lies in the
    // compressed data just before them.
    corrupt[corrupt.size() - 12] ^= 0x55;  // the data's last bytes: the CRC no longer holds
    w::writeBytes(base + "bad.dict.dz", corrupt);
    cases.push_back({"corrupt dz", base + "bad.ifo", "the .dict.dz file is corrupt"});
    w::writeStarDict(base + "notgz", "S", kEntries, true);
    w::writeBytes(base + "notgz.dict.dz", std::string(100, 'z'));
    cases.push_back({"dz that is no gzip", base + "notgz.ifo", "the .dict.dz file is corrupt"});

    w::writeStarDict(base + "past", "S", kEntries, false);
    std::string dict;
    for (const Entry &e : kEntries) dict += e.definition;
    // The .dict is three bytes shorter than the definitions put together, while the .idx still
    // describes them in full, so the entry at the end reaches past the file.
    w::writeBytes(base + "past.dict", dict.substr(0, dict.size() - 3));
    cases.push_back({"StarDict offset past the end", base + "past.ifo", "an entry's data lies past the end of the .dict file"});
    w::writeStarDict(base + "lies", "S", kEntries, false);
    // The .idx holds the ten entries of kEntries, one fewer than this wordcount claims.
    w::writeBytes(base + "lies.ifo", "StarDict's dict ifo file\nversion=2.4.2\nbookname=S\nwordcount=11\nsametypesequence=m\n");
    cases.push_back({"lying wordcount", base + "lies.ifo", "the .ifo's wordcount does not match the .idx file"});
    w::writeStarDict(base + "idxcut", "S", kEntries, false);
    // The wordcount is right here, so that the check of the count does not hide the damage to the
    // .idx.
    w::writeBytes(base + "idxcut.ifo", "StarDict's dict ifo file\nwordcount=10\nsametypesequence=m\n");
    std::FILE *idx = std::fopen((base + "idxcut.idx").c_str(), "ab");
    // Four bytes without a closing NUL, offset or size: an entry that begins but cannot end within
    // the file.
    std::fputs("tail", idx);
    std::fclose(idx);
    cases.push_back({"damaged idx", base + "idxcut.ifo", "the .idx file is damaged (an entry runs past its end)"});

    w::writeDictd(base + "dpast", "D", kEntries, false);
    w::writeBytes(base + "dpast.dict", "short");
    cases.push_back({"dictd offset past the end", base + "dpast.index", "an entry's text lies past the end of the .dict file"});
    w::writeDictd(base + "dbad", "D", kEntries, false);
    // Offset and length in a dictd index are written in base-64 digits, and "*" is not one of
    // them.
    w::writeBytes(base + "dbad.index", "sems\tA*\tB\n");
    cases.push_back({"dictd index damaged", base + "dbad.index", "the .index file is damaged (a line is not headword, offset, length)"});
    w::writeDictd(base + "dnodict", "D", kEntries, false);
    std::remove((base + "dnodict.dict").c_str());
    cases.push_back({"index without dict", base + "dnodict.index", "the .dict or .dict.dz file is missing"});

    for (const Case &c : cases) {
        SearchContext context;
        ASSERT_EQ(context.loadDictionary(good.c_str()), nullptr);
        // A value that is no valid index here, so the check for 1 shows that the failing call did
        // set it.
        size_t failed = 99;
        // The good file is in the new list as well, at index 0, so the index reported must be 1.
        // The call fails as a whole, and the dictionary from the load before it is still there to
        // be searched.
        const char *message = context.loadDictionaries({good, c.path}, &failed);
        EXPECT_STREQ(message, c.message) << c.name;
        EXPECT_EQ(failed, 1u) << c.name;
        ASSERT_EQ(context.dictionaries().size(), 1u) << c.name;
        EXPECT_EQ(context.searchText("sems", kAreaHeader), 2) << c.name;
    }
}

// Stray control characters do not make a text binary: a few lines of a long text, or a
// small file whose share of them is high only because it is small.
TEST(DictionaryFormats, TextWithStrayControlCharactersLoads) {
    ScratchDir dir;
    std::string strayInLong;
    for (int i = 0; i < 40; ++i) strayInLong += i % 13 == 0 ? "sems\x1b - mind\x07 and\x08 heart\n" : "sems can - a being with a mind\n";
    // Five control characters in 35 bytes, and in one of only two lines: a high share that still
    // must not refuse the file.
    const std::string small = "sems\x01\x02 - \x03\x04\x05\nka - the first letter\n";
    // Short lines: their line ends make a good share of the bytes, and are no control
    // characters for the rule.
    std::string shortLines = "sems-x\n";
    // Every fourth byte of these lines is a line end. If line ends counted as control characters,
    // a quarter of the file would look binary.
    for (int i = 0; i < 200; ++i) shortLines += "a-b\n";
    for (const std::string &text : {strayInLong, small, shortLines}) {
        SearchContext context;
        const std::string path = dir.write("stray.txt", text);
        EXPECT_EQ(context.loadDictionary(path.c_str()), nullptr) << text.size();
        EXPECT_GT(context.searchText("sems", kAreaHeader), 0) << text.size();
    }
}

// What loading path and running queries gives, in one text: the refusal, or each query's
// count and hits (or the search's failure). With populate set, a line file larger than
// LoadedDictionary::kExamineAtOnceBytes is read through on its own thread after loading,
// as in the program; without, at loading, as in pellix-search.
std::string outcomeOf(const std::string &path, bool populate, const std::vector<Query> &queries) {
    SearchContext context;
    // The tuning has to be set before the load, since populateMappings decides there when the file
    // is examined.
    context.adjustTuning([populate](SearchTuning &t) {
        t.writeTraceLines = false;
        t.populateMappings = populate;
    });
    if (const char *message = context.loadDictionary(path.c_str())) return std::string("refused: ") + message;
    // The title is read before the first search, so it shows what is known right after loading.
    std::string all = "title " + context.dictionaries()[0]->name() + "\n";
    for (const Query &q : queries) {
        const int32_t count = context.searchText(q.input, q.area);
        if (context.searchFailure() != nullptr) {
            all += std::string("failed: ") + context.searchFailure() + "\n";
            // A failed search does not end the run: the next query is still tried, which shows
            // whether the failure lasts.
            continue;
        }
        all += std::to_string(count) + "\n";
        for (const Hit &h : context.hits())
            all += std::string(h.header, h.headerLength) + "|" + std::string(h.definition, h.definitionLength) + "\n";
    }
    return all;
}

// A large dictionary is examined after loading, on its own thread; what it gives is what
// examining it at loading gives: its title at once, its Tibetan headers and line-break
// escapes converted, a binary file refused (at the first search instead of at loading).
TEST(DictionaryFormats, ALargeDictionaryExaminedAfterLoadingGivesWhatExaminingAtOnceGives) {
    ScratchDir dir;
    // Dictionary lines past the size examined at once, then the case's own lines.
    auto fillerWith = [](const char *separator) {
        std::string lines;
        // Adding lines until the size passes the limit, and not just reaches it, puts the file on
        // the side that is examined later. The filler holds neither "bla ma" nor "teacher", so
        // each query finds only the case's own line.
        for (int i = 0; lines.size() <= LoadedDictionary::kExamineAtOnceBytes; ++i)
            lines += "rgya mtsho " + std::to_string(i) + separator + "ocean, sea of lines\n";
        return lines;
    };
    const std::string filler = fillerWith(" - ");
    const std::string tibetanLama = tibetan::wylieToTibetan("bla ma").text;
    std::string binary;
    // Lines of six control characters, enough of them to pass the limit by themselves, so they lie
    // far beyond the readable beginning they are put after.
    for (int i = 0; binary.size() <= LoadedDictionary::kExamineAtOnceBytes; ++i) binary += "\x01\x02\x03\x04\x05\x06\n";
    struct Case {
        const char *name;
        std::string text;
        // The title line, then for each of the two queries its count and its hit, which is why the
        // same hit appears twice.
        const char *expected;  // what both give, or null for a refusal (below)
    } cases[] = {
        {"own format", filler + "bla ma - teacher\n", "title big.txt\n1\nbla ma|teacher\n1\nbla ma|teacher\n"},
        {"pipe with a title", "# title: Big One\n" + fillerWith("|") + "bla ma|teacher\n",
         "title Big One\n1\nbla ma|teacher\n1\nbla ma|teacher\n"},
        {"Tibetan header", filler + tibetanLama + "\xE0\xBC\x8D - teacher\n", "title big.txt\n1\nbla ma|teacher\n1\nbla ma|teacher\n"},
        {"line-break escape", filler + "bla ma - teacher\\nguru\n", "title big.txt\n1\nbla ma|teacher\nguru\n1\nbla ma|teacher\nguru\n"},
        {"binary after its first lines", filler.substr(0, 100000) + binary, nullptr},
    };
    const std::vector<Query> queries = {{'W', "bla ma", kAreaHeader}, {'W', "teacher", kAreaDefinition}};
    for (const Case &c : cases) {
        const std::string path = dir.write("big.txt", c.text);
        // The same file is loaded twice, by separate contexts: first examined at loading, then on
        // its own thread.
        const std::string atOnce = outcomeOf(path, false, queries);
        const std::string after = outcomeOf(path, true, queries);
        // Comparing the two results with each other would also pass if both were wrong in the same
        // way, so one of them is held to the written text.
        if (c.expected != nullptr) {
            EXPECT_EQ(atOnce, c.expected) << c.name;
        }
        if (std::string(c.name) == "binary after its first lines") {
            // Refused either way, with the same message: at loading, or at the first search.
            EXPECT_EQ(atOnce, "refused: unknown dictionary format: not text (control characters in many lines)") << c.name;
            // Loading succeeds here, so the title comes first; after that both queries fail with
            // the same message, not only the first.
            EXPECT_EQ(after, "title big.txt\nfailed: unknown dictionary format: not text (control characters in many lines)\n"
                             "failed: unknown dictionary format: not text (control characters in many lines)\n")
                << c.name;
            continue;
        }
        EXPECT_EQ(after, atOnce) << c.name;
    }
}

// The survey of a body read piece by piece says what reading it whole says, wherever the
// pieces are cut (a Tibetan character's first byte at a piece's end included).
TEST(DictionaryFormats, ASurveyInPiecesAgreesWithTheWholeAtEveryCut) {
    // The texts put the hard spots where a cut can fall: inside the three bytes of a Tibetan
    // letter (E0 BD 80), between the backslash and the n of an escape, after an E0 at the very
    // end, and in sequences that begin like Tibetan but do not go on as such.
    const std::string texts[] = {
        "ka - a\nkha - b\n",
        "ka - a\n\xE0\xBD\x80 - b\n",
        "ka - a\\nb\n",
        "ka - a\xE0",
        "ka - \xE0\x41\xBC\n",
        std::string("\x01\x02\x03\n\x04\x05\x06\n\x07\x08", 10),
        "ka - \xC3\xA9\xE0\xBC",
    };
    for (const std::string &text : texts) {
        const char *start = text.data();
        const char *end = start + text.size();
        LineTextSurvey whole;
        whole.add(start, end, end);
        // Cut 0 and cut size() leave one piece empty, which must not change the answer.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            LineTextSurvey pieces;
            // The later piece is added first, so the result may not depend on the order of the
            // pieces. The third argument is the end of the whole body for either piece, not the
            // end of the piece.
            pieces.add(start + cut, end, end);
            pieces.add(start, start + cut, end);
            // The size of the whole body is passed for the pieces too, since together they cover
            // it.
            const uint32_t size = static_cast<uint32_t>(text.size());
            EXPECT_EQ(pieces.mayConvert(), whole.mayConvert()) << text << " cut at " << cut;
            EXPECT_EQ(pieces.mayBeBinary(size), whole.mayBeBinary(size)) << text << " cut at " << cut;
            EXPECT_EQ(pieces.needsLinePass(size), whole.needsLinePass(size)) << text << " cut at " << cut;
        }
    }
}

TEST(DictionaryFormats, GzipDataIsReadWholeOrRefused) {
    const std::string data = std::string(200000, 'a') + "the end";
    const std::string gz = w::dictzip(data, 4096);
    std::string out;
    EXPECT_EQ(inflateGzip(reinterpret_cast<const uint8_t *>(gz.data()), gz.size(), &out, 1u << 30), nullptr);
    EXPECT_EQ(out, data);
    // The data unpacks to 200007 bytes, far over the limit of 1000. The output, still full from
    // the call before, has to come back empty and not with the part that fitted.
    EXPECT_STREQ(inflateGzip(reinterpret_cast<const uint8_t *>(gz.data()), gz.size(), &out, 1000),
                 "decompressed data too large");
    EXPECT_TRUE(out.empty());
    // The cuts lose one byte of the trailer, the whole 8-byte trailer, half the file, and nearly
    // everything. Even when only the trailer is missing, the data is refused and not returned
    // unchecked.
    for (size_t cut : {gz.size() - 1, gz.size() - 8, gz.size() / 2, size_t(20)}) {
        EXPECT_STREQ(inflateGzip(reinterpret_cast<const uint8_t *>(gz.data()), cut, &out, 1u << 30),
                     "truncated compressed data") << cut;
    }
    // 23 is the length of the text. It is more than the 18 bytes of a gzip header and trailer, so
    // being too short cannot be the reason for the refusal.
    EXPECT_STREQ(inflateGzip(reinterpret_cast<const uint8_t *>("plain text, long enough"), 23, &out, 100), "not gzip data");
}


}  // namespace
