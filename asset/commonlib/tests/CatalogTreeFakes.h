/*
 * Supplies in-memory versions of the dictionary and unit interfaces, driven by public containers
 * that a test fills or changes directly. Lookups read those containers on each call and keep no
 * cache, so a change shows in the next answer. The child queries also raise counters, and
 * comparing a counter before and after a builder call tells whether the builder went to its source
 * or used what it had loaded. Other operations do nothing or give fixed empty or zero answers.
 */
#pragma once

// Stand-ins for the sources of the tree builders, counting what the
// builders ask of them, so that tests see which requests stay lazy.

#include <map>
#include <string>
#include <vector>

#include "asset/commonlib/database/IUnit.h"
#include "table/Diction.h"
#include "table/Properties.h"

namespace CatalogTreeTest {

// A dictionary given as root codes and a child list per code.
class FakeDiction : public ZelkorTable::Diction {
public:
    std::vector<std::string> roots;
    std::map<std::string, std::vector<std::string>> children;
    std::map<std::string, std::string> names;
    std::vector<int> levels{2, 4, 6};
    // Mutable because the interface declares the child queries const. Loads and counts have
    // separate counters, and a query for a code without children counts too.
    mutable int childrenCalls = 0;
    mutable int countCalls = 0;

    std::string GetName() const override { return m_name; }
    void SetName(const char* name) override { m_name = name; }
    std::string GetID() const override { return m_id; }
    void SetID(const char* id) override { m_id = id; }
    // Takes the last level as the full code length, so 2, 4, 6 gives 6; this relies on the levels
    // being in ascending order.
    int GetLength() const override { return levels.empty() ? 0 : levels.back(); }
    void SetLength(int) override {}
    int IsOnlyLeafSelectable() const override { return 0; }
    void SetSelectFlag(int) override {}
    std::vector<int> GetLevels() const override { return levels; }
    void SetLevels(const std::vector<int>& value) override { levels = value; }
    std::string GetItemName(const char* code) const override
    {
        auto found = names.find(code);
        return found == names.end() ? std::string() : found->second;
    }
    std::string GetItemCode(const char*) const override { return {}; }
    int AddDictItem(const char*, const char*) override { return 0; }
    int SetDictionName(const char*, const char*) override { return 0; }
    void DeleteItem(const char*) override {}
    int GetSize() const override { return static_cast<int>(names.size()); }
    void GetRootItems(std::vector<std::string>& out) const override
    {
        // Appends, so whatever the caller already had in the list stays in front of the roots.
        out.insert(out.end(), roots.begin(), roots.end());
    }
    std::vector<std::string> GetParentItems(const char*) const override { return {}; }
    void GetChildren(const char* code, std::vector<std::string>& out) const override
    {
        ++childrenCalls;
        // The lookup builds a std::string from code, so code must not be null.
        auto found = children.find(code);
        if (found != children.end())
            out.insert(out.end(), found->second.begin(), found->second.end());
    }
    int GetChildrenCount(const char* code) const override
    {
        ++countCalls;
        auto found = children.find(code);
        return found == children.end() ? 0 : static_cast<int>(found->second.size());
    }
    std::string Find(const char*) const override { return {}; }
    void GetAllItems(IProperties*) const override {}

private:
    std::string m_name;
    std::string m_id;
};

// 1 总院 with children 2 and 3; 3 with child 4.
class FakeUnits : public IUnit {
public:
    std::vector<int> roots{1};
    std::map<int, std::vector<int>> children{{1, {2, 3}}, {3, {4}}};
    std::map<int, std::string> names{{1, "总院"}, {2, "设备处"}, {3, "分院"}, {4, "维修组"}};
    int childrenCalls = 0;

    // Replaces the caller's list, unlike the dictionary above, which appends.
    void GetRootUnits(std::vector<int>& out) override { out = roots; }
    std::string GetUnitName(int id) override
    {
        auto found = names.find(id);
        return found == names.end() ? std::string() : found->second;
    }
    void GetChildren(int id, std::vector<int>& out) override
    {
        ++childrenCalls;
        auto found = children.find(id);
        // A unit without children leaves out as it came in, so a list reused from an earlier call
        // would still show the earlier units.
        if (found != children.end())
            out = found->second;
    }
    int GetUnitCount() override { return static_cast<int>(names.size()); }
    void GetAllUnits(std::vector<int>&) override {}
    int GetParentUnit(int) override { return 0; }
    int GetIDFromCode(const char*) override { return 0; }
    std::string GetCodeByID(int id) override { return "0" + std::to_string(id); }
    // Unit 1 has the code "01" and is the one unit with an attribute; null for the others makes
    // the builder handle a missing one.
    const char* GetUnitAttrib(const char* code) override { return std::string(code) == "01" ? "3" : nullptr; }
    void Clear() override {}
};

}  // namespace CatalogTreeTest
