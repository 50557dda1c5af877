// The built-in file store: folding table, hash index, lookup and insertion.
#include "runtime/builtin_file_store.h"

#include <cstdint>
#include <cstring>
#include <tcl.h>

namespace {

// Every byte maps to itself except "A".."Z" (to lower case) and "\\" (to "/").  Built at
// compile time, so lookups are correct even before BuiltinFileInit.
struct FoldTable {
    unsigned char map[256];
    constexpr FoldTable() : map() {
        for (int i = 0; i < 256; i++) map[i] = static_cast<unsigned char>(i);
        for (int c = 'A'; c <= 'Z'; c++) map[c] = static_cast<unsigned char>(c - 'A' + 'a');
        map[static_cast<unsigned char>('\\')] = '/';
    }
};
constexpr FoldTable kFold;
const unsigned char *const foldTable = kFold.map;

BuiltinFile *buckets[kBuiltinFileBuckets];
bool initialised = false;

void Link(BuiltinFile *file) {
    uint32_t bucket = BuiltinFileHash(file->name);
    file->link = buckets[bucket];
    buckets[bucket] = file;
}

}  // namespace

void BuiltinFileInit() {
    if (initialised) return;
    initialised = true;
    for (int i = 0; i < BuiltinFileTableSize; i++) Link(&BuiltinFileTable[i]);
}

uint32_t BuiltinFileHash(const char *name) {
    // Exact 32-bit semantics: the folded byte is sign-extended from 8 bits, all arithmetic
    // wraps, and a negative result is negated in two's complement (INT32_MIN stays).
    uint32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        int32_t folded = static_cast<int8_t>(foldTable[*p]);
        h = h ^ (h << 5) ^ static_cast<uint32_t>(folded);
    }
    if (static_cast<int32_t>(h) < 0) h = 0u - h;
    return h % kBuiltinFileBuckets;
}

int BuiltinFileCompare(const char *a, const char *b) {
    const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
    for (;; pa++, pb++) {
        int da = static_cast<int8_t>(foldTable[*pa]);
        int db = static_cast<int8_t>(foldTable[*pb]);
        if (da != db) return da - db;
        if (*pa == 0) return 0;
    }
}

const char *BuiltinFileFind(const char *name, int32_t *size) {
    for (BuiltinFile *f = buckets[BuiltinFileHash(name)]; f; f = f->link) {
        if (BuiltinFileCompare(f->name, name) == 0) {
            if (size) *size = f->size;
            return f->content;
        }
    }
    return nullptr;
}

void BuiltinFileAdd(const char *name, const char *content, int32_t size) {
    // One block holds the record followed by the copy of its name.
    size_t nameLength = std::strlen(name);
    if (nameLength > static_cast<size_t>(INT32_MAX)) return;  // the block size must fit Tcl's allocator
    char *block = Tcl_AttemptAlloc(static_cast<unsigned>(sizeof(BuiltinFile) + nameLength + 1));
    if (!block) return;
    BuiltinFile *file = reinterpret_cast<BuiltinFile *>(block);
    char *nameCopy = block + sizeof(BuiltinFile);
    std::memcpy(nameCopy, name, nameLength + 1);
    file->name = nameCopy;
    file->content = content;
    file->size = size;
    Link(file);
    // Tcl caches in each path object which filesystem owns it; a new name must be seen by
    // paths that were looked up before it existed.
    Tcl_FSMountsChanged(nullptr);
}
