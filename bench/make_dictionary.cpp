// Writes a deterministic, realistic Pellix dictionary file of a requested size for the
// benchmarks: one entry per line, a Wylie header of 1-6 syllables, " - ", an English
// definition of varied length with a few Latin-1 or UTF-8 letters (or none: --ascii), LF or
// CR LF line ends.
//
//   pellix_make_dictionary OUTPUT BYTES [--crlf] [--latin1 | --ascii] [--seed N]
//
// The same arguments always give the same bytes. The file is cut at the last whole line
// that fits in BYTES.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// xorshift32: fixed 32-bit arithmetic, so the output is the same on every platform.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 2463534242u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t below(uint32_t n) { return next() % n; }
    // Skewed choice of an index in [0, n): u^power * n for a uniform u, so small indexes
    // are more frequent the larger the power (index 0 comes with probability
    // (1/n)^(1/power)).
    uint32_t skewed(uint32_t n, double power = 3.0) {
        double u = (next() + 0.5) / 4294967296.0;
        uint32_t i = static_cast<uint32_t>(std::pow(u, power) * n);
        return i < n ? i : n - 1;
    }

private:
    uint32_t state_;
};

const char *kPrefixes[] = {"", "", "", "", "g", "d", "b", "m", "'"};
const char *kSuperscripts[] = {"", "", "", "", "r", "l", "s"};
const char *kRoots[] = {"k", "kh", "g", "ng", "c", "ch", "j", "ny", "t", "th", "d", "n", "p",
                        "ph", "b", "m", "ts", "tsh", "dz", "w", "zh", "z", "'", "y", "r", "l",
                        "sh", "s", "h", ""};
const char *kSubscripts[] = {"", "", "", "", "", "y", "r", "l", "w"};
const char *kVowels[] = {"a", "a", "a", "i", "u", "e", "o"};
const char *kSuffixes[] = {"", "", "", "g", "ng", "d", "n", "b", "m", "'", "r", "l", "s"};

// Definition vocabulary, most common first.
const char *kWords[] = {
    "the", "of", "to", "a", "and", "in", "is", "be", "that", "for", "as", "with", "by", "one",
    "not", "mind", "or", "which", "from", "this", "an", "it", "are", "at", "have", "all",
    "state", "body", "speech", "nature", "great", "mind", "teaching", "practice", "path",
    "meditation", "wisdom", "compassion", "emptiness", "awareness", "dharma", "lama",
    "Buddha", "monastery", "text", "sutra", "tantra", "deity", "offering", "merit", "karma",
    "cause", "effect", "view", "conduct", "fruit", "vow", "refuge", "rebirth", "suffering",
    "samsara", "nirvana", "realm", "being", "beings", "person", "king", "mother", "father",
    "son", "daughter", "house", "mountain", "river", "lake", "water", "fire", "earth", "wind",
    "space", "light", "sound", "smell", "taste", "touch", "form", "colour", "white", "red",
    "blue", "yellow", "green", "black", "to go", "to come", "to see", "to hear", "to know",
    "to say", "to do", "to make", "to give", "to take", "to hold", "to sit", "to stand",
    "to eat", "to drink", "to sleep", "to die", "to be born", "to arise", "to cease",
    "Tibetan", "Sanskrit", "Indian", "Chinese", "Nyingma", "Kagyu", "Sakya", "Gelug",
    "excellent", "supreme", "ordinary", "profound", "vast", "subtle", "gross", "pure",
    "impure", "perfect", "complete", "secret", "outer", "inner", "innermost", "ultimate",
    "relative", "truth", "reality", "appearance", "illusion", "dream", "bardo", "death",
    "abbot", "hermitage", "retreat", "yogin", "yogini", "disciple", "master", "guru",
    "blessing", "empowerment", "transmission", "instruction", "commentary", "treatise",
    "chapter", "verse", "syllable", "letter", "word", "meaning", "name", "synonym",
    "honorific", "archaic", "colloquial", "medical", "astrological", "grammatical"};
const size_t kWordCount = sizeof kWords / sizeof kWords[0];

// Letters outside ASCII, as ISO 8859-1 bytes and as UTF-8.
const char *kLatin1Letters[] = {"\xe9", "\xe0", "\xfc", "\xf1", "\xc9"};
const char *kUtf8Letters[] = {"\xc3\xa9", "\xc3\xa0", "\xc3\xbc", "\xc4\x81", "\xe1\xb9\x83"};

template <size_t N>
const char *pick(Random &r, const char *const (&list)[N]) {
    return list[r.below(N)];
}

void appendSyllable(Random &r, std::string &out) {
    out += pick(r, kPrefixes);
    out += pick(r, kSuperscripts);
    out += pick(r, kRoots);
    out += pick(r, kSubscripts);
    out += pick(r, kVowels);
    out += pick(r, kSuffixes);
    if (r.below(12) == 0) out += 's';
}

enum class Letters { kUtf8, kLatin1, kAscii };

void appendEntry(Random &r, Letters letters, std::string &out) {
    int syllables = 1 + static_cast<int>(r.skewed(6));
    for (int i = 0; i < syllables; ++i) {
        if (i) out += ' ';
        appendSyllable(r, out);
    }
    out += " - ";
    // Lengths from a few words to a few hundred, most of them short.
    int words = 1 + static_cast<int>(r.skewed(r.below(10) == 0 ? 300 : 30));
    for (int i = 0; i < words; ++i) {
        if (i) out += (r.below(9) == 0) ? ", " : (r.below(25) == 0 ? "; " : " ");
        // Power 1.5 makes "the" about 3% of the words: terse definitions hold fewer
        // function words than running English (1-2% in the real dictionaries measured).
        out += kWords[r.skewed(kWordCount, 1.5)];
        // The draw is made for ASCII too, so that all three kinds hold the same words.
        if (r.below(150) == 0 && letters != Letters::kAscii)
            out += letters == Letters::kLatin1 ? pick(r, kLatin1Letters) : pick(r, kUtf8Letters);
        // A rare word: a few dozen lines in 64 MB.
        if (r.below(200000) == 0) out += " mendicant";
    }
    if (r.below(20) == 0) out += " [ry]";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT BYTES [--crlf] [--latin1 | --ascii] [--seed N]\n", argv[0]);
        return 2;
    }
    const char *output = argv[1];
    unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
    bool crlf = false;
    Letters letters = Letters::kUtf8;
    uint32_t seed = 20261215u;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crlf") == 0) crlf = true;
        else if (std::strcmp(argv[i], "--latin1") == 0) letters = Letters::kLatin1;
        else if (std::strcmp(argv[i], "--ascii") == 0) letters = Letters::kAscii;
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
    }
    FILE *out = std::fopen(output, "wb");
    if (out == nullptr) {
        std::perror(output);
        return 1;
    }
    Random r(seed);
    std::string line;
    unsigned long long written = 0;
    for (;;) {
        line.clear();
        appendEntry(r, letters, line);
        line += crlf ? "\r\n" : "\n";
        if (written + line.size() > bytes) break;
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) {
            std::perror(output);
            std::fclose(out);
            return 1;
        }
        written += line.size();
    }
    if (std::fclose(out) != 0) {
        std::perror(output);
        return 1;
    }
    return 0;
}
