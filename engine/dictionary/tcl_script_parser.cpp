// Tcl 8.6's parser (tclParse.c: Tcl_ParseCommand, ParseTokens, TclParseBackslash and their
// helpers) redone on UTF-16 code units, for reading settings files without a Tcl.
#include "engine/dictionary/tcl_script_parser.h"

#include <cstdint>

namespace tcl_script {

namespace {

// Tcl's character classes for the parser (CHAR_TYPE in tclParse.c).
bool isSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
bool isCommandEnd(char16_t c) { return c == '\n' || c == ';'; }
bool isSubs(char16_t c) { return c == '$' || c == '[' || c == '\\'; }
bool isHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char16_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool isOctal(char16_t c) { return c >= '0' && c <= '7'; }
bool isAsciiAlnum(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUnit(Units *out, uint32_t cp) {
    // Tcl 8.6 with TCL_UTF_MAX 3 cannot hold a character beyond U+FFFF made by \U.
    out->push_back(cp > 0xFFFF ? char16_t{0xFFFD} : static_cast<char16_t>(cp));
}

// TclParseHex: at most `most` hex digits, stopping before the value passes U+10FFFF.
size_t parseHex(const Units &t, size_t p, size_t end, size_t most, uint32_t *value) {
    uint32_t v = 0;
    size_t n = 0;
    while (n < most && p + n < end && isHex(t[p + n]) && v <= 0x10FFF) {
        v = (v << 4) | static_cast<uint32_t>(hexValue(t[p + n]));
        ++n;
    }
    *value = v;
    return n;
}

}  // namespace

/*
 * Backslash --
 *	TclParseBackslash: the sequence at t[p] (a backslash) within t[p, end).
 * Results:
 *	The number of units it takes; its character is appended to out when out is not null.
 */
size_t Backslash(const Units &t, size_t p, size_t end, Units *out) {
    const size_t numBytes = end - p;
    if (numBytes == 1) {
        if (out) out->push_back('\\');
        return 1;
    }
    const char16_t c = t[p + 1];
    size_t count = 2;
    uint32_t result = c;
    uint32_t hex = 0;
    switch (c) {
    case 'a': result = 0x7; break;
    case 'b': result = 0x8; break;
    case 'f': result = 0xC; break;
    case 'n': result = 0xA; break;
    case 'r': result = 0xD; break;
    case 't': result = 0x9; break;
    case 'v': result = 0xB; break;
    case 'x':
        count += parseHex(t, p + 2, end, 2, &hex);
        result = count == 2 ? 'x' : (hex & 0xFF);
        break;
    case 'u':
        count += parseHex(t, p + 2, end, 4, &hex);
        result = count == 2 ? 'u' : hex;
        break;
    case 'U':
        count += parseHex(t, p + 2, end, 8, &hex);
        result = count == 2 ? 'U' : hex;
        break;
    case '\n':
        // Backslash, newline and the spaces and tabs after it: one space.
        count = 2;
        while (count < numBytes && (t[p + count] == ' ' || t[p + count] == '\t')) ++count;
        result = ' ';
        break;
    default:
        if (isOctal(c)) {
            result = c - '0';
            if (numBytes == 2 || !isOctal(t[p + 2])) break;
            count = 3;
            result = (result << 3) + (t[p + 2] - '0');
            // A third digit only while the value stays within \377.
            if (numBytes == 3 || !isOctal(t[p + 3]) || result >= 0x20) break;
            count = 4;
            result = ((result << 3) + (t[p + 3] - '0')) & 0xFF;
        } else if (isHigh(c) && numBytes >= 3 && isLow(t[p + 2])) {
            // A character beyond U+FFFF after a backslash: Tcl 8.6 takes the whole
            // character and cannot hold it, U+FFFD.
            count = 3;
            result = 0xFFFD;
        }
        break;
    }
    if (out) appendUnit(out, result);
    return count;
}

// The parse of one script: the position, and the state Tcl_Parse keeps (incomplete).
struct ScriptReader::State {
    const Units &t;
    size_t end;
    bool incomplete = false;
    // How deep command substitutions and array indexes nest here. Tcl's parser keeps its
    // nested parses on the heap; this one recurses, so a file of thousands of "[" is refused
    // as a syntax error beyond kMaxNesting instead of running out of stack.
    int depth = 0;
    static constexpr int kMaxNesting = 200;

    // ParseWhiteSpace: blanks and backslash-newlines from p; the number of units.
    size_t white(size_t p) {
        const size_t start = p;
        for (;;) {
            while (p < end && isSpace(t[p])) ++p;
            if (p < end && t[p] == '\\' && p + 1 < end && t[p + 1] == '\n') {
                p += 2;
                if (p == end) {
                    incomplete = true;
                    break;
                }
                continue;
            }
            break;
        }
        return p - start;
    }

