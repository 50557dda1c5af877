// The folder of header index files.
#include "engine/search/header_index_store.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/dictionary/scan_guard.h"
#include "engine/tables/content_hash.h"
#include "engine/tables/header_index_file.h"

namespace {

const char kSuffix[] = ".phx";
// Looked for anywhere in a name, as more characters follow it; such a name need not end in
// kSuffix.
const char kTemporary[] = ".phx.tmp-";

bool endsWith(const std::string &s, const char *suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Makes directory and its missing parents; the ones made are owner-only.
bool makeDirectories(const std::string &directory) {
    struct stat st;
    if (stat(directory.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = directory.find_last_of('/');
    // Parents come first, since mkdir makes one level only. The recursion ends at a path that
    // exists, or at one with no slash beyond a leading one.
    if (slash != std::string::npos && slash > 0 && !makeDirectories(directory.substr(0, slash))) return false;
    // EEXIST counts as success because another process may make the directory between the stat
    // above and this call.
    return mkdir(directory.c_str(), S_IRWXU) == 0 || errno == EEXIST;
}

// The object's GNU build id: the note of that type in its PT_NOTE segments.
struct BuildIdSearch {
    uintptr_t address;  // an address inside the object looked for
    bool found = false;
    uint64_t hash = 0;
};

// Callback of dl_iterate_phdr, where 0 means go on to the next loaded object and anything else
// stops. Once the object holding the address is found the walk ends, with or without a build id,
// so the id of another library is never taken for this one's.
int findBuildId(struct dl_phdr_info *info, size_t, void *data) {
    BuildIdSearch *search = static_cast<BuildIdSearch *>(data);
    bool inside = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &p = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + p.p_vaddr;
        if (p.p_type == PT_LOAD && search->address >= start && search->address < start + p.p_memsz) inside = true;
    }
    if (!inside) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &p = info->dlpi_phdr[i];
        if (p.p_type != PT_NOTE) continue;
        const char *at = reinterpret_cast<const char *>(info->dlpi_addr + p.p_vaddr);
        const char *end = at + p.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            // Copied out rather than read in place, so the note's alignment does not matter.
            std::memcpy(&note, at, sizeof note);
            const char *name = at + sizeof note;
            // Name and descriptor are each padded to a multiple of 4 bytes: a size of 5 takes up
            // 8, a size of 20 stays 20.
            const char *desc = name + ((note.n_namesz + 3) & ~3u);
            const char *next = desc + ((note.n_descsz + 3) & ~3u);
            if (next > end) break;
            // The name size of 4 counts the NUL that ends "GNU".
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                search->hash = ContentHash::of(desc, note.n_descsz, 1);
                search->found = true;
                return 1;
            }
            at = next;
        }
    }
    return 1;
}

uint64_t findCodeIdentity() {
    BuildIdSearch search;
    // An address in this very function picks out the object that holds this code, be it the
    // program or a shared library.
    search.address = reinterpret_cast<uintptr_t>(&findCodeIdentity);
    dl_iterate_phdr(findBuildId, &search);
    if (search.found) return search.hash;
    // No build id: the file the code was loaded from, as it is now.
    Dl_info info;
    struct stat st;
    // An identity of 0 means that none could be told; load and save then leave the index files
    // alone.
    if (dladdr(reinterpret_cast<void *>(&findCodeIdentity), &info) == 0 || info.dli_fname == nullptr ||
        stat(info.dli_fname, &st) != 0)
        return 0;
    ContentHash h(2);
    h.addValue(static_cast<uint64_t>(st.st_dev));
    h.addValue(static_cast<uint64_t>(st.st_ino));
    h.addValue(static_cast<uint64_t>(st.st_size));
    h.addValue(static_cast<uint64_t>(st.st_mtim.tv_sec));
    h.addValue(static_cast<uint64_t>(st.st_mtim.tv_nsec));
    return h.value();
}

