// The formatting engine: conversion parsing, the integer, floating, string and character
// conversions, field fill, and the string builder.
//
// Each conversion is built in a fixed 1000-byte area; the width (<= 990) and precision
// (<= 960) limits keep every conversion inside it, except long %q texts, which get a heap
// block, and fixed-form floating values whose exponent plus precision reaches 970, which are
// written in exponent form instead.
#include "runtime/format_engine.h"

#include <climits>
#include <cstring>
#include <tcl.h>

namespace {

constexpr int kConversionArea = 1000;
constexpr int kMaxWidth = 990;
constexpr int kMaxPrecision = 960;
constexpr int kSignificantDigits = 16;
constexpr int kNormaliseBudget = 100;
constexpr int kFixedFormLimit = 970;

constexpr char kSpaces[] =
    "                                                                                "
    "                                        ";  // 120 spaces
constexpr int kSpaceCount = sizeof(kSpaces) - 1;
static_assert(kSpaceCount == 120, "fill is delivered in pieces of 120 spaces");

enum class Kind {
    Integer, String, Quoted, StringFree, CharArg, Fixed, Exponent, General, Count, Percent,
    Ordinal, Pointer, CharFormat
};

struct Conversion {
    char byte;
    Kind kind;
    int base;
    const char *digits;
    bool isSigned;
    const char *prefix;  // "#" prefix, or null
    char exponentLetter;
};

// Searched in this order; the first match wins.
constexpr Conversion kConversions[] = {
    {'d', Kind::Integer, 10, "0123456789", true, nullptr, 0},
    {'s', Kind::String, 0, nullptr, false, nullptr, 0},
    {'q', Kind::Quoted, 0, nullptr, false, nullptr, 0},
    {'z', Kind::StringFree, 0, nullptr, false, nullptr, 0},
    {'c', Kind::CharArg, 0, nullptr, false, nullptr, 0},
    {'o', Kind::Integer, 8, "01234567", false, "0", 0},
    {'u', Kind::Integer, 10, "0123456789", false, nullptr, 0},
    {'x', Kind::Integer, 16, "0123456789abcdef", false, "0x", 0},
    {'X', Kind::Integer, 16, "0123456789ABCDEF", false, "0X", 0},
    {'r', Kind::Ordinal, 10, "0123456789", false, nullptr, 0},
    {'f', Kind::Fixed, 0, nullptr, false, nullptr, 0},
    {'e', Kind::Exponent, 0, nullptr, false, nullptr, 'e'},
    {'E', Kind::Exponent, 0, nullptr, false, nullptr, 'E'},
    {'g', Kind::General, 0, nullptr, false, nullptr, 'e'},
    {'G', Kind::General, 0, nullptr, false, nullptr, 'E'},
    {'i', Kind::Integer, 10, "0123456789", true, nullptr, 0},
    {'n', Kind::Count, 0, nullptr, false, nullptr, 0},
    {'%', Kind::Percent, 0, nullptr, false, nullptr, 0},
    {'b', Kind::Integer, 2, "01", false, "0b", 0},
    {'p', Kind::Pointer, 10, "0123456789", false, nullptr, 0},
    {'\'', Kind::CharFormat, 0, nullptr, false, nullptr, 0},
};

const Conversion *FindConversion(char byte) {
    for (const Conversion &c : kConversions) {
        if (c.byte == byte) return &c;
    }
    return nullptr;
}

// Counts and forwards output.  Runs longer than INT_MAX go out in pieces, since the sink takes
// an int count; the total saturates at INT_MAX.
class Emitter {
  public:
    Emitter(FormatSink sink, void *context) : sink_(sink), context_(context) {}

    void Bytes(const char *bytes, size_t count) {
        while (count > 0) {
            int piece = count > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
            sink_(context_, bytes, piece);
            bytes += piece;
            count -= static_cast<size_t>(piece);
            total_ += piece;
        }
    }

    void Spaces(long long count) {
        while (count > 0) {
            int piece = count > kSpaceCount ? kSpaceCount : static_cast<int>(count);
            Bytes(kSpaces, static_cast<size_t>(piece));
            count -= piece;
        }
    }

    int Total() const { return total_ > INT_MAX ? INT_MAX : static_cast<int>(total_); }

