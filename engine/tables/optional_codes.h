// Optional sounds in a header's phonetic codes, and the variants they give.
//
// A phonetic conversion may mark a code as optional (the code with kOptionalMark set): a
// sound that some writers put in and others leave out, such as the n heard before a
// syllable with an a-chung (dge 'dun: gendün or gedün), a silent final g (ngag dbang:
// ngawang or ngakwang), a superscript r heard on the syllable before (rdo rje: dor jé) or
// a consonant written once where it is doubled (skor ra: kora or korra). Such a header
// matches typed input with or without each of them.
//
// The searches compare typed codes with a header's variants: the header's codes with
// each optional code either kept (unmarked) or left out. They are written one after
// another, separated by kVariantSeparator (a byte no code string holds), so that one
// search over the text of all variants finds any of them and no key matches across two.
// With up to kAllSubsetsUpTo optional codes every combination is a variant; with more,
// all kept, each one alone left out, and none kept (the forms stay small: the kept forms of
// both kinds of search are to fit in the dictionary's size).
#pragma once

#include <cstdint>
#include <string>

constexpr char kOptionalMark = 0x40;
constexpr char kVariantSeparator = 0x7F;
constexpr int kAllSubsetsUpTo = 2;

// Codes are 1 to 36; a marked code is 0x41 to 0x64.
inline bool isOptionalCode(char c) { return c > kOptionalMark && c < kVariantSeparator; }
inline char plainCode(char c) { return isOptionalCode(c) ? static_cast<char>(c & ~kOptionalMark) : c; }

// The number of optional codes in codes[0, n).
int32_t countOptionalCodes(const char *codes, int32_t n);

/*
 * variantMasks --
 *   The variants of a form with k optional codes, in the order they are written: bit i of
 *   a mask set means the i-th optional code is kept. All kept comes first.
 */
std::basic_string<uint32_t> variantMasks(int32_t k);

/*
 * writeVariants --
 *   The variants of form[0, n) (see above), written over it, separated by
 *   kVariantSeparator, at most capacity - 1 bytes and a NUL. A form without optional
 *   codes stays as it is. The room is checked before anything is written, for n + 1
 *   bytes per variant. sites, when given, are the offsets of the form's siteCount optional
 *   codes (at most 32), in order, as the conversion wrote them; else they are looked for.
 * Results:
 *   The length written, or -1 when the variants do not fit (form then holds nothing
 *   meaningful).
 */
int32_t writeVariants(char *form, int32_t n, int32_t capacity, const int32_t *sites = nullptr, int32_t siteCount = 0);

// The codes of marked[0, n) with every optional code left out (a key holds no optional
// code: typed input has none, and the codes of Tibetan typed as a header are read as the
// header with none of its optional sounds).
std::string withoutOptionalCodes(const char *marked, int32_t n);

/*
 * variantOffsetToMarked --
 *   Where byte `offset` of the variant given by mask lies in marked[0, n): the offset in
 *   the marked form of the code written there (n for the end of the variant).
 */
int32_t variantOffsetToMarked(const char *marked, int32_t n, uint32_t mask, int32_t offset);

// The variant of marked[0, n) given by mask.
std::string variantOf(const char *marked, int32_t n, uint32_t mask);
