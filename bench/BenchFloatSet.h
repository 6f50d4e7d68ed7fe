#pragma once

// The DBF set of a float table's first float region, by the name the task
// database gives it.

#include <string>

#include "report/database/FloatRegions.h"

inline std::string BenchFloatSet(CTable* table)
{
    std::vector<FloatRegion> regions = FloatRegions(table);
    return regions.empty() ? std::string() : std::move(regions.front().name);
}
