// The export writer (exportHits through writeFileReplacing) after a search over fuzzed
// dictionary text, sometimes under a file size limit that makes a write fail part way
// (SIGXFSZ ignored, as the program does). Checked:
//   - a successful export holds exactly one line "header TAB definition" per recorded hit,
//     in the order of the hit list;
//   - a failed one says why ("cannot write: file too large") and leaves the old file as it
//     was, with nothing else in its folder (no temporary file).
#include <tcl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/search/search_context.h"
#include "engine/tcl/result_display.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_text.h"

namespace {

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "export check failed: %s\n", what.c_str());
    std::abort();
}

std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int entriesIn(const std::string &dir) {
    int n = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        closedir(d);
    }
    return n;
}

// A folder of its own under /dev/shm (memory: no disk writes, fsync is cheap).
std::string scratchFolder() {
    char pattern[] = "/dev/shm/pellix-fuzz-export-XXXXXX";
    if (mkdtemp(pattern) == nullptr) fail("mkdtemp");
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Tcl_Interp *interp = [] {
        Tcl_FindExecutable(nullptr);
        std::signal(SIGXFSZ, SIG_IGN);
        return Tcl_CreateInterp();
    }();
    static ScratchFile dictionary("pellix-dictionary");
    static SearchContext *context = fuzzSearchContext();
    static const std::string folder = scratchFolder();
    const std::string target = folder + "/export.txt";
    const std::string old = "the previous export\n";

    FuzzedDataProvider in(data, size);
    const Mode mode = static_cast<Mode>(in.ConsumeIntegralInRange(0, 3));
    const std::string key = makeTyped(in, mode, in.ConsumeIntegralInRange(1, 3));
    const bool limited = in.ConsumeBool();
    const rlim_t limit = in.ConsumeIntegralInRange<rlim_t>(0, 4096);
    const std::string bytes = makeText(in, mode, 4096);
    context->reset();
    context->setHitLimit(in.ConsumeIntegralInRange(0, 50));
    if (context->loadDictionary(dictionary.write(bytes)) != nullptr) return 0;
    if (context->searchText(key.c_str(), kAreaAnywhere) < 0) return 0;

    std::string expected;
    for (const Hit &hit : context->hits())
        expected.append(hit.header, hit.headerLength).append("\t").append(hit.definition, hit.definitionLength) += '\n';
    { std::ofstream(target, std::ios::binary) << old; }

    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    if (limited) {
        const struct rlimit small = {limit, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const int code = exportHits(interp, *context, target.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    const std::string written = readAll(target);
    if (code == TCL_OK) {
        if (written != expected) fail("the export differs from the hit list");
        if (limited && expected.size() > limit) fail("more written than the limit allows");
    } else {
        if (!limited || expected.size() <= limit) fail(std::string("failed without cause: ") + Tcl_GetStringResult(interp));
        if (std::string(Tcl_GetStringResult(interp)) != "cannot write: file too large") {
            fail(std::string("reason: ") + Tcl_GetStringResult(interp));
        }
        if (written != old) fail("a failed export changed the old file");
    }
    if (entriesIn(folder) != 1) fail("a temporary file was left behind");
    return 0;
}
