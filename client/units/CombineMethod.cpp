/*
 * Writes one source record into a target table in the way the user's decision and the table's
 * method call for. CreateCombineMethod picks the class, and Combine then works on the records both
 * databases currently stand on, with the unit, field map and row numbers taken from CombineState.
 * Fields are matched by name through a map built once per table. Positions 0 and 1 are left out of
 * the field copy and are filled by whoever adds the record.
 */
#include "client/units/CombineMethod.h"

#include <cstdio>

#include "client/document/UnitMergeChoices.h"
#include "dbf/Database.h"
#include "platform/types/Variant.h"

namespace {

constexpr int kLastFloatRow = 999999999;

// Pads the row number to nine digits: unit "A1" and number 7 give "A1000000007".
std::string FloatKey(const std::string& unit, int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%09d", number);
    return unit + digits;
}

// A new record of the unit with the source's fields; the main-code field of
// the cover gets the code without its report-type character.
bool AddCopyUnder(MnDatabase& source, MnDatabase& target, const CombineState& state, const std::string& unit)
{
    if (!target.AddRecord(source.Date(), unit))
        return false;
    CopyFieldsByName(source, target, state.fieldMap, false);
    target.Date() = source.Date();
    target.Unit() = unit;
    if (state.cover && !state.mainCodeField.empty() && !unit.empty()) {
        const int field = target.GetFieldIndex(state.mainCodeField.c_str());
        // For unit "A120" the field receives "A12".
        if (field >= 0)
            (void)target.SetFieldValue(field, unit.substr(0, unit.size() - 1));
    }
    return target.Update();
}

}  // namespace

// The result is indexed by source field; a field whose description cannot be read keeps -1 and is
// passed over in copying.
std::vector<int> MapFieldsByName(MnDatabase& source, MnDatabase& target)
{
    std::vector<int> map(static_cast<std::size_t>(source.GetFieldCount()), -1);
    for (int i = 0; i < source.GetFieldCount(); ++i) {
        DBASE_FIELD field;
        if (source.GetFieldInfo(i, field))
            map[static_cast<std::size_t>(i)] = target.GetFieldOrderFromName(std::string(field.Name()));
    }
    return map;
}

void CopyFieldsByName(MnDatabase& source, MnDatabase& target, const std::vector<int>& fieldMap, bool skipFloat)
{
    const int floatField = skipFloat ? source.GetFieldOrderFromName("P_FLOAT") : -1;
    for (std::size_t i = 2; i < fieldMap.size(); ++i) {
        const int to = fieldMap[i];
        // The test for less than 2 drops both the unmapped fields (-1) and those that would land
        // on the target's date or unit.
        if (to < 2 || static_cast<int>(i) == floatField)
            continue;
        Variant value;
        if (source.GetFieldValue(static_cast<int>(i), value))
            (void)target.SetFieldValue(to, value);
    }
}

bool FixDBFOverrideCombineMethod::Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices&,
                                          CombineState& state)
{
    // An existing record goes first, so the copy does not meet its own key in the target.
    if (target.Find(state.unit.c_str()))
        (void)target.Delete(state.unit);
    if (!source.CopyRecord(state.unit, &target, 0))
        return false;
    return target.Update();
}

bool FixDBFMergeCombineMethod::Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices&,
                                       CombineState& state)
{
    // The unit's record is found by its key: a fixed table is keyed by the
    // unit alone.
    if (!target.Find(state.unit.c_str()))
        return AddCopyUnder(source, target, state, state.unit);
    if (!target.Edit())
        return false;
    // Adds up the fields that are of type 'B' on both sides; the rest keep the target's value.
    // With 5 in the target and 3 in the source the field becomes 8.
    for (std::size_t i = 2; i < state.fieldMap.size(); ++i) {
        const int to = state.fieldMap[i];
        DBASE_FIELD from, into;
        if (to < 2 || !source.GetFieldInfo(static_cast<int>(i), from) || from.type != 'B' ||
            !target.GetFieldInfo(to, into) || into.type != 'B')
            continue;
        double add = 0, have = 0;
        if (source.GetFieldValue(static_cast<int>(i), add) && target.GetFieldValue(to, have))
            (void)target.SetFieldValue(to, have + add);
    }
    return target.Update();
}

bool FloatDBFMergeCombineMethod::Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices&,
                                         CombineState& state)
{
    // Rows keep their source order after the unit's existing rows; a number
    // the target holds already is passed over.
    std::string key;
    for (;;) {
        // With highestRow 4 and rowCounter 2 the next number is 7; if that key is taken,
        // rowCounter becomes 3 and 8 is tried. The sum is made in long long so that it cannot
        // overflow before the limit is checked.
        const long long number = static_cast<long long>(state.highestRow) + state.rowCounter + 1;
        if (number > kLastFloatRow)
            return false;  // nine digits are all a row number has
        key = FloatKey(state.unit, static_cast<int>(number));
        if (!target.FindRec(key.c_str()))
            break;
        ++state.rowCounter;
    }
    if (!target.AddRecord("", state.unit))
        return false;
    // P_FLOAT is skipped because the row gets a key with its own new number, set on the next line.
    CopyFieldsByName(source, target, state.fieldMap, true);
    target.SetKeyFields(key);
    if (!target.Update())
        return false;
    // Raised after a successful write, so the number of a row that failed is tried again for the
    // next one.
    ++state.rowCounter;
    return true;
}

bool CombineMethodTempCode::Combine(MnDatabase& source, MnDatabase& target, UnitMergeChoices& choices,
                                    CombineState& state)
{
    // A unit without a record, or without a new code to go under, is refused before the target is
    // touched.
    const LoadUnitRecord* record = choices.FindUnit(state.unit);
    if (!record || record->strNewCode.empty())
        return false;
    return AddCopyUnder(source, target, state, record->strNewCode);
}

std::unique_ptr<CombineMethod> CreateCombineMethod(int decision, int tableMethod, bool floatTable)
{
    if (decision == 2)
        return std::make_unique<CombineMethodTempCode>();
    // Null tells the caller to leave the record out.
    if (decision != 1)
        return nullptr;
    if (tableMethod == kLoadOverride) {
        if (floatTable)
            return std::make_unique<FloatDBFOverrideCombineMethod>();
        return std::make_unique<FixDBFOverrideCombineMethod>();
    }
    if (tableMethod == kLoadMerge) {
        if (floatTable)
            return std::make_unique<FloatDBFMergeCombineMethod>();
        return std::make_unique<FixDBFMergeCombineMethod>();
    }
    return nullptr;
}
