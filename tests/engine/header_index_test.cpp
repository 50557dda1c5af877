// Header index files (header_index_file.h, header_index_store.h) and the line formats kept
// beside them (stored_line_formats.h): a search in a new context that reads them gives
// exactly the results of converting every header; a changed dictionary or table, a damaged,
// cut or foreign file is never read; a folder that cannot be written changes nothing;
// writers at the same time leave one whole file; the clean-up keeps the folder within its
// budget.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "converted_headers_support.h"
#include "engine/search/converted_header_search.h"
#include "engine/search/header_index_store.h"
#include "engine/search/header_line_scan.h"
#include "engine/search/stored_line_formats.h"
#include "engine/tables/content_hash.h"
#include "engine/tables/header_index_file.h"
#include "engine_test_support.h"

namespace {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The names of the files in directory whose name holds `part`.
std::vector<std::string> filesWith(const std::string &directory, const std::string &part) {
    std::vector<std::string> names;
    DIR *dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.find(part) != std::string::npos) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A context whose searches use the header index folder `cache` (none when empty), with
// the dictionaries and the shipped table loaded.
struct IndexedContext {
    IndexedContext(const std::string &cache, const std::vector<std::string> &paths, const std::string &tableName) {
        context.adjustTuning([&](SearchTuning &t) { t.headerIndexDirectory = cache; });
        table = loadShippedTable(context, tableName, &slot);
        kind = isApprox(tableName) ? SearchKind::kApprox : SearchKind::kPhonetic;
        size_t failed = 0;
        EXPECT_EQ(context.loadDictionaries(paths, &failed), nullptr);
    }
    // The outcome of searching key in area, through the caches and index files, and by
    // converting every header.
    std::string search(const std::string &key, int area) {
        context.replaceKey(key.data(), static_cast<int32_t>(key.size()), kind);
        context.reset();
        return outcome(context, searchConvertedHeaders(context, *table, slot, area));
    }
    std::string reference(const std::string &key, int area) {
        context.replaceKey(key.data(), static_cast<int32_t>(key.size()), kind);
        context.reset();
        return outcome(context, scanHeaderLines(context, *table, area));
    }
    // Whether the cache of every dictionary that can have an index file (one searched in
    // place, whose converted headers fit its budget) is an index file's mapping.
    bool allMapped() const {
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) {
            if (d->isImage() || d->converted(slot).state() == ConvertedHeaders::State::kRefused) continue;
            if (!d->converted(slot).isMapped()) return false;
        }
        return !context.dictionaries().empty();
    }
    SearchContext context;
    AssocTable *table = nullptr;
    int slot = 0;
    SearchKind kind = SearchKind::kApprox;
};

/*
 * checkReadBack --
 *   For each shipped table: a first context builds the caches and writes their index
 *   files; a new one maps them (holding exactly the examined lines and forms) and every
 *   search (keys from the forms, every area, both orders, near matches, a small limit)
 *   gives the outcome of converting every header.
 */
void checkReadBack(const std::vector<std::string> &paths, size_t keysPerTable) {
    for (const char *tableName : kTables) {
        ScratchDir cache;
        {
            IndexedContext writer(cache.path(), paths, tableName);
            writer.search("\x01\x02", kAreaAnywhere);
            EXPECT_FALSE(writer.allMapped());
        }
        EXPECT_GE(filesWith(cache.path(), ".phx").size(), paths.size()) << tableName;
        IndexedContext reader(cache.path(), paths, tableName);
        std::vector<std::string> keys;
        reader.search("\x01\x02", kAreaAnywhere);
        ASSERT_TRUE(reader.allMapped()) << tableName;
        for (size_t i = 0; i < reader.context.dictionaries().size(); ++i) {
            const LoadedDictionary &d = *reader.context.dictionaries()[i];
            const Examined e = examineAll(*reader.table, d);
            const ConvertedHeaders &c = d.converted(reader.slot);
            ASSERT_EQ(c.lineCount(), e.starts.size()) << d.path() << " " << tableName;
            for (size_t k = 0; k < e.starts.size(); ++k) {
                ASSERT_EQ(c.lineStart(k), e.starts[k]) << d.path() << " line " << k;
                ASSERT_EQ(std::string(c.form(k)), e.forms[k]) << d.path() << " line " << k;
            }
            const std::vector<std::string> more = keysFrom(e, static_cast<uint32_t>(i + 11), keysPerTable);
            keys.insert(keys.end(), more.begin(), more.end());
        }
        for (size_t k = 0; k < keys.size(); ++k) {
            const int area = static_cast<int>(k % 4);
            reader.context.setHitOrder(k % 2 ? HitOrder::kBest : HitOrder::kFile);
            reader.context.setHitLimit(k % 3 == 0 ? 3 : 2000);
            reader.context.setVowelsTogether(reader.kind == SearchKind::kApprox && k % 5 == 2);
            std::string key = keys[k];
            if (reader.context.vowelsTogether())
                for (char &c : key) c = c == 'o' ? 'u' : c == 'u' ? 'o' : c;
            EXPECT_EQ(reader.search(key, area), reader.reference(key, area))
                << tableName << " key " << k << " area " << area;
        }
        EXPECT_TRUE(reader.allMapped()) << tableName;
    }
}

