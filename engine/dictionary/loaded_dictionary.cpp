// Loading, refreshing and releasing one dictionary.
#include "engine/dictionary/loaded_dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/dictionary/dictd_reader.h"
#include "engine/dictionary/dictionary_image.h"
#include "engine/dictionary/dictzip.h"
#include "engine/dictionary/scan_guard.h"
#include "engine/dictionary/stardict_reader.h"

namespace {

bool endsWith(const std::string &s, const char *suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// The most a decompressed file may hold: the engine's texts are below 4 GB.
constexpr size_t kMaxReadBytes = UINT32_MAX;

/*
 * readWholeFile --
 *   Reads the regular file at path into *bytes (never writing it) and notes its identity.
 * Results:
 *   Null, "missing" (no such file), or "no access" / "bad size" as mapDictionaryFile.
 */
const char *readWholeFile(const std::string &path, std::string *bytes, FileIdentity *identity) {
    bytes->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? "missing" : "no access";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "no access";
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxReadBytes) {
        close(fd);
        return "bad size";
    }
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = read(fd, &(*bytes)[done], bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shrunk under the reading: what was read is all there is
        done += static_cast<size_t>(n);
    }
    bytes->resize(done);
    *identity = FileIdentity::of(st);
    close(fd);
    return nullptr;
}

// The data of NAME.dict, else of NAME.dict.dz decompressed, into *data; the file read is
// noted in *components (with the one missing before it). Message or null.
template <typename Components>
const char *readDictData(const std::string &base, std::string *data, Components *components) {
    FileIdentity identity;
    const char *message = readWholeFile(base + ".dict", data, &identity);
    if (message == nullptr) {
        components->push_back({base + ".dict", true, identity});
        return nullptr;
    }
    if (message[0] != 'm') return "the .dict file cannot be read";
    components->push_back({base + ".dict", false, FileIdentity()});
    std::string compressed;
    message = readWholeFile(base + ".dict.dz", &compressed, &identity);
    if (message != nullptr) return message[0] == 'm' ? "the .dict or .dict.dz file is missing" : "the .dict.dz file cannot be read";
    components->push_back({base + ".dict.dz", true, identity});
    const char *failure = inflateGzip(reinterpret_cast<const uint8_t *>(compressed.data()), compressed.size(), data, kMaxReadBytes);
    if (failure == nullptr) return nullptr;
    if (failure[0] == 't') return "the .dict.dz file is truncated";
    if (failure[0] == 'd') return "the .dict.dz file is too large when decompressed";
    return "the .dict.dz file is corrupt";
}

}  // namespace

const char *LoadedDictionary::load(const char *path, MmapFunction mmapFn) {
    unload();
    refusal_ = nullptr;
    title.clear();
    path_ = path;
    const char *message = mapPath(mmapFn);
    if (message != nullptr) path_.clear();
    return message;
}

void LoadedDictionary::unload() {
    dropMapping();
    path_.clear();
}

void LoadedDictionary::dropMapping() {
    populator_.stop();
    populating_ = false;
    examinationPending_ = false;
    for (ConvertedHeaders &c : converted_) c.clear();
    canonicalHeaders_.clear();
    unmapDictionaryFile(&mapping_);
    std::string().swap(image_);
    components_.clear();
    text_ = nullptr;
    size_ = 0;
    encoding_ = TextEncoding::kLatin1;
    encodingDecided_ = false;
    separator_ = EntrySeparator::kDash;
    bodyOffset_ = 0;
    ownTitle_.clear();
}

const char *LoadedDictionary::mapPath(MmapFunction mmapFn) {
    dropMapping();
    const char *message = endsWith(path_, ".ifo")     ? readStarDictFiles()
                          : endsWith(path_, ".index") ? readDictdFiles()
                                                      : mapLineFile(mmapFn);
    if (message != nullptr) dropMapping();
    return message;
}

void LoadedDictionary::takeImage(std::string image, EntrySeparator separator) {
    unmapDictionaryFile(&mapping_);
    image_ = std::move(image);
    // An image never is empty: a dictionary without entries still ends in one LF.
    if (image_.empty()) image_ = "\n";
    text_ = image_.data();
    size_ = static_cast<uint32_t>(image_.size());
    separator_ = separator;
    bodyOffset_ = 0;
}