  private:
    FormatSink sink_;
    void *context_;
    long long total_ = 0;
};

// The flags, width and precision of one conversion's output field.
struct Field {
    bool leftJustify = false;
    bool plusSign = false;
    bool blankSign = false;
    bool alternate = false;
    bool zeroPad = false;
    bool centre = false;
    int width = 0;
    int precision = -1;  // -1: unset
};

// Reads a run of decimal digits, saturating well above any limit instead of overflowing.
int ReadNumber(const char *&p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < 100000) value = value * 10 + (*p - '0');
        p++;
    }
    return value;
}

// Writes the integer conversions into the end of area and returns the start of the text.
char *FormatInteger(const Conversion &conv, uint64_t magnitude, char sign, bool ordinal,
                    Field &field, char *areaEnd) {
    char *p = areaEnd;
    if (ordinal) {
        // English ordinal suffix.
        uint64_t tens = magnitude % 100, units = magnitude % 10;
        const char *suffix = "th";
        if (!(units == 0 || units > 3 || (tens >= 11 && tens <= 13))) {
            suffix = units == 1 ? "st" : units == 2 ? "nd" : "rd";
        }
        *--p = suffix[1];
        *--p = suffix[0];
    }
    do {
        *--p = conv.digits[magnitude % static_cast<uint64_t>(conv.base)];
        magnitude /= static_cast<uint64_t>(conv.base);
    } while (magnitude > 0);
    for (long long pad = field.precision - (areaEnd - p); pad > 0; pad--) *--p = '0';
    if (sign) *--p = sign;
    if (field.alternate && conv.prefix) {
        size_t prefixLength = std::strlen(conv.prefix);
        if (*p != conv.prefix[prefixLength - 1]) {
            for (size_t i = prefixLength; i > 0; i--) *--p = conv.prefix[i - 1];
        }
    }
    return p;
}

// One digit of a normalised value (1 <= value < 10 before the first call); after 16 digits
// every further digit is "0".
char NextDigit(double &value, int &produced) {
    if (produced++ >= kSignificantDigits) return '0';
    int digit = static_cast<int>(value);
    value = (value - digit) * 10.0;
    return static_cast<char>('0' + digit);
}

// Writes a floating conversion into area (at least kConversionArea bytes) and returns its length.
int FormatFloating(const Conversion &conv, double value, Field &field, char *area) {
    int precision = field.precision < 0 ? 6 : field.precision;
    char sign = 0;
    if (value < 0.0) {
        value = -value;
        sign = '-';
    } else if (field.plusSign) {
        sign = '+';
    } else if (field.blankSign) {
        sign = ' ';
    }
    // NaN compares false with everything; it is written like an infinite value.
    if (value != value) {
        std::memcpy(area, "NaN", 3);
        return 3;
    }
    Kind kind = conv.kind;
    if (kind == Kind::General && precision > 0) precision--;
    double rounder = 0.5;
    for (int i = precision; i > 0; i--) rounder *= 0.1;
    if (kind == Kind::Fixed) value += rounder;

    int exponent = 0;
    if (value > 0.0) {
        int steps = 0;
        while (value >= 1e8 && steps++ < kNormaliseBudget) { value *= 1e-8; exponent += 8; }
        while (value >= 10.0 && steps++ < kNormaliseBudget) { value *= 0.1; exponent++; }
        while (value < 1e-8 && steps++ < kNormaliseBudget) { value *= 1e8; exponent -= 8; }
        while (value < 1.0 && steps++ < kNormaliseBudget) { value *= 10.0; exponent--; }
        if (steps >= kNormaliseBudget) {
            std::memcpy(area, "NaN", 3);
            return 3;
        }
    }
    if (kind != Kind::Fixed) {
        value += rounder;
        if (value >= 10.0) { value *= 0.1; exponent++; }
    }
    bool removeTrailingZeros = false;
    bool exponentAlways = kind == Kind::Exponent;
    if (kind == Kind::General) {
        removeTrailingZeros = !field.alternate;
        if (exponent < -4 || exponent > precision) {
            kind = Kind::Exponent;
        } else {
            precision -= exponent;
            kind = Kind::Fixed;
        }
    }

    char *p = area;
    int produced = 0;
    bool point = precision > 0 || field.alternate;
    if (kind == Kind::Fixed && exponent + precision < kFixedFormLimit) {
        if (sign) *p++ = sign;
        if (exponent < 0) {
            *p++ = '0';
        } else {
            for (; exponent >= 0; exponent--) *p++ = NextDigit(value, produced);
        }
        if (point) *p++ = '.';
        for (exponent++; exponent < 0 && precision > 0; precision--, exponent++) *p++ = '0';
        while (precision-- > 0) *p++ = NextDigit(value, produced);
        if (removeTrailingZeros && point) {
            while (p > area && p[-1] == '0') p--;
            if (p > area && p[-1] == '.') p--;
        }
    } else {
        // Exponent form; also taken by a fixed form too long for the conversion area.
        char letter = conv.exponentLetter ? conv.exponentLetter : 'e';
        if (conv.kind == Kind::Fixed) exponentAlways = true;
        if (sign) *p++ = sign;
        *p++ = NextDigit(value, produced);
        if (point) *p++ = '.';
        while (precision-- > 0) *p++ = NextDigit(value, produced);
        if (removeTrailingZeros && point) {
            while (p > area && p[-1] == '0') p--;
            if (p > area && p[-1] == '.') p--;
        }
        if (exponent != 0 || exponentAlways) {
            *p++ = letter;
            if (exponent < 0) { *p++ = '-'; exponent = -exponent; } else { *p++ = '+'; }
            if (exponent >= 100) { *p++ = static_cast<char>('0' + exponent / 100); exponent %= 100; }
            *p++ = static_cast<char>('0' + exponent / 10);
            *p++ = static_cast<char>('0' + exponent % 10);
        }
    }
    int length = static_cast<int>(p - area);
    if (field.zeroPad && !field.leftJustify && length < field.width) {
        int pad = field.width - length;
        int at = sign ? 1 : 0;
        std::memmove(area + at + pad, area + at, static_cast<size_t>(length - at));
        std::memset(area + at, '0', static_cast<size_t>(pad));
        length = field.width;
    }
    return length;
}