TEST(HeaderIndex, ReadBackGivesTheResultsOfConvertingEveryHeaderOnGeneratedText) {
    ScratchDir dir;
    checkReadBack({dir.write("one.txt", awkwardDictionary(21, 3000)), dir.write("two.txt", awkwardDictionary(22, 500))},
                  150);
}

TEST(HeaderIndex, ReadBackGivesTheResultsOfConvertingEveryHeaderOnTheRealDictionaries) {
    const std::vector<std::string> paths = realDictionaries();
    if (paths.empty()) GTEST_SKIP() << "no real dictionaries in " << PELLIX_SHARED_DATA;
    checkReadBack(paths, 15);
}

// A context without a folder neither reads the index files there are nor writes any, in
// the user's cache folder either.
TEST(HeaderIndex, NoFolderNoFiles) {
    ScratchDir dir, cache, home;
    const std::string path = dir.write("d.txt", awkwardDictionary(5, 400));
    {
        IndexedContext writer(cache.path(), {path}, "wylieapp.tbl");
        writer.search("pa", kAreaAnywhere);
    }
    const std::vector<std::string> written = filesWith(cache.path(), ".phx");
    EXPECT_EQ(written.size(), 2u);  // the index and the line format
    const char *oldHome = getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.path() + "/cache").c_str(), 1);
    for (const char *tableName : {"wylieapp.tbl", "peloose.pho"}) {
        IndexedContext without("", {path, dir.write("e.txt", awkwardDictionary(6, 300))}, tableName);
        const std::string key = isApprox(tableName) ? "pa" : std::string(1, kCodeA);
        EXPECT_EQ(without.search(key, kAreaAnywhere), without.reference(key, kAreaAnywhere));
        EXPECT_FALSE(without.context.dictionaries()[0]->converted(without.slot).isMapped());
    }
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(filesWith(home.path(), ""), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(filesWith(cache.path(), ".phx"), written);
}

