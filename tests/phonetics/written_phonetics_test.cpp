// How people write Tibetan words as they sound, one table of cases per phenomenon: a
// header, what is typed, and whether the shipped loose (and precise) table finds it. The
// dictionary holds each header once, and near neighbours that must not be taken for it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/search_context.h"
#include "tests/phonetics/table_test_support.h"

namespace {

struct Case {
    const char *header;
    const char *typed;
    bool found;
};

class WrittenPhonetics : public testing::Test {
protected:
    void SetUp() override {
        std::string text;
        for (const char *h : kHeaders) text += std::string(h) + " - x\n";
        path = writeTableFile(text);
        ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
        context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    }
    void TearDown() override {
        context.loadDictionary(nullptr);
        std::remove(path.c_str());
    }
    void useTable(const char *name) {
        ASSERT_EQ(context.loadPhoneticTable((std::string(PELLIX_LIB_DIR) + "/" + name).c_str()), nullptr);
    }
    // Whether typing `typed` finds the entry whose header is exactly `header`.
    bool finds(const char *typed, const char *header) {
        context.reset();
        const int32_t n = context.phoneticSearch(typed, kAreaHeader);
        if (n <= 0) return false;
        for (const Hit &h : context.hits())
            if (std::string(h.header) == header) return true;
        return false;
    }
    void check(const char *table, const Case *cases, size_t count) {
        useTable(table);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(finds(cases[i].typed, cases[i].header), cases[i].found)
                << table << ": " << cases[i].typed << " for " << cases[i].header;
    }

