// Splitting a text into the words of the dictionaries (engine/reading): syllables of Tibetan
// script and Wylie, maximal matching over the header trie, particles, unknown syllables,
// the trie following the dictionaries, and the words' first definitions.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/reading/dictionary_words.h"
#include "engine/reading/header_trie.h"
#include "engine/reading/particles.h"
#include "engine/reading/text_syllables.h"
#include "engine/reading/word_segmenter.h"
#include "engine/tibetan/tibetan_script.h"
#include "tests/engine/engine_test_support.h"
#include "tests/real_dictionaries.h"

namespace {

// A small dictionary of real headers, with some of the particles as headers too (as the
// real dictionaries have them).
const char kDictionary[] =
    "bla ma - guru, spiritual teacher\n"
    "bla ma'i bka' - the lama's injunction\n"
    "la - mountain pass\n"
    "phyag - hand (honorific)\n"
    "phyag 'tshal - homage, to prostrate\n"
    "'tshal - to wish\n"
    "sangs rgyas - Buddha\n"
    "chos - dharma\n"
    "tshogs - assembly\n"
    "mchog - supreme\n"
    "rnams - plural marker\n"
    "byang chub - enlightenment\n"
    "bar - until\n"
    "bdag - I\n"
    "skyabs su mchi - to go for refuge\n"
    "skyabs - refuge\n"
    "'i - genitive particle\n"
    "kyi - genitive particle\n"
    "sems can - sentient being\n"
    "thams cad - all\n"
    "bde ba - bliss\n"
    "bka' - word, command\n"
    "'od - light\n"
    "'od gsal - clear light\n"
    "gsal ba'i snang ba - clear appearance\n"
    "snang ba - appearance\n"
    "oM - the syllable om\n"
    "ma Ni - jewel\n"
    "pad+me - in the lotus\n"
    "hU~M - the syllable hum\n"
    "rdo rje - vajra\n"
    "rdo rje 'chang - Vajradhara\n"
    "dang po - first\n"
    "nam mkha' - sky\n"
    "mkha' 'gro - dakini\n"
    "nam - when\n"
    "'gro - to go\n"
    "dus - time\n"
    "de - that\n"
    "de nyid - suchness\n"
    "ye shes - wisdom\n";

// The words of text as "wylie/kind" joined by spaces: kind w (word), p (particle),
// u (unknown); an attached particle is written "+'i/p".
std::string split(const HeaderTrie &trie, const std::string &text) {
    std::string out;
    for (const TextWord &word : segmentWords(trie, splitTextSyllables(text))) {
        if (!out.empty()) out += ' ';
        if (word.attached) out += '+';
        out += word.wylie;
        out += word.kind == WordKind::kWord ? "/w" : word.kind == WordKind::kParticle ? "/p" : "/u";
    }
    return out;
}

HeaderTrie fixtureTrie() {
    HeaderTrie trie;
    trie.addDictionary(kDictionary, sizeof kDictionary - 1, 0);
    return trie;
}

struct PhraseCase {
    const char *what;
    const char *wylie;     // the text in Wylie; its Tibetan script is made from it
    const char *expected;  // split() of both
};

// Real phrases and verse lines.
const PhraseCase kPhrases[] = {
    {"homage line: free particles la and lo", "bla ma la phyag 'tshal lo/",
     "bla ma/w la/p phyag 'tshal/w lo/p"},
    {"refuge verse: dang, kyi and la", "sangs rgyas chos dang tshogs kyi mchog rnams la/",
     "sangs rgyas/w chos/w dang/p tshogs/w kyi/p mchog/w rnams/w la/p"},
    {"refuge verse, second line: du, ni, a word of three syllables",
     "byang chub bar du bdag ni skyabs su mchi/", "byang chub/w bar/w du/p bdag/w ni/p skyabs su mchi/w"},
    {"attached genitive after a word", "bla ma'i thams cad", "bla ma/w +'i/p thams cad/w"},
    {"a header that holds the genitive is one word", "bla ma'i bka'", "bla ma'i bka'/w"},
    {"attached agentive s and terminative r", "bla mas sems can bla mar", "bla ma/w +s/p sems can/w bla ma/w +r/p"},
    {"attached 'is, 'am, 'ang, 'o after a single syllable", "de'is de'am de'ang de'o",
     "de/w +'is/p de/w +'am/p de/w +'ang/p de/w +'o/p"},
    {"a known syllable ending in s stays whole", "dus", "dus/w"},
    {"Sanskrit mantra", "oM ma Ni pad+me hU~M/", "oM/w ma Ni/w pad+me/w hU~M/w"},
    {"unknown syllables between words", "bla ma zhwo gsar rdo rje", "bla ma/w zhwo/u gsar/u rdo rje/w"},
    {"fewest words, not the longest first", "'od gsal ba'i snang ba", "'od/w gsal ba'i snang ba/w"},
    {"equally few: the longest first word", "nam mkha' 'gro", "nam mkha'/w 'gro/w"},
    {"a particle that begins a longer header is part of the word", "dang po", "dang po/w"},
    {"longest header: three syllables over two", "rdo rje 'chang", "rdo rje 'chang/w"},
    {"no word runs across a shad", "byang/ chub", "byang/u chub/u"},
    {"a word runs across a line end", "byang\nchub", "byang chub/w"},
    {"verse of two lines with shads and line ends",
     "sangs rgyas chos dang tshogs kyi mchog rnams la/\nbyang chub bar du bdag ni skyabs su mchi/\n",
     "sangs rgyas/w chos/w dang/p tshogs/w kyi/p mchog/w rnams/w la/p byang chub/w bar/w du/p bdag/w ni/p "
     "skyabs su mchi/w"},
};

}  // namespace

