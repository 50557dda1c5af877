// TextByteSurvey: what examining a dictionary text must know of every one of its bytes
// before it reads it line by line (line_format.cpp): how many bytes no text holds, whether
// a character of the Tibetan block occurs, whether a backslash does. One pass at memory
// speed (32 bytes at a time where AVX2 runs); a large text is surveyed in parts on several
// threads, each under its own guard of the mapping (scan_guard.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct TextByteSurvey {
    // Bytes below 0x20 other than TAB and CR (LF among them), and DEL.
    uint64_t controlBytes = 0;
    // An 0xE0 byte followed by one of 0xBC to 0xBF (UTF-8 of U+0F00 to U+0FFF).
    bool tibetanBlock = false;
    bool backslash = false;
};

/*
 * surveyTextBytes --
 *   Surveys [start, stop). A text of many megabytes is split into parts surveyed at once
 *   on up to seven helper threads beside the caller (fewer when the machine has fewer
 *   processors, none when a thread cannot be started).
 * Results:
 *   The survey of the range.
 * Side effects:
 *   Reads every byte, so the pages of a mapping are mapped in. Run it inside a guarded
 *   scan (runGuardedScan) over a mapping: a read past the end of a shrunk file on any
 *   thread ends that scan as a fault would, once every part is done.
 */
TextByteSurvey surveyTextBytes(const char *start, const char *stop);

// The same on this thread alone, for the range [start, stop) whose bytes may be followed
// by more text up to limit (an 0xE0 at stop - 1 is then judged by the byte at stop).
TextByteSurvey surveyTextBytesHere(const char *start, const char *stop, const char *limit);
