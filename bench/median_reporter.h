// A console reporter that keeps each benchmark's time per iteration, the median of its
// repetitions when it has several (else its one run), so that a program can print ratios of
// ours to a peer after the table. The machine is shared: single runs are too noisy to compare.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            // The name and arguments, without the repetition and time settings.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median) {
                m_ns[name] = ns;
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_ns.emplace(name, ns);
            } else {
                continue;
            }
            for (const auto& [counter, value] : run.counters)
                if (median || !m_counters.count(name + "." + counter))
                    m_counters[name + "." + counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nanoseconds per iteration of the benchmark named as it was registered ("Name/64"), 0 when
    // it did not run.
    double Ns(const std::string& name) const {
        auto it = m_ns.find(name);
        return it == m_ns.end() ? 0.0 : it->second;
    }

    // A counter of the benchmark (its median over the repetitions), 0 when it has none.
    double Counter(const std::string& name, const std::string& counter) const {
        auto it = m_counters.find(name + "." + counter);
        return it == m_counters.end() ? 0.0 : it->second;
    }

    // Prints peer time over our time (above 1: ours is faster) and, with a target above 0,
    // whether it is met. Silent when either did not run.
    void PrintRatio(const char* label, const std::string& ours, const std::string& peer,
                    double target) const {
        const double a = Ns(ours), b = Ns(peer);
        if (a <= 0 || b <= 0) return;
        const double ratio = b / a;
        if (target > 0)
            std::printf("%-36s %10.1f ns %10.1f ns %7.2f  (target %.2f: %s)\n", label, a, b, ratio,
                        target, ratio >= target ? "met" : "missed");
        else
            std::printf("%-36s %10.1f ns %10.1f ns %7.2f\n", label, a, b, ratio);
    }

private:
    std::map<std::string, double> m_ns;
    std::map<std::string, double> m_counters;
};

// Registers a benchmark's repetitions so that its figure is a median.
inline void Repeat(benchmark::internal::Benchmark* b, int repetitions = 7, double seconds = 0.1) {
    b->MinTime(seconds)->Repetitions(repetitions)->ReportAggregatesOnly(true);
}
