// Splitting one fuzz input into the several files of a dictionary: the first 2 * n bytes
// are n little-endian 16-bit lengths, then the parts one after another; the last part is
// the rest of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<std::string_view> splitFuzzInput(const uint8_t *data, size_t size, size_t parts) {
    std::vector<std::string_view> out;
    const size_t header = 2 * (parts - 1);
    if (size < header) return out;
    const char *p = reinterpret_cast<const char *>(data) + header;
    size_t left = size - header;
    for (size_t i = 0; i + 1 < parts; ++i) {
        size_t n = static_cast<size_t>(data[2 * i]) | static_cast<size_t>(data[2 * i + 1]) << 8;
        if (n > left) n = left;
        out.emplace_back(p, n);
        p += n;
        left -= n;
    }
    out.emplace_back(p, left);
    return out;
}