TEST(WordSegmenter, RealPhrasesInWylieAndInTibetanScript) {
    const HeaderTrie trie = fixtureTrie();
    for (const PhraseCase &c : kPhrases) {
        EXPECT_EQ(split(trie, c.wylie), c.expected) << c.what << " (Wylie)";
        const tibetan::ScriptConversion script = tibetan::wylieToTibetan(c.wylie);
        ASSERT_TRUE(script.ok) << c.what << ": " << script.message;
        EXPECT_EQ(split(trie, script.text), c.expected) << c.what << " (Tibetan: " << script.text << ")";
    }
}

TEST(WordSegmenter, TibetanScriptAsPrintedTextsHaveIt) {
    const HeaderTrie trie = fixtureTrie();
    // Spaces after shads, a double shad, a head mark, a trailing tsheg before the shad, a
    // line that ends between two syllables of one word, and no tsheg before a line end.
    EXPECT_EQ(split(trie, "༄༅། །བླ་མ་ལ་ཕྱག་འཚལ་ལོ།། །སངས་རྒྱས་"), "bla ma/w la/p phyag 'tshal/w lo/p sangs rgyas/w");
    EXPECT_EQ(split(trie, "བྱང་\nཆུབ་ཀྱི་ཡེ་ཤེས"), "byang chub/w kyi/p ye shes/w");
    EXPECT_EQ(split(trie, "བྱང\r\nཆུབ"), "byang chub/w");
    EXPECT_EQ(split(trie, "བྱང།ཆུབ"), "byang/u chub/u");
    // Mixed scripts: each run is read in its own.
    EXPECT_EQ(split(trie, "བླ་མ la"), "bla ma/w la/p");
}

TEST(WordSegmenter, UnconvertibleAndForeignText) {
    const HeaderTrie trie = fixtureTrie();
    // A vowel sign without a letter to stand on cannot be read: unknown, never part of a word.
    const std::vector<TextSyllable> lone = splitTextSyllables("\u0F72");
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_FALSE(lone[0].convertible);
    EXPECT_EQ(lone[0].wylie, "\u0F72");
    EXPECT_EQ(split(trie, "བླ་\u0F72་མ"), "bla/u \u0F72/u ma/u");
    // Punctuation and other letters break; bytes that are not UTF-8 too.
    EXPECT_EQ(split(trie, "bla ma, (chos)"), "bla ma/w chos/w");
    EXPECT_EQ(split(trie, "bla\xff" "ma"), "bla/u ma/u");
    EXPECT_EQ(split(trie, ""), "");
    EXPECT_EQ(split(trie, " / \n ། "), "");
}

