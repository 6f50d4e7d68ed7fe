#pragma once

// The list of the short-code drop-down: a virtual list that reads each
// shown text from the kept search result (no row is copied), followed by
// the pairs the user added by hand. List column k shows the lookup row's
// column k + 1; "NULL" and "null" show as empty.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class Config;
class QTableView;
class QWidget;

namespace mysqlpp {
class Connection;
class StoreQueryResult;
}  // namespace mysqlpp

namespace Tessilon {

class AutoListModel;

class TESSILON_API CAutoListCtrl {
public:
    CAutoListCtrl();
    ~CAutoListCtrl();
    CAutoListCtrl(const CAutoListCtrl&) = delete;
    CAutoListCtrl& operator=(const CAutoListCtrl&) = delete;

    // The list window as a child of `parent` with control id 1.
    QTableView* Create(QWidget* parent);
    QTableView* GetWindow() const;

    // Rebuilds the columns for the cell from the lookup table's column list
    // (asked on `connection`) and the settings; the list's width, 0 when
    // the column list cannot be read.
    int SetupColumns(const std::string& lookup, Config* settings, CTable* table, int row, int col,
                     mysqlpp::Connection* connection);
    // The rows shown (not owned; null shows none); selects the first.
    void SetResult(const mysqlpp::StoreQueryResult* result);
    // Adds a hand-made row after the others and selects it.
    void AddItem(const std::string& code, const std::string& name);
    void ClearItems();

    int GetItemCount() const;
    int GetColumnCount() const;
    std::string GetColumnTitle(int col) const;
    int GetColumnWidth(int col) const;
    // The text shown at the list row and column.
    std::string GetItemText(int row, int col) const;
    // The selected row, -1 for none.
    int GetSelectedRow() const;

private:
    std::unique_ptr<AutoListModel> m_pModel;
    QTableView* m_pView = nullptr;  // owned by its parent window
};

}  // namespace Tessilon
