// The conversions of headers, as the searches run them (the loop compiled for each kind of
// table, and the general loop with virtual calls that the display uses), against the plain
// reference of fuzz/reference_conversion.h: the same forms, lengths, stops and optional
// codes for generated headers, headers too long for the buffers, small output buffers, and
// every line of the real dictionaries when they are there.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_conversion.h"
#include "tests/real_dictionaries.h"
#include "fuzz/wylie_header_maker.h"

namespace {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RuleText {
    std::string name;
    std::string text;
};

std::vector<RuleText> phoneticRuleTexts() {
    return {{"peloose.pho", readFile(std::string(PELLIX_LIB_DIR) + "/peloose.pho")},
            {"pelhasa.pho", readFile(std::string(PELLIX_LIB_DIR) + "/pelhasa.pho")},
            {"fuzz rules", phoneticRules()},
            {"optional rules", optionalSoundRules()}};
}

std::vector<RuleText> approxRuleTexts() {
    return {{"wylieapp.tbl", readFile(std::string(PELLIX_LIB_DIR) + "/wylieapp.tbl")}, {"fuzz rules", approxRules()}};
}

std::string shown(const std::string &bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

// Both engines' conversions of one phonetic table and the reference, compared line by line.
class PhoneticPair {
public:
    explicit PhoneticPair(const RuleText &rules) : name_(rules.name) {
        EXPECT_EQ(fast_.loadText(rules.text.data(), rules.text.size()), nullptr) << name_;
        EXPECT_EQ(reference_.loadText(rules.text.data(), rules.text.size()), nullptr) << name_;
    }

    // Converts the text [begin, end) from begin at capacity; false (with a failure noted)
    // when an engine conversion and the reference differ. *stop: where it stopped.
    bool agree(const char *begin, const char *end, int32_t capacity, const char **stop) {
        std::vector<char> out(static_cast<size_t>(capacity));
        const char *fastStop = nullptr, *refStop = nullptr;
        int32_t refOptional = 0;
        const int32_t n = fast_.convertHeader(begin, end, out.data(), capacity, &fastStop);
        const bool wroteOptional = fast_.wroteOptionalCodes();
        const std::string form(out.data(), static_cast<size_t>(n > 0 ? n : 0));
        const std::string expected = reference_.variants(begin, end, capacity, &refStop, &refOptional);
        const std::string text(begin, static_cast<size_t>(std::min<ptrdiff_t>(end - begin, 200)));
        bool same = form == expected && fastStop == refStop && out[static_cast<size_t>(n)] == '\0' &&
                    wroteOptional == (refOptional > 0);
        EXPECT_TRUE(same) << name_ << " convertHeader at capacity " << capacity << " of \"" << shown(text)
                          << "\":\n  engine    " << shown(form) << " stop " << (fastStop - begin) << "\n  reference "
                          << shown(expected) << " stop " << (refStop - begin);
        // The general loop (virtual calls; the display's spans) gives the marked codes.
        const char *markedStop = nullptr;
        const int32_t m = convertSyllables(fast_, begin, end, out.data(), capacity, &markedStop);
        const std::string marked(out.data(), static_cast<size_t>(m));
        const std::string expectedMarked = reference_.marked(begin, end, capacity, &refStop, &refOptional);
        const bool sameMarked = marked == expectedMarked && markedStop == refStop;
        EXPECT_TRUE(sameMarked) << name_ << " convertSyllables at capacity " << capacity << " of \"" << shown(text)
                                << "\":\n  engine    " << shown(marked) << "\n  reference " << shown(expectedMarked);
        *stop = fastStop;
        return same && sameMarked;
    }

    const std::string &name() const { return name_; }

private:
    std::string name_;
    PhoneticTable fast_;
    reference::PhoneticReference reference_;
};

class ApproxPair {
public:
    explicit ApproxPair(const RuleText &rules) : name_(rules.name) {
        EXPECT_EQ(fast_.loadText(rules.text.data(), rules.text.size()), nullptr) << name_;
        EXPECT_EQ(reference_.loadText(rules.text.data(), rules.text.size()), nullptr) << name_;
    }

    bool agree(const char *begin, const char *end, int32_t capacity, const char **stop) {
        std::vector<char> out(static_cast<size_t>(capacity));
        const char *fastStop = nullptr, *virtualStop = nullptr, *refStop = nullptr;
        const int32_t n = fast_.convertHeader(begin, end, out.data(), capacity, &fastStop);
        const std::string form(out.data(), static_cast<size_t>(n));
        const int32_t m = convertApprox(fast_, begin, end, out.data(), capacity, &virtualStop);
        const std::string general(out.data(), static_cast<size_t>(m));
        const std::string expected = reference_.convert(begin, end, capacity, &refStop);
        const std::string text(begin, static_cast<size_t>(std::min<ptrdiff_t>(end - begin, 200)));
        const bool same = form == expected && general == expected && fastStop == refStop && virtualStop == refStop;
        EXPECT_TRUE(same) << name_ << " at capacity " << capacity << " of \"" << shown(text) << "\":\n  engine    "
                          << shown(form) << "\n  general   " << shown(general) << "\n  reference " << shown(expected);
        *stop = fastStop;
        return same;
    }

private:
    std::string name_;
    ApproxTable fast_;
    reference::ApproxReference reference_;
};

// Each header alone in a buffer of its exact size (so that AddressSanitizer sees a read
// past it), at the buffers' size, at a small capacity and, for long ones, at a large one.
template <typename Pair>
void compareGenerated(Pair &pair, uint32_t seed, int headers) {
    WylieHeaderMaker maker(seed);
    int failures = 0;
    for (int i = 0; i < headers && failures < 5; ++i) {
        const std::string header = i % 500 == 0 ? maker.longHeader(150 + i % 300) : maker.next();
        std::unique_ptr<char[]> text(new char[header.size() + 1]);
        std::memcpy(text.get(), header.data(), header.size());
        const char *begin = text.get();
        const char *end = begin + header.size();
        const char *stop;
        for (const int32_t capacity : {kConvertBufferSize, 1 + i % 40, 1 << 16})
            if (!pair.agree(begin, end, capacity, &stop)) ++failures;
    }
}

TEST(ConversionReference, PhoneticHeadersAsTheReferenceConvertsThem) {
    uint32_t seed = 1;
    for (const RuleText &rules : phoneticRuleTexts()) {
        PhoneticPair pair(rules);
        compareGenerated(pair, seed++, 20000);
    }
}

TEST(ConversionReference, ApproximateHeadersAsTheReferenceConvertsThem) {
    uint32_t seed = 101;
    for (const RuleText &rules : approxRuleTexts()) {
        ApproxPair pair(rules);
        compareGenerated(pair, seed++, 20000);
    }
}

// The cases where the carried sounds and the variants decide, one per rule.
TEST(ConversionReference, CarriedSoundsAndVariants) {
    const char *const headers[] = {
        "dge 'dun",  "rgya mtsho", "rta mgrin", "dga' ldan", "kun tu 'gro", "ja 'od",      "rdo rje",
        "bla brgyud", "skor ra",   "gtum mo",   "slob dpon", "ngag dbang", "tshe dpag med", "mog mog",
        "dbang 'byung", "'gyur bas", "dus bor",  "ba glang",  "legs",       "bla ma'i",    "dpa' bo 'bras",
        "mi 'phrul", "mi 'phyi",   "a 'bri",    "sa  'og",   "ka, 'dun",   "ka ,rje",     "po rgyal"};
    for (const RuleText &rules : phoneticRuleTexts()) {
        PhoneticPair pair(rules);
        for (const char *h : headers) {
            const std::string header = h;
            const char *stop;
            for (const int32_t capacity : {kConvertBufferSize, 3, 8, 12})
                pair.agree(header.c_str(), header.c_str() + header.size(), capacity, &stop);
        }
    }
}

// Every line of the real dictionaries, examined as the searches examine them: each
// conversion runs to the dictionary's end, and the next line begins after the line end at
// or after where it stopped.
TEST(ConversionReference, RealDictionaryHeaders) {
    const std::vector<std::string> files = realDictionaries();
    if (files.empty()) GTEST_SKIP() << "no real dictionaries in " << PELLIX_SHARED_DATA;
    std::vector<std::unique_ptr<PhoneticPair>> phonetic;
    for (const RuleText &rules : phoneticRuleTexts())
        if (rules.name.find(".pho") != std::string::npos) phonetic.emplace_back(new PhoneticPair(rules));
    ApproxPair approx(approxRuleTexts()[0]);
    for (const std::string &file : files) {
        const std::string content = readFile(file);
        std::unique_ptr<char[]> text(new char[content.size() + 1]);
        std::memcpy(text.get(), content.data(), content.size());
        const char *begin = text.get();
        const char *end = begin + content.size();
        auto each = [&](auto agree) {
            int failures = 0;
            for (const char *p = begin; p < end && failures < 5;) {
                const char *stop;
                if (!agree(p, &stop)) ++failures;
                const char *lf = static_cast<const char *>(std::memchr(stop, '\n', static_cast<size_t>(end - stop)));
                p = lf != nullptr ? lf + 1 : end;
            }
        };
        for (auto &pair : phonetic)
            each([&](const char *p, const char **stop) { return pair->agree(p, end, kConvertBufferSize, stop); });
        each([&](const char *p, const char **stop) { return approx.agree(p, end, kConvertBufferSize, stop); });
    }
}

}  // namespace
