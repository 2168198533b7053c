#pragma once
// Seed inputs of the fuzz targets. Each target's seeds come from one source file that registers
// them with KORVANE_FUZZ_SEEDS; make_fuzz_corpus writes them all out.
#include <cstdint>
#include <string>
#include <vector>

struct FuzzSeed {
    std::string name;
    std::vector<uint8_t> bytes;
};

using FuzzSeedMaker = std::vector<FuzzSeed> (*)();

struct FuzzSeedTarget {
    const char* target;
    FuzzSeedMaker make;
};

// Adds a target's seed maker to the list; true, so that it can initialise a static.
bool fuzz_seeds_register(const char* target, FuzzSeedMaker make);
// Every registered target, in registration order.
const std::vector<FuzzSeedTarget>& fuzz_seed_targets();

// Defines the seed maker of a target and registers it before main runs:
//     KORVANE_FUZZ_SEEDS(pcx) { return {{"small", bytes}}; }
#define KORVANE_FUZZ_SEEDS(target)                                              \
    static std::vector<FuzzSeed> korvane_fuzz_seeds_##target();                 \
    [[maybe_unused]] static const bool korvane_fuzz_seeds_registered_##target = \
        fuzz_seeds_register(#target, korvane_fuzz_seeds_##target);              \
    static std::vector<FuzzSeed> korvane_fuzz_seeds_##target()
