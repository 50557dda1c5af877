// LoadedDictionary: one dictionary as the engine searches it: its path, its text (the
// read-only mapping of a line file, or an image built in memory), its line format, the
// encoding of its text, the identity of the files it was read from, and the title the user
// gave it. The search context holds an ordered list of them.
//
// The path names the dictionary: a line file (Pellix's own `header - definition`,
// `header|definition` or `header<TAB>definition`, decided from its content), a StarDict
// NAME.ifo (with NAME.idx, NAME.syn, NAME.dict or NAME.dict.dz beside it) or a dictd
// NAME.index (with NAME.dict or NAME.dict.dz). A line file is searched in place unless its
// headers are in Tibetan script or its definitions hold `\n` escapes; those and the
// StarDict and dictd dictionaries are searched through an image (dictionary_image.h),
// built once per change of their files.
//
// Users edit their dictionaries while Pellix runs, so before each search refresh() looks
// at the file again and maps it anew when it changed (identity differs). The mapping
// itself may still shrink under a scan; the scans guard against that (scan_guard.h).
//
// The encoding (text_encoding.h) is decided once per mapping, but only when something
// depends on it: a key or refine text whose comparison differs between the two rules, or
// hits copied from the text (they carry it to the display). Deciding reads every byte; a
// count of an ASCII key over a large file never needs it, since for such a key the two
// rules agree byte for byte (encodingNeutral).
//
// Invariants: text() is null exactly when nothing is mapped, and then size() is 0 and the
// encoding is undecided; otherwise [text(), end()) is the whole file as mapped, and a
// decided encoding() was found from exactly those bytes. isSet() is true from a successful
// load to unload(), also while a change left it unmapped (the next refresh() tries to map
// the path again).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <vector>

#include "engine/dictionary/background_populator.h"
#include "engine/dictionary/canonical_headers.h"
#include "engine/tables/converted_headers.h"
#include "engine/dictionary/dictionary_file.h"
#include "engine/dictionary/line_format.h"
#include "engine/dictionary/line_format_memo.h"
#include "engine/text/text_encoding.h"

class LoadedDictionary {
public:
    LoadedDictionary() = default;
    ~LoadedDictionary() { unload(); }
    LoadedDictionary(const LoadedDictionary &) = delete;
    LoadedDictionary &operator=(const LoadedDictionary &) = delete;

    // Releases what is loaded, then reads the dictionary at path (its encoding undecided).
    // Returns null, or the message of mapDictionaryFile, of examineLineText (a file that
    // is no dictionary text), or of the StarDict and dictd readers (their files missing or
    // damaged). After a failure nothing is set.
    const char *load(const char *path, MmapFunction mmapFn = nullptr);

    // Releases the mapping and forgets the path.
    void unload();

    // Checks the file at the path against what was mapped and maps it again when it
    // changed (or when an earlier change left nothing mapped). Returns null when the
    // mapping is current, or "dictionary changed" when the file can no longer be mapped
    // (deleted, emptied, unreadable); nothing is mapped then, the path stays set.
    // Does nothing (null) when no dictionary is set. First it finishes an examination
    // left to the populating thread (examinedBy), waiting for it; when that refuses the
    // text, the refusal is returned and nothing is mapped, and it is returned again until
    // the file changes.
    const char *refresh();

    // A line file of more than kExamineAtOnceBytes with populateOnMap set is examined in
    // part at loading (what its first lines decide: the separator, the comments and title,
    // a refusal for lines without separators) and read through on the populating thread
    // afterwards: the program shows its window without waiting for a large dictionary.
    // The next refresh() takes the verdict (converting the text or refusing it as a
    // smaller file would have been at loading); until then nothing may read text().
    static constexpr uint32_t kExamineAtOnceBytes = uint32_t{4} << 20;
    // Whether the text is examined in full; starts reading it through on the populating
    // thread when that has not begun, and waits until deadline at most.
    bool examinedBy(std::chrono::steady_clock::time_point deadline);

    // Releases the mapping after a scan found the file shrunk under it; the path stays,
    // and the next refresh() maps the file again.
    void dropMapping();

    bool isSet() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    const char *text() const { return text_; }
    uint32_t size() const { return size_; }
    const char *end() const { return text_ ? text_ + size_ : nullptr; }
    // Whether the text is in memory (an image), or the mapping is populated (populateOnMap):
    // its pages mapped in by its own thread.
    bool populated() const { return !image_.empty() || mapping_.populated; }

