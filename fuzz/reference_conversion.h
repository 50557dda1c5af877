// A deliberately plain model of the approximate and phonetic conversions of a header,
// written from their definitions (assoc_table.h, approx_table.h, phonetic_table.h,
// optional_codes.h) for the equivalence checks of the fast conversion loops: its own
// syllable scanner (byte by byte, with strchr), the rule maps looked up directly (no
// rule cache), the output built in a std::string, the variants of a phonetic form made
// one mask at a time. It shares the table loader with the engine (it derives from the
// tables to read their rule maps), nothing of the conversion.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tables/approx_table.h"
#include "engine/tables/phonetic_table.h"

namespace reference {

inline bool isVowelLetter(char c) { return c != '\0' && std::strchr("aeiouAEIOU", c) != nullptr; }

// Ends a final part: a space, a control, a byte from 0x80 up, or one of the separators.
inline bool endsFinalPart(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 || u >= 0x80 || std::strchr("-!?|{}()[]<>/;:,", c) != nullptr;
}

// Ends the conversion where a syllable would start.
inline bool endsConversion(char c) { return c == '\0' || std::strchr("-|\t}\r\n", c) != nullptr; }

// One syllable as the scanner splits it: the consonant run, whether a character follows it
// inside the text (the vowel, or what stands in its place after a run that filled the
// window), the final part, and the characters taken.
struct Syllable {
    size_t run = 0;
    bool hasVowel = false;
    size_t finalPart = 0;
    size_t taken = 0;
};

inline Syllable scanSyllable(const char *s, const char *end) {
    const size_t window = std::min<size_t>(AssocTable::kDefaultWindow, static_cast<size_t>(end - s));
    Syllable y;
    while (y.run < window && s[y.run] != '\0' && !isVowelLetter(s[y.run])) ++y.run;
    y.hasVowel = s + y.run < end && s[y.run] != '\0';
    y.taken = y.run;
    if (y.run == window || s[y.run] == '\0') return y;  // no vowel in the window
    size_t f = y.run + 1;
    while (f < window && !endsFinalPart(s[f])) ++f;
    y.finalPart = f - y.run - 1;
    y.taken = f;
    return y;
}

/*
 * convertLoop --
 *   The syllable loop: skip spaces and commas, stop at the end or where endsConversion,
 *   scan a syllable and let emit(syllable start, scan, output, room left) append its form
 *   (false: it does not fit, the conversion ends). At most capacity - 1 bytes.
 */
template <typename Emit>
std::string convertLoop(const char *text, const char *end, int32_t capacity, const char **stop, Emit emit) {
    std::string out;
    const char *i = text;
    const int64_t room = int64_t{capacity} - 1;
    while (room > 0) {
        while (i < end && (*i == ' ' || *i == ',')) ++i;
        if (i >= end || endsConversion(*i)) break;
        const Syllable y = scanSyllable(i, end);
        if (y.taken == 0) break;
        if (!emit(i, end, y, out, room - static_cast<int64_t>(out.size()))) break;
        i += y.taken;
    }
    *stop = i;
    return out;
}

class ApproxReference : public ApproxTable {
public:
    // The approximate form of the header at text (convertApprox).
    std::string convert(const char *text, const char *end, int32_t capacity, const char **stop) const {
        return convertLoop(text, end, capacity, stop,
                           [&](const char *s, const char *, const Syllable &y, std::string &out, int64_t room) {
                               const char *left = leftAssoc.lookup(s, static_cast<int32_t>(y.run));
                               if (left == nullptr) return true;  // no rule: nothing written
                               if (!y.hasVowel && left[0] == '\0') return true;
                               std::string form = left;
                               if (y.hasVowel) {
                                   const char *whole = rightAssoc.lookup(s + y.run, static_cast<int32_t>(y.finalPart + 1));
                                   if (whole != nullptr) {
                                       form += whole;
                                   } else {
                                       form += s[y.run];
                                       const char *right = rightAssoc.lookup(s + y.run + 1, static_cast<int32_t>(y.finalPart));
                                       form += right != nullptr ? std::string(right) : std::string(s + y.run + 1, y.finalPart);
                                   }
                               }
                               form += ' ';
                               if (static_cast<int64_t>(form.size()) > room) return false;
                               out += form;
                               return true;
                           });
    }
};

inline bool isOptional(char c) { return c > 0x40 && c < 0x7F; }
inline char plain(char c) { return isOptional(c) ? static_cast<char>(c - 0x40) : c; }
inline bool isVowelCode(char c) { return c >= kCodeA && c <= kCodeEY; }
inline bool isConsonantCode(char c) { return c > kCodeQuery && c < kCodeA; }

class PhoneticReference : public PhoneticTable {
public:
    // The marked codes of the header at text, as convertSyllables gives them (optional
    // codes marked, no variants); *optionalCodes counts the optional sounds noted.
    std::string marked(const char *text, const char *end, int32_t capacity, const char **stop,
                       int32_t *optionalCodes) const {
        int32_t optional = 0;
        char lastFinal = '\0';
        bool lastFinalNg = false;
        const char dental = soundCode("?n", kCodeN), labial = soundCode("?m", kCodeM), r = soundCode("?r", kCodeR);
        std::string codes = convertLoop(text, end, capacity, stop, [&](const char *s, const char *end, const Syllable &y,
                                                                     std::string &out, int64_t room) {
            const char *left = leftAssoc.lookup(s, static_cast<int32_t>(y.run));
            if (left == nullptr) return true;
            const char *right = nullptr;
            const char v = y.hasVowel ? s[y.run] : '\0';
            const std::string finalPart(s + y.run + 1, y.hasVowel ? y.finalPart : 0);
            if (y.hasVowel) {
                right = rightAssoc.lookup(s + y.run, static_cast<int32_t>(y.finalPart + 1));
                if (right == nullptr) right = rightAssoc.lookup(("?" + finalPart).c_str(), -1);
                if (right == nullptr) return true;
            }
            const bool first = out.empty();
            int32_t optionalHere = 0;  // counted only when the form is written
            std::string form;
            std::string leftCodes = left;
            if (!leftCodes.empty() && leftCodes[0] == kCodeQuery) {
                leftCodes.erase(0, 1);
                if (s[0] == 'd' && v == 'a') form += static_cast<char>(kCodeW);
                if (s[0] == 'b') {
                    const bool openB = finalPart.empty() || finalPart[0] == '\'' || finalPart == "r" || finalPart == "s";
                    form += static_cast<char>(!first && (v == 'a' || v == 'o') && openB ? kCodeW : kCodeB);
                }
            }
            if (std::any_of(leftCodes.begin(), leftCodes.end(), isOptional)) ++optionalHere;
            form += leftCodes;
            const std::string rightValue = right != nullptr ? right : "";
            std::string rightCodes = rightValue;
            if (!rightCodes.empty() && rightCodes[0] == kCodeQuery) rightCodes[0] = vowelCode(v);
            const char *q = s + y.run + 1 + finalPart.size();
            while (q < end && *q == ' ') ++q;
            if (std::any_of(rightCodes.begin(), rightCodes.end(), isOptional)) {
                const bool last = q >= end || *q == '\0' || std::strchr("-\n\r}", *q) != nullptr;
                if (last)
                    for (char &c : rightCodes) c = plain(c);
                else
                    ++optionalHere;
            }
            form += rightCodes;
            // The sounds carried across the boundary.
            const bool open = finalPart.empty() || finalPart == "'";
            const char lastCode = rightValue.empty() ? '\0' : rightValue.back();
            const bool endsInVowel = isVowelCode(lastCode) || lastCode == kCodeQuery;
            char carried = 0;
            if (y.hasVowel && (open || endsInVowel)) {
                const std::string next(q, static_cast<size_t>(std::min<ptrdiff_t>(end - q, 4)));
                auto at = [&](size_t i) { return i < next.size() ? next[i] : '\0'; };
                auto in = [](char c, const char *set) { return c != '\0' && std::strchr(set, c) != nullptr; };
                const char c0 = at(0), c1 = at(1), c2 = at(2), c3 = at(3);
                if (open && c0 == '\'') {
                    const bool labialNext = (c1 == 'b' || c1 == 'p') && c2 != 'r' && c2 != 'y' &&
                                            !(c1 == 'p' && c2 == 'h' && (c3 == 'r' || c3 == 'y'));
                    carried = labialNext ? labial : dental;
                } else if (open && c0 == 'm' && in(c1, "kgcjntd")) {
                    carried = labial;
                } else if (open && c0 == 'l' && (c1 == 'd' || c1 == 'j')) {
                    carried = dental;
                } else if (endsInVowel && ((c0 == 'r' && in(c1, "kgjntdbm")) ||
                                           (in(c0, "gdbm'") && c1 == 'r' && in(c2, "kgjntdbm")))) {
                    // A word that begins with ' or m, l takes no r even when it qualifies.
                    const bool takenByNasal = c0 == '\'' || (c0 == 'm' && in(c1, "kgcjntd")) ||
                                              (c0 == 'l' && (c1 == 'd' || c1 == 'j'));
                    if (!takenByNasal) carried = r;
                }
            }
            if (carried != 0) {
                form += static_cast<char>(carried + 0x40);
                ++optionalHere;
            }
            if (static_cast<int64_t>(form.size()) > room) return false;
            optional += optionalHere;
            if (!first && !form.empty()) {
                const char before = out.back(), firstCode = form[0];
                if (isConsonantCode(before) && isConsonantCode(firstCode) &&
                    (before == firstCode || (lastFinal == 'm' && s[0] == 'm') ||
                     (lastFinal == 'n' && s[0] == 'n' && y.run == 1) || (lastFinalNg && firstCode == kCodeNG))) {
                    out.back() = static_cast<char>(before + 0x40);
                    ++optional;
                }
            }
            out += form;
            if (!form.empty()) {
                // A second suffix s is silent: the letter heard last is the one before it.
                const bool secondS = finalPart.size() >= 2 && finalPart.back() == 's' &&
                                     finalPart[finalPart.size() - 2] != '\'';
                lastFinal = finalPart.empty() ? '\0' : finalPart[finalPart.size() - (secondS ? 2 : 1)];
                lastFinalNg = finalPart.size() >= 2 && finalPart[0] == 'n' && finalPart[1] == 'g';
            }
            return true;
        });
        *optionalCodes = optional;
        return codes;
    }