// Sets the file's modification time back to what it was (as an editor that keeps it, or a
// copy with its times, would leave it).
void restoreTimes(const std::string &path, const struct stat &before) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A dictionary changed in any of these ways is searched by its new text, never through the
// index of the old one; its index is then written anew and read by the next context.
TEST(HeaderIndex, AChangedDictionaryIsNeverReadThroughItsOldIndex) {
    struct Change {
        const char *what;
        std::function<void(const std::string &path, const std::string &text)> apply;
    };
    // More than the 64 KB at each end that are sampled.
    const std::string text = awkwardDictionary(7, 6000);
    ASSERT_GT(text.size(), 400000u);
    auto sameSize = [](const std::string &path, std::string bytes, size_t at) {
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        bytes.replace(at, 14, "sangs rgyas -x");
        writeFile(path, bytes);
        restoreTimes(path, before);
    };
    const Change changes[] = {
        {"same size and times, changed in its first page", [&](const std::string &p, const std::string &t) { sameSize(p, t, 0); }},
        {"same size and times, changed in its last page",
         [&](const std::string &p, const std::string &t) { sameSize(p, t, t.size() - 40); }},
        {"same size and times, changed within 64 KB of the end",
         [&](const std::string &p, const std::string &t) { sameSize(p, t, t.size() - 60000); }},
        {"a line added", [](const std::string &p, const std::string &t) { writeFile(p, t + "\nsangs rgyas - new\n"); }},
        {"replaced by another file",
         [](const std::string &p, const std::string &t) {
             writeFile(p + ".new", "sangs rgyas - other\n" + t);
             ASSERT_EQ(rename((p + ".new").c_str(), p.c_str()), 0);
         }},
        {"the same bytes, a new time",
         [](const std::string &p, const std::string &) {
             struct stat st;
             ASSERT_EQ(stat(p.c_str(), &st), 0);
             struct timespec times[2] = {st.st_atim, st.st_mtim};
             times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
             ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         }},
    };
    for (const char *tableName : {"wylieapp.tbl", "peloose.pho"}) {
        for (const Change &change : changes) {
            ScratchDir dir, cache;
            const std::string path = dir.write("d.txt", text);
            {
                IndexedContext first(cache.path(), {path}, tableName);
                first.search("\x01", kAreaAnywhere);
            }
            change.apply(path, text);
            const std::string key = isApprox(tableName) ? "sangs rgyas" : std::string(1, kCodeA);
            IndexedContext second(cache.path(), {path}, tableName);
            const std::string found = second.search(key, kAreaAnywhere);
            EXPECT_FALSE(second.allMapped()) << change.what << " " << tableName;
            EXPECT_EQ(found, second.reference(key, kAreaAnywhere)) << change.what << " " << tableName;
            IndexedContext third(cache.path(), {path}, tableName);
            EXPECT_EQ(third.search(key, kAreaAnywhere), found) << change.what << " " << tableName;
            EXPECT_TRUE(third.allMapped()) << change.what << " " << tableName;
        }
    }
}

// A table whose bytes changed under the same name never reads the index made with the
// earlier bytes.
TEST(HeaderIndex, AChangedTableIsNeverReadThroughItsOldIndex) {
    ScratchDir dir, cache;
    const std::string path = dir.write("d.txt", awkwardDictionary(8, 2000));
    const std::string table = dir.path() + "/t.pho";
    const std::string loose = readFile(std::string(PELLIX_LIB_DIR) + "/peloose.pho");
    const std::string lhasa = readFile(std::string(PELLIX_LIB_DIR) + "/pelhasa.pho");
    const char key[] = {kCodeA, 0};
    std::vector<std::string> forms[2];
    for (int round = 0; round < 2; ++round) {
        writeFile(table, round == 0 ? loose : lhasa);
        for (int context = 0; context < 2; ++context) {
            SearchContext c;
            c.adjustTuning([&](SearchTuning &t) { t.headerIndexDirectory = cache.path(); });
            ASSERT_EQ(c.loadPhoneticTable(table.c_str()), nullptr);
            ASSERT_EQ(c.loadDictionary(path.c_str()), nullptr);
            c.replaceKey(key, 1, SearchKind::kPhonetic);
            const std::string reference = outcome(c, scanHeaderLines(c, *c.phoneticTable(), kAreaAnywhere));
            c.reset();
            EXPECT_EQ(outcome(c, searchConvertedHeaders(c, *c.phoneticTable(), LoadedDictionary::kPhoneticSlot, kAreaAnywhere)),
                      reference)
                << "round " << round << " context " << context;
            // The first context of each round builds (the index of the other table's bytes
            // is not read), the second reads what the first wrote.
            const LoadedDictionary &d = *c.dictionaries()[0];
            EXPECT_EQ(d.converted(LoadedDictionary::kPhoneticSlot).isMapped(), context == 1)
                << "round " << round << " context " << context;
            // What the cache holds is what this table's conversion gives.
            const Examined e = examineAll(*c.phoneticTable(), d);
            const ConvertedHeaders &cache = d.converted(LoadedDictionary::kPhoneticSlot);
            ASSERT_EQ(cache.lineCount(), e.forms.size());
            for (size_t k = 0; k < e.forms.size(); ++k) ASSERT_EQ(std::string(cache.form(k)), e.forms[k]) << k;
            forms[round] = e.forms;
        }
    }
    EXPECT_NE(forms[0], forms[1]);  // the two tables do convert differently
}

