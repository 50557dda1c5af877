// Shared pieces of the fuzz targets: fuzz bytes as a file the loaders can open, and
// rule tables made once per process from fixed rule texts.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/tables/approx_table.h"
#include "engine/tables/phonetic_table.h"
#include "engine/search/search_context.h"

// An in-memory file that is rewritten for every input; path() opens it by name.
class ScratchFile {
public:
    explicit ScratchFile(const char *name) : fd(memfd_create(name, 0)) {
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd);
    }
    const char *write(const uint8_t *data, size_t size) {
        if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
        return path_.c_str();
    }
    const char *write(const std::string &s) { return write(reinterpret_cast<const uint8_t *>(s.data()), s.size()); }
    const char *path() const { return path_.c_str(); }

private:
    int fd;
    std::string path_;
};

// Rules that reach every branch of the conversions: the empty left and right keys,
// "?" initials on d, b and other letters, "?" right values, apostrophes, long values
// (so that forms run into the end of the buffers) and high bytes.
inline const char *approxRules() {
    static std::string rules = [] {
        std::string r = "# fuzz rules\n\nk = k\nbsgr = gr\nsgr = gr\np = p\nkh=kh\n' = '\n\xE0 = \xC3\xA0\n";
        r += "g = " + std::string(150, 'G') + "\n";
        r += "%right\n\nng = n\ngs = g\n' = \nngs=ng\n";
        r += "d = " + std::string(150, 'D') + "\n";
        // Rules that hold the vowel with the final part, one of them too long for a buffer.
        r += "as = e\na'i =\no = O\nan = " + std::string(150, 'E') + "\n";
        return r;
    }();
    return rules.c_str();
}

inline const char *phoneticRules() {
    static std::string rules = [] {
        std::string r = "# fuzz phonetics\n%left\n\ndb=?\nb=?\nx=? Y R\nk=K\ng=G\nbkr=T\nsh=SH\n'd=D\nd=D\n";
        r += "m=";
        for (int i = 0; i < 60; ++i) r += "TSH ";
        r += "\n%right\na=A\ne=E\ni=I\no=O\nu=U\n?ng=? NG\nang=A NG\na'=A\nis=I\n?=?\n";
        r += "%input\nt=T\na=A\nsh=SH\ni=I\ntsh=TSH\nts=TS\nh=H\n -=N\n\xC3\xB6=O\nkh=KH\ne=E\nd=D\n";
        r += "%words\nbkra shis = T A SH I\n";
        return r;
    }();
    return rules.c_str();
}

// Rules with optional codes in left and right values, a lone "?" and right values of several
// optional codes, for the carried sounds and the variants of phonetic forms.
inline const char *optionalSoundRules() {
    return "%left\n\nk=K\ng=G\nd=D\nb=?\ndb=?\nm=M\nn=N\nng=NG\nr=R\nl=L\n'=\nx=(K) Y\nsk=K (S)\ngy=G Y\nrd=D\n"
           "%right\na=A\ne=E\ni=I\no=O\nu=U\n?=?\n?g=? (K)\n?gs=? (K) (S)\n?n=? N\n?m=? M\n?r=? R\n?ng=? NG\n"
           "?'=?\nags=E (K)\n?s=? (S)\n?d=? (D) (D) (D)\n";
}

template <typename Table>
Table *makeTable(const char *rules) {
    static ScratchFile file("pellix-rules");
    Table *table = new Table;
    if (table->load(file.write(rules)) != nullptr) std::abort();
    return table;
}

// A search context with both fuzz rule tables loaded, made once per process.
inline SearchContext *fuzzSearchContext() {
    static SearchContext *context = [] {
        static ScratchFile rules("pellix-rules");
        auto *c = new SearchContext;
        if (c->loadApproxTable(rules.write(approxRules())) != nullptr) std::abort();
        if (c->loadPhoneticTable(rules.write(phoneticRules())) != nullptr) std::abort();
        return c;
    }();
    return context;
}