const char *LoadedDictionary::mapLineFile(MmapFunction mmapFn) {
    const char *text = nullptr;
    uint32_t size = 0;
    FileIdentity identity;
    // Mapped without populating: a populated mapping has its pages mapped in by a thread
    // of its own, started by the first search or preparation (populateSoon), so that
    // loading does not wait for them. Examining the text reads it through once (a fast
    // pass), which a text that needs no conversion passes at memory speed.
    const char *message = mapDictionaryFile(path_.c_str(), &text, &size, &mapping_, mmapFn, &identity, false);
    if (message != nullptr) return message;
    text_ = text;
    size_ = size;
    identity_ = identity;
    mapping_.populated = populateOnMap;
    populating_ = false;
    if (populateOnMap && size_ > kExamineAtOnceBytes) {
        // Too large to read through before the program shows its window: what the first
        // lines decide now, the rest on the populating thread (settleExamination). A text
        // refused by its first lines is examined whole now, for the message.
        LineFormat format;
        if (!runGuardedScan(text_, size_, [&] { message = examineLineStart(text_, size_, &format); }))
            return "dictionary changed";
        if (message == nullptr) {
            separator_ = format.separator;
            bodyOffset_ = format.bodyOffset;
            ownTitle_ = format.title;
            survey_ = LineTextSurvey();
            examinationPending_ = true;
            return nullptr;
        }
    }
    return examineWholeText();
}

const char *LoadedDictionary::examineWholeText() {
    const char *message = nullptr;
    LineFormat format;
    bool recalled = false;
    // The file may shrink under the reading, as under a search.
    if (!runGuardedScan(text_, size_, [&] {
            recalled = formatMemo && formatMemo->recall(path_, identity_, text_, size_, &format);
            if (!recalled) message = examineLineText(text_, size_, &format);
        }))
        return "dictionary changed";
    if (message != nullptr) return message;
    if (formatMemo && !recalled && !format.needsConversion()) formatMemo->remember(path_, identity_, text_, size_, format);
    separator_ = format.separator;
    bodyOffset_ = format.bodyOffset;
    ownTitle_ = format.title;
    if (format.needsConversion()) {
        std::string image;
        if (!runGuardedScan(text_, size_, [&] {
                // Built outside the jump's reach: a fault leaves the image to the caller.
                image = convertLineText(text_, size_, format).release();
            }))
            return "dictionary changed";
        if (image.size() > UINT32_MAX) return "bad size";
        takeImage(std::move(image), format.separator);
    }
    return nullptr;
}

void LoadedDictionary::startPopulating() {
    populating_ = true;
    if (!examinationPending_) {
        populator_.start(text_, size_);
        return;
    }
    // The survey reads each piece of the body once its pages are in, under a guard of the
    // populating thread's own: the file may shrink under it.
    const char *body = text_ + bodyOffset_;
    const char *end = text_ + size_;
    populator_.start(text_, size_, [this, body, end](const char *start, const char *stop) {
        return runGuardedScan(text_, size_, [&] { survey_.add(start < body ? body : start, stop, end); });
    });
}

bool LoadedDictionary::examinedBy(std::chrono::steady_clock::time_point deadline) {
    if (!examinationPending_) return true;
    if (!populating_) startPopulating();
    return populator_.endedBy(deadline);
}

const char *LoadedDictionary::settleExamination() {
    if (!populating_) startPopulating();
    populator_.wait();
    examinationPending_ = false;
    // Surveyed whole and nothing found: the verdict of the first lines stands. Anything
    // else (a text that may need converting or be no text, a survey cut short by the file
    // shrinking or by no thread) is examined here as a smaller file is at loading.
    if (populator_.done() && !survey_.needsLinePass(size_)) return nullptr;
    const char *message = examineWholeText();
    if (message != nullptr) {
        dropMapping();
        // Refused as it would have been at loading: so it stays until the file changes.
        if (std::strcmp(message, "dictionary changed") != 0) refusal_ = message;
    }
    return message;
}