// A hash of the dictionary's text that a change in most places alters: its first and last
// 64 KB and 16 pages of 4 KB spread evenly between them, with its size.
uint64_t sampleText(const char *text, size_t size) {
    const size_t kEnds = 64 * 1024, kPage = 4096, kPages = 16;
    ContentHash h(size);
    // Texts of up to 196608 bytes (two ends of 65536 and 16 pages of 4096) are hashed whole.
    if (size <= 2 * kEnds + kPages * kPage) {
        h.add(text, size);
        return h.value();
    }
    h.add(text, kEnds);
    // The 16 pages are centred on the inner points that cut the middle into 17 steps. For 1048576
    // bytes the step is 917504 / 17 = 53970, and the first page starts at 65536 + 53970 - 2048 =
    // 117458. Even just above the limit, with a step of 3855, each page stays inside the text.
    const size_t step = (size - 2 * kEnds) / (kPages + 1);
    for (size_t k = 1; k <= kPages; ++k) h.add(text + kEnds + k * step - kPage / 2, kPage);
    h.add(text + size - kEnds, kEnds);
    return h.value();
}

std::string hex(uint64_t v) {
    // Sixteen digits and the NUL; zero padding gives every name the same length.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

// What the index records of the encoding: 0 undecided, else 1 + its value.
uint64_t encodingTag(const LoadedDictionary &d) {
    return d.encodingDecided() ? 1 + static_cast<uint64_t>(d.encoding()) : 0;
}

}  // namespace

std::string HeaderIndexStore::userDirectory() {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    // A relative or empty value is passed over. If HOME does not serve either, the empty result
    // gives a store that is not enabled.
    if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/pellix";
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/pellix";
    return std::string();
}

uint64_t HeaderIndexStore::codeIdentity() {
    // Worked out on the first call and kept, so the value stays the same for the life of the
    // process.
    static const uint64_t identity = findCodeIdentity();
    return identity;
}

HeaderIndexKey HeaderIndexStore::keyFor(const FileIdentity &id, const char *text, uint32_t size, int slot,
                                        uint64_t tableHash) {
    HeaderIndexKey key;
    key.device = static_cast<uint64_t>(id.device);
    key.inode = static_cast<uint64_t>(id.inode);
    key.fileSize = static_cast<int64_t>(id.size);
    key.mtimeSeconds = static_cast<int64_t>(id.mtimeSeconds);
    key.mtimeNanoseconds = static_cast<int64_t>(id.mtimeNanoseconds);
    key.textSize = size;
    // Reads the mapped text, which faults if the file has shrunk; load and save therefore call
    // this inside runGuardedScan.
    key.textSample = sampleText(text, size);
    key.tableHash = tableHash;
    key.slot = static_cast<uint64_t>(slot);
    key.codeIdentity = codeIdentity();
    return key;
}

bool HeaderIndexStore::makeDirectory() const { return enabled() && makeDirectories(directory_); }

std::string HeaderIndexStore::indexPath(const std::string &dictionaryPath, int slot, uint64_t tableHash) const {
    // Resolving links lets one dictionary reached by two paths share one index file; a path that
    // cannot be resolved is used as given. realpath allocates the result, hence the free.
    char *resolved = realpath(dictionaryPath.c_str(), nullptr);
    const std::string absolute = resolved != nullptr ? resolved : dictionaryPath;
    std::free(resolved);
    // The slot goes into the hash with the path, so the tables of one dictionary get separate
    // files. The 3 keeps formatPath's slot of -1 from going negative: it becomes 2, while slot 0
    // becomes 3.
    ContentHash which(static_cast<uint64_t>(slot) + 3);
    which.add(absolute.data(), absolute.size());
    ContentHash made(4);
    made.addValue(tableHash);
    made.addValue(codeIdentity());
    return directory_ + "/" + hex(which.value()) + "-" + hex(made.value()) + kSuffix;
}

std::string HeaderIndexStore::formatPath(const std::string &dictionaryPath) const {
    // Slot -1 keeps this name apart from those of the table slots. It ends in kSuffix too, so
    // cleanUp treats the file like an index.
    return indexPath(dictionaryPath, -1, 0);
}