    static constexpr const char *kHeaders[] = {
        "dge 'dun", "mkha' 'gro", "rgya mtsho", "rta mgrin", "dga' ldan", "kun tu 'gro", "bla ma'i",
        "rgyal ba'i", "'gyur bas", "dus bor", "ba glang", "ngag dbang", "tshe dpag med", "mog mog", "legs",
        "skor ra", "gtum mo", "slob dpon", "rdo rje", "mchod rten", "'phrin las", "zhi gnas", "seng ge",
        "rin po che", "bkra shis bde legs", "sangs rgyas", "dbang phyug", "ja 'od", "ge dun", "rgya tsho",
        "khyad par gyi 'ching", "dar lcog", "gzings chen", "rang gi", "bla brgyud", "'byung lnga",
        "'jigs par byed", "gser gyi", "o rgyan", "nyi ma phyed yol", "ye shes", "le'u", "dre'u", "chos kyi",
        "bka' brgyud", "g.yu'i", "dge ba'i bshes gnyen", "chos", "lo", "'jigs pa byed", "bse gyi", "sems ma", "cha 'phyi",
        "can phyi"};
    SearchContext context;
    std::string path;
};

TEST_F(WrittenPhonetics, TheLinkingNasalMayBeWrittenOrNot) {
    const Case cases[] = {
        {"dge 'dun", "gendun", true},   {"dge 'dun", "gedun", true},     {"dge 'dun", "gendün", true},
        {"mkha' 'gro", "khandro", true}, {"mkha' 'gro", "kadro", true},
        {"rgya mtsho", "gyamtso", true}, {"rgya mtsho", "gyatso", true},  // before an m prefix
        {"rta mgrin", "tamdrin", true},  {"dga' ldan", "ganden", true},   // before ld
        {"dga' ldan", "gaden", true},    {"kun tu 'gro", "kuntu dro", true},
        {"ge dun", "gendun", false},     // no a-chung: no nasal to leave out or put in
        // an a typed before the nasal and a consonant is the a of an open syllable
        {"cha 'phyi", "chanchi", true},  {"can phyi", "chanchi", false}, {"can phyi", "chenchi", true},
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
    // The precise table as THL and the Padmakara style write it: no aspiration told apart,
    // the u-umlaut with its dots or without, the voicing kept.
    const Case precise[] = {
        {"dge 'dun", "gendün", true},   {"dge 'dun", "gedün", true},    {"dge 'dun", "gendun", true},
        {"dge 'dun", "kendün", false},
        {"mkha' 'gro", "khandro", true}, {"mkha' 'gro", "kandro", true}, {"mkha' 'gro", "khadro", true},
        {"rgya mtsho", "gyamtso", true}, {"rgya mtsho", "gyatso", true}, {"rgya mtsho", "gyamtsho", true},
        {"dga' ldan", "ganden", true},   {"kun tu 'gro", "küntu dro", true}, {"ge dun", "gendün", false},
    };
    check("pelhasa.pho", precise, sizeof precise / sizeof precise[0]);
}

TEST_F(WrittenPhonetics, TheGenitiveAndFusedVowels) {
    const Case cases[] = {
        {"bla ma'i", "lamé", true},   {"bla ma'i", "lamai", true},   {"bla ma'i", "lama'i", true},
        {"bla ma'i", "lame", true},   {"rgyal ba'i", "gyalwai", true}, {"rgyal ba'i", "gyalwé", true},
        // ba'i is heard wé after another syllable, also when its b is written
        {"rgyal ba'i", "gyalbai", true}, {"rgyal ba'i", "gyal ba'i", true},
        {"dge ba'i bshes gnyen", "ge bai she nyen", true}, {"g.yu'i", "yui", true},
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
}

TEST_F(WrittenPhonetics, BaAndBoAfterAnotherSyllable) {
    const Case cases[] = {
        {"'gyur bas", "gyurwé", true}, {"dus bor", "tüwor", true}, {"dus bor", "duwor", true},
        {"ba glang", "balang", true},  {"ba glang", "walang", false},  // a first syllable keeps its b
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
}

TEST_F(WrittenPhonetics, SilentFinalsDoubledConsonantsAndACarriedR) {
    const Case cases[] = {
        {"ngag dbang", "ngawang", true}, {"ngag dbang", "ngakwang", true},
        {"tshe dpag med", "tsepame", true}, {"tshe dpag med", "tsepakmé", true},
        {"mog mog", "momo", true},      {"legs", "lek", true},          {"legs", "le", true},
        {"skor ra", "kora", true},      {"skor ra", "korra", true},     {"gtum mo", "tumo", true},
        {"gtum mo", "tummo", true},     {"slob dpon", "lopön", true},   {"slob dpon", "loppon", true},
        {"sems ma", "sema", true},      {"sems ma", "semma", true},     // a second suffix s is silent
        {"rdo rje", "dor je", true},    {"rdo rje", "dorje", true},     {"mchod rten", "chor ten", true},
        {"mchod rten", "chöten", true},  {"bla brgyud", "lar gyü", true}, // r after a prefix
        {"'byung lnga", "jung nga", true}, {"'byung lnga", "ju nga", true},  // ng written once
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
}

// Input keys that span syllables: the reading with a shorter key is tried when the
// greedy one finds nothing.
TEST_F(WrittenPhonetics, InputKeysAcrossSyllables) {
    const Case cases[] = {
        {"khyad par gyi 'ching", "khyepargyiching", true},  // rgy would take the r of par
        {"dar lcog", "tarjok", true},                       // rj
        {"gzings chen", "zingchen", true},
        {"rang gi", "rangi", true},                         // ng as n and g
        {"seng ge", "senge", true},
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
}

// A letter typed at the end of a syllable belongs to it: a real final r before j or gy
// stays an r (the r heard on the syllable before rje, rgyan is the header's optional
// sound, so dorje needs no rule of its own); an ey before a vowel is e and the y of the
// next syllable; eu is e and u (le'u).
TEST_F(WrittenPhonetics, LettersAtSyllableEnds) {
    const Case cases[] = {
        {"'jigs par byed", "jikparjé", true}, {"'jigs par byed", "jigparje", true},
        {"'jigs pa byed", "jikparjé", false},  // the r is not left out
        {"gser gyi", "sergyi", true},         {"bse gyi", "sergyi", false},
        {"rdo rje", "dorje", true},           {"o rgyan", "orgyen", true},
        {"o rgyan", "ogyen", true},           {"nyi ma phyed yol", "nyimacheyöl", true},
        {"ye shes", "yeshé", true},           {"le'u", "leu", true},         {"dre'u", "dreu", true},
        {"chos", "cheu", false},              // eu is no o-umlaut
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
    check("pelhasa.pho", cases, sizeof cases / sizeof cases[0]);
}

// The published systems print ö and ü with their dots, web pages and keyboards often
// without: the precise table reads both; the voicing still decides.
TEST_F(WrittenPhonetics, UmlautsWithOrWithoutTheirDots) {
    const Case cases[] = {
        {"chos kyi", "chökyi", true}, {"chos kyi", "chokyi", true}, {"bka' brgyud", "kagyü", true},
        {"bka' brgyud", "kagyu", true}, {"bka' brgyud", "gagyu", false}, {"chos kyi", "jokyi", false},
        {"g.yu'i", "yü", true},        {"g.yu'i", "yui", true},      // the genitive u'i written ui
    };
    check("pelhasa.pho", cases, sizeof cases / sizeof cases[0]);
}

TEST_F(WrittenPhonetics, SpellingsOfEAndZh) {
    const Case cases[] = {
        {"rdo rje", "dorjee", true},  {"rdo rje", "dorjay", true}, {"'phrin las", "trinley", true},
        {"'phrin las", "thinley", true}, {"zhi gnas", "shyiné", true}, {"zhi gnas", "shiné", true},
        {"seng ge", "senggé", true},  {"rin po che", "rinpochey", true},
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
}

}  // namespace

#include "engine/tibetan/run_together_wylie.h"

namespace {

// The readings of run-together Wylie, the likely ones first.
TEST(RunTogetherWylie, SplitsIntoTheSyllablesTibetanSpellingAllows) {
    struct Case {
        const char *word;
        std::vector<std::string> first;  // the first reading; empty: none
        size_t readings;                 // how many there are (at most 5 asked)
    } cases[] = {
        {"sangsrgyas", {"sangs", "rgyas"}, 1},
        {"bkrashisbdelegs", {"bkra", "shis", "bde", "legs"}, 2},  // then bkras his bde legs
        {"dgeslong", {"dge", "slong"}, 2},                  // longest onset first; dges long too
        {"rdorje", {"rdo", "rje"}, 2},                      // then rdor je
        {"rgyalba", {"rgya", "lba"}, 2},                    // then rgyal ba
        {"dkonmchog", {"dkon", "mchog"}, 1},
        {"bsodnams", {"bsod", "nams"}, 1},
        {"g.yudrung", {"g.yu", "drung"}, 2},               // then g.yud rung
        {"orgyan", {"o", "rgyan"}, 2},                      // a syllable that begins with its vowel
        {"pa'i", {}, 0},                                    // one syllable with its particle
        {"rgyalba'i", {"rgya", "lba'i"}, 2},
        {"sangs", {}, 0},                                   // one syllable
        {"padma", {"pa", "dma"}, 2},                        // then pad ma
        {"kSha", {}, 0},                                    // a capital: not plain Wylie
        {"k+sha", {}, 0},
        {"kai", {}, 0},                                     // two vowels side by side
        {"sangsxyz", {}, 0},                                // no final xyz
        {"stsogs", {}, 0},
        // A boundary inside what reads as one letter elsewhere: n + g, d + z, n + y.
        {"chungyi", {"chun", "gyi"}, 2},                    // then chung yi
        {"'odzer", {"'o", "dzer"}, 2},                      // then 'od zer
        {"phyinyod", {"phyi", "nyod"}, 2},                  // then phyin yod
        {"brang.yog", {"bran", "g.yog"}, 1},                // n + g.y, never ng + .y
        // Sanskrit voiced aspirates as root letters, alone.
        {"abadhuti", {"a", "ba", "dhu", "ti"}, 2},          // then a bad hu ti
        {"bhaling", {"bha", "ling"}, 1},
        // Only the stacks Tibetan spelling has: no l over a root with a subscript y (gsa
        // lbyed), no prefix b before s over p (rla bspo).
        {"gsalbyed", {"gsal", "byed"}, 1},
        {"rlabspoche", {"rlab", "spo", "che"}, 2},          // then rlabs po che
    };
    for (const Case &c : cases) {
        const std::vector<std::vector<std::string>> r = tibetan::splitRunTogether(c.word, 5);
        EXPECT_EQ(r.size(), c.readings) << c.word;
        if (!r.empty() && !c.first.empty()) {
            EXPECT_EQ(r[0], c.first) << c.word;
        }
        for (const std::vector<std::string> &reading : r) {
            std::string joined;
            for (const std::string &s : reading) joined += s;
            EXPECT_EQ(joined, c.word) << "a reading keeps every letter";
        }
    }
    EXPECT_EQ(tibetan::splitRunTogether("rdorje", 1).size(), 1u);  // at most as many as asked
    const auto rdorje = tibetan::splitRunTogether("rdorje", 5);
    ASSERT_EQ(rdorje.size(), 2u);
    EXPECT_EQ(rdorje[1], (std::vector<std::string>{"rdor", "je"}));
    // Two ambiguous boundaries: the longest onsets first, then the readings that cut
    // otherwise at one boundary (the last first), then at both.
    const auto four = tibetan::splitRunTogether("rgyalbargyur", 5);
    const std::vector<std::vector<std::string>> wanted = {{"rgya", "lba", "rgyur"},
                                                          {"rgya", "lbar", "gyur"},
                                                          {"rgyal", "ba", "rgyur"},
                                                          {"rgyal", "bar", "gyur"}};
    EXPECT_EQ(four, wanted);
}

// The readings of a word typed without its vowel a, as on a Tibetan keyboard.
TEST(RunTogetherWylie, TheInherentAPutBackAfterEveryOnset) {
    struct Case {
        const char *word;
        std::vector<std::string> readings;  // longest onset first; at most 5
    } cases[] = {
        {"sngs", {"sngas", "snags", "sangs"}},
        {"bl", {"bla", "bal"}},
        {"k", {"ka"}},
        {"rgys", {"rgyas"}},                 // no final ys or gys
        {"bsgrb", {"bsgrab"}},               // b s g r before a, b after it
        {"mtshn", {"mtshan"}},
        {"'d", {"'da", "'ad"}},
        {"bla", {}},                         // it has its vowel
        {"sangsrgyas", {}},
        {"kSh", {}},                         // not plain Wylie
        {"xyz", {}},
        {"", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(tibetan::withInherentA(c.word, 5), c.readings) << c.word;
    EXPECT_EQ(tibetan::withInherentA("sngs", 1), (std::vector<std::string>{"sngas"}));
}

// The approximate search on a small dictionary with the shipped table: run-together Wylie
// (every reading tried: the one whose best hit is a whole header spelt closest to the
// letters typed), a final s after a left out and voicing mistakes (found as near matches,
// ranked after the others and counted apart).
TEST(WrittenWylie, RunTogetherDroppedFinalsAndVoicing) {
    SearchContext context;
    context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    ASSERT_EQ(context.loadApproxTable((std::string(PELLIX_LIB_DIR) + "/wylieapp.tbl").c_str()), nullptr);
    const std::string path = writeTableFile(
        "sangs rgyas - buddha\nrgyal ba - victor\nrdo rje - vajra\ndge slong - monk\nbkra shis bde legs - "
        "greeting\ngros - advice\nkros - no word\ngzhung nas - from the text\npadma - lotus\nrgyu ba - to wander\n"
        "'gyur ba - to change\nchun gyi - of the ice\nbya bral - free of action\n'od zer - light\n"
        "gang zag - person\nrgya - vast\nrgya mtsho - ocean\ndkor - wealth\nha - breath\nka - pillar\nga - which\n");
    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
    context.setVowelsTogether(true);
    context.setHitOrder(HitOrder::kBest);
    struct Case {
        const char *typed;
        const char *header;  // empty: nothing found
        bool near;           // found only as a near match
    } cases[] = {
        {"sangsrgyas", "sangs rgyas", false},
        {"rgyalba", "rgyal ba", false},
        {"rdorje", "rdo rje", false},
        {"dgeslong", "dge slong", false},
        {"bkrashisbdelegs", "bkra shis bde legs", false},
        {"padma", "padma", false},
        {"'gyurba", "'gyur ba", false},   // not 'gyu rba, which finds rgyu ba
        {"rgyuba", "rgyu ba", false},
        {"chungyi", "chun gyi", false},   // n + gy
        {"'odzer", "'od zer", false},     // d + z
        {"brdorje", "", false},           // no reading finds anything
        {"krosmo", "", false},
        {"sangs rgya", "sangs rgyas", true},   // a final s left out after a
        {"sangsrgya", "sangs rgyas", true},
        {"gzhung na", "gzhung nas", true},
        {"rgya", "rgya", false},               // the word typed comes first...
        {"pya bral", "bya bral", true},        // bya is j, pya c: a voicing pair too
        {"kros", "kros", false},
        {"gros", "gros", false},
        // How people type Wylie: the apostrophe as a typographic quote, a modifier letter or
        // a backtick, dots for the tsheg, a prefix mixed up with another.
        {"\xe2\x80\x99od zer", "'od zer", false},
        {"\xe2\x80\x98od zer", "'od zer", false},
        {"\xca\xbcod zer", "'od zer", false},
        {"`odzer", "'od zer", false},
        {"'od.zer", "'od zer", false},
        {"sangs.rgyas/", "sangs rgyas", false},
        {"gkor", "dkor", false},
        {"Bya.Bral", "bya bral", false},
        // The vowel a not typed, as on a Tibetan keyboard.
        {"sngs rgys", "sangs rgyas", false},
        {"rgyl b", "rgyal ba", false},
        {"gng zg", "gang zag", false},
        // A word of the input that has no form does not keep another word's readings out.
        {"qa rgyamtsho", "rgya mtsho", false},
        {"qa, rgyamtsho", "rgya mtsho", false},
    };
    for (const Case &c : cases) {
        context.reset();
        const int32_t n = context.approxSearch(c.typed, kAreaHeader);
        std::string found;
        HitRank rank = kRankOther;
        for (const Hit &h : context.hits())
            if (std::string(h.header) == c.header) {
                found = h.header;
                rank = h.rank;
            }
        EXPECT_EQ(found, c.header) << c.typed << " (" << n << " hits)";
        if (found.empty()) continue;
        EXPECT_EQ(rank == kRankNearWhole || rank == kRankNear, c.near) << c.typed << ": rank " << int(rank);
        EXPECT_EQ(std::string(context.hits()[0].header), c.near ? context.hits()[0].header : c.header)
            << c.typed << ": an exact hit comes first";
    }
    // ...and the header whose final s was left out after it, as a near match.
    context.reset();
    EXPECT_EQ(context.approxSearch("rgya", kAreaHeader), 4);  // rgya, rgya mtsho, rgyal ba (gyal); sangs rgyas (gye) near
    ASSERT_EQ(context.hits().size(), 4u);
    EXPECT_EQ(std::string(context.hits()[0].header), "rgya");
    EXPECT_EQ(context.nearMatchCount(), 1);
    context.setHitOrder(HitOrder::kFile);
    // A voicing mistake: the entry is found, ranked after the exact hits and counted apart.
    context.reset();
    EXPECT_EQ(context.approxSearch("gros", kAreaHeader), 2);  // gros, and kros with k for g
    EXPECT_EQ(context.nearMatchCount(), 1);
    context.reset();
    context.setVowelsTogether(false);
    EXPECT_EQ(context.approxSearch("gros", kAreaHeader), 1);
    context.loadDictionary(nullptr);
    std::remove(path.c_str());
}

// An input of several readings none of which gives a key (a letter without a rule, the
// hyphen ending the input) leaves no hit of the readings tried.
TEST(WrittenWylie, NoKeyFromAnyReadingLeavesNoHit) {
    SearchContext context;
    context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    const std::string table = writeTableFile("\nk = k\np = p\n%right\n\nng = n\n");
    const std::string path = writeTableFile("ka - pillar\na - the letter a\npa - father\n");
    ASSERT_EQ(context.loadApproxTable(table.c_str()), nullptr);
    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
    for (HitOrder order : {HitOrder::kFile, HitOrder::kBest}) {
        context.setHitOrder(order);
        for (const char *typed : {"h-a", "h-ka", "xa"}) {
            context.reset();
            EXPECT_EQ(context.approxSearch(typed, kAreaHeader), -1) << typed;
            EXPECT_TRUE(context.hits().empty()) << typed << ": " << context.hits()[0].header;
            EXPECT_EQ(context.approxSearched(), "") << typed;
        }
    }
    context.loadDictionary(nullptr);
    std::remove(path.c_str());
    std::remove(table.c_str());
}

}  // namespace
