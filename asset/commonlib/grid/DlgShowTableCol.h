#pragma once

// Dialog 543 "选择显示的列：": which of a table's offered columns show, with
// check boxes; the choice is kept per table in "show.config" of the save
// folder (the asset program folder when none is given) under the keys
// "<table name>.<entry>" = true/false, other tables' keys kept. OK with
// nothing checked says "请选择显示的列!".
//
// CDlgTongji, dialog 2010 "统计": count, total, largest, smallest and average
// of the numeric cells of a table's selection.

#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class QDialog;
class QWidget;

namespace Tessilon {

class TESSILON_API CDlgShowTableCol {
public:
    CDlgShowTableCol(const std::string& tableName, QWidget* parent = nullptr);
    // The table's name is the prefix of its keys.
    CDlgShowTableCol(const CTable* table, QWidget* parent = nullptr);
    ~CDlgShowTableCol();
    CDlgShowTableCol(const CDlgShowTableCol&) = delete;
    CDlgShowTableCol& operator=(const CDlgShowTableCol&) = delete;

    void SetSaveFilePath(const std::string& folder) { m_strSaveFolder = folder; }
    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::vector<int> m_vecCols;
    std::vector<std::string> m_vecNames;
    // Columns that start checked when "show.config" holds no choice of the
    // table (the columns shown now, as the caller knows them).
    std::vector<int> m_vecCheckedCols;
    std::vector<int> m_vecShowCols;

private:
    bool OnInitDialog();
    void OnOK();
    std::string ConfigFile() const;
    struct Window;
    std::unique_ptr<Window> m_pWindow;
    std::string m_strTableName;
    std::string m_strSaveFolder;
};

class TESSILON_API CDlgTongji {
public:
    explicit CDlgTongji(QWidget* parent = nullptr);
    ~CDlgTongji();
    CDlgTongji(const CDlgTongji&) = delete;
    CDlgTongji& operator=(const CDlgTongji&) = delete;

    // The five texts over the numeric cells of the table's selected area.
    void Compute(const CTable& table);
    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strCount;
    std::string m_strSum;
    std::string m_strMax;
    std::string m_strMin;
    std::string m_strAverage;

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Tessilon