// Length of a character's UTF-8 sequence that starts at p, or 0 when the bytes there are not
// one complete character.  Tcl's own string form is accepted as it is: the NUL character as
// C0 80 and characters above U+FFFF as a pair of encoded surrogates, so that any Tcl string
// quoted with %q reads back unchanged.  Other overlong forms and values above U+10FFFF are
// not characters.
int Utf8SequenceLength(const unsigned char *p) {
    unsigned char c = p[0];
    if (c == 0xC0 && p[1] == 0x80) return 2;
    int length;
    uint32_t min;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { length = 2; min = 0x80; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { length = 3; min = 0x800; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { length = 4; min = 0x10000; cp = c & 0x07; }
    else return 0;
    for (int i = 1; i < length; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF) return 0;
    return length;
}

// Escapes one string for a double-quoted Tcl word.  Returns the escaped length; writes into
// out when out is not null.  Well-formed UTF-8 characters pass unchanged: Tcl reads its
// scripts as UTF-8, and an octal escape of each byte would turn them into other characters.
// Every other byte from 127 up is written as an octal escape, which Tcl reads as the
// character of that value, just as it reads the lone byte itself.
size_t QuoteString(const char *text, char *out) {
    size_t n = 0;
    auto put = [&](char c) { if (out) out[n] = c; n++; };
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        unsigned char c = *p;
        switch (c) {
            case '\t': put('\\'); put('t'); continue;
            case '\n': put('\\'); put('n'); continue;
            case '\f': put('\\'); put('f'); continue;
            case '\r': put('\\'); put('r'); continue;
            case '\b': put('\\'); put('b'); continue;
            case '"': case '$': case '[': case '\\': case ']': put('\\'); put(static_cast<char>(c)); continue;
            default: break;
        }
        if (c >= 0x80) {
            int sequence = Utf8SequenceLength(p);
            if (sequence > 0) {
                for (int i = 0; i < sequence; i++) put(static_cast<char>(p[i]));
                p += sequence - 1;
                continue;
            }
        }
        if (c < 32 || c == '{' || c == '}' || c >= 127) {
            put('\\');
            put(static_cast<char>('0' + (c >> 6)));
            put(static_cast<char>('0' + ((c >> 3) & 7)));
            put(static_cast<char>('0' + (c & 7)));
            continue;
        }
        put(static_cast<char>(c));
    }
    return n;
}

}  // namespace

