// PhoneticTable: the association table that turns Wylie syllables into phonetic codes,
// and holds the input map that turns what a user types as phonetics into the same
// codes. A phonetic code is one byte from 1 to 36 naming a symbol of
// phoneticSymbols; a code string is a NUL-terminated run of codes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/tables/assoc_table.h"

// Codes with a meaning of their own in the conversion rules.
enum PhoneticCode : char {
    kCodeQuery = 1,  // "?": decided by the syllable itself
    kCodeNG = 5,
    kCodeN = 13,
    kCodeB = 16,
    kCodeM = 17,
    kCodeW = 21,
    kCodeR = 25,
    kCodeA = 29,
    kCodeE = 30,
    kCodeI = 31,
    kCodeO = 32,
    kCodeU = 33,
    kCodeEY = 36,
};

constexpr int kPhoneticSymbolCount = 37;
// Symbol names indexed by code; code 0 is no symbol.
extern const char *const phoneticSymbols[kPhoneticSymbolCount];

// The code of a vowel letter (a e i o u in either case), 1 ("?") for anything else.
char vowelCode(char c);
// The code of a symbol name (compared exactly); 0 with "???Pho '%s'" on standard error
// for an unknown name.
char symbolCode(const char *name);
// A new[]-allocated code string from white-space separated symbol names, up to the end
// or a "#" where a name would start. An unknown name gives code 0 and so ends the string;
// it is reported as "???Pho 'name'" on standard error unless mayWarn (when given) says no.
char *parseSymbols(const char *text, const std::function<bool()> &mayWarn = {});
/*
 * decodeSymbols --
 *   Writes the names of the codes one after another, NUL-terminated, into output of
 *   capacity bytes. A name that no longer fits ends the output there.
 *   Returns the length written.
 */
int32_t decodeSymbols(const char *codes, char *output, int32_t capacity);

class PhoneticTable : public AssocTable {
public:
    PhoneticTable();
    ~PhoneticTable() override;

    /*
     * emitSyllable --
     *   Writes the codes of the scanned syllable: the left value (a leading "?" is
     *   decided by the first letter: d gives W before a, else nothing; b gives W before
     *   a or o with no final part, one starting with an apostrophe, or r or s alone, in
     *   any syllable but the text's first, else B; any other letter gives nothing; codes
     *   after the "?" follow), then the value of vowel and final part (a leading "?"
     *   becomes the vowel's code), then the optional sounds carried across the boundary
     *   (optional_codes.h): after a syllable that ends in its vowel or one apostrophe, the
     *   linking nasal before a word with an a-chung prefix, an m prefix or ld, lj (the
     *   table's final n, or its final m before 'b, 'ph and m-); after one whose codes end
     *   in a vowel, the r of a next word with a superscript r. When the syllable begins
     *   with the consonant the one before ended with, that one becomes optional.
     *   A consonant run that reaches the end of the text without a vowel writes its
     *   initial only. Returns the codes written, kNoEntry when a rule is missing, or
     *   kNoRoom (nothing written) when they need more than room bytes.
     */
    int32_t emitSyllable(char *output, int32_t room) override;
    // emitSyllable without the virtual call: compiled into the conversion loop of this
    // kind of table (convertSyllablesWith), in the table's own file.
    __attribute__((always_inline)) int32_t emitSyllableHere(char *output, int32_t room);

    // The value of vowel + final part, else of "?" + final part, else null.
    RuleCache::Rule rightRule() const override;
    // rightRule without the virtual call, compiled into emitSyllableHere.
    __attribute__((always_inline)) RuleCache::Rule rightRuleHere() const;


    std::unique_ptr<AssocTable> converterCopy() const override;

    int32_t convertHeader(const char *text, const char *end, char *output, int32_t capacity,
                          const char **stop) override;

    // The input map: pieces of typed phonetics (1 to 4 characters) -> code strings.
    const StringHashTable &inputMapping() const { return inputMap; }

