// Tcl 8.6's own reading of a script, without a Tcl: how the program's interpreter decodes a
// settings file, splits it into commands and words, and substitutes backslash sequences.
//
// Tcl 8.6 (as built for Debian, TCL_UTF_MAX 3) holds text as UTF-16 code units: a character
// beyond U+FFFF is two of them. This parser works on the same units, so that every escape
// and every undecodable byte comes out as the interpreter makes it:
//   - the file's bytes are decoded as Tcl's lenient UTF-8 reader does (a byte that starts no
//     valid sequence is the Latin-1 character of that byte, C0 80 is U+0000, a surrogate
//     written in three bytes is kept), and line ends are translated as `source` does (CR LF
//     and a lone CR are LF);
//   - \ooo takes at most three octal digits and stops before the value passes \377, \xhh
//     at most two hex digits, \uhhhh four, \Uhhhhhhhh eight, stopping before U+10FFFF is
//     passed; a character beyond U+FFFF from \U is U+FFFD; \u0000 is U+0000;
//   - backslash-newline with the blanks after it is one space, inside braces too; in a
//     bare word or between words it separates words.
// Values leave the parser as the file system would see them: UTF-8, a surrogate pair as one
// four-byte character, a lone surrogate as its three bytes, U+0000 as a zero byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tcl_script {

using Units = std::u16string;

// The characters of a file's bytes, read as the program's interpreter reads the file with
// `open` (encoding utf-8, translation auto, no end-of-file character).
Units DecodeFile(const std::string &bytes);

// The characters of a string value that reached C++ as UTF-8 (a Tcl list held in an option).
Units DecodeValue(const std::string &utf8);

// Units as the interpreter hands them to the operating system (Tcl_UtfToExternal, UTF-8).
std::string Encode(const Units &units);

// TclParseBackslash: the backslash sequence at text[p] within text[p, end). Returns the
// number of units it takes; appends its character to out when out is not null.
size_t Backslash(const Units &text, size_t p, size_t end, Units *out);

// The elements of a Tcl list (TclFindElement): braced elements as they stand, others with
// backslash sequences substituted. False for a value that is no well-formed list;
// *literal false when some element needed substitution.
bool SplitList(const Units &list, std::vector<Units> *elements, bool *literal);

// One word of a command: its value when it needs no substitution but backslash sequences.
struct Word {
    bool plain = true;    // false: holds $variable, [command] or is an expansion {*}
    bool literal = true;  // no backslash sequence was substituted (Tcl's TEXT tokens only)
    Units value;        // the substituted value (only meaningful when plain)
};

// One command of a script: its words, and where it starts in the text.
struct Command {
    std::vector<Word> words;
    size_t start = 0;
};

enum class ParseResult {
    kCommand,     // *command holds the next command (perhaps without words: an empty one)
    kEnd,         // nothing but blanks and comments was left
    kError,       // a syntax error that more text cannot mend ("extra characters after ...")
    kIncomplete,  // the text ends inside a word, braces, brackets or after backslash-newline
};

// Reads the commands of a script one at a time, as Tcl_ParseCommand does.
class ScriptReader {
public:
    // text[begin, end) is the script.
    ScriptReader(const Units &text, size_t begin, size_t end) : t_(text), p_(begin), end_(end) {}

    // The next command; on kError and kIncomplete the reader stays where it was.
    ParseResult next(Command *command);

    struct State;  // the parse of one command (tcl_script_parser.cpp)

private:
    const Units &t_;
    size_t p_;
    size_t end_;
};

// Whether text[begin, end) is a complete script, as `info complete` says.
bool IsComplete(const Units &text, size_t begin, size_t end);

// One chunk of a settings file: the lines [firstLine, firstLine + lineCount) (0-based) as
// one script, and whether it is complete.
struct Chunk {
    size_t begin = 0, end = 0;  // in the decoded text, without the final line end
    size_t firstLine = 0;
    bool complete = true;
};

// The most lines one piece of a settings file may span (the program's limit too).
constexpr size_t kMaxPieceLines = 100;

/*
 * SplitChunks --
 *	Splits a decoded settings file into the pieces the program evaluates one after the
 *	other: a line, together with the lines after it while the script so far is not complete
 *	(a value in braces or quotes over several lines, a backslash at the line's end), at
 *	most kMaxPieceLines lines. A piece that is still not complete then, or at the end of
 *	the file, stands for its first line only (complete false): that line is reported,
 *	and reading goes on at the next line.
 */
std::vector<Chunk> SplitChunks(const Units &text);

}  // namespace tcl_script
