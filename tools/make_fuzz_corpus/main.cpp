// Writes the seed corpus of every fuzz target: OUTDIR/<target>/<seed name>, one file a seed.
// Usage: make_fuzz_corpus OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "make_fuzz_corpus/seeds.h"

namespace {

// The list is made on first use, so a registration from another file's static initialiser works in
// whichever order those run.
std::vector<FuzzSeedTarget>& targets() {
    static std::vector<FuzzSeedTarget> list;
    return list;
}

// A seed or target name is one plain file name.
bool plain_name(const std::string& name) {
    // Each of these would make the path below mean the output directory or its parent, which
    // remove_all would then empty.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace

// The constant result lets a call initialise a variable. Only the name's pointer is kept, so the
// name has to outlive the list.
bool fuzz_seeds_register(const char* target, FuzzSeedMaker make) {
    targets().push_back({target, make});
    return true;
}

const std::vector<FuzzSeedTarget>& fuzz_seed_targets() { return targets(); }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus OUTDIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = argv[1];
    int failures = 0;
    std::set<std::string> seen_targets;
    for (const FuzzSeedTarget& t : fuzz_seed_targets()) {
        const std::string target = t.target;
        // A repeated target is skipped before its directory is cleared, so the seeds of the first
        // one stay.
        if (!plain_name(target) || !seen_targets.insert(target).second) {
            std::fprintf(stderr, "make_fuzz_corpus: bad or repeated target name \"%s\"\n",
                         t.target);
            ++failures;
            continue;
        }
        const std::vector<FuzzSeed> seeds = t.make();
        // Counted as a failure, but the target still gets its emptied directory.
        if (seeds.empty()) {
            std::fprintf(stderr, "make_fuzz_corpus: target %s has no seeds\n", t.target);
            ++failures;
        }
        const fs::path dir = out / target;
        std::error_code ec;
        // Old seeds go first, so one that was renamed or dropped does not linger. The error codes
        // are not read here; a directory that could not be made shows up as failed writes below.
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        std::set<std::string> seen_seeds;
        for (const FuzzSeed& s : seeds) {
            if (!plain_name(s.name) || !seen_seeds.insert(s.name).second) {
                std::fprintf(stderr, "make_fuzz_corpus: %s: bad or repeated seed name \"%s\"\n",
                             t.target, s.name.c_str());
                ++failures;
                continue;
            }
            std::ofstream f(dir / s.name, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(s.bytes.data()),
                    static_cast<std::streamsize>(s.bytes.size()));
            // A failed open leaves the stream in a failed state too, so this one test reports
            // both.
            if (!f) {
                std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", (dir / s.name).c_str());
                ++failures;
            }
        }
    }
    // Failures are only counted on the way, so one bad seed does not keep the others from being
    // written.
    return failures == 0 ? 0 : 1;
}