int Et_VFormatToSink(FormatSink sink, void *context, const char *format, va_list args) {
    Emitter out(sink, context);
    char area[kConversionArea];
    const char *f = format;

    while (*f) {
        if (*f != '%') {
            const char *run = f;
            while (*f && *f != '%') f++;
            out.Bytes(run, static_cast<size_t>(f - run));
            continue;
        }
        f++;  // past "%"
        if (*f == 0) {
            out.Bytes("%", 1);
            return -1;
        }

        Field field;
        for (bool more = true; more;) {
            switch (*f) {
                case '-': field.leftJustify = true; f++; break;
                case '+': field.plusSign = true; f++; break;
                case ' ': field.blankSign = true; f++; break;
                case '#': field.alternate = true; f++; break;
                case '0': field.zeroPad = true; f++; break;
                case '=': field.centre = true; f++; break;
                default: more = false; break;
            }
        }
        if (field.centre) field.leftJustify = false;

        if (*f == '*') {
            long long w = va_arg(args, int);
            if (w < 0) {
                field.leftJustify = true;
                w = -w;
            }
            field.width = w > kMaxWidth ? kMaxWidth : static_cast<int>(w);
            f++;
        } else {
            int w = ReadNumber(f);
            field.width = w > kMaxWidth ? kMaxWidth : w;
        }
        if (*f == '.') {
            f++;
            long long prec;
            if (*f == '*') {
                prec = va_arg(args, int);
                if (prec < 0) prec = -prec;
                f++;
            } else {
                prec = ReadNumber(f);
            }
            field.precision = prec > kMaxPrecision ? kMaxPrecision : static_cast<int>(prec);
        }
        if (*f == 'l') f++;

        if (*f == 0) {
            // The conversion was cut short by the end of the format string.
            out.Bytes("%", 1);
            break;
        }
        const Conversion *conv = FindConversion(*f);
        if (!conv) {
            char invalid[2] = {'%', *f};
            out.Bytes(invalid, 2);
            f++;
            continue;
        }
        f++;

        const char *text = area;
        size_t length = 0;
        char *freeAfter = nullptr;   // %z argument
        char *heapQuoted = nullptr;  // long %q text

        switch (conv->kind) {
            case Kind::Integer:
            case Kind::Ordinal: {
                int32_t raw = static_cast<int32_t>(va_arg(args, int));
                uint64_t magnitude;
                char sign = 0;
                if (conv->base == 8 && raw == 0) field.alternate = false;
                if (conv->isSigned && raw < 0) {
                    // Negated as a wider unsigned value so INT32_MIN prints correctly.
                    magnitude = static_cast<uint64_t>(-static_cast<int64_t>(raw));
                    sign = '-';
                } else {
                    magnitude = conv->isSigned ? static_cast<uint64_t>(raw)
                                               : static_cast<uint64_t>(static_cast<uint32_t>(raw));
                    if (conv->isSigned) sign = field.plusSign ? '+' : field.blankSign ? ' ' : 0;
                }
                if (field.zeroPad && field.precision < field.width - (sign ? 1 : 0)) {
                    field.precision = field.width - (sign ? 1 : 0);
                }
                char *end = area + kConversionArea;
                text = FormatInteger(*conv, magnitude, sign, conv->kind == Kind::Ordinal, field, end);
                length = static_cast<size_t>(end - text);
                break;
            }
            case Kind::Pointer: {
                // A pointer is printed in full (64 bits here), never cut to 32.
                uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(args, void *));
                if (field.zeroPad && field.precision < field.width) field.precision = field.width;
                char *end = area + kConversionArea;
                text = FormatInteger(*conv, static_cast<uint64_t>(value), 0, false, field, end);
                length = static_cast<size_t>(end - text);
                break;
            }
            case Kind::Fixed:
            case Kind::Exponent:
            case Kind::General:
                length = static_cast<size_t>(FormatFloating(*conv, va_arg(args, double), field, area));
                break;
            case Kind::String:
            case Kind::StringFree: {
                char *s = va_arg(args, char *);
                if (conv->kind == Kind::StringFree) freeAfter = s;
                text = s ? s : "(null)";
                length = field.precision >= 0 ? strnlen(text, static_cast<size_t>(field.precision))
                                             : std::strlen(text);
                break;
            }
            case Kind::Quoted: {
                const char *s = va_arg(args, const char *);
                if (!s) s = "(NULL)";
                size_t needed = QuoteString(s, nullptr);
                char *target = area;
                if (needed + 1 > static_cast<size_t>(kConversionArea)) {
                    if (needed + 1 > UINT_MAX || !(heapQuoted = Tcl_AttemptAlloc(static_cast<unsigned>(needed + 1)))) {
                        // Nothing can be quoted without memory; emit nothing rather than a
                        // fragment that would change the meaning of the word.
                        needed = 0;
                    }
                    target = heapQuoted;
                }
                if (target) QuoteString(s, target);
                text = target ? target : "";
                length = needed;
                if (field.precision >= 0 && length > static_cast<size_t>(field.precision)) {
                    length = static_cast<size_t>(field.precision);
                }
                break;
            }
            case Kind::CharArg:
            case Kind::CharFormat: {
                char c;
                if (conv->kind == Kind::CharArg) {
                    c = static_cast<char>(va_arg(args, int));
                } else {
                    if (*f == 0) return out.Total();
                    c = *f++;
                }
                int copies = field.precision < 0 ? 1 : field.precision;
                std::memset(area, c, static_cast<size_t>(copies));
                length = static_cast<size_t>(copies);
                break;
            }
            case Kind::Count: {
                int *where = va_arg(args, int *);
                if (where) *where = out.Total();
                field.width = 0;
                break;
            }
            case Kind::Percent:
                text = "%";
                length = 1;
                break;
        }

        // Output stage: leading fill, text, trailing fill (always spaces).
        long long width = field.width;
        long long fill = width - static_cast<long long>(length);
        if (!field.leftJustify && fill > 0) {
            if (field.centre) {
                field.leftJustify = true;
                long long lead = fill / 2;
                width -= lead;
                out.Spaces(lead);
            } else {
                out.Spaces(fill);
            }
        }
        out.Bytes(text, length);
        if (freeAfter) Tcl_Free(freeAfter);
        if (field.leftJustify && width - static_cast<long long>(length) > 0) {
            out.Spaces(width - static_cast<long long>(length));
        }
        if (heapQuoted) Tcl_Free(heapQuoted);
    }
    return out.Total();
}

