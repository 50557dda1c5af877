// ApproxTable: the association table that turns a Wylie syllable into its approximate
// form (consonant run and final part rewritten by the rules of the approximation table
// file), so that spellings the table maps together find each other.
#pragma once

#include <string>

#include "engine/tables/assoc_table.h"

class ApproxTable : public AssocTable {
public:
    /*
     * emitSyllable --
     *   Writes the left value of the scanned consonant run (or, reading the input, of the
     *   run without a prefix that its root does not take: ruleWithoutPrefix), then the value of the vowel
     *   and final part together when the right rules hold it (a right key that begins
     *   with a vowel letter: as = e), else the vowel as it stands and the right value of
     *   the final part (or the final part itself when it has no rule); then one space.
     *   A consonant run that reaches the end of the text without a vowel (a fragment
     *   still being typed) writes its left value and the space only, or nothing when
     *   that value is empty.
     *   Returns the bytes written, kNoEntry when the run has no left rule, or kNoRoom
     *   (nothing written) when the form needs more than room bytes.
     */
    int32_t emitSyllable(char *output, int32_t room) override;
    // emitSyllable without the virtual call: compiled into the conversion loop of this
    // kind of table (convertSyllablesWith), in the table's own file.
    __attribute__((always_inline)) int32_t emitSyllableHere(char *output, int32_t room);

    /*
     * vowelFinalRule --
     *   The right rule whose key is the scanned vowel followed by its final part (as,
     *   a'i, e), with its length; a null value when there is none, and for a syllable
     *   without a vowel. A final part begins with a vowel letter only in a syllable
     *   written with two of them (kai: vowel a, final part i), so a right key that
     *   begins with one matches, besides such a final part, a vowel and final part: i is
     *   also the whole ending of ki. Answered through a cache of its own.
     */
    RuleCache::Rule vowelFinalRule() const;

    /*
     * ruleWithoutPrefix --
     *   For a scanned consonant run that has no left rule and begins with a prefix letter
     *   (g d b m '), the left rule of the run without it: a prefix is silent, and one that
     *   the root does not take (gkor, 'zung, mrgyad: a prefix mixed up with another) or
     *   one too many ('bla) reads as the run it stands before. A null value otherwise.
     */
    RuleCache::Rule ruleWithoutPrefix() const;

    // While true, the conversions read the user's input: a consonant run without a rule is
    // read through ruleWithoutPrefix (a typing slip). Dictionary headers are converted
    // with it false (as at start), so that they read as the table says.
    void setReadingInput(bool input) { readingInput_ = input; }

    // Adds a right rule and forgets what the vowel-and-final cache knew.
    void addRightAssoc(const char *key, char *value) override;


    std::unique_ptr<AssocTable> converterCopy() const override;

    int32_t convertHeader(const char *text, const char *end, char *output, int32_t capacity,
                          const char **stop) override;

protected:
    /*
     * readRules --
     *   Reads the lines of an approximation table file (for load and
     *   loadText): "#" comments, "%left" and "%right" section
     *   markers (entries before the first marker are left rules) and entry lines
     *   "key = value". Returns null on success, "cannot open" (not a readable regular
     *   file), "bad area" at an unknown marker, "no rules" when no entry made a rule, or
     *   "no memory". Duplicate keys and keys longer than kMaxKeyLength are
     *   reported on standard error and do not fail the load.
     */
    const char *readRules(TableLines &lines) override;

private:
    // In front of the vowel-and-final lookups (the base's rightCache serves the final
    // part alone).
    mutable RuleCache vowelFinalCache;
    bool readingInput_ = false;
};

/*
 * convertApprox --
 *   The approximate form of text (the user's input or a dictionary line, ending at end
 *   or at a NUL): the forms of its syllables one after another, each ending with a
 *   space, up to the first '-', '|', TAB, '}' or line end where a syllable would start. At most
 *   capacity - 1 bytes and a NUL are written. Returns the length; *stop is where the
 *   conversion stopped.
 */
int32_t convertApprox(ApproxTable &table, const char *text, const char *end, char *output,
                      int32_t capacity, const char **stop);

/*
 * readApproxInput --
 *   The user's approximate input as the conversion reads it: the same bytes, with '-'
 *   turned into a space and the capitals that only start a word (or an input written
 *   in capitals) folded to small letters; see approx_search.cpp.
 */
std::string readApproxInput(const char *input);
