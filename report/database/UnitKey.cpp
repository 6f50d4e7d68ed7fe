/*
 * Collects a unit's float rows by walking the index from the unit code and keeping the keys whose
 * remainder is as wide as the key fields after the first; deleting and renaming work from that
 * list.
 */
#include "report/database/UnitKey.h"

std::size_t UnitKeyTailWidth(const MnDatabase& region)
{
    std::size_t width = 0;
    const std::vector<std::uint32_t>& orders = region.GetKeyFieldOrders();
    // Order 0 is the unit's own field; with P_FLOAT (C 9) behind it the width is 9.
    for (std::size_t i = 1; i < orders.size(); ++i) {
        DBASE_FIELD field;
        if (region.GetFieldInfo(static_cast<int>(orders[i]), field))
            width += field.length;
    }
    return width;
}

bool IsUnitRowKey(const MnDatabase& region, const std::string& unit, const std::string& key)
{
    return IsUnitRowKey(unit, key, UnitKeyTailWidth(region));
}

bool IsUnitRowKey(const std::string& unit, const std::string& key, std::size_t tailWidth)
{
    if (key.size() < unit.size() || key.compare(0, unit.size(), unit) != 0)
        return false;
    // With a tail of 9, unit "AB" takes "AB000000001" but not "ABC000000001", whose remainder is
    // 10 bytes.
    return Text::GbkLength(std::string_view(key).substr(unit.size())) == tailWidth;
}

std::vector<std::string> UnitRowKeys(MnDatabase& region, const std::string& unit)
{
    std::vector<std::string> keys;
    const std::size_t tail = UnitKeyTailWidth(region);
    std::string found;
    for (int more = region.FindRecFirst(unit.c_str(), found); more; more = region.FindRecNext(found))
        if (found.size() >= unit.size() && Text::GbkLength(std::string_view(found).substr(unit.size())) == tail)
            keys.push_back(found);
    return keys;
}

bool HasUnitRows(MnDatabase& region, const std::string& unit)
{
    std::string found;
    for (int more = region.FindRecFirst(unit.c_str(), found); more; more = region.FindRecNext(found))
        if (IsUnitRowKey(region, unit, found))
            return true;
    return false;
}

bool DeleteUnitRows(MnDatabase& region, const std::string& unit)
{
    // The keys are gathered before the first delete, which changes the index being walked.
    const std::vector<std::string> keys = UnitRowKeys(region, unit);
    if (keys.empty())
        return false;
    for (const std::string& key : keys)
        if (!region.Delete(key))
            return false;
    return true;
}

bool RenameUnitRows(MnDatabase& region, const std::string& from, const std::string& to)
{
    if (from == to)
        return true;
    const std::vector<std::string> keys = UnitRowKeys(region, from);
    if (keys.empty())
        return false;
    // Renamed to "CD", "AB000000001" becomes "CD000000001"; a failure stops the loop and leaves
    // the rows already changed under the new code.
    for (const std::string& key : keys)
        if (!region.ModifyKey(key, to + key.substr(from.size()), 0))
            return false;
    return true;
}
