// Fuzz target: the reader of header index files and of the line formats kept beside them.
// A good index of a fixed dictionary is made once; each input either is the index file as
// it stands, or changes the good one at places it names (with the hashes made to agree
// again, or not), or is a line-format memo. A new search context then searches through
// the folder:
//   - it reads the file exactly when checkHeaderIndex accepts it;
//   - a file whose hashes were not made to agree is read only when it is the good one, and
//     every search gives the results of converting every header;
//   - whatever was read, no search reads outside the mapping or the dictionary (ASan) and
//     every hit is a line of the dictionary.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/search/converted_header_search.h"
#include "engine/search/header_index_store.h"
#include "engine/search/header_line_scan.h"
#include "engine/search/stored_line_formats.h"
#include "engine/tables/header_index_file.h"
#include "fuzz_support.h"

namespace {

const char *const kKeys[] = {"pa", "sangs rgyas", "ma", "bla ma dam pa", "a"};
const int kKeyCount = 5;
const int32_t kHitLimit = 50;

std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeAll(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string outcome(SearchContext &c, int32_t count) {
    std::string all = std::to_string(count) + " " + std::to_string(c.nearMatchCount());
    for (const Hit &h : c.hits()) all += "|" + std::string(h.header, h.headerLength) + "\t" + std::string(h.definition, h.definitionLength);
    return all;
}

struct Fixture {
    std::string base, folder, dictionary, table, indexFile, good, text;
    HeaderIndexKey key;
    std::vector<std::string> references;  // per key and area

    Fixture() {
        char pattern[] = "/tmp/pellix-fuzz-index-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        base = pattern;
        folder = base + "/cache";
        dictionary = std::string(pattern) + "/d.txt";
        const char *syllables[] = {"bla", "ma", "dam", "pa", "sangs", "rgyas", "bsgr", "'od", "k+Sha", "mched", "A"};
        unsigned seed = 7;
        for (int i = 0; i < 300; ++i) {
            const int n = 1 + static_cast<int>(seed % 4);
            for (int k = 0; k < n; ++k) {
                seed = seed * 1103515245u + 12345u;
                text += std::string(k ? " " : "") + syllables[(seed >> 8) % 11];
            }
            text += i % 37 == 0 ? "\n" : " - entry " + std::to_string(i) + "\n";
        }
        writeAll(dictionary, text);
        // The shipped table (the fuzz rules' long values would make the converted headers
        // larger than the dictionary, which keeps none).
        const std::string source = __FILE__;
        table = source.substr(0, source.rfind('/')) + "/../lib/wylieapp.tbl";
        SearchContext c;
        c.adjustTuning([&](SearchTuning &t) {
            t.headerIndexDirectory = folder;
            t.writeTraceLines = false;
        });
        if (c.loadApproxTable(table.c_str()) != nullptr || c.loadDictionary(dictionary.c_str()) != nullptr) std::abort();
        c.setHitLimit(kHitLimit);
        for (const char *k : kKeys) {
            for (int area = 0; area < 4; ++area) {
                c.reset();
                c.replaceKey(k, static_cast<int32_t>(std::strlen(k)), SearchKind::kApprox);
                references.push_back(outcome(c, scanHeaderLines(c, *c.approxTable(), area)));
            }
        }
        c.reset();
        searchConvertedHeaders(c, *c.approxTable(), LoadedDictionary::kApproxSlot, kAreaAnywhere);
        const LoadedDictionary &d = *c.dictionaries()[0];
        key = HeaderIndexStore::keyFor(d.identity(), d.text(), d.size(), LoadedDictionary::kApproxSlot,
                                       c.approxTable()->contentHash());
        indexFile = HeaderIndexStore(folder, 1 << 30).indexPath(dictionary, LoadedDictionary::kApproxSlot,
                                                                c.approxTable()->contentHash());
        good = readAll(indexFile);
        if (good.empty()) std::abort();
    }
    // The fixture's folder goes when the fuzzer ends.
    ~Fixture() { std::system(("rm -rf '" + base + "'").c_str()); }
    static Fixture &fixture();
};

Fixture &Fixture::fixture() {
    static Fixture f;
    return f;
}

// Whether the bytes pass the checks, and then with an encoding a search can take (what the
// store records: 0, 1 or 2).
bool accepted(const std::string &bytes, const HeaderIndexKey &key, bool *usable) {
    std::vector<uint64_t> aligned(bytes.size() / 8 + 1);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    HeaderIndexParts parts;
    const bool ok = checkHeaderIndex(aligned.data(), bytes.size(), key, &parts);
    *usable = ok && parts.extra <= 2;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 1 << 16) return 0;
    Fixture &f = Fixture::fixture();
    const uint8_t mode = data[0] % 4;
    const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (mode == 3) {
        // A line-format memo.
        LineFormat format;
        HeaderIndexKey key = f.key;
        key.slot = static_cast<uint64_t>(-1);
        key.tableHash = 0;
        if (StoredLineFormats::decode(rest, key, &format) && format.bodyOffset > key.textSize) std::abort();
        return 0;
    }
    std::string bytes = f.good;
    bool sealed = false;
    if (mode == 0) {
        bytes = rest;
    } else {
        // Changes: 4 bytes each, an offset into the good file (3 bytes) and the new byte.
        for (size_t i = 0; i + 4 <= rest.size(); i += 4) {
            const size_t at = (static_cast<size_t>(static_cast<uint8_t>(rest[i])) |
                               static_cast<size_t>(static_cast<uint8_t>(rest[i + 1])) << 8 |
                               static_cast<size_t>(static_cast<uint8_t>(rest[i + 2])) << 16) %
                              bytes.size();
            bytes[at] = rest[i + 3];
        }
        if (rest.size() % 4 == 1) bytes.resize(bytes.size() - static_cast<uint8_t>(rest.back()) % 64);
        if (mode == 2) {
            std::vector<uint64_t> aligned(bytes.size() / 8 + 1);
            std::memcpy(aligned.data(), bytes.data(), bytes.size());
            resealHeaderIndex(aligned.data(), bytes.size());
            std::memcpy(&bytes[0], aligned.data(), bytes.size());
            sealed = true;
        }
    }
    bool usable = false;
    const bool checks = accepted(bytes, f.key, &usable);
    if (checks && !sealed && bytes != f.good) std::abort();  // damage the hashes did not catch
    writeAll(f.indexFile, bytes);
    chmod(f.indexFile.c_str(), 0600);

    SearchContext c;
    c.adjustTuning([&](SearchTuning &t) {
        t.headerIndexDirectory = f.folder;
        t.writeTraceLines = false;
    });
    if (c.loadApproxTable(f.table.c_str()) != nullptr || c.loadDictionary(f.dictionary.c_str()) != nullptr) std::abort();
    c.setHitLimit(kHitLimit);
    for (int k = 0; k < kKeyCount; ++k) {
        const int area = (data[0] >> 2) % 4;
        c.reset();
        c.replaceKey(kKeys[k], static_cast<int32_t>(std::strlen(kKeys[k])), SearchKind::kApprox);
        const std::string found = outcome(c, searchConvertedHeaders(c, *c.approxTable(), LoadedDictionary::kApproxSlot, area));
        if (k == 0 && c.dictionaries()[0]->converted(LoadedDictionary::kApproxSlot).isMapped() != usable) std::abort();
        if (!checks || !sealed || bytes == f.good) {
            if (found != f.references[static_cast<size_t>(k * 4 + area)]) std::abort();
        }
        for (const Hit &h : c.hits()) {
            const std::string header(h.header, h.headerLength);
            if (f.text.find(header) == std::string::npos) std::abort();
        }
    }
    return 0;
}
