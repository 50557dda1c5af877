// Loading, refreshing and releasing one mapped dictionary.
#include "engine/dictionary/loaded_dictionary.h"

#include <sys/stat.h>

#include "engine/dictionary/scan_guard.h"

const char *LoadedDictionary::load(const char *path, MmapFunction mmapFn) {
    unload();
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
    for (ConvertedHeaders &c : converted_) c.clear();
    unmapDictionaryFile(&mapping_);
    text_ = nullptr;
    size_ = 0;
    encoding_ = TextEncoding::kLatin1;
    encodingDecided_ = false;
}

const char *LoadedDictionary::mapPath(MmapFunction mmapFn) {
    dropMapping();
    const char *text = nullptr;
    uint32_t size = 0;
    FileIdentity identity;
    // Mapped without populating: a populated mapping has its pages mapped in by a thread
    // of its own, started by the first search or preparation (populateSoon), so that
    // loading does not hold up what comes next (the program's window).
    const char *message = mapDictionaryFile(path_.c_str(), &text, &size, &mapping_, mmapFn, &identity, false);
    if (message != nullptr) return message;
    text_ = text;
    size_ = size;
    identity_ = identity;
    mapping_.populated = populateOnMap;
    populating_ = false;
    return nullptr;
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
    if (text_ != nullptr && stat(path_.c_str(), &st) == 0 && FileIdentity::of(st) == identity_) return nullptr;
    return mapPath(nullptr) == nullptr ? nullptr : "dictionary changed";
}

void LoadedDictionary::populateSoon() {
    if (populating_ || text_ == nullptr || !mapping_.populated) return;
    populating_ = true;
    populator_.start(text_, size_);
}

std::string LoadedDictionary::name() const {
    if (!title.empty()) return title;
    const size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}
