#pragma once

// Shared by the script benchmarks: one engine with a table object "t" and
// the audit object, and the interleaved timing of a script against its
// reference in C++.
//
// Times are process CPU time (CLOCK_PROCESS_CPUTIME_ID): on a shared
// machine the wall clock also counts the time other programs had the core,
// and its ratios scatter far more than the work does. Wall time is given
// beside it. Every round runs both sides, the order alternating from round
// to round, after a warm-up that lets the engine's JIT compilers settle.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptAudit.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/Table.h"

namespace ScriptBench {

// The cell's value as a number, and a number written back as "%f" text:
// what a script's read and write of a numeric cell amount to.
inline double ReadNumber(const CTable& table, int row, int col)
{
    return std::strtod(table.GetCellValue(row, col).c_str(), nullptr);
}

inline void WriteNumber(CTable& table, int row, int col, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    table.SetCellValue(row, col, text);
}

// One engine with one table object "t" and the audit object.
struct Engine {
    explicit Engine(CTable& table)
    {
        if (!engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()))
            std::abort();
        JSContext* cx = engine.GetContext();
        auto* native = new CScriptTable(&table);
        CScriptProxy::pushObject(cx, native->newJSObject(cx, engine.GetGlobalJsObject(), "t"),
                                 native);
        audit = new CScriptAudit;
        CScriptProxy::pushObject(cx, audit->newJSObject(cx, engine.GetGlobalJsObject(), "audit"),
                                 audit);
        std::string ignored;
        if (!engine.Eval("prelude.js", "function formula_abs(x) { return Math.abs(x); }", ignored))
            std::abort();
    }

    CompiledScript* Compile(const std::string& text)
    {
        CompiledScript* script = engine.Compile(text.c_str(), "bench.js", 1);
        if (!script)
            std::abort();
        return script;
    }

    void Run(CompiledScript* script)
    {
        if (!engine.Execute(script, nullptr))
            std::abort();
    }

    CScriptEngine engine;
    CScriptAudit* audit = nullptr;  // belongs to the engine
};

// The median of the values with the lowest and highest.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

// Rounds of script and reference, the order alternating; each round times
// both on process CPU time. Counters: the median CPU time of a round of
// each side (per access when `accesses` is given, in ns, else in ms), the
// median ratio of the rounds with the lowest and highest, and the median
// wall time of the script's rounds.
inline void Interleave(benchmark::State& state, const std::function<void()>& script,
                       const std::function<void()>& reference, long accesses = 0)
{
    using Wall = std::chrono::steady_clock;
    // ZK_SCRIPT_PROFILE=N: the script alone, N times, untimed, for a
    // profiler (perf record) that should see nothing of the reference.
    if (const char* profile = std::getenv("ZK_SCRIPT_PROFILE")) {
        for (int i = std::max(1, std::atoi(profile)); i > 0; --i)
            script();
        for (auto _ : state) {
        }
        state.SkipWithError("profile run");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        script();
        reference();
    }
    std::vector<double> scriptCpu;
    std::vector<double> referenceCpu;
    std::vector<double> scriptWall;
    std::vector<double> ratios;
    bool scriptFirst = true;
    for (auto _ : state) {
        double s = 0;
        double r = 0;
        const auto timeScript = [&] {
            const auto w0 = Wall::now();
            const double c0 = BenchStats::CpuSeconds();
            script();
            s = BenchStats::CpuSeconds() - c0;
            scriptWall.push_back(std::chrono::duration<double>(Wall::now() - w0).count());
        };
        const auto timeReference = [&] {
            const double c0 = BenchStats::CpuSeconds();
            reference();
            r = BenchStats::CpuSeconds() - c0;
        };
        if (scriptFirst) {
            timeScript();
            timeReference();
        } else {
            timeReference();
            timeScript();
        }
        scriptFirst = !scriptFirst;
        scriptCpu.push_back(s);
        referenceCpu.push_back(r);
        ratios.push_back(r > 0 ? s / r : 0);
    }
    const double scale = accesses > 0 ? 1e9 / static_cast<double>(accesses) : 1e3;
    const char* unit = accesses > 0 ? "_ns" : "_ms";
    const Spread script_ = SpreadOf(scriptCpu);
    state.counters[std::string("cpu") + unit] = script_.median * scale;
    state.counters[std::string("cpu_min") + unit] = script_.low * scale;
    state.counters[std::string("cpu_max") + unit] = script_.high * scale;
    state.counters[std::string("ref") + unit] = SpreadOf(referenceCpu).median * scale;
    state.counters[std::string("wall") + unit] = SpreadOf(scriptWall).median * scale;
    const Spread ratio = SpreadOf(ratios);
    state.counters["ratio"] = ratio.median;
    state.counters["ratio_min"] = ratio.low;
    state.counters["ratio_max"] = ratio.high;
}

}  // namespace ScriptBench