// The index file a search of the dictionary wrote (the one file with the slot's name).
std::string onlyIndexFile(const std::string &folder) {
    std::vector<std::string> names;
    for (const std::string &name : filesWith(folder, ".phx")) {
        struct stat st;
        if (stat((folder + "/" + name).c_str(), &st) == 0 && st.st_size > 256) names.push_back(name);
    }
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? std::string() : folder + "/" + names[0];
}

// Damaged, cut and foreign index files are refused (checkHeaderIndex, and a search, which
// then converts and writes the file anew); the structure checks refuse damage that the
// hashes were made to agree with (resealHeaderIndex), so that a file however made can
// never lead a search outside its parts.
TEST(HeaderIndex, DamagedFilesAreRefused) {
    ScratchDir dir, cache;
    const std::string path = dir.write("d.txt", awkwardDictionary(9, 1500));
    std::string good, reference;
    HeaderIndexKey key;
    {
        IndexedContext writer(cache.path(), {path}, "wylieapp.tbl");
        reference = writer.search("pa", kAreaAnywhere);
        const LoadedDictionary &d = *writer.context.dictionaries()[0];
        key = HeaderIndexStore::keyFor(d.identity(), d.text(), d.size(), writer.slot, writer.table->contentHash());
    }
    const std::string file = onlyIndexFile(cache.path());
    good = readFile(file);
    HeaderIndexLayout layout;
    ASSERT_TRUE(headerIndexLayout(good.data(), good.size(), &layout));
    ASSERT_GT(layout.lines, 40u);
    // The good file passes, resealed as well (the reseal changes nothing in it).
    auto check = [&](std::string bytes) {
        std::vector<uint64_t> aligned(bytes.size() / 8 + 1);
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
        HeaderIndexParts parts;
        return checkHeaderIndex(aligned.data(), bytes.size(), key, &parts);
    };
    auto reseal = [](std::string bytes) {
        std::vector<uint64_t> aligned(bytes.size() / 8 + 1);
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
        resealHeaderIndex(aligned.data(), bytes.size());
        std::memcpy(&bytes[0], aligned.data(), bytes.size());
        return bytes;
    };
    ASSERT_TRUE(check(good));
    ASSERT_EQ(reseal(good), good);
    HeaderIndexKey other = key;
    other.textSample ^= 1;
    {
        std::vector<uint64_t> aligned(good.size() / 8 + 1);
        std::memcpy(aligned.data(), good.data(), good.size());
        HeaderIndexParts parts;
        EXPECT_FALSE(checkHeaderIndex(aligned.data(), good.size(), other, &parts)) << "made for another text";
    }
    auto flip = [](std::string b, uint64_t at) {
        b[at] = static_cast<char>(b[at] ^ 0x20);
        return b;
    };
    auto put32 = [](std::string b, uint64_t at, uint32_t v) {
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    auto get32 = [&](uint64_t at) {
        uint32_t v;
        std::memcpy(&v, good.data() + at, 4);
        return v;
    };
    const uint64_t start5 = layout.startsOffset + 5 * 4, block1 = layout.blocksOffset + 4;
    // The offset of a NUL in the text, and of a byte that is none.
    const uint64_t nul = layout.textOffset + good.find('\0', layout.textOffset + 3) - layout.textOffset;
    uint64_t letter = layout.textOffset;
    while (good[letter] == '\0') ++letter;
    struct Damage {
        const char *what;
        std::string bytes;
        bool resealed;
    };
    std::string cutNul = good;
    cutNul[cutNul.size() - 1] = 'a';
    const Damage damages[] = {
        {"empty", "", false},
        {"cut to its header", good.substr(0, layout.startsOffset), false},
        {"cut by one byte", good.substr(0, good.size() - 1), false},
        {"a byte more", good + "x", false},
        {"a byte changed in the header", flip(good, 20), false},
        {"a byte changed in the line starts", flip(good, start5), false},
        {"a byte changed in the blocks", flip(good, block1), false},
        {"a byte changed in the text", flip(good, letter), false},
        {"another byte order", [&] {
             std::string b = good;
             std::reverse(b.begin() + 8, b.begin() + 16);
             return b;
         }(), false},
        {"text of another kind", std::string(good.size(), 'x'), false},
        {"line starts that do not rise", put32(good, start5, get32(start5 - 4)), true},
        {"a line start beyond the text", put32(good, layout.startsOffset + (layout.lines - 1) * 4, 0xFFFFFFF0u), true},
        {"a block start one byte off", put32(good, block1, get32(block1) + 1), true},
        {"a block start at the text's start", put32(good, block1, 0), true},
        {"a first block start not at 0", put32(good, layout.blocksOffset, 1), true},
        {"a NUL made a letter", [&] {
             std::string b = good;
             b[nul] = 'a';
             return b;
         }(), true},
        {"a letter made a NUL", [&] {
             std::string b = good;
             b[letter] = '\0';
             return b;
         }(), true},
        {"the text not ending in NUL", cutNul, true},
        {"the last line ending beyond the text",
         [&] {
             std::string b = good;
             const uint64_t beyond = key.textSize + 1;
             std::memcpy(&b[headerIndexLastLineEndOffset()], &beyond, 8);
             return b;
         }(), true},
    };
    for (const Damage &damage : damages) {
        const std::string bytes = damage.resealed ? reseal(damage.bytes) : damage.bytes;
        EXPECT_FALSE(check(bytes)) << damage.what;
        writeFile(file, bytes);
        IndexedContext reader(cache.path(), {path}, "wylieapp.tbl");
        EXPECT_EQ(reader.search("pa", kAreaAnywhere), reference) << damage.what;
        EXPECT_FALSE(reader.allMapped()) << damage.what;
        // Written anew, whole.
        EXPECT_TRUE(check(readFile(file))) << damage.what;
    }
    // A file others may write, or a link, is not read either.
    for (const char *what : {"group-writable", "a symbolic link"}) {
        if (std::string(what) == "group-writable") {
            ASSERT_EQ(chmod(file.c_str(), 0660), 0);
        } else {
            ASSERT_EQ(rename(file.c_str(), (file + ".real").c_str()), 0);
            ASSERT_EQ(symlink((file + ".real").c_str(), file.c_str()), 0);
        }
        HeaderIndexStore store(cache.path(), uint64_t{1} << 30);
        IndexedContext reader(cache.path(), {path}, "wylieapp.tbl");
        ConvertedHeaders into;
        uint64_t extra = 0;
        EXPECT_FALSE(readHeaderIndex(file, key, 1, &into, &extra)) << what;
        EXPECT_EQ(reader.search("pa", kAreaAnywhere), reference) << what;
        EXPECT_FALSE(reader.allMapped()) << what;
    }
}

// An index file cut by another program while a context has it mapped: the next search
// fails as for a changed dictionary (no crash), the one after gives the results of
// converting every header again.
TEST(HeaderIndex, AFileCutWhileMappedFailsOneSearch) {
    ScratchDir dir, cache;
    const std::string path = dir.write("d.txt", awkwardDictionary(12, 3000));
    {
        IndexedContext writer(cache.path(), {path}, "wylieapp.tbl");
        writer.search("pa", kAreaAnywhere);
    }
    const std::string file = onlyIndexFile(cache.path());
    IndexedContext reader(cache.path(), {path}, "wylieapp.tbl");
    const std::string reference = reader.reference("pa", kAreaAnywhere);
    EXPECT_EQ(reader.search("pa", kAreaAnywhere), reference);
    ASSERT_TRUE(reader.allMapped());
    ASSERT_EQ(truncate(file.c_str(), 0), 0);
    const std::string failed = reader.search("pa", kAreaAnywhere);
    EXPECT_EQ(failed, "0dictionary changed (near 0)");
    EXPECT_EQ(reader.search("pa", kAreaAnywhere), reference);
    EXPECT_FALSE(reader.allMapped());
}

// When the folder cannot be made or written, the searches give their results as without
// one, and nothing is left behind.
TEST(HeaderIndex, AFolderThatCannotBeWrittenChangesNothing) {
    ScratchDir dir;
    const std::string path = dir.write("d.txt", awkwardDictionary(10, 800));
    const std::string inTheWay = dir.write("file", "not a folder");
    struct Folder {
        const char *what;
        std::string path;
        bool rootWrites;  // whether root writes there all the same
    };
    const std::string readOnly = dir.path() + "/read-only";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0500), 0);
    const Folder folders[] = {{"a file", inTheWay, false},
                              {"below a file", inTheWay + "/pellix", false},
                              {"read-only", readOnly, true}};
    for (const Folder &folder : folders) {
        if (folder.rootWrites && geteuid() == 0) continue;
        for (const char *tableName : {"wylieapp.tbl", "peloose.pho"}) {
            IndexedContext c(folder.path, {path}, tableName);
            const std::string key = isApprox(tableName) ? "pa" : std::string(1, kCodeA);
            EXPECT_EQ(c.search(key, kAreaAnywhere), c.reference(key, kAreaAnywhere)) << folder.what;
            EXPECT_EQ(c.search(key, kAreaStart), c.reference(key, kAreaStart)) << folder.what;
        }
        EXPECT_TRUE(filesWith(readOnly, "phx").empty()) << folder.what;
    }
    EXPECT_EQ(readFile(inTheWay), "not a folder");
}

