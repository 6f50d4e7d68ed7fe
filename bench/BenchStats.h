#pragma once

// Shared by the benchmark programs: every benchmark is repeated and the
// repetitions of all benchmarks run interleaved in random order, so that a
// loaded machine slows ours and the reference alike; a reporter keeps the
// time of every repetition, and a ratio is the median of the ratios of
// paired repetitions (the k-th of each) with their spread.
//
// Ratios are taken on the CPU time of the whole process (every thread of
// it), the wall time printed beside: on a shared machine the wall time of a
// run depends on what else runs, its CPU time far less. Register every
// benchmark with MeasureProcessCPUTime(); the reporter names those that are
// not, since their CPU time misses the work of other threads. Programs that
// time by hand take both clocks through Now() and pair them in Pairs.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchScratch.h"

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

// x[i] / y[i] for the pairs both have, a zero divisor left out.
inline Spread RatioOf(const std::vector<double>& x, const std::vector<double>& y)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (y[i] > 0)
            ratios.push_back(x[i] / y[i]);
    return Of(ratios);
}

// A ratio means something only when ours and the reference did the same
// work: a program stops with "program: message" when their results differ.
// It leaves without the destructors of statics: widgets kept in statics
// may not outlive the application object they need; the scratch folders
// go first.
[[noreturn]] inline void Stop(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::fflush(nullptr);
    RemoveScratchFolders();
    std::_Exit(1);
}

// Texts that differ are shown from a little before their first difference.
inline void CheckSame(const char* program, const char* what, const std::string& ours, const std::string& reference)
{
    if (ours == reference)
        return;
    std::size_t at = 0;
    while (at < ours.size() && at < reference.size() && ours[at] == reference[at])
        ++at;
    const std::size_t from = at > 60 ? at - 60 : 0;
    Stop(program, std::string(what) + " differ at byte " + std::to_string(at) + ": ours \"" + ours.substr(from, 160) +
                      "\", the reference's \"" + reference.substr(from, 160) + "\"");
}

// Numbers are compared exactly: both sides add the same values in the same
// order, so any difference is a different result.
inline void CheckSame(const char* program, const char* what, double ours, double reference)
{
    if (ours != reference) {
        char text[160];
        std::snprintf(text, sizeof text, " differ: ours %.17g, the reference's %.17g", ours, reference);
        Stop(program, what + std::string(text));
    }
}

// For sums both sides add in different orders: equal to a part in 10^9.
inline void CheckClose(const char* program, const char* what, double ours, double reference)
{
    const double scale = std::max(1.0, std::max(ours < 0 ? -ours : ours, reference < 0 ? -reference : reference));
    const double diff = ours - reference;
    if (!(diff <= 1e-9 * scale && -diff <= 1e-9 * scale)) {
        char text[160];
        std::snprintf(text, sizeof text, " differ: ours %.17g, the reference's %.17g", ours, reference);
        Stop(program, what + std::string(text));
    }
}

// Seconds on the wall clock and of CPU used by the process, every thread.
struct Times {
    double wall = 0;
    double cpu = 0;
};

inline Times operator-(const Times& a, const Times& b) { return {a.wall - b.wall, a.cpu - b.cpu}; }
inline Times& operator+=(Times& a, const Times& b)
{
    a.wall += b.wall;
    a.cpu += b.cpu;
    return a;
}

// Seconds of CPU used by the process, every thread.
inline double CpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
}

inline Times Now()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(wall).count(), static_cast<double>(cpu.tv_sec) + cpu.tv_nsec * 1e-9};
}

// A line "label: CPU median 2.10x (1.95 to 2.40), wall 2.3x (...), n pairs; target".
inline void PrintRatio(const char* label, const Spread& cpu, const Spread& wall, const char* target = nullptr)
{
    std::printf("%-32s CPU median %7.3fx (low %.3f, high %.3f)  wall median %7.3fx (low %.3f, high %.3f)  %zu runs%s%s\n",
                label, cpu.median, cpu.low, cpu.high, wall.median, wall.low, wall.high, cpu.count,
                target ? "; target: " : "", target ? target : "");
}

// A line "label median 1.23x (low 1.10, high 1.50, n runs; target)" of one ratio.
inline void PrintSpread(const char* label, const Spread& s, const char* target)
{
    std::printf("%-34s median %6.3fx  (low %.3f, high %.3f, %zu runs; %s)\n", label, s.median, s.low, s.high, s.count,
                target);
}

