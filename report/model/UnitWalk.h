#pragma once

// A walk of a long list of units that a data source loads one after the
// other (a query's fill over every unit of a task). The models of the
// tables it loads are told of the list before the first load, so that each
// finds the records of all the units at once, in one walk of its index, and
// not with one search of the index a unit.
//
// The data source owns the walk and says, at each load, where in the list
// the loaded unit stands. A model holds the walk as long as it likes but
// reads the list only while the walk is not over: the list belongs to the
// walker and lives no longer.

#include <cstddef>
#include <string>
#include <vector>

struct ModelUnitWalk {
    static constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

    // The units in the order they are loaded; stays as it is while the walk
    // is not over.
    const std::vector<std::string>* units = nullptr;
    // The place in the list of the unit loaded last; kNoPlace when that
    // unit was not the one the list had next.
    std::size_t place = kNoPlace;
    bool over = false;
};