    // The line format: the byte that ends each header, where the entry lines begin (after
    // the comments at the top), and whether a line without the separator is an entry.
    EntrySeparator separator() const { return separator_; }
    char separatorByte() const { return ::separatorByte(separator_); }
    uint32_t bodyOffset() const { return bodyOffset_; }
    bool linesWithoutSeparatorAreEntries() const { return separator_ == EntrySeparator::kDash; }
    // Whether every line of the text is an entry: Pellix's own format without comments, or
    // an image (which holds entry lines only).
    bool everyLineIsEntry() const { return isImage() || (linesWithoutSeparatorAreEntries() && bodyOffset_ == 0); }
    // Whether the text is an image built in memory rather than the file's mapping.
    bool isImage() const { return !image_.empty(); }
    // The title the dictionary gives itself (StarDict bookname, dictd 00-database-short,
    // a `#` title line); empty when it gives none.
    const std::string &ownTitle() const { return ownTitle_; }
    // Whether the next mappings are populated (true at start): their pages are mapped in on
    // a thread of the dictionary's own, started by populateSoon, so that loading returns at
    // once (the program shows its window first). A program that searches a file once and
    // splits the scan between threads lets each thread map in its part
    // (populateMappedRange).
    bool populateOnMap = true;
    // Where the examination of a line file is remembered (none at start): a file the memo
    // knows, as it is, is not read through to be examined again, and one examined is
    // remembered there when it is searched in place.
    std::shared_ptr<const LineFormatMemo> formatMemo;
    // Starts mapping in the pages of a populated mapping on the dictionary's own thread,
    // once per mapping (the searches and the building ahead call it before they read).
    void populateSoon();
    // Whether the pages of the mapping have all been mapped in by that thread.
    bool populatedInFull() const { return isImage() || (populating_ && populator_.done()); }
    // Whether the encoding of the mapped text has been decided.
    bool encodingDecided() const { return encodingDecided_; }
    // The decided encoding; only meaningful when encodingDecided().
    TextEncoding encoding() const { return encoding_; }
    // The rule to compare by: the decided encoding, else Latin-1, which gives the same
    // results as UTF-8 for every comparison that is made before the encoding is decided
    // (encodingNeutral keys and texts only).
    TextEncoding matchingEncoding() const { return encodingDecided_ ? encoding_ : TextEncoding::kLatin1; }
    /*
     * decideEncoding --
     *   Decides the encoding of the mapped text unless that was done: reads every byte,
     *   under its own SIGBUS guard (it may also run inside a guarded scan of the mapping).
     * Results:
     *   True when the encoding is decided (also when nothing is mapped: then nothing is
     *   read); false when the file shrank under the reading (the mapping is stale: the
     *   caller fails its search with "dictionary changed").
     */
    bool decideEncoding();
    // Records the encoding found by a scan that validated every byte of the mapped text as
    // detectTextEncoding does (a converted-header build does it on the way).
    void noteEncoding(TextEncoding encoding) {
        encoding_ = encoding;
        encodingDecided_ = true;
    }
    // The identity of the file as mapped (meaningful while mapped).
    const FileIdentity &identity() const { return identity_; }

    // The name that heads this dictionary's hits: the title when one is set, else its own
    // title, else the file name (the last part of the path).
    std::string name() const;
    // The user's title; empty for none. Kept across remapping, cleared by load().
    std::string title;

    // The converted-header caches of this mapping, one per rule table (slots below); they
    // go whenever the mapping goes.
    static constexpr int kApproxSlot = 0;
    static constexpr int kPhoneticSlot = 1;
    ConvertedHeaders &converted(int slot) { return converted_[slot]; }
    const ConvertedHeaders &converted(int slot) const { return converted_[slot]; }
    // The headers of this mapping written with a "+" the standard spelling leaves out
    // (canonical_headers.h); they go with the mapping.
    CanonicalHeaders &canonicalHeaders() { return canonicalHeaders_; }

private:
    // Reads path_ into the fields; message or null. Leaves nothing mapped on failure.
    const char *mapPath(MmapFunction mmapFn);
    // mapPath for a line file, a StarDict and a dictd dictionary.
    const char *mapLineFile(MmapFunction mmapFn);
    const char *readStarDictFiles();
    const char *readDictdFiles();
    // Makes the image the text.
    void takeImage(std::string image, EntrySeparator separator);
    // The examination of the whole mapped line text and its conversion when it needs one;
    // message or null.
    const char *examineWholeText();
    // Starts the populating thread for this mapping, with the survey of an examination
    // left to it.
    void startPopulating();
    // Takes the verdict of an examination left to the populating thread (waiting for it);
    // null, or the message of a text refused (nothing is mapped then).
    const char *settleExamination();
    // Whether any file read (besides path_) changed since.
    bool componentsChanged() const;

    // A file read besides the one at path_ (StarDict's and dictd's other files), or one
    // that was looked for and missing (identity all zero).
    struct Component {
        std::string path;
        bool present;
        FileIdentity identity;
    };
    std::vector<Component> components_;
    std::string image_;
    EntrySeparator separator_ = EntrySeparator::kDash;
    uint32_t bodyOffset_ = 0;
    std::string ownTitle_;

    std::string path_;
    DictionaryMapping mapping_;
    const char *text_ = nullptr;
    uint32_t size_ = 0;
    TextEncoding encoding_ = TextEncoding::kLatin1;
    bool encodingDecided_ = false;
    FileIdentity identity_;
    ConvertedHeaders converted_[2];
    CanonicalHeaders canonicalHeaders_;
    // Maps in the pages of a populated mapping; stopped before the mapping goes.
    BackgroundPopulator populator_;
    bool populating_ = false;  // populateSoon started it for this mapping
    // The whole text is still to be examined (its survey made by the populating thread).
    bool examinationPending_ = false;
    LineTextSurvey survey_;
    // The refusal that examination gave after loading; refresh() gives it again until the
    // file changes.
    const char *refusal_ = nullptr;
};
