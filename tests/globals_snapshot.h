#pragma once
// Keeps copies of global tables a test changes and puts them back when the snapshot is restored
// or destroyed, so one test's rows never leak into the next.
#include <cstddef>
#include <cstring>
#include <vector>

namespace testsupport {

class GlobalsSnapshot {
public:
    GlobalsSnapshot() = default;
    GlobalsSnapshot(const GlobalsSnapshot&) = delete;
    GlobalsSnapshot& operator=(const GlobalsSnapshot&) = delete;
    ~GlobalsSnapshot() { restore(); }

    // Remembers the object's bytes as they are now.
    template <typename T>
    void keep(T& object) {
        Entry e{&object, sizeof(T), std::vector<unsigned char>(sizeof(T))};
        std::memcpy(e.copy.data(), &object, sizeof(T));
        entries_.push_back(std::move(e));
    }
    // Writes every kept object back and forgets them.
    void restore() {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            std::memcpy(it->where, it->copy.data(), it->size);
        entries_.clear();
    }

private:
    struct Entry {
        void* where;
        std::size_t size;
        std::vector<unsigned char> copy;
    };
    std::vector<Entry> entries_;
};

}  // namespace testsupport
