// The runtime's formatting engine with fuzzed conversions, checked as well as run:
//   - a conversion that the C library defines the same way (d i u s c, and o x X without
//     "#", with the flags - + blank 0, a width and a precision, avoiding the combinations
//     where this engine is documented to differ: 0 with - or with a precision, a precision
//     on %c, and zero with a zero precision, which gives "0" here) must give what snprintf
//     gives;
//   - %q must quote any ASCII text so that Tcl reads it back unchanged inside "...";
//   - %b and %r are compared with their definitions (base 2; English ordinals);
//   - every other conversion, flag and malformed format just runs, and for every call
//     the sink sees exactly the bytes that Et_FormatToString returns and the count that
//     Et_FormatToSink reports.
// One conversion per call, with exactly the arguments it takes.
#include <fuzzer/FuzzedDataProvider.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/format_engine.h"

namespace {

[[noreturn]] void fail(const std::string &format, const std::string &got, const std::string &expected) {
    std::fprintf(stderr, "format \"%s\": got \"%s\", expected \"%s\"\n", format.c_str(), got.c_str(),
                 expected.c_str());
    std::abort();
}

void collect(void *context, const char *bytes, int count) {
    static_cast<std::string *>(context)->append(bytes, static_cast<size_t>(count));
}

// Formats through both entry points and checks that they agree; returns the text.
template <typename... Args>
std::string formatBoth(const std::string &format, Args... args) {
    std::string sunk;
    const int count = Et_FormatToSink(collect, &sunk, format.c_str(), args...);
    char *built = Et_FormatToString(format.c_str(), args...);
    if (built == nullptr) std::abort();
    const std::string text(built);
    Tcl_Free(built);
    // A format that ends inside a conversion reports -1; otherwise the count is exact.
    if (count >= 0 && static_cast<size_t>(count) != sunk.size()) fail(format, std::to_string(count), "sink size");
    if (text != sunk.substr(0, sunk.find('\0'))) fail(format, text, sunk);
    return sunk;
}

std::string ordinal(uint32_t n) {
    const uint32_t lastTwo = n % 100, last = n % 10;
    const char *suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

std::string binary(uint32_t n) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (n & 1)));
        n >>= 1;
    } while (n != 0);
    return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Tcl_Interp *interp = [] {
        Tcl_FindExecutable(nullptr);
        return Tcl_CreateInterp();
    }();
    FuzzedDataProvider in(data, size);
    const int shape = in.ConsumeIntegralInRange(0, 3);

    if (shape == 0) {
        // Any format without a conversion that takes an argument: literal text, %% and
        // unknown or cut-short conversions.
        std::string format = in.ConsumeRandomLengthString(200);
        for (char &c : format) {
            if (std::strchr("dsqzcouxXrfeEgGinbp'*", c) != nullptr) c = 'k';
        }
        formatBoth(format);
        return 0;
    }

    if (shape == 1) {
        // A conversion that the C library formats the same way.
        const char conversion = "diuscoxX"[in.ConsumeIntegralInRange(0, 7)];
        std::string flags;
        const bool minus = in.ConsumeBool(), plus = in.ConsumeBool(), blank = in.ConsumeBool();
        const bool zero = in.ConsumeBool() && !minus && conversion != 's' && conversion != 'c';
        if (minus) flags += '-';
        if (plus) flags += '+';
        if (blank) flags += ' ';
        const int width = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 200) : -1;
        const int precision =
            (in.ConsumeBool() && conversion != 'c' && !zero) ? in.ConsumeIntegralInRange(0, 200) : -1;
        if (zero) flags += '0';
        std::string directive = "%" + flags;
        if (width >= 0) directive += std::to_string(width);
        if (precision >= 0) directive += "." + std::to_string(precision);
        directive += conversion;
        const std::string prefix = in.ConsumeRandomLengthString(8);
        std::string literal;
        for (char c : prefix) literal += (c == '%' || c == '\0') ? 'p' : c;
        const std::string format = literal + directive + literal;
        char expected[2048];
        std::string got;
        if (conversion == 's') {
            const std::string arg = in.ConsumeRandomLengthString(300);
            got = formatBoth(format, arg.c_str());
            std::snprintf(expected, sizeof expected, format.c_str(), arg.c_str());
        } else if (conversion == 'c') {
            int c = in.ConsumeIntegralInRange(1, 255);
            got = formatBoth(format, c);
            std::snprintf(expected, sizeof expected, format.c_str(), c);
        } else {
            const int value = in.ConsumeIntegral<int>();
            got = formatBoth(format, value);
            // Zero always gives the digit "0" here, where C writes no digit for a zero
            // precision: C's precision 1 says the same.
            std::string cFormat = format;
            if (precision == 0 && value == 0) cFormat = literal + "%" + flags +
                (width >= 0 ? std::to_string(width) : std::string()) + ".1" + conversion + literal;
            std::snprintf(expected, sizeof expected, cFormat.c_str(), value);
        }
        if (got != expected) fail(format, got, expected);
        return 0;
    }

    if (shape == 2) {
        // %q quoting read back by Tcl, %b and %r against their definitions.
        const int which = in.ConsumeIntegralInRange(0, 2);
        if (which == 0) {
            std::string text = in.ConsumeRandomLengthString(400);
            for (char &c : text) c = static_cast<char>((static_cast<unsigned char>(c) % 127) + 1);
            const std::string quoted = formatBoth("%q", text.c_str());
            const std::string script = "set ::quoted \"" + quoted + "\"";
            if (Tcl_Eval(interp, script.c_str()) != TCL_OK) fail("%q", quoted, "a valid Tcl word");
            const char *back = Tcl_GetVar(interp, "::quoted", TCL_GLOBAL_ONLY);
            if (back == nullptr || text != back) fail("%q", back ? back : "(unset)", text);
        } else {
            const uint32_t value = in.ConsumeIntegral<uint32_t>();
            const bool ord = which == 1;
            const std::string got = formatBoth(ord ? "%r" : "%b", static_cast<int>(value));
            const std::string expected = ord ? ordinal(value) : binary(value);
            if (got != expected) fail(ord ? "%r" : "%b", got, expected);
        }
        return 0;
    }

    // Everything else, with any flags, '*' width and precision: it must run cleanly.
    std::string flags = in.ConsumeRandomLengthString(6);
    for (char &c : flags) c = "-+ #0="[static_cast<unsigned char>(c) % 6];
    const bool starWidth = in.ConsumeBool(), starPrecision = in.ConsumeBool();
    std::string format = "%" + flags + (starWidth ? "*" : std::to_string(in.ConsumeIntegralInRange(0, 2000)));
    if (starPrecision) format += ".*";
    else if (in.ConsumeBool()) format += "." + std::to_string(in.ConsumeIntegralInRange(0, 2000));
    if (in.ConsumeBool()) format += 'l';
    const char conversion = "dsqzcouxXrfeEgGinbp'%"[in.ConsumeIntegralInRange(0, 20)];
    format += conversion;
    if (conversion == '\'') format += static_cast<char>(in.ConsumeIntegralInRange(32, 126));
    const int w = in.ConsumeIntegralInRange(-3000, 3000), p = in.ConsumeIntegralInRange(-3000, 3000);
    const std::string text = in.ConsumeRandomLengthString(300);
    const double real = in.ConsumeFloatingPoint<double>();
    const int integer = in.ConsumeIntegral<int>();
    int counted = -7;
    // The arguments the conversion takes, after the '*' values it asks for.
    auto run = [&](auto value) {
        if (starWidth && starPrecision) formatBoth(format, w, p, value);
        else if (starWidth) formatBoth(format, w, value);
        else if (starPrecision) formatBoth(format, p, value);
        else formatBoth(format, value);
    };
    switch (conversion) {
    case 's': case 'q': run(text.c_str()); break;
    case 'z': {
        // %z releases its argument: one copy for each of the two calls.
        auto copy = [&] {
            char *s = Tcl_Alloc(static_cast<unsigned>(text.size() + 1));
            std::memcpy(s, text.c_str(), text.size() + 1);
            return s;
        };
        std::string sunk;
        char *a = copy();
        if (starWidth && starPrecision) Et_FormatToSink(collect, &sunk, format.c_str(), w, p, a);
        else if (starWidth) Et_FormatToSink(collect, &sunk, format.c_str(), w, a);
        else if (starPrecision) Et_FormatToSink(collect, &sunk, format.c_str(), p, a);
        else Et_FormatToSink(collect, &sunk, format.c_str(), a);
        char *b = copy();
        char *built;
        if (starWidth && starPrecision) built = Et_FormatToString(format.c_str(), w, p, b);
        else if (starWidth) built = Et_FormatToString(format.c_str(), w, b);
        else if (starPrecision) built = Et_FormatToString(format.c_str(), p, b);
        else built = Et_FormatToString(format.c_str(), b);
        if (built == nullptr || sunk != built) fail(format, built ? built : "(null)", sunk);
        Tcl_Free(built);
        break;
    }
    case 'f': case 'e': case 'E': case 'g': case 'G': run(real); break;
    case 'n': run(&counted); break;
    case 'p': run(static_cast<void *>(&counted)); break;
    case '%': case '\'': {
        if (starWidth && starPrecision) formatBoth(format, w, p);
        else if (starWidth) formatBoth(format, w);
        else if (starPrecision) formatBoth(format, p);
        else formatBoth(format);
        break;
    }
    default: run(integer); break;
    }
    return 0;
}
