// Case keys and their inverse (every code point of one case class), from libutf8proc.
#include "engine/text/unicode_case.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

uint32_t unicodeCaseKey(uint32_t c) {
    if (c < 0x80 || c > 0x10FFFF) return c;
    const utf8proc_int32_t cp = static_cast<utf8proc_int32_t>(c);
    const uint32_t key = static_cast<uint32_t>(utf8proc_tolower(utf8proc_toupper(cp)));
    return key < 0x80 ? c : key;
}

namespace {

// Every case class with more than one member, by key. The class of key k is every x with
// key(x) == k: the x other than k are found by one pass over the code space, and k itself
// belongs to it when key(k) == k. A character in no class here is alone in its own.
class CaseClasses {
public:
    CaseClasses() {
        for (uint32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const uint32_t key = unicodeCaseKey(c);
            if (key != c) classes_[key].push_back(c);
        }
        for (auto &entry : classes_) {
            std::vector<uint32_t> &members = entry.second;
            if (unicodeCaseKey(entry.first) == entry.first) members.push_back(entry.first);
            std::sort(members.begin(), members.end());
            // The matchers' buffers hold kMaxCaseVariants: a larger class would make their
            // candidate filter drop true matches, so it must never pass unnoticed.
            if (members.size() > kMaxCaseVariants) std::abort();
        }
    }

    const std::vector<uint32_t> *find(uint32_t key) const {
        auto it = classes_.find(key);
        return it == classes_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<uint32_t, std::vector<uint32_t>> classes_;
};

}  // namespace

size_t unicodeCaseVariants(uint32_t c, uint32_t out[kMaxCaseVariants]) {
    static const CaseClasses classes;  // built on first use (about a million lookups)
    const std::vector<uint32_t> *members = classes.find(unicodeCaseKey(c));
    if (members == nullptr || std::find(members->begin(), members->end(), c) == members->end()) {
        out[0] = c;
        return 1;
    }
    std::copy(members->begin(), members->end(), out);
    return members->size();
}