    // ParseComment: blanks, newlines and comments before a command; the position after them.
    size_t comments(size_t p) {
        for (;;) {
            do {
                p += white(p);
            } while (p < end && t[p] == '\n' && ++p);
            if (p >= end || t[p] != '#') return p;
            while (p < end) {
                if (t[p] == '\\') {
                    const size_t scanned = white(p);
                    p += scanned ? scanned : Backslash(t, p, end, nullptr);
                } else {
                    ++p;
                    if (t[p - 1] == '\n') break;
                }
            }
        }
    }

    enum Stop : unsigned { kSpace = 1, kCommandEnd = 2, kQuote = 4, kCloseParen = 8, kCloseBracket = 16 };

    static bool stops(char16_t c, unsigned mask) {
        return ((mask & kSpace) && isSpace(c)) || ((mask & kCommandEnd) && isCommandEnd(c)) ||
               ((mask & kQuote) && c == '"') || ((mask & kCloseParen) && c == ')') ||
               ((mask & kCloseBracket) && c == ']');
    }

    // ParseTokens: text, variables, commands and backslash sequences from *p up to a unit of
    // mask. Appends the value to word; clears word->plain for a substitution. False for an
    // error (incomplete set when more text could mend it).
    bool tokens(size_t *p, unsigned mask, Word *word) {
        size_t q = *p;
        while (q < end && !stops(t[q], mask)) {
            const char16_t c = t[q];
            if (!isSubs(c)) {
                word->value.push_back(c);
                ++q;
            } else if (c == '$') {
                if (!variable(&q, word)) return false;
            } else if (c == '[') {
                if (!commandSubstitution(&q)) return false;
                word->plain = false;
            } else {
                const size_t length = Backslash(t, q, end, nullptr);
                if (length == 1) {
                    word->value.push_back('\\');
                    ++q;
                    continue;
                }
                if (t[q + 1] == '\n') {
                    if (end - q == 2) incomplete = true;
                    if (mask & kSpace) break;  // between words it is white space
                }
                word->literal = false;
                Backslash(t, q, end, &word->value);
                q += length;
            }
        }
        *p = q;
        return true;
    }

    // Tcl_ParseVarName at *p (a dollar sign): a variable makes the word not plain; a dollar
    // sign that starts no name is itself.
    bool variable(size_t *p, Word *word) {
        size_t q = *p + 1;
        if (q < end && t[q] == '{') {
            while (++q < end && t[q] != '}') {
            }
            if (q >= end) {
                incomplete = true;
                return false;  // missing close-brace for variable name
            }
            *p = q + 1;
            word->plain = false;
            return true;
        }
        const size_t nameStart = q;
        while (q < end) {
            // Only ASCII letters, digits and underscores make a name.
            if (t[q] < 0x80 && (isAsciiAlnum(t[q]) || t[q] == '_')) {
                ++q;
                continue;
            }
            if (t[q] == ':' && q + 1 < end && t[q + 1] == ':') {
                q += 2;
                while (q < end && t[q] == ':') ++q;
                continue;
            }
            break;
        }
        const bool array = q < end && t[q] == '(';
        if (q == nameStart && !array) {
            word->value.push_back('$');
            *p = nameStart;
            return true;
        }
        if (array) {
            Word index;
            size_t r = q + 1;
            if (depth >= kMaxNesting) return false;
            ++depth;
            const bool parsed = tokens(&r, kCloseParen, &index);
            --depth;
            if (!parsed) return false;
            if (r >= end || t[r] != ')') {
                incomplete = true;
                return false;  // missing )
            }
            q = r + 1;
        }
        *p = q;
        word->plain = false;
        return true;
    }

    // A command substitution at *p (an open bracket): nested commands up to the bracket.
    bool commandSubstitution(size_t *p) {
        if (depth >= kMaxNesting) return false;
        ++depth;
        const bool ok = nestedCommands(p);
        --depth;
        return ok;
    }

    bool nestedCommands(size_t *p) {
        size_t q = *p + 1;
        for (;;) {
            size_t term = 0;
            Command nested;
            bool nestedIncomplete = false;
            if (!command(&q, true, &nested, &term, &nestedIncomplete)) return false;
            if (term < end && t[term] == ']' && !nestedIncomplete) break;
            if (q >= end) {
                incomplete = true;
                return false;  // missing close-bracket
            }
        }
        *p = q;
        return true;
    }