int Et_FormatToSink(FormatSink sink, void *context, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Et_VFormatToSink(sink, context, format, args);
    va_end(args);
    return n;
}

void FormatBufferAppend(void *context, const char *bytes, int count) {
    FormatBuffer *b = static_cast<FormatBuffer *>(context);
    // Once output has been lost nothing more is appended: the text is already unusable.
    if (count <= 0 || b->dropped) return;
    int64_t needed = static_cast<int64_t>(b->used) + count + 1;
    if (needed > b->capacity) {
        int64_t capacity = static_cast<int64_t>(b->used) + 2 * static_cast<int64_t>(count) + 1;
        if (capacity > INT32_MAX) capacity = needed;
        if (capacity > INT32_MAX) {
            b->dropped = true;
            return;
        }
        char *grown;
        if (b->text == b->base) {
            grown = Tcl_AttemptAlloc(static_cast<unsigned>(capacity));
            if (grown) std::memcpy(grown, b->text, static_cast<size_t>(b->used));
        } else {
            grown = Tcl_AttemptRealloc(b->text, static_cast<unsigned>(capacity));
        }
        if (!grown) {
            b->dropped = true;
            return;
        }
        b->text = grown;
        b->capacity = static_cast<int32_t>(capacity);
    }
    std::memcpy(b->text + b->used, bytes, static_cast<size_t>(count));
    b->used += count;
    b->text[b->used] = 0;
}

char *Et_VFormatToString(const char *format, va_list args) {
    char initial[kFormatBufferInitial];
    FormatBuffer b{initial, initial, 0, kFormatBufferInitial, false};
    initial[0] = 0;
    Et_VFormatToSink(FormatBufferAppend, &b, format, args);
    b.text[b.used] = 0;
    if (b.dropped) {
        if (b.text != b.base) Tcl_Free(b.text);
        return nullptr;
    }
    if (b.text == b.base) {
        size_t n = std::strlen(b.text);
        char *copy = Tcl_AttemptAlloc(static_cast<unsigned>(n + 1));
        if (copy) std::memcpy(copy, b.text, n + 1);
        return copy;
    }
    char *result = Tcl_AttemptRealloc(b.text, static_cast<unsigned>(b.used) + 1);
    return result ? result : b.text;
}

char *Et_FormatToString(const char *format, ...) {
    va_list args;
    va_start(args, format);
    char *s = Et_VFormatToString(format, args);
    va_end(args);
    return s;
}