bool HeaderIndexStore::load(LoadedDictionary &d, int slot, uint64_t tableHash, uint64_t generation,
                            size_t budget) const {
    if (!enabled() || d.text() == nullptr || d.isImage() || codeIdentity() == 0) return false;
    HeaderIndexKey key;
    if (!runGuardedScan(d.text(), d.size(), [&] { key = keyFor(d, slot, tableHash); })) return false;
    const std::string path = indexPath(d.path(), slot, tableHash);
    ConvertedHeaders &cache = d.converted(slot);
    uint64_t tag = 0;
    if (!readHeaderIndex(path, key, generation, &cache, &tag)) return false;
    // Tags 0 to 2 are accepted. The file was read straight into the dictionary's own cache, so a
    // refused one must be cleared out again.
    if (tag > 2 || cache.bytes() > budget) {
        cache.clear();
        return false;
    }
    // Keeps save from writing back what was just read.
    cache.markStored();
    // An encoding already decided is left as it is; the subtraction undoes the 1 that encodingTag
    // adds.
    if (tag != 0 && !d.encodingDecided()) d.noteEncoding(static_cast<TextEncoding>(tag - 1));
    // In use: its time set again once a day, so that the clean-up keeps it.
    struct stat st;
    // A null times argument sets the file's times to now. cleanUp goes by the modification time,
    // both for the age limit and for the order of removal.
    if (stat(path.c_str(), &st) == 0 && st.st_mtime < std::time(nullptr) - 24 * 3600) utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    return true;
}

void HeaderIndexStore::save(LoadedDictionary &d, int slot, uint64_t tableHash) const {
    ConvertedHeaders &cache = d.converted(slot);
    if (!enabled() || cache.stored() || cache.state() != ConvertedHeaders::State::kComplete || d.text() == nullptr ||
        d.isImage() || codeIdentity() == 0)
        return;
    // Set ahead of the returns below, so a cache over the budget or a failed write is not tried
    // again at each later save.
    cache.markStored();
    HeaderIndexKey key;
    // The tests run in this order so that the text is sampled only for a cache that fits, and the
    // folder made only when there is a key to write.
    if (cache.bytes() > budget_ || !runGuardedScan(d.text(), d.size(), [&] { key = keyFor(d, slot, tableHash); }) ||
        !makeDirectory())
        return;
    const std::string path = indexPath(d.path(), slot, tableHash);
    // A null result is taken as success; only then is the folder cleaned up.
    if (writeHeaderIndex(path, key, encodingTag(d), cache) == nullptr) cleanUp(path);
}

void HeaderIndexStore::cleanUp(const std::string &keep) const {
    DIR *dir = opendir(directory_.c_str());
    if (dir == nullptr) return;
    struct File {
        std::string path;
        time_t used;
        uint64_t bytes;
    };
    std::vector<File> files;
    const time_t now = std::time(nullptr);
    while (const struct dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const bool temporary = name.find(kTemporary) != std::string::npos;
        if (!temporary && !endsWith(name, kSuffix)) continue;
        const std::string path = directory_ + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link is skipped as not regular. The
        // comparison with keep is by spelling and works because indexPath joins folder and name
        // the same way.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || path == keep) continue;
        if (temporary) {
            // A writer that died left it; one that is writing has touched it just now.
            if (st.st_mtime < now - 3600) unlink(path.c_str());
        } else if (st.st_mtime < now - static_cast<time_t>(kUnusedDays) * 24 * 3600) {
            unlink(path.c_str());
        } else {
            files.push_back({path, st.st_mtime, static_cast<uint64_t>(st.st_size)});
        }
    }
    closedir(dir);
    struct stat kept;
    // The file just written counts towards the total but is never a candidate for removal, even
    // when it alone exceeds the budget.
    uint64_t total = stat(keep.c_str(), &kept) == 0 ? static_cast<uint64_t>(kept.st_size) : 0;
    for (const File &f : files) total += f.bytes;
    // Over the budget: the files used longest ago go first.
    std::sort(files.begin(), files.end(), [](const File &a, const File &b) { return a.used < b.used; });
    for (const File &f : files) {
        if (total <= budget_) break;
        // Only a removal that worked lowers the total; otherwise the next file goes as well. With
        // a budget of 100, a kept file of 40 and others of 30 (oldest) and 50, the total of 120
        // falls to 90 and the 50 stays.
        if (unlink(f.path.c_str()) == 0) total -= f.bytes;
    }
}
