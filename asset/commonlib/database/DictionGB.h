#pragma once

// The built-in country dictionary: 240 countries and regions with their
// three-digit numeric codes and Chinese short names, compiled in, flat and
// in a fixed order that every listing and search keeps. It is filled by
// AddDictItem (whatever its arguments), LoadAllCodes or the first
// GetRootItems; refilling replaces the rows. It reads no table and cannot
// be edited: the state of the MySQL dictionary it derives from stays empty.

#include <cstddef>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/DictionGBRows.h"
#include "asset/commonlib/database/DictionMysqlpp.h"

class TESSILON_API DictionGB : public DictionMysqlpp {
public:
    DictionGB();
    ~DictionGB() override;
    DictionGB(const DictionGB&) = default;
    DictionGB& operator=(const DictionGB&) = default;

    std::string GetName() const override;
    void SetName(const char* name) override;
    std::string GetID() const override;
    void SetID(const char* id) override;
    int GetLength() const override;
    void SetLength(int length) override;
    // Always 1: every country is a leaf.
    int IsOnlyLeafSelectable() const override;
    void SetSelectFlag(int flag) override;
    // Always {1}.
    std::vector<int> GetLevels() const override;
    void SetLevels(const std::vector<int>& levels) override;

    // The first row with exactly that code or name; nothing is filled here.
    std::string GetItemName(const char* code) const override;
    std::string GetItemCode(const char* name) const override;
    // Ignores both arguments and fills the table; 1.
    int AddDictItem(const char* code, const char* meaning) override;
    // The table is fixed: 0, nothing changes.
    int SetDictionName(const char* code, const char* meaning) override;
    void DeleteItem(const char* code) override;
    // The rows held, 0 before the table is filled.
    int GetSize() const override;
    // Fills the table when it is empty, then appends every code in table
    // order.
    void GetRootItems(std::vector<std::string>& out) const override;
    std::vector<std::string> GetParentItems(const char* code) const override;
    void GetChildren(const char* code, std::vector<std::string>& out) const override;
    int GetChildrenCount(const char* code) const override;
    // The first code in table order that begins with the prefix.
    std::string Find(const char* prefix) const override;
    void GetAllItems(IProperties* out) const override;

    int LoadAllCodes(bool showAll) override;
    int IsHasCode(const char* code) override;
    int IsCustomItem(const char* code) override;
    int GetShow(const char* code) override;
    void SetShow(const char* code, int show) override;

private:
    void Fill() const;

    std::string m_strGBName;
    std::string m_strGBID;
    int m_nGBLength = 0;
    // The compiled-in rows, referred to rather than copied (a start-up
    // fills the table every time); none until filled. Set from the const
    // GetRootItems too.
    mutable const DictionGBRow* m_pRows = nullptr;
    mutable std::size_t m_nRows = 0;
};
