#pragma once

// Shared by the benchmark programs: every benchmark is repeated and the
// repetitions of all benchmarks run interleaved in random order, so that a
// loaded machine slows ours and the reference alike; a reporter keeps the
// time of every repetition, and a ratio is the median of the ratios of
// paired repetitions (the k-th of each) with their spread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BenchStats {

constexpr int kDefaultRepetitions = 9;

// The command line with the repetitions and the interleaving added unless
// it sets them itself.
inline std::vector<char*> WithDefaults(int argc, char** argv)
{
    static std::string repetitions = "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag) {
        return std::any_of(args.begin() + 1, args.end(), [&](char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleave.data());
    return args;
}

struct Spread {
    double median = 0;
    double low = 0;   // the smallest of the values
    double high = 0;  // the largest
    std::size_t count = 0;
};

inline Spread Of(std::vector<double> values)
{
    Spread s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const std::string& name = run.run_name.function_name;
            m_seconds[name].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
            for (const auto& [counter, value] : run.counters)
                m_counters[name][counter].push_back(value.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of every repetition, in the order they ran.
    const std::vector<double>& Seconds(const std::string& name) { return m_seconds[name]; }
    const std::vector<double>& Counter(const std::string& name, const std::string& counter)
    {
        return m_counters[name][counter];
    }

    // The time of a over the time of b, repetition by repetition.
    Spread Ratio(const std::string& a, const std::string& b)
    {
        const std::vector<double>& x = Seconds(a);
        const std::vector<double>& y = Seconds(b);
        std::vector<double> ratios;
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
            if (y[i] > 0)
                ratios.push_back(x[i] / y[i]);
        return Of(ratios);
    }

private:
    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, std::map<std::string, std::vector<double>>> m_counters;
};

}  // namespace BenchStats
