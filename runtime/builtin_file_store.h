// The built-in file store: named texts compiled into the program (the Tcl and Tk script
// libraries, the application scripts) and files added at run time, found by name through a
// 71-bucket hash index.  Names match without regard to the case of ASCII letters, with "\" and
// "/" treated as the same character; nothing else is normalised.
//
// Invariants: every content pointer is followed by a zero byte at content[size]; records are
// never freed or removed; a later record under an equal name shadows the older one.
#pragma once

#include <cstdint>

struct BuiltinFile {
    const char *name;      // zero-terminated; matched through the folding table
    const char *content;   // size bytes, then a zero byte
    int32_t size;          // bytes served to readers (the trailing zero is not counted)
    BuiltinFile *link;     // next record of the same hash bucket, or null
};

// The static table produced at build time from the library and application scripts
// (generated source).  Its records are linked into the index by BuiltinFileInit.
extern BuiltinFile BuiltinFileTable[];
extern const int BuiltinFileTableSize;

// The console script text, registered at start-up as "builtin:/console.tcl".
extern const char Et_ConsoleScript[];

// Script modules (.tm) carried in the table: the package name, its version and the built-in
// file that provides it.  Set-up declares them with "package ifneeded".
struct BuiltinModule {
    const char *package;
    const char *version;
    const char *file;
};
extern const BuiltinModule BuiltinModuleTable[];
extern const int BuiltinModuleTableSize;

constexpr int kBuiltinFileBuckets = 71;

// Links every record of BuiltinFileTable into the index, in table order (the folding table is
// built at compile time).  Safe to call more than once: only the first call does anything.
void BuiltinFileInit();

// Adds a record under a copy of name, taking over content (size bytes followed by a zero
// byte; never freed).  The new record shadows any older one of an equal name.  Adds nothing
// if memory for the record cannot be obtained.
void BuiltinFileAdd(const char *name, const char *content, int32_t size);

// Returns the content of the newest record whose name matches, storing its size in *size
// when size is not null; returns null when nothing matches.
const char *BuiltinFileFind(const char *name, int32_t *size);

// Bucket number (0..70) of a name: 32-bit wrapping hash of the folded bytes, each taken as a
// signed 8-bit value.
uint32_t BuiltinFileHash(const char *name);

// Compares two names through the folding table: 0 when they match, otherwise the difference
// of the first unequal folded bytes taken as signed 8-bit values.
int BuiltinFileCompare(const char *a, const char *b);
