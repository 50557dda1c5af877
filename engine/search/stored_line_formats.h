// StoredLineFormats: the LineFormatMemo (line_format_memo.h) of a header index folder
// (header_index_store.h): how each dictionary file is read, kept in a small file of its
// own beside the header indexes, keyed as they are (the file's identity, sampled pages of
// its text, the program's build). With it, an approximate or phonetic search in a new
// process reads of a large dictionary only the sampled pages and the lines of its hits.
//
// A memo file is written through a temporary file and renamed, owner-only, and checked
// whole when read (format, key, a hash of all of it); anything else is not recalled.
#pragma once

#include "engine/dictionary/line_format_memo.h"
#include "engine/search/header_index_store.h"

class StoredLineFormats : public LineFormatMemo {
public:
    explicit StoredLineFormats(HeaderIndexStore store) : store_(std::move(store)) {}

    bool recall(const std::string &path, const FileIdentity &identity, const char *text, uint32_t size,
                LineFormat *format) const override;
    void remember(const std::string &path, const FileIdentity &identity, const char *text, uint32_t size,
                  const LineFormat &format) const override;

    // The bytes of a memo file for key and format, and the reading of such bytes (for the
    // fuzzer and the tests): true with *format when they are a memo for key.
    static std::string encode(const HeaderIndexKey &key, const LineFormat &format);
    static bool decode(const std::string &bytes, const HeaderIndexKey &key, LineFormat *format);

private:
    HeaderIndexStore store_;
};
