/*
 * Climbs from the proposed parent, one lookup a step.
 */
#include "report/unit/ParentCodeCheck.h"

#include <set>

#include "report/unit/IUnitManager.h"

bool IsParentCycle(IUnitManager& units, const std::string& unit, const std::string& parent)
{
    std::set<std::string> seen;
    for (std::string code = parent; !code.empty(); code = units.GetParentUnit(code.c_str())) {
        // Compared before the existence test, so a unit named as its own parent is caught even if
        // not yet added.
        if (code == unit)
            return true;
        if (!seen.insert(code).second || !units.IsUnitExisted(code.c_str()))
            return false;
    }
    return false;
}
