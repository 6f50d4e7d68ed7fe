#pragma once

// The reporter of the asset benchmarks: after the runs, for each pair of
// ours and a reference, the median ratio of their process CPU time per
// iteration, repetition by repetition, with its spread and the target
// ("reported": none). A
// pair whose programs run in child processes times them by the manual time
// the benchmark sets (its own CPU and that of the children it waited for);
// a pair that waits on a server can be set by its wall time.

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchStats.h"

namespace AssetBench {

class CpuRatioReporter : public BenchStats::Reporter {
public:
    struct Pair {
        const char* label;
        std::string ours;
        std::string reference;
        const char* target;
        bool manual = false;  // the manual time in place of the process CPU
        bool wall = false;    // the wall time, for work that waits on a server
    };
    explicit CpuRatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_cpu[run.run_name.function_name].push_back(run.cpu_accumulated_time / double(run.iterations));
                m_manual[run.run_name.function_name].push_back(run.real_accumulated_time / double(run.iterations));
            }
        BenchStats::Reporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        for (const Pair& pair : m_pairs) {
            // Without manual time the benchmark's real time is its wall time.
            auto& times = pair.manual || pair.wall ? m_manual : m_cpu;
            const std::vector<double>& x = times[pair.ours];
            const std::vector<double>& y = times[pair.reference];
            std::vector<double> ratios;
            for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
                if (y[i] > 0)
                    ratios.push_back(x[i] / y[i]);
            if (ratios.empty())
                continue;  // a filter left one side out
            const BenchStats::Spread s = BenchStats::Of(ratios);
            const std::string target = std::string(pair.target) == "reported" ? "reported"
                                                                                : std::string("target: at most ") + pair.target;
            const char* measure = pair.wall ? "wall time" : pair.manual ? "CPU with the children's" : "process CPU";
            std::printf("%-24s median %8.3fx  (low %.3f, high %.3f, %zu runs, %s; %s)\n", pair.label, s.median, s.low,
                        s.high, s.count, measure, target.c_str());
        }
    }

private:
    std::vector<Pair> m_pairs;
    std::map<std::string, std::vector<double>> m_cpu;
    std::map<std::string, std::vector<double>> m_manual;
};

}  // namespace AssetBench
