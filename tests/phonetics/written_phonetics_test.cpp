// How people write Tibetan words as they sound, one table of cases per phenomenon: a
// header, what is typed, and whether the shipped loose (and precise) table finds it. The
// dictionary holds each header once, and near neighbours that must not be taken for it.
#include <string>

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
        context.writeTraceLines = false;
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
        context.rewindHits();
        const TextNode *h, *d;
        while (context.nextHit(&h, &d))
            if (std::string(h->text) == header) return true;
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
        "rin po che", "bkra shis bde legs", "sangs rgyas", "dbang phyug", "ja 'od", "ge dun", "rgya tsho"};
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
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
    // The precise table as THL and the Padmakara style write it: u-umlaut kept, no
    // aspiration told apart.
    const Case precise[] = {
        {"dge 'dun", "gendün", true},   {"dge 'dun", "gedün", true},    {"dge 'dun", "gendun", false},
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
        {"rdo rje", "dor je", true},    {"rdo rje", "dorje", true},     {"mchod rten", "chor ten", true},
        {"mchod rten", "chöten", true},
    };
    check("peloose.pho", cases, sizeof cases / sizeof cases[0]);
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
