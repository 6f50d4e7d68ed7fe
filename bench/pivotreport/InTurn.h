#pragma once

// Rounds of two timed runs, ours and the reference, the first of a pair
// alternating (process CPU time, the wall clock beside).

#include "bench/BenchStats.h"

template <class Ours, class Reference>
BenchStats::Pairs TimeInTurn(int rounds, Ours ours, Reference reference)
{
    BenchStats::Pairs pairs;
    for (int round = 0; round < rounds; ++round) {
        BenchStats::Times a, b;
        const auto timeOurs = [&] {
            const BenchStats::Times start = BenchStats::Now();
            ours();
            a = BenchStats::Now() - start;
        };
        const auto timeReference = [&] {
            const BenchStats::Times start = BenchStats::Now();
            reference();
            b = BenchStats::Now() - start;
        };
        if (round % 2) {
            timeReference();
            timeOurs();
        } else {
            timeOurs();
            timeReference();
        }
        pairs.Add(a, b);
    }
    return pairs;
}
