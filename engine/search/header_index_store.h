// HeaderIndexStore: the folder of header index files (header_index_file.h) and which file
// belongs to which dictionary and table, so that an approximate or phonetic search in a
// new process reads the converted headers an earlier one made instead of converting
// every header again.
//
// Each file is named after the dictionary's path and the table's kind (one part of the
// name) and the table's content and the code's build (the other): a dictionary that
// changes gets its file written anew under the same name, while the files of earlier
// tables and builds are left to the clean-up. After each write the clean-up removes
// temporary files left by writers that died, files unused for kUnusedDays and, oldest
// first, files beyond the budget. A file in use has its time set again at most once a day.
//
// The folder is made owner-only (0700) when missing. Writing is best effort: a folder that
// cannot be made or written leaves the searches as they were without one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/dictionary/loaded_dictionary.h"
#include "engine/tables/header_index_file.h"

class HeaderIndexStore {
public:
    static constexpr int kUnusedDays = 30;

    // The folder of the user's header indexes: $XDG_CACHE_HOME/pellix when that is an
    // absolute path, else $HOME/.cache/pellix; empty when neither can be told.
    static std::string userDirectory();
    // A value that tells this build of the program's code from every other (from its
    // GNU build id, else from the program file's identity): indexes of other builds are
    // never read.
    static uint64_t codeIdentity();

    // The store in directory (empty: none, every call does nothing), whose files take at
    // most budget bytes together.
    HeaderIndexStore(std::string directory, uint64_t budget) : directory_(std::move(directory)), budget_(budget) {}
    bool enabled() const { return !directory_.empty(); }

    /*
     * load --
     *   Makes the index file of the dictionary (a mapped line file, not an image) and the
     *   table of tableHash in slot the dictionary's cache of slot, for generation, when the
     *   file is there and matches them (and it fits within budget bytes). Notes the
     *   encoding it records. Reads sampled pages of the dictionary's text, under a guard
     *   of its own (a file that shrinks gives false).
     * Results:
     *   True when the cache was loaded (kComplete, marked stored).
     */
    bool load(LoadedDictionary &d, int slot, uint64_t tableHash, uint64_t generation, size_t budget) const;

    /*
     * save --
     *   Writes the dictionary's complete cache of slot (not loaded from a file, not written
     *   yet) as its index file, then cleans up the folder; marks the cache stored, written
     *   or not, so that it is tried once. Reads sampled pages of the dictionary's text
     *   under a guard of its own.
     */
    void save(LoadedDictionary &d, int slot, uint64_t tableHash) const;

    // The path of the index file of the dictionary at dictionaryPath and the table.
    std::string indexPath(const std::string &dictionaryPath, int slot, uint64_t tableHash) const;
    // The path of the file that remembers how the dictionary at dictionaryPath is read
    // (stored_line_formats.h).
    std::string formatPath(const std::string &dictionaryPath) const;
    const std::string &directory() const { return directory_; }

    // Makes the folder (owner-only) unless it is there; false when it cannot be made.
    bool makeDirectory() const;
    // Removes what the clean-up removes (see above); keep is the file just written.
    void cleanUp(const std::string &keep) const;

    // The key of a file made from the dictionary file of identity whose text is
    // text[0, size) (read for samples: the first and last 64 KB and 16 pages between),
    // for the table of tableHash in slot.
    static HeaderIndexKey keyFor(const FileIdentity &identity, const char *text, uint32_t size, int slot,
                                 uint64_t tableHash);

private:
    // What the index of the dictionary and the table must have been made from.
    static HeaderIndexKey keyFor(const LoadedDictionary &d, int slot, uint64_t tableHash) {
        return keyFor(d.identity(), d.text(), d.size(), slot, tableHash);
    }

    std::string directory_;
    uint64_t budget_;
};