// Several contexts that write the same index at once, while others read, leave one whole
// file and no temporary one; every search in between gives the results of converting every
// header.
TEST(HeaderIndex, WritersAtTheSameTimeLeaveOneWholeFile) {
    ScratchDir dir, cache;
    const std::string path = dir.write("d.txt", awkwardDictionary(11, 20000));
    std::string reference;
    {
        IndexedContext c("", {path}, "wylieapp.tbl");
        reference = c.reference("pa", kAreaAnywhere);
    }
    // A folder that is not there yet: made, owner-only, with its missing parent.
    const std::string folder = cache.path() + "/made/pellix";
    std::atomic<int> ready{0};
    std::atomic<int> mismatches{0};
    const int kThreads = 8;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < (i % 2 == 0 ? 1 : 4); ++round) {
                IndexedContext c(folder, {path}, "wylieapp.tbl");
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                if (c.search("pa", kAreaAnywhere) != reference) ++mismatches;
            }
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_TRUE(filesWith(folder, ".tmp-").empty());
    const std::string file = onlyIndexFile(folder);
    IndexedContext reader(folder, {path}, "wylieapp.tbl");
    EXPECT_EQ(reader.search("pa", kAreaAnywhere), reference);
    EXPECT_TRUE(reader.allMapped());
    for (const std::string &made : {file, folder, cache.path() + "/made"}) {
        struct stat st;
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, made == file ? 0600u : 0700u) << made;
    }
}