TEST(WordSegmenter, BreaksAndLineEndsAreKept) {
    const std::vector<TextSyllable> s = splitTextSyllables("bla ma/\nchos");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].after, SyllableBreak::kSoft);
    EXPECT_EQ(s[1].after, SyllableBreak::kHard);
    EXPECT_TRUE(s[2].lineBefore);
    EXPECT_FALSE(s[1].lineBefore);
    const HeaderTrie trie = fixtureTrie();
    const std::vector<TextWord> words = segmentWords(trie, splitTextSyllables("bla ma'i\nbka'"));
    ASSERT_EQ(words.size(), 1u);  // bla ma'i bka' is a header: the line end is inside it
    const std::vector<TextWord> w2 = segmentWords(trie, splitTextSyllables("bla ma'i/ bka'"));
    ASSERT_EQ(w2.size(), 3u);
    EXPECT_EQ(w2[0].after, SyllableBreak::kNone);  // the particle is in the same syllable
    EXPECT_EQ(w2[1].after, SyllableBreak::kHard);
    EXPECT_EQ(w2[1].firstSyllable, 1u);
    EXPECT_EQ(w2[1].syllableCount, 0u);
}

TEST(Particles, FreeAndAttached) {
    for (const char *p : {"la", "na", "kyi", "gyi", "gi", "'i", "kyis", "gyis", "gis", "dang", "ni", "du", "tu",
                          "su", "nas", "las", "go", "ngo", "do", "no", "bo", "mo", "'o", "ro", "lo", "so", "to"}) {
        EXPECT_TRUE(isFreeParticle(p)) << p;
    }
    for (const char *p : {"bla", "ma", "las ka", "", "dan"}) EXPECT_FALSE(isFreeParticle(p)) << p;
    struct {
        const char *syllable, *stem, *particle;
    } cases[] = {{"ma'i", "ma", "'i"},   {"ma'is", "ma", "'is"}, {"ma'am", "ma", "'am"}, {"ma'ang", "ma", "'ang"},
                 {"ma'o", "ma", "'o"},   {"mas", "ma", "s"},     {"mar", "ma", "r"},     {"bu'i", "bu", "'i"},
                 {"a'i", "a", "'i"},     {"mdzes", "mdze", "s"},     {"rgyal", "", ""},      {"'i", "", ""},
                 {"s", "", ""},          {"dgos", "dgo", "s"}};
    for (const auto &c : cases) {
        AttachedParticle split;
        const bool found = splitAttachedParticle(c.syllable, &split);
        EXPECT_EQ(found, *c.stem != 0) << c.syllable;
        if (found) {
            EXPECT_EQ(split.stem, c.stem) << c.syllable;
            EXPECT_EQ(split.particle, c.particle) << c.syllable;
        }
    }
}