    // The form of the header at text as convertHeader gives it: the variants of the marked
    // codes, or nothing with *stop at text when they need more room than capacity gives.
    std::string variants(const char *text, const char *end, int32_t capacity, const char **stop,
                         int32_t *optionalCodes) const {
        const std::string codes = marked(text, end, capacity, stop, optionalCodes);
        if (*optionalCodes == 0) return codes;
        std::vector<size_t> sites;
        for (size_t i = 0; i < codes.size(); ++i)
            if (isOptional(codes[i])) sites.push_back(i);
        if (sites.empty()) return codes;
        // Which sites each variant keeps: every combination of up to two, else all, each
        // one left out (of the first 32; those after the 32nd go with the 32nd), none.
        const size_t k = sites.size();
        std::vector<std::vector<bool>> keeps;
        if (k <= 2) {
            for (int m = (1 << k) - 1; m >= 0; --m) {
                std::vector<bool> keep(k);
                for (size_t j = 0; j < k; ++j) keep[j] = (m >> j) & 1;
                keeps.push_back(keep);
            }
        } else {
            keeps.emplace_back(k, true);
            for (size_t j = 0; j < std::min<size_t>(k, 32); ++j) {
                std::vector<bool> keep(k, true);
                if (j < 31)
                    keep[j] = false;
                else
                    std::fill(keep.begin() + 31, keep.end(), false);
                keeps.push_back(keep);
            }
            keeps.emplace_back(k, false);
        }
        if (static_cast<int64_t>(keeps.size()) * static_cast<int64_t>(codes.size() + 1) > int64_t{capacity} - 1) {
            *stop = text;
            return std::string();
        }
        std::string all;
        for (const std::vector<bool> &keep : keeps) {
            if (&keep != &keeps.front()) all += '\x7F';
            for (size_t i = 0, site = 0; i < codes.size(); ++i) {
                if (!isOptional(codes[i])) {
                    all += codes[i];
                } else if (keep[site++]) {
                    all += plain(codes[i]);
                }
            }
        }
        return all;
    }

private:
    // The code the table writes for a final part (the right value "? CODE"), else fallback.
    char soundCode(const char *finalKey, char fallback) const {
        const char *v = rightAssoc.lookup(finalKey, -1);
        if (v != nullptr && v[0] == kCodeQuery && v[1] != '\0') return plain(v[1]);
        return fallback;
    }
};

}  // namespace reference
