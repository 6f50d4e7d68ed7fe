#pragma once

// How one source record of a unit meets the target table in a merge:
// replaced, added up, appended as a float row, or taken in under the unit's
// temporary key. The methods carry no data; what they share with the merge
// loop (the unit, the cover flag, the row numbers, the field map) is the
// CombineState that DBFMergeJob::MergeTable sets before each call.

#include <memory>
#include <string>
#include <vector>

#include "dbf/DbfExport.h"

DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END

struct UnitMergeChoices;

struct CombineState {
    std::string unit;
    bool cover = false;
    // The highest float row number the unit had in the target, and the rows
    // appended for it since.
    int highestRow = 0;
    int rowCounter = 0;
    // The cover table's main-code field name (DfCodeDef).
    std::string mainCodeField;
    // Per source field, the target field of the same name (-1: none).
    std::vector<int> fieldMap;
};

class CombineMethod {
public:
    virtual ~CombineMethod() = default;
    // False when the record could not be written.
    virtual bool Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices& choices, CombineState& state) = 0;
};

class FixDBFOverrideCombineMethod : public CombineMethod {
public:
    bool Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices& choices, CombineState& state) override;
};

class FixDBFMergeCombineMethod : public CombineMethod {
public:
    bool Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices& choices, CombineState& state) override;
};

// Appends the source row as the unit's next float row.
class FloatDBFMergeCombineMethod : public CombineMethod {
public:
    bool Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices& choices, CombineState& state) override;
};

// The override of a float table deletes the unit's rows before the first
// record; each row is then appended as in the merge.
class FloatDBFOverrideCombineMethod : public FloatDBFMergeCombineMethod {};

class CombineMethodTempCode : public CombineMethod {
public:
    bool Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices& choices, CombineState& state) override;
};

// Decision 1: method 0 overrides, 2 merges, 1 gives none; decision 2 takes
// the unit in under its temporary key; any other decision gives none.
std::unique_ptr<CombineMethod> CreateCombineMethod(int decision, int tableMethod, bool floatTable);

// Copies every mapped field of the source's current record into the
// target's (fields 0 and 1, date and unit, are the caller's).
void CopyFieldsByName(MnDatabase& source, MnDatabase& target, const std::vector<int>& fieldMap, bool skipFloat);

// Per source field, the target field of the same name.
std::vector<int> MapFieldsByName(MnDatabase& source, MnDatabase& target);
