#pragma once

// The in-memory code dictionary: items kept in ascending byte order of the
// GBK form of their codes (the order of settings bags), and the hierarchy
// that the level lengths give them (see Diction.h). An ancestor that was
// never added as an item is still a node of the hierarchy, with an empty
// name. Codes are measured and cut in bytes of their GBK form, as the stored
// lengths count them; for the ASCII codes of nearly every dictionary bytes
// and characters agree.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "table/Diction.h"
#include "table/GbkKeyLess.h"
#include "table/GrivaneExport.h"

namespace ZelkorTable {

class GRIVANE_API DictionImpl : public Diction {
public:
    DictionImpl() = default;
    DictionImpl(const char* id, const char* name);

    std::string GetName() const override { return m_strName; }
    void SetName(const char* name) override;
    std::string GetID() const override { return m_strID; }
    void SetID(const char* id) override;
    int GetLength() const override { return m_nLength; }
    void SetLength(int length) override { m_nLength = length; }
    int IsOnlyLeafSelectable() const override { return m_nSelectFlag; }
    void SetSelectFlag(int flag) override { m_nSelectFlag = flag; }
    std::vector<int> GetLevels() const override { return m_levels; }
    void SetLevels(const std::vector<int>& levels) override;

    std::string GetItemName(const char* code) const override;
    std::string GetItemCode(const char* name) const override;
    int AddDictItem(const char* code, const char* name) override;
    int SetDictionName(const char* code, const char* name) override;
    void DeleteItem(const char* code) override;

    int GetSize() const override { return static_cast<int>(m_items.size()); }
    void GetRootItems(std::vector<std::string>& out) const override;
    std::vector<std::string> GetParentItems(const char* code) const override;
    void GetChildren(const char* code, std::vector<std::string>& out) const override;
    int GetChildrenCount(const char* code) const override;
    std::string Find(const char* prefix) const override;
    void GetAllItems(IProperties* out) const override;

    // Adds every pair of `items` as code and name, in ascending code order;
    // codes that exist already are skipped.
    virtual void AddDictItems(const IProperties& items);
    // Empties items, levels and hierarchy, resets the select flag to 1 and
    // clears ID and name; the length is kept.
    virtual void ClearDictItems();

protected:
    // The code's ancestor chain: for each level the code's first L bytes,
    // as they are when that short code is an item, else padded with "0" to
    // the full length, up to and including the code itself (a code shorter
    // than the full length skips the levels that are no items); the code alone
    // in a flat dictionary or for a code whose length is neither the full
    // length nor a level's.
    std::vector<std::string> GetParentNodes(const char* code) const;
    // Removes every node under the code with its item, depth first.
    void DeleteChildrenItem(const char* code);

private:
    void PlaceCode(const std::string& code);
    std::string LevelAncestor(const std::string& code, std::size_t level) const;
    bool IsLevelCode(const std::string& code) const;
    // True when the code is shorter than the full length and its padded
    // form is already a node (placed before the code existed).
    bool ShadowsPaddedNode(const std::string& code) const;
    // Whether a code shorter than the full length, placed while this code
    // was missing, may have it for an upper level.
    bool HeadsShortCode(const std::string& code) const;
    void DeleteChildrenItem(const std::string& code);

    std::map<std::string, std::string, GbkKeyLess> m_items;
    std::string m_strName;
    std::string m_strID;
    std::vector<int> m_levels;
    int m_nSelectFlag = 1;
    int m_nLength = 1;
    std::map<std::string, std::set<std::string, GbkKeyLess>, GbkKeyLess> m_children;
    std::set<std::string, GbkKeyLess> m_roots;
};

} // namespace ZelkorTable
