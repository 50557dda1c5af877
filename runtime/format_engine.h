// The runtime's printf-style formatting engine.  Output goes through a sink callback; on top
// of it sit a string builder (Et_FormatToString) and, in formatted_eval.h, formatted
// evaluation and results.
//
// Conversions beyond the C library's: %q quotes a string for use inside a double-quoted Tcl
// word, %z is %s that releases its argument with Tcl_Free, %r writes English ordinals (1st,
// 2nd), %b writes base 2, %'c repeats the literal character c, and the "=" flag centres.
//
// Argument types, taken strictly in the order the format uses them ("*" width, "*" precision,
// then the value): integers and characters are int (32-bit; unsigned kinds reinterpret the
// bits), %s %q %z take const char *, %n takes int *, %p takes a pointer printed in decimal,
// floating conversions take double.  "l" is accepted and ignored.
#pragma once

#include <cstdarg>
#include <cstdint>

// Receives formatted output: the context, the bytes and their count.
typedef void (*FormatSink)(void *context, const char *bytes, int count);

// Formats through sink.  Returns the number of bytes emitted, or -1 when the format ends with
// a lone "%" (which is emitted).
int Et_FormatToSink(FormatSink sink, void *context, const char *format, ...);
int Et_VFormatToSink(FormatSink sink, void *context, const char *format, va_list args);

// The string builder's buffer: starts in the caller's 200-byte area, moves to a heap block
// (Tcl_Alloc) when it overflows.  Invariant: 0 <= used < capacity and text[used] == 0.
struct FormatBuffer {
    char *base;        // the builder's own initial area
    char *text;        // the area in use: base, then a heap block
    int32_t used;      // bytes written so far
    int32_t capacity;  // size of the area in use
    bool dropped;      // some output was lost because no memory could be obtained
};
constexpr int kFormatBufferInitial = 200;

// Sink that appends to a FormatBuffer, growing it to used + 2n + 1 bytes when n bytes do not fit.
void FormatBufferAppend(void *buffer, const char *bytes, int count);

// Returns the formatted text as a new zero-terminated block (release with Tcl_Free), or null
// when memory ran out (no partial text is ever returned).
char *Et_FormatToString(const char *format, ...);
char *Et_VFormatToString(const char *format, va_list args);