    /*
     * normaliseInput --
     *   Typed phonetics rewritten by the %normal section, before the input map reads it:
     *   from left to right, the longest key that the text at each place begins with
     *   (ASCII letters compared without case) is replaced by its value; text that no key
     *   begins is kept. Nothing written is read again. A table without the section
     *   leaves the input as it is.
     *   When from is given, from[i] is the position in input of the character that gave
     *   byte i of the result, and from[result size] is input's size.
     */
    std::string normaliseInput(const std::string &input, std::vector<size_t> *from = nullptr) const;

protected:
    /*
     * readRules --
     *   Reads a phonetic table file: "#" comments, "%words", "%left", "%right" and
     *   "%input" section markers and entry lines "key = symbols". Returns null on
     *   success, "cannot open" (not a readable regular file), "bad area" at an unknown
     *   marker, "no rules" when no entry made a rule, or "no memory".
     */
    const char *readRules(TableLines &lines) override;

private:
    // Takes the codes of the carried sounds from the right rules (after a load).
    void noteSoundCodes();

    // The last final part (in the text converted; set with lastFinal_): when it begins with
    // ng (dbang, 'byung), an ng onset after it is the same sound written twice.
    const char *lastFinalPart_ = nullptr;
    int32_t lastFinalLength_ = 0;
    bool lastFinalIsNg() const {
        return lastFinalLength_ >= 2 && lastFinalPart_[0] == 'n' && lastFinalPart_[1] == 'g';
    }
    // Where the optional codes of the text converted last lie in its codes, in order (the
    // first kOptionalSites of them; optionalSiteCount_ counts them all).
    static constexpr int32_t kOptionalSites = 32;
    int32_t optionalSites_[kOptionalSites];
    int32_t optionalSiteCount_ = 0;
    char dentalNasal_ = kCodeN;
    char labialNasal_ = kCodeM;
    char carriedR_ = kCodeR;

    // rightRule() without its cache.
    const char *lookUpVowelAndFinal() const;

    StringHashTable inputMap;
    // %normal: typed text (in small letters) -> the text it becomes.
    StringHashTable normalMap;
    size_t longestNormalKey_ = 0;
};

/*
 * convertPhonetic --
 *   The codes of text (a dictionary line or header, ending at end or at a NUL),
 *   syllable by syllable with no separator, up to the first '-', '|', TAB, '}' or line end where
 *   a syllable would start. At most capacity - 1 codes and a NUL are written. Returns
 *   the number of codes; *stop is where the conversion stopped.
 */
int32_t convertPhonetic(PhoneticTable &table, const char *text, const char *end, char *output,
                        int32_t capacity, const char **stop);

/*
 * convertPhoneticInput --
 *   The codes of what the user typed, by greedy longest match (4, 3, 2, then 1
 *   characters) in the input map; white space only separates. At most capacity - 1
 *   codes and a NUL are written: at the first entry whose codes no longer fit, the
 *   conversion ends and the rest of the input is ignored. Returns the number of codes written, or -1 - p when no entry starts at position p.
 */
int32_t convertPhoneticInput(const PhoneticTable &table, const char *input, char *output, int32_t capacity);
// The same, the whole input's codes into codes (no bound but kMaxWholeForm).
int32_t convertPhoneticInput(const PhoneticTable &table, const char *input, std::string &codes);
/*
 * convertPhoneticInput --
 *   The same, as another reading: the shorten-th match of three or four letters (counting
 *   from 0), or with shorten = kShortenPairKey + j the j-th match of two letters, takes the
 *   shortest key that matches there instead, or with kShortenLongest added to shorten the
 *   longest shorter one (-1: none): a long key may have taken a letter of the next
 *   syllable (rgy in khyepargyi), a key of two letters may stand for two sounds (ng in
 *   senge). *longMatches and *pairMatches (when given) count the matches of three or four
 *   and of two letters the reading made.
 */
constexpr int32_t kShortenPairKey = int32_t{1} << 20;
constexpr int32_t kShortenLongest = int32_t{1} << 21;
int32_t convertPhoneticInput(const PhoneticTable &table, const char *input, std::string &codes, int32_t shorten,
                             int32_t *longMatches, int32_t *pairMatches = nullptr);
