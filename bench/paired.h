#pragma once
// Times a piece of work and the reference it is held against within the same iterations, so the
// reported ratio stays meaningful on a loaded machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

class Paired {
public:
    template <class F>
    void work(F&& f) {
        work_ns_.push_back(timed(f));
    }
    template <class F>
    void reference(F&& f) {
        reference_ns_.push_back(timed(f));
    }
    // The median of the iterations' microseconds of the work and of the reference, and their
    // ratio: the median holds where another process takes the core for some of the iterations.
    void report(benchmark::State& state) {
        if (work_ns_.empty() || reference_ns_.empty()) return;
        const double work = median(work_ns_), reference = median(reference_ns_);
        if (reference == 0) return;
        state.counters["work_us"] = work / 1000.0;
        state.counters["reference_us"] = reference / 1000.0;
        state.counters["ratio"] = work / reference;
    }

private:
    template <class F>
    static double timed(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(t1 - t0).count();
    }
    static double median(std::vector<double>& v) {
        const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    }

    std::vector<double> work_ns_;
    std::vector<double> reference_ns_;
};
