// Building a dictionary text in memory.
#include "engine/dictionary/dictionary_image.h"

#include <cstring>

#include "engine/tibetan/tibetan_script.h"

namespace {

// The Tibetan block U+0F00 to U+0FFF is encoded in UTF-8 as E0 BC 80 to E0 BF BF, so two bytes
// decide. Writing i + 1 < size, not i < size - 1, keeps an empty text from wrapping.
bool holdsTibetan(std::string_view s) {
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const unsigned char next = static_cast<unsigned char>(s[i + 1]);
        if (static_cast<unsigned char>(s[i]) == 0xE0 && next >= 0xBC && next <= 0xBF) return true;
    }
    return false;
}

std::string_view trimmedView(std::string_view s) {
    const char *blanks = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// A header without Tibetan script, or one whose conversion fails or comes out empty, is returned
// as it stands, outer blanks included; a converted one comes from the trimmed text.
std::string searchableHeader(std::string_view header) {
    const std::string_view trimmed = trimmedView(header);
    if (!holdsTibetan(trimmed)) return std::string(header);
    tibetan::ScriptConversion wylie = tibetan::tibetanToWylie(trimmed);
    if (!wylie.ok || wylie.text.empty()) return std::string(header);
    return wylie.text;
}

// No LF gets through, so the one that addEntry or addLineWithoutSeparator puts after the text is
// the entry's only LF. A backslash as the last character has no n after it and is kept.
void DictionaryImage::appendDefinition(std::string_view definition, bool escapesAreBreaks) {
    for (size_t i = 0; i < definition.size(); ++i) {
        const char c = definition[i];
        if (c == '\n') {
            text_ += kDefinitionBreak;
        } else if (escapesAreBreaks && c == '\\' && i + 1 < definition.size() && definition[i + 1] == 'n') {
            text_ += kDefinitionBreak;
            ++i;
        } else if (c != '\r' || escapesAreBreaks) {
            // The CR of a CRLF in a StarDict or dictd text goes; a line file keeps its bytes.
            text_ += c;
        }
    }
}

// In a TAB image the header "a, TAB, b" becomes "a b"; otherwise "b" would be read as the start of
// the definition. The definition may hold the separator, since the first one in a line splits it.
void DictionaryImage::addEntry(std::string_view header, std::string_view definition, bool escapesAreBreaks) {
    const char separator = separatorByte(separator_);
    for (char c : searchableHeader(header)) {
        // Only the separator byte may end the header; line ends would end the entry.
        if (c == separator || c == '\n' || c == '\r' || c == kDefinitionBreak) c = ' ';
        text_ += c;
    }
    text_ += separator;
    appendDefinition(definition, escapesAreBreaks);
    text_ += '\n';
    ++entries_;
}

void DictionaryImage::addLineWithoutSeparator(std::string_view line) {
    appendDefinition(line, true);
    text_ += '\n';
    ++entries_;
}

// The entries are copied into the image, which does not refer to text afterwards. A bodyOffset
// equal to size gives an empty image.
DictionaryImage convertLineText(const char *text, uint32_t size, const LineFormat &format) {
    DictionaryImage image(format.separator);
    const char separator = separatorByte(format.separator);
    const char *end = text + size;
    for (const char *line = text + format.bodyOffset; line < end;) {
        const char *lf = static_cast<const char *>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char *lineEnd = lf ? lf : end;
        // The search stops at this line's end, so a line without a separator cannot borrow one
        // from the next line. Such a line is dropped unless the format counts it as an entry.
        const char *split = static_cast<const char *>(std::memchr(line, separator, static_cast<size_t>(lineEnd - line)));
        if (split != nullptr) {
            image.addEntry(std::string_view(line, static_cast<size_t>(split - line)),
                           std::string_view(split + 1, static_cast<size_t>(lineEnd - split - 1)), true);
        } else if (format.lineWithoutSeparatorIsEntry()) {
            image.addLineWithoutSeparator(std::string_view(line, static_cast<size_t>(lineEnd - line)));
        }
        line = lineEnd + 1;
    }
    return image;
}
