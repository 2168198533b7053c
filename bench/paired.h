#pragma once
// Times a piece of work and the reference it is held against within the same iterations, so the
// reported ratio stays meaningful on a loaded machine.
#include <benchmark/benchmark.h>

#include <chrono>

class Paired {
public:
    template <class F>
    void work(F&& f) {
        work_ns_ += timed(f);
    }
    template <class F>
    void reference(F&& f) {
        reference_ns_ += timed(f);
    }
    // Per iteration: the work's and the reference's microseconds and work / reference.
    void report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        if (n == 0 || reference_ns_ == 0) return;
        state.counters["work_us"] = work_ns_ / n / 1000.0;
        state.counters["reference_us"] = reference_ns_ / n / 1000.0;
        state.counters["ratio"] = work_ns_ / reference_ns_;
    }

private:
    template <class F>
    static double timed(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(t1 - t0).count();
    }

    double work_ns_ = 0;
    double reference_ns_ = 0;
};
