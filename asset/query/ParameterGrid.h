#pragma once

// The parameters of a query and the grid that edits them. A query's
// parameters (query_param, by the members of query_param_members) are read
// at its first choice and kept, with the values the user gives them, for
// as long as the host parameter they were read for (one per query main
// window of the host, whose run takes the same values); each gets an item of
// its type in the grid's category "参数集合", with id 40631 + its position:
// 0 text, 1 date, 2 whole number, 3 decimal number, 4 codes of the
// dictionary the definition names, 5 options given by the SQL statement of
// the definition, 6 options separated by "|"; other types get no item.
// A value the user changes becomes the parameter's value and is sent to the
// host's main window (message 1225 with the position and the value text).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "asset/commonlib/database/tree/TreeNodeBuilder.h"
#include "asset/query/KestruneExport.h"

class MysqlKestruneParam;
class PropertyGrid;
class PropertyGridItem;

namespace Kestrune {

class CXTPPropertyGridItemTree;

class KESTRUNE_API ParameterItem {
public:
    virtual ~ParameterItem();
    virtual std::string GetValue() const { return value; }
    virtual void SetValue(const std::string& text) { value = text; }

    std::string name;        // the key of the parameter's option list
    std::string caption;
    int type = -1;           // -1 also for a type that is no whole number
    std::string definition;  // "" for NULL
    bool multiselect = false;
    std::string value;       // the definition for types 0, 2 and 3
};

using ParameterList = std::vector<std::unique_ptr<ParameterItem>>;

class KESTRUNE_API QueryParameterCache {
public:
    // The cache of the host's windows; made on first use.
    static QueryParameterCache& ForHost(const MysqlKestruneParam* host);
    // The host goes: its parameters and values go with it.
    static void Release(const MysqlKestruneParam* host);
    QueryParameterCache();
    ~QueryParameterCache();
    QueryParameterCache(const QueryParameterCache&) = delete;
    QueryParameterCache& operator=(const QueryParameterCache&) = delete;

    // The query's parameters, read on first use; null (after the message)
    // when they cannot be read, and nothing is kept then. An option
    // statement that fails shows the server's error and leaves only its own
    // parameter without options.
    ParameterList* GetParameters(int queryId);
    // Reads the parameters; database errors reach the caller.
    std::unique_ptr<ParameterList> LoadParameters(int queryId);
    // Type 6: the non-empty pieces of the definition between "|"; type 5:
    // column 0 of the definition's rows ("" for NULL).
    void LoadOptions(int type, const std::string& definition, std::vector<std::string>& options);

private:
    std::map<int, std::unique_ptr<ParameterList>> m_lists;
};

// A window holding a property grid (child "1013") over its whole area, in
// the look of the asset line's pane setting.
class KESTRUNE_API CPropertyGridWnd : public QWidget {
public:
    static constexpr unsigned ID_GRID = 1013;

    explicit CPropertyGridWnd(QWidget* parent = nullptr);
    ~CPropertyGridWnd() override;

    // After the grid is made; false fails the window.
    virtual bool OnInitGrid() { return true; }
    PropertyGrid* GetGrid() const { return m_pGrid; }

protected:
    PropertyGrid* m_pGrid;
};

class KESTRUNE_API ParameterGridWnd : public CPropertyGridWnd {
public:
    static constexpr int ID_FIRST_PARAMETER = 40631;
    static constexpr unsigned QM_PARAMETER_CHANGED = 1225;

    // The host whose window the grid serves; null: the module's host.
    explicit ParameterGridWnd(QWidget* parent = nullptr, MysqlKestruneParam* host = nullptr);
    ~ParameterGridWnd() override;

    // The node's parameters into the grid; a node that is no query leaves
    // it empty. Reading errors are shown and leave the category empty.
    void LoadParameters(Tessilon::ITreeNodeBuilder::Node* node);
    // The value of an item changed (the grid's notification code 3).
    long OnGridNotify(int code, PropertyGridItem* item);
    // The drop-down companion of a tree item; null for others.
    CXTPPropertyGridItemTree* GetTreeItem(int id) const;

private:
    void AddParameter(PropertyGridItem* category, int id, ParameterItem& parameter);
    MysqlKestruneParam* Host() const;

    MysqlKestruneParam* m_pHost;
    ParameterList* m_pParameters = nullptr;  // the cache's
    std::map<int, std::unique_ptr<CXTPPropertyGridItemTree>> m_trees;
};

}  // namespace Kestrune
