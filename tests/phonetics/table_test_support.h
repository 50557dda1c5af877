// Helpers for the rule table tests: table files written by the test itself, and a
// view of the scanner's current-syllable state.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tables/approx_table.h"
#include "engine/tables/phonetic_table.h"

// Writes content (bytes as they are) to a fresh file in the test's temporary directory
// and returns its path. Every file written is removed when the test program ends, so a
// test that keeps the path to load it twice needs no cleanup of its own.
inline std::string writeTableFile(const std::string &content) {
    struct Written {
        std::vector<std::string> paths;
        ~Written() {
            for (const std::string &p : paths) std::remove(p.c_str());
        }
    };
    static Written written;
    static int serial = 0;
    std::string path = testing::TempDir() + "pellix-table-" + std::to_string(getpid()) + "-" +
                       std::to_string(++serial) + ".tbl";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f != nullptr) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    written.paths.push_back(path);
    return path;
}

// Loads content into a table; fails the test when the load fails.
template <typename Table>
void loadTable(Table &table, const std::string &content) {
    const std::string path = writeTableFile(content);
    const char *message = table.load(path.c_str());
    EXPECT_EQ(message, nullptr) << (message ? message : "");
    std::remove(path.c_str());
}

// Exposes the scan state of an association table to the tests.
class ScanProbe : public ApproxTable {
public:
    int32_t scanText(const std::string &s) { return scanSyllable(s.c_str(), s.c_str() + s.size()); }
    int32_t left() const { return leftLength; }
    int32_t right() const { return rightLength; }
    // The hashes the rule maps are probed with for the scanned parts.
    int32_t leftHashValue() const { return leftKeyHash(); }
    int32_t rightHashValue() const { return rightKeyHash(); }
    const char *leftValue(const std::string &key) const { return leftAssoc.lookup(key.c_str(), -1); }
    const char *rightValue(const std::string &key) const { return rightAssoc.lookup(key.c_str(), -1); }
};

// The approximate form of s (as a string, so the tests compare readable text).
inline std::string approxForm(ApproxTable &table, const std::string &s, size_t *stopOffset = nullptr) {
    char out[kConvertBufferSize];
    const char *stop;
    const int32_t n = convertApprox(table, s.c_str(), s.c_str() + s.size(), out, kConvertBufferSize, &stop);
    if (stopOffset != nullptr) *stopOffset = static_cast<size_t>(stop - s.c_str());
    return std::string(out, static_cast<size_t>(n));
}

// The symbol names of a code string, space-separated, e.g. "W A NG".
// Names of codes, an optional code in parentheses, variants separated by " | ".
inline std::string codeNames(const std::string &codes) {
    std::string names;
    bool startOfVariant = true;
    for (unsigned char c : codes) {
        if (c == 0x7F) {
            names += " |";
            startOfVariant = false;
            continue;
        }
        if (!names.empty()) names += ' ';
        const unsigned plain = c > 0x40 && c < 0x7F ? c & ~0x40u : c;
        const std::string name = plain < kPhoneticSymbolCount ? phoneticSymbols[plain] : "<bad>";
        names += plain != c ? "(" + name + ")" : name;
    }
    (void)startOfVariant;
    return names;
}

inline std::string phoneticCodes(PhoneticTable &table, const std::string &s) {
    char out[kConvertBufferSize];
    const char *stop;
    const int32_t n = convertPhonetic(table, s.c_str(), s.c_str() + s.size(), out, kConvertBufferSize, &stop);
    return codeNames(std::string(out, static_cast<size_t>(n)));
}
