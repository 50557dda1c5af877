// pellix-search's settings reader against Tcl (tcl_settings_reference.h): for any file, the
// options read without an interpreter are exactly those Tcl's parser and a safe
// interpreter read, and every setting read from a piece is what evaluating that piece whole
// records first. A difference aborts with both readings.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/dictionary/settings_file.h"
#include "fuzz/tcl_settings_reference.h"

namespace {

void dump(const char *what, const std::map<std::string, std::string> &options) {
    std::fprintf(stderr, "%s:\n", what);
    for (const auto &kv : options) std::fprintf(stderr, "  [%s] = [%s]\n", kv.first.c_str(), kv.second.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static TclSettingsReference *const reference = new TclSettingsReference;
    const std::string text(reinterpret_cast<const char *>(data), size);
    // The reader refuses substitutions nested deeper than Tcl would parse them without a
    // limit (tcl_script_parser.cpp): such files are outside the comparison, not its crash.
    if (std::count(text.begin(), text.end(), '[') + std::count(text.begin(), text.end(), '(') >= 200) {
        (void)ReadSettingsText(text);
        return 0;
    }
    const auto ours = ReadSettingsText(text);
    const auto tcl = reference->read(text);
    if (ours != tcl) {
        dump("pellix-search reads", ours);
        dump("Tcl reads", tcl);
        std::abort();
    }
    for (const auto &piece : reference->piecesEvaluated()) {
        if (piece.first.size() > piece.second.size()) std::abort();
        for (size_t i = 0; i < piece.first.size(); ++i) {
            if (piece.first[i] != piece.second[i]) std::abort();
        }
    }
    return 0;
}
