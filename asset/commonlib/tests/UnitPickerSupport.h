/*
 * Stands in for the unit table with a map from id to unit, so that controls can be tested without
 * a server. Lists of units are built on each call by sorting through ByCode(), which gives them
 * code order whatever the ids are. Parents are stored as ids, with 0 as the parent of the top
 * level, and are not derived from the codes.
 */
#pragma once

// A unit hierarchy in memory for the unit controls and editors, shaped as
// the asset demo's: 总院 (1) over 设备处 (2, over 维修组 6) and 财务处 (3);
// 分院 (4) over 检验科 (5). Natures are the unit ids modulo 5.

#include <map>
#include <string>
#include <vector>

#include "asset/commonlib/database/IUnit.h"

namespace UnitPickerTest {

class PickerUnits : public IUnit {
public:
    struct Unit {
        std::string code;
        std::string name;
        std::string nature;
        int parent;
    };

    PickerUnits()
    {
        Add(1, "0100000000", "总院", 0);
        Add(2, "0101000000", "设备处", 1);
        Add(3, "0102000000", "财务处", 1);
        Add(4, "0200000000", "分院", 0);
        Add(5, "0201000000", "检验科", 4);
        Add(6, "0101010000", "维修组", 2);
    }
    void Add(int id, const char* code, const char* name, int parent)
    {
        units[id] = {code, name, std::to_string(id % 5), parent};
    }

    void GetRootUnits(std::vector<int>& out) override { Children(0, out); }
    std::string GetUnitName(int id) override
    {
        if (id == 0)
            return "库存";
        auto it = units.find(id);
        return it == units.end() ? std::string() : it->second.name;
    }
    // An unknown id leaves the list as it was; a known unit without children empties it.
    void GetChildren(int id, std::vector<int>& out) override
    {
        if (units.count(id))
            Children(id, out);
    }
    int GetUnitCount() override { return static_cast<int>(units.size()); }
    void GetAllUnits(std::vector<int>& out) override
    {
        out.clear();
        for (const auto& [code, id] : ByCode())
            out.push_back(id);
    }
    // The count comes first because operator[] would insert an empty unit for an unknown id.
    int GetParentUnit(int id) override { return units.count(id) ? units[id].parent : 0; }
    int GetIDFromCode(const char* code) override
    {
        for (const auto& [id, unit] : units)
            if (unit.code == code)
                return id;
        return 0;
    }
    std::string GetCodeByID(int id) override
    {
        auto it = units.find(id);
        return it == units.end() ? std::string() : it->second.code;
    }
    // The pointer leads into the stored unit, so it lasts only until that unit is changed or
    // removed.
    const char* GetUnitAttrib(const char* code) override
    {
        for (const auto& [id, unit] : units)
            if (unit.code == code)
                return unit.nature.c_str();
        return nullptr;
    }
    void Clear() override {}

    std::map<int, Unit> units;

private:
    // Codes are the keys, so of two units sharing a code only the one with the higher id remains.
    std::map<std::string, int> ByCode() const
    {
        std::map<std::string, int> codes;
        for (const auto& [id, unit] : units)
            codes[unit.code] = id;
        return codes;
    }
    void Children(int parent, std::vector<int>& out)
    {
        out.clear();
        for (const auto& [code, id] : ByCode())
            if (units[id].parent == parent)
                out.push_back(id);
    }
};

}  // namespace UnitPickerTest
