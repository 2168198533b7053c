#pragma once
// Deterministic test data for the packers and archives.
#include <cstddef>
#include <cstdint>

#include "datakit/datakit.h"

// Runs over a small alphabet with literal stretches between them: every packer pays on it.
inline datakit::Bytes mixed_data(size_t n, uint32_t seed) {
    datakit::Bytes out;
    uint32_t s = seed;
    auto next = [&s] {
        s = s * 1103515245u + 12345u;
        return (s >> 16) & 0x7FFF;
    };
    while (out.size() < n) {
        const uint8_t letter = static_cast<uint8_t>('a' + next() % 8);
        out.insert(out.end(), 5 + next() % 40, letter);
        for (int i = 0; i < 10; ++i) out.push_back(static_cast<uint8_t>('a' + next() % 8));
    }
    out.resize(n);
    return out;
}

// Bytes no packer gains on.
inline datakit::Bytes noise(size_t n, uint32_t seed) {
    datakit::Bytes out(n);
    uint32_t s = seed;
    for (uint8_t& b : out) {
        s = s * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(s >> 24);
    }
    return out;
}