// The clean-up removes temporary files of writers that died, files unused for a month, and,
// oldest first, files beyond the budget; never the one just written, nor other files.
TEST(HeaderIndex, CleanUpKeepsTheBudget) {
    ScratchDir cache;
    const time_t now = time(nullptr);
    auto make = [&](const std::string &name, size_t bytes, time_t age) {
        const std::string path = cache.path() + "/" + name;
        writeFile(path, std::string(bytes, 'x'));
        const struct timespec times[2] = {{now - age, 0}, {now - age, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    make("kept.phx", 1000, 0);              // the one just written
    make("month.phx", 10, 31 * 24 * 3600);  // unused for a month
    make("a.phx.tmp-abcdef", 10, 2 * 3600);  // a writer that died
    make("b.phx.tmp-ghijkl", 10, 60);        // a writer at work
    make("old.phx", 600, 3 * 24 * 3600);
    make("older.phx", 600, 4 * 24 * 3600);
    make("new.phx", 600, 2 * 24 * 3600);
    make("other.txt", 5000, 90 * 24 * 3600);  // not the store's
    HeaderIndexStore store(cache.path(), 1700);
    store.cleanUp(cache.path() + "/kept.phx");
    EXPECT_EQ(filesWith(cache.path(), "."),
              (std::vector<std::string>{".", "..", "b.phx.tmp-ghijkl", "kept.phx", "new.phx", "other.txt"}));
}

// The hash of a text does not depend on how it was handed in, and a change of any one bit
// changes it.
TEST(ContentHash, PiecesAndChanges) {
    std::string text;
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i) text += static_cast<char>(random());
    const uint64_t whole = ContentHash::of(text.data(), text.size());
    for (size_t cut : {0, 1, 7, 8, 31, 32, 33, 64, 100, 299, 300}) {
        for (size_t second : {0, 1, 40}) {
            const size_t cut2 = std::min(text.size(), cut + second);
            ContentHash h;
            h.add(text.data(), cut);
            h.add(text.data() + cut, cut2 - cut);
            h.add(text.data() + cut2, text.size() - cut2);
            EXPECT_EQ(h.value(), whole) << cut << " " << cut2;
        }
    }
    std::vector<uint64_t> seen{whole};
    for (size_t bit = 0; bit < text.size() * 8; bit += 7) {
        std::string changed = text;
        changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (1 << (bit % 8)));
        seen.push_back(ContentHash::of(changed.data(), changed.size()));
    }
    seen.push_back(ContentHash::of(text.data(), text.size() - 1));
    seen.push_back(ContentHash::of(text.data(), text.size(), 1));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// How a dictionary is read is remembered beside the index files, for the file as it was:
// a new context reads it back (title, separator, where the entries begin); a change gets
// it examined again. The memo's bytes are refused when damaged or made for another file.
TEST(StoredLineFormats, RememberedForTheFileAsItIs) {
    ScratchDir dir, cache;
    std::string text = "# title: First Title\n# a comment\n";
    for (int i = 0; i < 3000; ++i) text += "bla ma " + std::to_string(i) + "|a teacher\n";
    const std::string path = dir.write("d.txt", text);
    auto load = [&](LoadedDictionary &d) {
        d.formatMemo = std::make_shared<StoredLineFormats>(HeaderIndexStore(cache.path(), uint64_t{1} << 30));
        EXPECT_EQ(d.load(path.c_str()), nullptr);
    };
    {
        LoadedDictionary d;
        load(d);
        EXPECT_EQ(d.ownTitle(), "First Title");
    }
    HeaderIndexStore store(cache.path(), uint64_t{1} << 30);
    const std::string memo = store.formatPath(path);
    const std::string bytes = readFile(memo);
    ASSERT_FALSE(bytes.empty());
    {
        LoadedDictionary d;
        load(d);
        EXPECT_EQ(d.ownTitle(), "First Title");
        EXPECT_EQ(d.separator(), EntrySeparator::kPipe);
        EXPECT_EQ(d.bodyOffset(), 33u);
    }
    // The memo is what is read: a memo written for this file with another title gives it.
    LoadedDictionary probe;
    probe.formatMemo = nullptr;
    ASSERT_EQ(probe.load(path.c_str()), nullptr);
    const HeaderIndexKey key = HeaderIndexStore::keyFor(probe.identity(), probe.text(), probe.size(), -1, 0);
    LineFormat format;
    ASSERT_TRUE(StoredLineFormats::decode(bytes, key, &format));
    format.title = "Memo Title";
    writeFile(memo, StoredLineFormats::encode(key, format));
    {
        LoadedDictionary d;
        load(d);
        EXPECT_EQ(d.ownTitle(), "Memo Title");
    }
    // Damaged or foreign memos are refused.
    HeaderIndexKey other = key;
    other.inode ^= 1;
    const std::string good = StoredLineFormats::encode(key, format);
    std::string flipped = good;
    flipped[good.size() - 2] ^= 1;
    for (const std::string &bad : {good.substr(0, good.size() - 1), flipped, good + "x", std::string()})
        EXPECT_FALSE(StoredLineFormats::decode(bad, key, &format));
    EXPECT_FALSE(StoredLineFormats::decode(good, other, &format));
    // The file changed in place, size and times kept: examined again.
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::string changed = text;
    changed.replace(9, 5, "Other");
    writeFile(path, changed);
    restoreTimes(path, before);
    {
        LoadedDictionary d;
        load(d);
        EXPECT_EQ(d.ownTitle(), "Other Title");
    }
}

}  // namespace
