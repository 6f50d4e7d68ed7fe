#pragma once

// A code dictionary kept in a MySQL table of its own, whose columns are, in
// this order: code, CodeMean, IsCustom, SYSTEMCODE, show. Codes are read
// lazily: the root codes at the first use, the children of a code when a
// tree opens it, single codes when they are looked up, everything only for
// maintenance (LoadAllCodes, with a progress window). Hidden codes
// (show 0) are skipped by the bulk loaders unless the last LoadAllCodes
// asked for them; lookups find them all the same.
//
// Levels are cumulative code lengths (2, 4, 6: codes of 2, 4 and 6
// characters); fewer than two levels make the dictionary flat. A child's
// code either extends its parent's (01, 0102) or is padded with '0' to the
// code length (010000, 010200): both link up through GetParentItems.
// Codes are ordered by the bytes of their GBK form.
//
// No operation catches database errors: a failed statement throws
// mysqlpp::BadQuery and what was changed in memory before it stays changed.
// Without a connection no statement runs: reads find nothing, writes are
// skipped. Edits (AddDictItem, SetDictionName, SetShow, SetSysCode) stay in
// memory until SaveCode; DeleteItem deletes rows at once.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/CodeKeyLess.h"
#include "table/Diction.h"

namespace mysqlpp {
class Connection;
class Row;
}  // namespace mysqlpp

namespace Tessilon {
class CProgressDlg;
class SqlRawRows;
}  // namespace Tessilon

using DictionCodeLess = CodeKeyLess;

class TESSILON_API DictionMysqlpp : public ZelkorTable::Diction {
public:
    struct CodeInfo {
        std::string meaning;
        int custom = 0;
        std::string systemCode;
        int show = 1;
    };
    using CodeMap = std::map<std::string, std::unique_ptr<CodeInfo>, DictionCodeLess>;
    using const_iterator = CodeMap::const_iterator;

    DictionMysqlpp();
    DictionMysqlpp(const DictionMysqlpp& other);
    DictionMysqlpp& operator=(const DictionMysqlpp& other);
    ~DictionMysqlpp() override;

    std::string GetName() const override;
    void SetName(const char* name) override;
    std::string GetID() const override;
    void SetID(const char* id) override;
    int GetLength() const override;
    void SetLength(int length) override;
    int IsOnlyLeafSelectable() const override;
    void SetSelectFlag(int flag) override;
    std::vector<int> GetLevels() const override;
    void SetLevels(const std::vector<int>& levels) override;

    // Loads the code when it is not loaded yet.
    std::string GetItemName(const char* code) const override;
    // Searches the loaded codes only.
    std::string GetItemCode(const char* meaning) const override;
    // In memory, custom flag 0, shown; 0 when the code is there already.
    int AddDictItem(const char* code, const char* meaning) override;
    // A new meaning in memory for a code that exists (loading it as
    // GetItemName does); 0 for an unknown code.
    int SetDictionName(const char* code, const char* meaning) override;
    // The code, its loaded descendants and their rows.
    void DeleteItem(const char* code) override;
    // Rows of the whole table, hidden ones included.
    int GetSize() const override;
    void GetRootItems(std::vector<std::string>& out) const override;
    // The code's ancestors, top first: the loaded prefixes of the code at
    // each level but the last, or else its zero-padded prefixes; the code
    // itself ends the list when it is one of them.
    std::vector<std::string> GetParentItems(const char* code) const override;
    void GetChildren(const char* code, std::vector<std::string>& out) const override;
    // Counts the children in the table without loading them.
    int GetChildrenCount(const char* code) const override;
    std::string Find(const char* prefix) const override;
    void GetAllItems(IProperties* out) const override;

    // Reads the whole table unless it is loaded with the same flag.
    virtual int LoadAllCodes(bool showAll);
    virtual int IsHasCode(const char* code);
    virtual int IsCustomItem(const char* code);
    // 1 for an unknown code.
    virtual int GetShow(const char* code);
    virtual void SetShow(const char* code, int show);

    // Kept, not owned; nothing is read here.
    void SetConnection(mysqlpp::Connection* connection);
    // The name of the code table.
    std::string GetAlias() const;
    void SetAlias(const char* table);

    const_iterator begin() const { return m_mapCodes.begin(); }
    const_iterator end() const { return m_mapCodes.end(); }

    int AddDictItem(const char* code, const char* meaning, int customFlag, const char* systemCode, int showFlag);
    int LoadRootCodes() const;
    int LoadChildrenCodes(const char* code) const;
    // 1 when the code has children (loaded or in the table); their number
    // is kept for GetChildrenCount.
    int IsHasChildren(const char* code) const;
    std::string GetSysCode(const char* code);
    void SetSysCode(const char* code, const char* systemCode);
    // Writes the code's meaning, system code and show flag, marked custom.
    int SaveCode(const char* code);
    void DeleteChildrenItem(const char* code);
    // Drops every code entry (the tree positions stay) and marks the
    // dictionary unloaded.
    void DeleteAllItem();

protected:
    // 1 when the code is loaded or has a row (which is then loaded); its
    // custom flag must be an integer (mysqlpp::BadConversion otherwise).
    int LoadCode(const char* code) const;
    // Loads the roots at the first use.
    void CheckUpLoad() const;

private:
    using CodeSet = std::set<std::string, DictionCodeLess>;

    // Where a code stands among the levels, for finding its children.
    struct CodeLevel {
        bool hasChildren = false;
        std::string prefix;  // the code's significant part, padded to `a`
        int a = 0;           // the code's level
        int b = 0;           // the level of its children
    };
    CodeLevel LevelOf(const std::string& code) const;
    // The statement tail that selects the children of a code.
    std::string ChildCondition(const std::string& code, const CodeLevel& level) const;
    bool IsFlat() const;
    std::string Table() const;
    std::string ShowCondition(const char* joiner) const;
    // The ancestor list of GetParentItems for a dictionary of two or more
    // levels, written over `list`.
    void ParentItemsOf(std::string_view code, std::vector<std::string>& list) const;
    int AddEntry(const std::string& code, CodeInfo info) const;
    void AddRow(const mysqlpp::Row& row) const;
    // Adds every row of the result, a step of the progress window (when
    // there is one) for each.
    void AddRows(Tessilon::SqlRawRows& rows, Tessilon::CProgressDlg* progress) const;
    void DeleteRows(const std::string& code);
    void CopyCodes(const DictionMysqlpp& other);

    std::string m_strName;
    std::string m_strID;
    std::string m_strAlias;
    int m_nLength = 0;
    int m_nSelectFlag = 0;
    std::vector<int> m_levels;
    mysqlpp::Connection* m_pConnection = nullptr;
    bool m_bShowAll = false;

    // The caches fill from the const readers too.
    mutable bool m_bLoaded = false;
    mutable int m_nChildCount = 0;
    mutable CodeMap m_mapCodes;
    mutable std::map<std::string, CodeSet, DictionCodeLess> m_mapChildren;
    mutable CodeSet m_setRoots;
    // Reused by AddEntry for the ancestors of each code it adds.
    mutable std::vector<std::string> m_parentScratch;
};