TEST(HeaderTrie, WordsNodesAndFirstEntries) {
    const char one[] = "bla ma - one\nbla ma - one again\n  sems  can - padded\nno dash here\n - empty header\n";
    const char two[] = "bla ma - two\nཆོས་ཉིད - Tibetan header\n";
    HeaderTrie trie;
    trie.addDictionary(one, sizeof one - 1, 0);
    trie.addDictionary(two, sizeof two - 1, 1);
    const int32_t blaMa = trie.step(trie.step(HeaderTrie::kRoot, "bla"), "ma");
    ASSERT_NE(blaMa, HeaderTrie::kNone);
    EXPECT_TRUE(trie.isWord(blaMa));
    EXPECT_FALSE(trie.isWord(trie.step(HeaderTrie::kRoot, "bla")));
    // First line of each dictionary, in order.
    const int32_t first = trie.firstEntry(blaMa);
    EXPECT_EQ(trie.entry(first).dictionary, 0);
    EXPECT_EQ(trie.entry(first).lineStart, 0u);
    const int32_t second = trie.entry(first).next;
    ASSERT_NE(second, HeaderTrie::kNone);
    EXPECT_EQ(trie.entry(second).dictionary, 1);
    EXPECT_EQ(trie.entry(second).next, HeaderTrie::kNone);
    EXPECT_TRUE(trie.isWord(trie.step(trie.step(HeaderTrie::kRoot, "sems"), "can")));
    EXPECT_TRUE(trie.isWord(trie.step(trie.step(HeaderTrie::kRoot, "chos"), "nyid")));
    EXPECT_EQ(trie.step(HeaderTrie::kRoot, "no"), HeaderTrie::kNone);
    EXPECT_EQ(trie.wordCount(), 3u);
    EXPECT_EQ(trie.syllableNumber("zzz"), HeaderTrie::kNone);
    // A header too long for any text to be split into is left out.
    std::string longLine(HeaderTrie::kLongestHeader + 1, 'a');
    longLine += " - long\n";
    trie.addDictionary(longLine.data(), static_cast<uint32_t>(longLine.size()), 2);
    EXPECT_EQ(trie.wordCount(), 3u);
    trie.clear();
    EXPECT_EQ(trie.nodeCount(), 1u);
    EXPECT_EQ(trie.step(HeaderTrie::kRoot, "bla"), HeaderTrie::kNone);
}

TEST(HeaderTrie, ManySyllablesAndNodesGrowTheTables) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "s" + std::to_string(i) + " t" + std::to_string(i % 97) + " - d\n";
    }
    HeaderTrie trie;
    trie.addDictionary(text.data(), static_cast<uint32_t>(text.size()), 0);
    EXPECT_EQ(trie.wordCount(), 20000u);
    for (int i = 0; i < 20000; i += 1999) {
        const int32_t n = trie.step(trie.step(HeaderTrie::kRoot, "s" + std::to_string(i)), "t" + std::to_string(i % 97));
        EXPECT_TRUE(n != HeaderTrie::kNone && trie.isWord(n)) << i;
    }
}

namespace {

std::string definitionsOf(const DictionaryWords &words, const DictionaryWords::DictionaryList &list,
                          const std::string &wylie) {
    int32_t node = HeaderTrie::kRoot;
    for (const TextSyllable &s : splitTextSyllables(wylie)) node = words.trie().step(node, s.wylie);
    std::vector<WordDefinition> found;
    EXPECT_TRUE(words.firstDefinitions(list, node, &found));
    std::string out;
    for (const WordDefinition &d : found) out += std::to_string(d.dictionary) + ":" + d.text + ";";
    return out;
}

}  // namespace

TEST(DictionaryWords, FirstDefinitionOfEachDictionaryInUTF8) {
    ScratchDir dir;
    SearchContext context;
    // The second dictionary is Latin-1 (é as one byte).
    const std::vector<std::string> paths = {
        dir.write("one.txt", "bla ma - guru  \nbla ma - second line\nchos - dharma\n"),
        dir.write("two.txt", "chos - caf\xe9 \nbla ma - teacher - and more\n")};
    size_t failed = 0;
    ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr);
    DictionaryWords words;
    ASSERT_EQ(words.update(context.dictionaries()), nullptr);
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "bla ma"), "0:guru;1:teacher - and more;");
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "chos"), "0:dharma;1:caf\xc3\xa9;");
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "bla"), "");
}

