#pragma once

// The launch parameter of an asset program, "user\password\yyyymmdd\module":
// the first argument after the program name that does not begin with "/"
// or "-". It is split at every "\" with empty pieces skipped, whatever its
// length; a piece that is exactly "NULL" is empty. The login date must be
// eight ASCII digits naming a real day; the module number is read from its
// leading digits as atoi reads it ("abc" is 0).

#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"

struct CORVASSE_API CLaunchParameter {
    enum class Result { Ok, Missing, Invalid };

    std::string user;
    std::string password;  // never shown, logged or written
    std::string date;      // yyyymmdd
    int module = 0;
    int year = 0;
    int month = 0;
    int day = 0;

    // The launch parameter among the arguments (the first is the program);
    // empty when there is none.
    static std::string Find(const std::vector<std::string>& arguments);
    // Fills the fields from the parameter; Missing for an empty one,
    // Invalid for a wrong number of fields or a date that is no real day.
    Result Parse(const std::string& parameter);
    // The date as yyyy-mm-dd.
    std::string EngineDate() const;
};
