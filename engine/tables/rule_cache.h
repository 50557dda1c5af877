// RuleCache: a small cache in front of a rule map of an association table, keyed by the
// bytes looked up (a consonant run, a vowel and final part).
//
// Converting a large dictionary looks up millions of syllable parts, but only a few
// thousand distinct ones; the rule maps (string_hash_table.h) walk a chain and compare
// byte by byte for each. The cache answers a repeated part with two word compares, and
// remembers the value's length too. It holds what the maps answered, so it never changes
// a result; the table clears it whenever a rule is added.
//
// Invariant: slots_ holds slotCount_ slots (a power of two) once allocated; a slot in use holds a key packed from at most kMaxKey bytes (key1 is never 0
// then) and the map's answer for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class RuleCache {
public:
    static constexpr int32_t kMaxKey = 15;  // longer keys are looked up every time

    // A rule map's answer: the value and its length, or a null value for no rule.
    struct Rule {
        const char *value;
        int32_t length;
        bool optional;  // a phonetic value that holds an optional code (optional_codes.h)
        char first = '\0';  // the value's first and last bytes (NUL for an empty value or none)
        char last = '\0';
    };

    // The slots are allocated by the first find (a table that is loaded and dropped, or
    // never converts, never pays for them).
    RuleCache() = default;

    /*
     * find --
     *   The rule for bytes[0, n), which lie in a text readable up to textEnd (the key is
     *   read with two word loads when 16 bytes are readable). lookUp() gives the map's
     *   value (const char *, or null) when the cache does not know the key.
     */
    template <typename LookUp>
    Rule find(const char *bytes, int32_t n, const char *textEnd, LookUp lookUp) {
        if (n < 0 || n > kMaxKey) return answer(lookUp());
        if (stale_) clearSlots();
        uint64_t key0, key1;
        pack(bytes, n, textEnd, &key0, &key1);
        Slot *slot = &slots_[index(key0, key1)];
        if (slot->key1 == key1 && slot->key0 == key0) return slot->rule;
        // Many misses: the keys are more than the slots hold. Twice the slots (the
        // answers are looked up again as they come).
        if (++misses_ > 2 * slotCount_ && slotCount_ < kSlots) {
            grow();
            slot = &slots_[index(key0, key1)];
        }
        slot->key0 = key0;
        slot->key1 = key1;
        slot->rule = answer(lookUp());
        return slot->rule;
    }

    // Forgets every answer (before the next find): the map changed.
    void clear() { stale_ = true; }

private:
    struct Slot {
        uint64_t key0 = 0;
        uint64_t key1 = 0;
        Rule rule = {nullptr, 0, false};
    };
    static constexpr size_t kSlots = 8192;       // at most; a power of two; 256 KB
    static constexpr size_t kFirstSlots = 64;    // at first (a table that converts little
                                                 // never pays for the whole cache)

    static Rule answer(const char *value) {
        if (value == nullptr) return Rule{nullptr, 0, false};
        const int32_t n = static_cast<int32_t>(std::strlen(value));
        bool optional = false;
        for (int32_t i = 0; i < n; ++i) optional = optional || (value[i] > 0x40 && value[i] < 0x7F);
        return Rule{value, n, optional, value[0], n > 0 ? value[n - 1] : '\0'};
    }

    static uint64_t lowBytes(uint64_t word, int32_t n) {
        return n >= 8 ? word : n <= 0 ? 0 : word & ((uint64_t{1} << (8 * n)) - 1);
    }

    // The n bytes in two words, little end first, and n + 1 in the top byte of key1 (so
    // that no key, not even the empty one, packs to two zero words).
    static void pack(const char *bytes, int32_t n, const char *textEnd, uint64_t *key0, uint64_t *key1) {
        uint64_t w[2] = {0, 0};
        if (textEnd - bytes >= 16) {
            std::memcpy(w, bytes, 16);
            w[0] = lowBytes(w[0], n);
            w[1] = lowBytes(w[1], n - 8);
        } else {
            std::memcpy(w, bytes, static_cast<size_t>(n));
        }
        *key0 = w[0];
        *key1 = w[1] | static_cast<uint64_t>(n + 1) << 56;
    }

    size_t index(uint64_t key0, uint64_t key1) const {
        const uint64_t h = key0 * 0x9E3779B97F4A7C15ull ^ key1 * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h >> 40) & (slotCount_ - 1);
    }

    void clearSlots() {
        if (!slots_)
            slots_.reset(new Slot[slotCount_]());
        else
            for (size_t i = 0; i < slotCount_; ++i) slots_[i] = Slot();
        misses_ = 0;
        stale_ = false;
    }

    void grow() {
        slotCount_ *= 2;
        slots_.reset(new Slot[slotCount_]());
        misses_ = 0;
    }

    std::unique_ptr<Slot[]> slots_;
    size_t slotCount_ = kFirstSlots;
    size_t misses_ = 0;
    bool stale_ = true;  // also while slots_ is null
};
