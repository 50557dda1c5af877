// LineFormatMemo: a place that remembers what examining a line file found (its LineFormat),
// so that a new process that searches a large dictionary need not read all of it first.
// The memo answers only for the file as it was examined: the same identity and the same
// sampled pages of its text; anything else is examined again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/dictionary/dictionary_file.h"
#include "engine/dictionary/line_format.h"

class LineFormatMemo {
public:
    virtual ~LineFormatMemo() = default;
    /*
     * recall --
     *   The format remembered for the file at path with this identity and text (read for
     *   samples; inside a guarded scan of it): true with *format filled, false when
     *   nothing is remembered for exactly that file.
     */
    virtual bool recall(const std::string &path, const FileIdentity &identity, const char *text, uint32_t size,
                        LineFormat *format) const = 0;
    /*
     * remember --
     *   Keeps format, the examination of the file at path with this identity and text (a
     *   text searched in place: it needs no conversion), for later recall. Reads the text
     *   for samples under a guard of its own; best effort.
     */
    virtual void remember(const std::string &path, const FileIdentity &identity, const char *text, uint32_t size,
                          const LineFormat &format) const = 0;
};
