// Reading `setOpt` lines of the settings file with Tcl's word rules, without a Tcl.
#include "engine/dictionary/settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/text/text_encoding.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends the character cp as UTF-8, as Tcl does: U+FFFD for NUL, a surrogate or a value
// beyond U+10FFFF.
void appendUtf8(std::string *out, unsigned long cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    uint8_t bytes[4];
    out->append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(encodeUtf8(static_cast<uint32_t>(cp), bytes)));
}

/*
 * backslash --
 *	Tcl's backslash substitution of the sequence that starts at text[*i] (a backslash).
 * Side effects:
 *	Appends the substituted character to out; advances *i past the sequence.
 */
void backslash(const std::string &text, size_t *i, std::string *out) {
    size_t p = *i + 1;
    if (p >= text.size()) {
        out->push_back('\\');
        *i = p;
        return;
    }
    const char c = text[p++];
    auto hex = [&](size_t most) {
        unsigned long cp = 0;
        size_t n = 0;
        while (n < most && p < text.size() && hexDigit(text[p]) >= 0) {
            cp = cp * 16 + static_cast<unsigned long>(hexDigit(text[p++]));
            n++;
        }
        return n == 0 ? -1L : static_cast<long>(cp);
    };
    long cp;
    switch (c) {
    case 'a': out->push_back('\a'); break;
    case 'b': out->push_back('\b'); break;
    case 'f': out->push_back('\f'); break;
    case 'n': out->push_back('\n'); break;
    case 'r': out->push_back('\r'); break;
    case 't': out->push_back('\t'); break;
    case 'v': out->push_back('\v'); break;
    case 'x':
        cp = hex(2);
        if (cp < 0) out->push_back('x'); else appendUtf8(out, static_cast<unsigned long>(cp));
        break;
    case 'u':
        cp = hex(4);
        if (cp < 0) out->push_back('u'); else appendUtf8(out, static_cast<unsigned long>(cp));
        break;
    case 'U':
        cp = hex(8);
        if (cp < 0) out->push_back('U'); else appendUtf8(out, static_cast<unsigned long>(cp));
        break;
    default:
        if (c >= '0' && c <= '7') {
            unsigned long v = static_cast<unsigned long>(c - '0');
            for (int k = 0; k < 2 && p < text.size() && text[p] >= '0' && text[p] <= '7'; k++) {
                v = v * 8 + static_cast<unsigned long>(text[p++] - '0');
            }
            appendUtf8(out, v & 0xFF);
        } else {
            out->push_back(c);  // \\ \" \$ \[ \] and any other character stand for themselves
        }
    }
    *i = p;
}

// One word at text[*i]: "quoted", {braced} or bare. False when it is not a plain word
// (it would need substitution, or is not closed).
bool readWord(const std::string &text, size_t *i, std::string *word) {
    word->clear();
    size_t p = *i;
    if (p >= text.size()) return false;
    if (text[p] == '"') {
        for (p++; p < text.size(); p++) {
            const char c = text[p];
            if (c == '"') break;
            if (c == '$' || c == '[') return false;
            if (c == '\\') {
                backslash(text, &p, word);
                p--;
            } else {
                word->push_back(c);
            }
        }
        if (p >= text.size()) return false;
        *i = p + 1;
        // A quoted word must end there.
        return *i >= text.size() || isBlank(text[*i]) || text[*i] == ';';
    }
    if (text[p] == '{') {
        int depth = 1;
        for (p++; p < text.size(); p++) {
            const char c = text[p];
            if (c == '\\' && p + 1 < text.size()) {
                word->push_back(c);
                word->push_back(text[++p]);
                continue;
            }
            if (c == '{') depth++;
            if (c == '}' && --depth == 0) break;
            word->push_back(c);
        }
        if (p >= text.size()) return false;
        *i = p + 1;
        return *i >= text.size() || isBlank(text[*i]) || text[*i] == ';';
    }
    for (; p < text.size() && !isBlank(text[p]) && text[p] != ';'; p++) {
        const char c = text[p];
        if (c == '$' || c == '[' || c == '"' || c == '{' || c == '}') return false;
        if (c == '\\') {
            backslash(text, &p, word);
            p--;
        } else {
            word->push_back(c);
        }
    }
    *i = p;
    return true;
}

void skipBlanks(const std::string &text, size_t *i) {
    while (*i < text.size() && isBlank(text[*i])) ++*i;
}

}  // namespace

bool ParseSetOptLine(const std::string &line, std::string *name, std::string *value) {
    size_t i = 0;
    std::string word;
    skipBlanks(line, &i);
    if (!readWord(line, &i, &word) || word != "setOpt") return false;
    skipBlanks(line, &i);
    std::string n, v;
    if (!readWord(line, &i, &n) || n.empty()) return false;
    skipBlanks(line, &i);
    if (!readWord(line, &i, &v)) return false;
    skipBlanks(line, &i);
    if (i < line.size() && line[i] == ';') {
        i++;
        skipBlanks(line, &i);
    }
    if (i != line.size()) return false;  // more words, or another command after ";"
    *name = n;
    *value = v;
    return true;
}

std::map<std::string, std::string> ReadSettingsFile(const std::string &path) {
    std::map<std::string, std::string> options;
    std::ifstream in(path, std::ios::binary);
    std::string line, name, value;
    while (std::getline(in, line)) {
        if (ParseSetOptLine(line, &name, &value)) options[name] = value;
    }
    return options;
}

std::string UserSettingsPath() {
    const char *home = std::getenv("HOME");
    std::string dir;
    if (home != nullptr && *home != '\0') {
        dir = home;
    } else if (const struct passwd *entry = getpwuid(getuid())) {
        if (entry->pw_dir != nullptr) dir = entry->pw_dir;
    }
    if (dir.empty()) return std::string();
    if (dir.back() != '/') dir += '/';
    const std::string classic = dir + ".pellix11";
    struct stat info;
    if (lstat(classic.c_str(), &info) == 0) return classic;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config != nullptr && config[0] == '/' ? std::string(config) : dir + ".config";
    if (base.back() != '/') base += '/';
    return base + "pellix/settings";
}

bool SplitTclList(const std::string &list, std::vector<std::string> *elements) {
    elements->clear();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t i = 0;
    for (;;) {
        while (i < list.size() && isSpace(list[i])) ++i;
        if (i >= list.size()) return true;
        std::string word;
        if (list[i] == '{') {
            int depth = 1;
            size_t p = i + 1;
            for (; p < list.size(); ++p) {
                const char c = list[p];
                if (c == '\\' && p + 1 < list.size()) {
                    word.push_back(c);
                    word.push_back(list[++p]);
                    continue;
                }
                if (c == '{') ++depth;
                if (c == '}' && --depth == 0) break;
                word.push_back(c);
            }
            if (p >= list.size()) return false;
            i = p + 1;
        } else if (list[i] == '"') {
            size_t p = i + 1;
            for (; p < list.size() && list[p] != '"'; ++p) {
                if (list[p] == '\\') {
                    backslash(list, &p, &word);
                    --p;
                } else {
                    word.push_back(list[p]);
                }
            }
            if (p >= list.size()) return false;
            i = p + 1;
        } else {
            for (; i < list.size() && !isSpace(list[i]); ++i) {
                if (list[i] == '\\') {
                    backslash(list, &i, &word);
                    --i;
                } else {
                    word.push_back(list[i]);
                }
            }
        }
        // A braced or quoted element must end there.
        if (i < list.size() && !isSpace(list[i])) return false;
        elements->push_back(word);
    }
}
