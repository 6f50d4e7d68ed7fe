#pragma once

// The unit hierarchy as the asset line asks about it: units known by an
// integer id (what asset records store) and by a hierarchical code of five
// levels of two characters ("0102000000" lies under "0100000000"). Id 0 is
// the inventory, the pseudo-unit of assets held in store.

#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class TESSILON_API IUnit {
public:
    virtual ~IUnit();

    // The ids of the top-level units, in code order (replaces `out`).
    virtual void GetRootUnits(std::vector<int>& out) = 0;
    // The unit's name; "库存" for id 0, empty for an unknown id.
    virtual std::string GetUnitName(int id) = 0;
    // The ids of the unit's children in code order, 0 for a code inside the
    // hierarchy that has no row; an unknown id leaves `out` as it was.
    virtual void GetChildren(int id, std::vector<int>& out) = 0;
    virtual int GetUnitCount() = 0;
    virtual void GetAllUnits(std::vector<int>& out) = 0;
    // The nearest ancestor that is a known unit; 0 when there is none.
    virtual int GetParentUnit(int id) = 0;
    // 0 when no unit has the code.
    virtual int GetIDFromCode(const char* code) = 0;
    // Empty when no unit has the id.
    virtual std::string GetCodeByID(int id) = 0;
    // The unit's nature ("xz"), valid while the unit stays cached; null
    // when the code is not cached.
    virtual const char* GetUnitAttrib(const char* code) = 0;
    // Forgets everything read, so the next request reads the table again.
    virtual void Clear() = 0;

protected:
    IUnit() = default;
    IUnit(const IUnit&) = default;
    IUnit& operator=(const IUnit&) = default;
};