// Timings of ours and of a reference taken in turn, by hand.
class Pairs {
public:
    void Add(const Times& ours, const Times& reference)
    {
        m_ours.push_back(ours);
        m_reference.push_back(reference);
    }
    bool Empty() const { return m_ours.empty(); }
    std::size_t Size() const { return m_ours.size(); }
    Spread Cpu() const { return RatioOf(Column(m_ours, &Times::cpu), Column(m_reference, &Times::cpu)); }
    Spread Wall() const { return RatioOf(Column(m_ours, &Times::wall), Column(m_reference, &Times::wall)); }
    void Print(const char* label, const char* target = nullptr) const
    {
        if (!Empty())
            PrintRatio(label, Cpu(), Wall(), target);
    }
    // The CPU ratio as ratio_median, ratio_min and ratio_max, and the median
    // of the wall ratio, on the state's counters.
    void SetCounters(benchmark::State& state, const std::string& prefix = "") const
    {
        if (Empty())
            return;
        const Spread cpu = Cpu();
        state.counters[prefix + "ratio_median"] = cpu.median;
        state.counters[prefix + "ratio_min"] = cpu.low;
        state.counters[prefix + "ratio_max"] = cpu.high;
        state.counters[prefix + "wall_ratio_median"] = Wall().median;
    }

private:
    static std::vector<double> Column(const std::vector<Times>& times, double Times::*field)
    {
        std::vector<double> values;
        for (const Times& t : times)
            values.push_back(t.*field);
        return values;
    }

    std::vector<Times> m_ours;
    std::vector<Times> m_reference;
};

// `rounds` rounds of ours and the reference, each of `slices` turns of both,
// the first of each turn alternating; a round pairs the sums of its turns,
// so a side whose single run is short is timed over the same moments of the
// machine as the other. `onRound(round, ours, reference)` sees each round.
template <class Ours, class Reference, class OnRound>
Pairs Interleave(int rounds, Ours ours, Reference reference, int slices, OnRound onRound)
{
    Pairs pairs;
    int turn = 0;
    for (int round = 0; round < rounds; ++round) {
        Times a, b;
        for (int slice = 0; slice < slices; ++slice, ++turn) {
            const Times t0 = Now();
            if (turn % 2 == 0)
                ours();
            else
                reference();
            const Times t1 = Now();
            if (turn % 2 == 0)
                reference();
            else
                ours();
            const Times t2 = Now();
            a += turn % 2 == 0 ? t1 - t0 : t2 - t1;
            b += turn % 2 == 0 ? t2 - t1 : t1 - t0;
        }
        onRound(round, a, b);
        pairs.Add(a, b);
    }
    return pairs;
}

template <class Ours, class Reference>
Pairs Interleave(int rounds, Ours ours, Reference reference, int slices = 1)
{
    return Interleave(rounds, ours, reference, slices, [](int, const Times&, const Times&) {});
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const std::string& name = run.run_name.function_name;
            const double iterations = static_cast<double>(run.iterations);
            m_seconds[name].push_back(run.real_accumulated_time / iterations);
            m_cpuSeconds[name].push_back(run.cpu_accumulated_time / iterations);
            if (run.run_name.time_type.find("process_time") == std::string::npos)
                m_threadOnly.insert(name);
            for (const auto& [counter, value] : run.counters)
                m_counters[name][counter].push_back(value.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string& name : m_threadOnly)
            std::fprintf(stderr, "%s: CPU time of its own thread only (not registered with MeasureProcessCPUTime)\n",
                         name.c_str());
    }

    // Wall seconds per iteration of every repetition, in the order they ran.
    const std::vector<double>& Seconds(const std::string& name) { return m_seconds[name]; }
    // Process CPU seconds per iteration likewise.
    const std::vector<double>& CpuSeconds(const std::string& name) { return m_cpuSeconds[name]; }
    const std::vector<double>& Counter(const std::string& name, const std::string& counter)
    {
        return m_counters[name][counter];
    }

    // The CPU time of a over that of b, repetition by repetition.
    Spread Ratio(const std::string& a, const std::string& b) { return RatioOf(CpuSeconds(a), CpuSeconds(b)); }
    // The same on the wall clock.
    Spread WallRatio(const std::string& a, const std::string& b) { return RatioOf(Seconds(a), Seconds(b)); }

    void PrintRatio(const char* label, const std::string& a, const std::string& b, const char* target = nullptr)
    {
        BenchStats::PrintRatio(label, Ratio(a, b), WallRatio(a, b), target);
    }

private:
    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, std::vector<double>> m_cpuSeconds;
    std::map<std::string, std::map<std::string, std::vector<double>>> m_counters;
    std::set<std::string> m_threadOnly;
};

}  // namespace BenchStats
