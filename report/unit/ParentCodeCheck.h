#pragma once

// Parent codes without cycles: a unit may not take one of its own
// descendants (or itself) as parent, since units in a cycle drop out of
// every tree and node sums over them would never end.

#include <string>

#include "report/ReportExport.h"

class IUnitManager;

// True when making parent the parent of unit would close a cycle: parent is
// unit, or walking up from parent through GetParentUnit meets unit. The walk
// stops at an empty code, a code that is no unit and a code already seen, so
// a cycle already on disk ends it too. Codes of missing units are allowed.
REPORT_API bool IsParentCycle(IUnitManager& units, const std::string& unit, const std::string& parent);
