// The ratio of a program's side over its bare reference, taken in pairs in
// one run: both sides timed in every iteration, so that a shared machine's
// load moves both alike. Counters: each side's mean ("<side>_ms", "bare_ms";
// "_s" for work of seconds), "ratio" (the sums' ratio), "least_ratio" and
// "median_ratio" (of the per-iteration ratios).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

enum class Unit { ms, s };

class PairedRatio {
public:
    // One iteration's times, in seconds.
    void Add(double program, double bare)
    {
        m_program += program;
        m_bare += bare;
        if (bare > 0)
            m_ratios.push_back(program / bare);
    }
    // The bare side's time over the iterations, in seconds.
    double Bare() const { return m_bare; }
    void Report(benchmark::State& state, const std::string& side = "program", Unit unit = Unit::ms) const
    {
        if (m_ratios.empty())
            return;
        std::vector<double> sorted = m_ratios;
        std::sort(sorted.begin(), sorted.end());
        const size_t mid = sorted.size() / 2;
        const double n = static_cast<double>(sorted.size());
        const double scale = unit == Unit::ms ? 1e3 : 1.0;
        const std::string suffix = unit == Unit::ms ? "_ms" : "_s";
        state.counters[side + suffix] = m_program / n * scale;
        state.counters["bare" + suffix] = m_bare / n * scale;
        state.counters["ratio"] = m_bare > 0 ? m_program / m_bare : 0.0;
        state.counters["least_ratio"] = sorted.front();
        state.counters["median_ratio"] = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
    }

private:
    double m_program = 0, m_bare = 0;
    std::vector<double> m_ratios;
};

}  // namespace bench