// Every format's headers are words, each with its definition: pipe and tab files (their
// comments no words), a line file with Tibetan-script headers and line breaks.
TEST(DictionaryWords, TheWordsOfEveryFormat) {
    ScratchDir dir;
    SearchContext context;
    const std::vector<std::string> paths = {
        dir.write("pipe.txt", "# chos|a comment\nbla ma|guru - teacher\n"),
        dir.write("tab.txt", "chos\tdharma|teaching\n"),
        dir.write("tibetan.txt", "\xe0\xbd\x96\xe0\xbe\xb3\xe0\xbc\x8b\xe0\xbd\x98\xe0\xbc\x8b - lama\\nguru\n")};
    size_t failed = 0;
    ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr);
    DictionaryWords words;
    ASSERT_EQ(words.update(context.dictionaries()), nullptr);
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "bla ma"), "0:guru - teacher;2:lama\nguru;");
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "chos"), "1:dharma|teaching;");
}

TEST(DictionaryWords, TrieFollowsTheDictionariesWhenTheyChange) {
    ScratchDir dir;
    SearchContext context;
    const std::string path = dir.write("dict.txt", "bla ma - guru\n");
    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
    DictionaryWords words;
    ASSERT_EQ(words.update(context.dictionaries()), nullptr);
    EXPECT_EQ(split(words.trie(), "bla ma rdo rje"), "bla ma/w rdo/u rje/u");

    // The file is rewritten with a new header (and so another size): after the refresh
    // the trie has it.
    dir.write("dict.txt", "bla ma - guru\nrdo rje - vajra, a longer file\n");
    for (auto &d : context.dictionaries()) ASSERT_EQ(d->refresh(), nullptr);
    ASSERT_EQ(words.update(context.dictionaries()), nullptr);
    EXPECT_EQ(split(words.trie(), "bla ma rdo rje"), "bla ma/w rdo rje/w");
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "rdo rje"), "0:vajra, a longer file;");

    // Another list: a second dictionary in front.
    const std::string other = dir.write("other.txt", "rdo - stone\nrje - lord\nbla ma rdo rje - one word\n");
    size_t failed = 0;
    ASSERT_EQ(context.loadDictionaries({other, path}, &failed), nullptr);
    ASSERT_EQ(words.update(context.dictionaries()), nullptr);
    EXPECT_EQ(split(words.trie(), "bla ma rdo rje"), "bla ma rdo rje/w");
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "rdo rje"), "1:vajra, a longer file;");

    // Back to the one file: the words of the other are gone.
    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
    ASSERT_EQ(words.update(context.dictionaries()), nullptr);
    EXPECT_EQ(split(words.trie(), "bla ma rdo rje"), "bla ma/w rdo rje/w");
    EXPECT_EQ(definitionsOf(words, context.dictionaries(), "rdo rje"), "0:vajra, a longer file;");
}

TEST(DictionaryWords, RealDictionariesSplitRealVerses) {
    const std::vector<std::string> paths = realDictionaries();
    if (paths.empty()) GTEST_SKIP() << "no real dictionaries in " << PELLIX_SHARED_DATA;
    SearchContext context;
    size_t failed = 0;
    ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr);
    DictionaryWords words;
    ASSERT_EQ(words.update(context.dictionaries()), nullptr);
    EXPECT_GT(words.trie().wordCount(), 80000u);
    // The dictionaries have the whole phrases "phyag 'tshal lo" and "sangs rgyas chos" as
    // headers: the longest headers win.
    EXPECT_EQ(split(words.trie(), "བླ་མ་ལ་ཕྱག་འཚལ་ལོ།"), "bla ma/w la/p phyag 'tshal lo/w");
    EXPECT_EQ(split(words.trie(), "སངས་རྒྱས་ཆོས་དང་ཚོགས་ཀྱི་མཆོག་རྣམས་ལ།"),
              "sangs rgyas chos/w dang/p tshogs/w kyi/p mchog/w rnams/w la/p");
    EXPECT_EQ(split(words.trie(), "byang chub sems dpa' rnams kyis"), "byang chub sems dpa'/w rnams/w kyis/p");
    EXPECT_NE(definitionsOf(words, context.dictionaries(), "bla ma"), "");
}