    // Tcl_ParseBraces at *p (an open brace): the text as it stands, but backslash-newline
    // and the blanks after it as one space.
    bool braces(size_t *p, Word *word) {
        size_t q = *p + 1;
        int level = 1;
        while (q < end) {
            const char16_t c = t[q];
            if (c == '{') {
                ++level;
            } else if (c == '}') {
                if (--level == 0) {
                    *p = q + 1;
                    return true;
                }
            } else if (c == '\\') {
                const size_t length = Backslash(t, q, end, nullptr);
                if (length > 1 && t[q + 1] == '\n') {
                    if (end - q == 2) incomplete = true;
                    word->literal = false;
                    word->value.push_back(' ');
                } else {
                    word->value.append(t, q, length);
                }
                q += length;
                continue;
            }
            word->value.push_back(c);
            ++q;
        }
        incomplete = true;
        return false;  // missing close-brace
    }

    // Tcl_ParseCommand from *p. On success *p is after the command (its terminator
    // included) and *term at what ended it. False for an error.
    bool command(size_t *p, bool nested, Command *out, size_t *term, bool *wasIncomplete) {
        const bool outerIncomplete = incomplete;
        incomplete = false;
        out->words.clear();
        const unsigned terminators = kCommandEnd | (nested ? kCloseBracket : 0u);
        size_t q = comments(*p);
        if (q >= end && nested) incomplete = true;
        out->start = q;
        bool expand = false;
        for (;;) {
            q += white(q);
            if (q >= end) {
                *term = q;
                break;
            }
            if (stops(t[q], terminators)) {
                *term = q;
                ++q;
                break;
            }
            Word word;
        parseWord:
            if (t[q] == '"') {
                size_t r = q + 1;
                if (!tokens(&r, kQuote, &word)) return fail(outerIncomplete, wasIncomplete);
                if (r >= end) {
                    incomplete = true;
                    return fail(outerIncomplete, wasIncomplete);  // missing "
                }
                q = r + 1;
            } else if (t[q] == '{') {
                const size_t open = q;
                if (!braces(&q, &word)) return fail(outerIncomplete, wasIncomplete);
                // {*} right before a word is an expansion.
                const bool star = !expand && q - open == 3 && t[open + 1] == '*';
                if (star && q < end && white(q) == 0 && !isCommandEnd(t[q])) {
                    expand = true;
                    word = Word();
                    goto parseWord;
                }
            } else {
                if (!tokens(&q, kSpace | terminators, &word)) return fail(outerIncomplete, wasIncomplete);
            }
            if (expand) {
                // Tcl expands a literal word ({*}{a b}) while parsing: its list elements
                // become words. Any other expansion happens when the command runs.
                std::vector<Units> elements;
                bool literal = word.plain && word.literal;
                if (literal && SplitList(word.value, &elements, &literal) && literal) {
                    for (Units &element : elements) {
                        Word w;
                        w.value = std::move(element);
                        out->words.push_back(std::move(w));
                    }
                } else {
                    word.plain = false;
                    out->words.push_back(std::move(word));
                }
                expand = false;
            } else {
                out->words.push_back(std::move(word));
            }
            const size_t scanned = white(q);
            if (scanned) {
                q += scanned;
                continue;
            }
            if (q >= end) {
                *term = q;
                break;
            }
            if (stops(t[q], terminators)) {
                *term = q;
                ++q;
                break;
            }
            return fail(outerIncomplete, wasIncomplete);  // extra characters after close-quote/brace
        }
        *p = q;
        *wasIncomplete = incomplete;
        incomplete = outerIncomplete || incomplete;
        return true;
    }