const char *LoadedDictionary::readStarDictFiles() {
    const std::string base = path_.substr(0, path_.size() - 4);
    std::string ifo, idx, syn, dict;
    const char *message = readWholeFile(path_, &ifo, &identity_);
    if (message != nullptr) return message[0] == 'm' ? "no access" : message;
    FileIdentity identity;
    message = readWholeFile(base + ".idx", &idx, &identity);
    if (message == nullptr) {
        components_.push_back({base + ".idx", true, identity});
    } else if (message[0] == 'm') {
        components_.push_back({base + ".idx", false, FileIdentity()});
        std::string compressed;
        message = readWholeFile(base + ".idx.gz", &compressed, &identity);
        if (message != nullptr) return message[0] == 'm' ? "the .idx file is missing" : "the .idx.gz file cannot be read";
        components_.push_back({base + ".idx.gz", true, identity});
        if (inflateGzip(reinterpret_cast<const uint8_t *>(compressed.data()), compressed.size(), &idx, kMaxReadBytes))
            return "the .idx.gz file is damaged";
    } else {
        return "the .idx file cannot be read";
    }
    message = readWholeFile(base + ".syn", &syn, &identity);
    if (message != nullptr && message[0] != 'm') return "the .syn file cannot be read";
    components_.push_back({base + ".syn", message == nullptr, message == nullptr ? identity : FileIdentity()});
    const bool hasSyn = message == nullptr;
    if ((message = readDictData(base, &dict, &components_)) != nullptr) return message;
    DictionaryImage image(EntrySeparator::kTab);
    StarDictFiles files;
    files.ifo = ifo;
    files.idx = idx;
    files.syn = syn;
    files.hasSyn = hasSyn;
    files.dict = dict;
    if ((message = readStarDict(files, &image, &ownTitle_)) != nullptr) return message;
    takeImage(image.release(), EntrySeparator::kTab);
    return nullptr;
}

const char *LoadedDictionary::readDictdFiles() {
    const std::string base = path_.substr(0, path_.size() - 6);
    std::string index, dict;
    const char *message = readWholeFile(path_, &index, &identity_);
    if (message != nullptr) return message[0] == 'm' ? "no access" : message;
    if ((message = readDictData(base, &dict, &components_)) != nullptr) return message;
    DictionaryImage image(EntrySeparator::kTab);
    if ((message = readDictd(index, dict, &image, &ownTitle_)) != nullptr) return message;
    takeImage(image.release(), EntrySeparator::kTab);
    return nullptr;
}

bool LoadedDictionary::componentsChanged() const {
    for (const Component &c : components_) {
        struct stat st;
        const bool present = stat(c.path.c_str(), &st) == 0;
        if (present != c.present || (present && FileIdentity::of(st) != c.identity)) return true;
    }
    return false;
}

bool LoadedDictionary::decideEncoding() {
    if (encodingDecided_ || text_ == nullptr) return true;
    TextEncoding encoding = TextEncoding::kLatin1;
    // Detection reads every byte: the file may shrink under it like under a search.
    if (!runGuardedScan(text_, size_, [&] { encoding = detectTextEncoding(text_, size_); })) return false;
    noteEncoding(encoding);
    return true;
}

const char *LoadedDictionary::refresh() {
    if (!isSet()) return nullptr;
    struct stat st;
    if (refusal_ != nullptr) {
        if (stat(path_.c_str(), &st) == 0 && FileIdentity::of(st) == identity_) return refusal_;
        refusal_ = nullptr;
    }
    if (examinationPending_) {
        if (const char *message = settleExamination()) return message;
    }
    if (text_ != nullptr && stat(path_.c_str(), &st) == 0 && FileIdentity::of(st) == identity_ && !componentsChanged())
        return nullptr;
    if (mapPath(nullptr) != nullptr) return "dictionary changed";
    // A large file mapped anew is read through now: a search reads it next.
    return examinationPending_ ? settleExamination() : nullptr;
}

void LoadedDictionary::populateSoon() {
    // An image is in memory already.
    if (populating_ || text_ == nullptr || !mapping_.populated || isImage()) return;
    startPopulating();
}

std::string LoadedDictionary::name() const {
    if (!title.empty()) return title;
    if (!ownTitle_.empty()) return ownTitle_;
    const size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}