    bool fail(bool outerIncomplete, bool *wasIncomplete) {
        *wasIncomplete = incomplete;
        incomplete = outerIncomplete || incomplete;
        return false;
    }
};

ParseResult ScriptReader::next(Command *command) {
    State state{t_, end_};
    const size_t start = state.comments(p_);
    if (start >= end_) return ParseResult::kEnd;
    size_t q = p_, term = 0;
    bool incomplete = false;
    if (!state.command(&q, false, command, &term, &incomplete)) {
        return incomplete ? ParseResult::kIncomplete : ParseResult::kError;
    }
    // A command that parsed is run as Tcl_EvalEx runs it, even when a backslash-newline
    // at the very end left the parse "incomplete".
    p_ = q;
    return ParseResult::kCommand;
}

bool SplitList(const Units &list, std::vector<Units> *elements, bool *literal) {
    // TclFindElement for each element, and TclCopyAndCollapse for one that is not literal.
    const auto isListSpace = [](char16_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    elements->clear();
    *literal = true;
    const size_t n = list.size();
    size_t p = 0;
    for (;;) {
        while (p < n && isListSpace(list[p])) ++p;
        if (p >= n) return true;
        int braces = 0;
        bool quoted = false;
        if (list[p] == '{') {
            braces = 1;
            ++p;
        } else if (list[p] == '"') {
            quoted = true;
            ++p;
        }
        const size_t start = p;
        size_t size = 0;
        bool elementLiteral = true;
        bool done = false;
        while (p < n && !done) {
            const char16_t c = list[p];
            if (c == '{' && braces != 0) {
                ++braces;
            } else if (c == '}' && braces != 0) {
                if (braces > 1) {
                    --braces;
                } else {
                    size = p - start;
                    ++p;
                    if (p < n && !isListSpace(list[p])) return false;  // garbage after the brace
                    done = true;
                    continue;
                }
            } else if (c == '\\') {
                if (braces == 0) elementLiteral = false;
                p += Backslash(list, p, n, nullptr);
                continue;
            } else if (isListSpace(c) && braces == 0 && !quoted) {
                size = p - start;
                done = true;
                continue;
            } else if (c == '"' && quoted) {
                size = p - start;
                ++p;
                if (p < n && !isListSpace(list[p])) return false;  // garbage after the quote
                done = true;
                continue;
            }
            ++p;
        }
        if (!done) {
            if (braces != 0 || quoted) return false;  // unmatched open brace or quote
            size = p - start;
        }
        Units element;
        if (elementLiteral) {
            element.assign(list, start, size);
        } else {
            *literal = false;
            for (size_t k = start; k < start + size;) {
                if (list[k] == '\\') {
                    k += Backslash(list, k, start + size, &element);
                } else {
                    element.push_back(list[k++]);
                }
            }
        }
        elements->push_back(std::move(element));
    }
}

bool IsComplete(const Units &text, size_t begin, size_t end) {
    // CommandComplete (tclBasic.c): commands until the first error; complete unless that
    // error, or the last command, left the parse incomplete.
    size_t p = begin;
    for (;;) {
        ScriptReader::State state{text, end};
        Command command;
        size_t term = 0;
        bool incomplete = false;
        const bool ok = state.command(&p, false, &command, &term, &incomplete);
        if (!ok || incomplete) return !incomplete;
        if (p >= end) return true;
    }
}

Units DecodeFile(const std::string &bytes) {
    Units raw = DecodeValue(bytes);
    Units out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            out.push_back(raw[i]);
        }
    }
    return out;
}

Units DecodeValue(const std::string &utf8) {
    Units out;
    out.reserve(utf8.size());
    const auto *b = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t n = utf8.size();
    const auto cont = [&](size_t k) { return k < n && (b[k] & 0xC0) == 0x80; };
    size_t i = 0;
    while (i < n) {
        const unsigned c = b[i];
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
        } else if (c == 0xC0 && i + 1 < n && b[i + 1] == 0x80) {
            out.push_back(0);  // Tcl's own form of U+0000
            i += 2;
        } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            out.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (b[i + 1] & 0x3F)));
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2) &&
                   (c != 0xE0 || b[i + 1] >= 0xA0)) {
            out.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F)));
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
                   (c != 0xF0 || b[i + 1] >= 0x90) && (c != 0xF4 || b[i + 1] < 0x90)) {
            const uint32_t cp = ((c & 0x07) << 18) | ((b[i + 1] & 0x3F) << 12) | ((b[i + 2] & 0x3F) << 6) |
                                (b[i + 3] & 0x3F);
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            i += 4;
        } else {
            out.push_back(static_cast<char16_t>(c));  // a byte that starts no character: Latin-1
            ++i;
        }
    }
    return out;
}

std::string Encode(const Units &units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::vector<Chunk> SplitChunks(const Units &text) {
    // A piece that grew over more lines without end would make a file of unclosed braces
    // cost the cube of its lines; no setting spans so many.
    // Line starts; a final line end starts no further line.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
    }
    const auto lineEnd = [&](size_t line) {
        return line + 1 < starts.size() ? starts[line + 1] - 1
                                        : (!text.empty() && text.back() == '\n' ? text.size() - 1 : text.size());
    };
    std::vector<Chunk> chunks;
    if (text.empty()) return chunks;
    size_t line = 0;
    while (line < starts.size()) {
        // The program tests each piece with its line end: "info complete $piece\n".
        Units piece;
        size_t last = line;
        bool complete = false;
        for (; last < starts.size() && last - line < kMaxPieceLines; ++last) {
            piece.assign(text, starts[line], lineEnd(last) - starts[line]);
            piece.push_back('\n');
            if (IsComplete(piece, 0, piece.size())) {
                complete = true;
                break;
            }
        }
        Chunk chunk;
        chunk.begin = starts[line];
        chunk.firstLine = line;
        chunk.complete = complete;
        chunk.end = complete ? lineEnd(last) : lineEnd(line);
        chunks.push_back(chunk);
        line = complete ? last + 1 : line + 1;
    }
    return chunks;
}

}  // namespace tcl_script
