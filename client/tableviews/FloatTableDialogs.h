#pragma once

// The dialogs of a float table's blocks, each block named by the logical
// number of its float template row.
//
// CDlgFloatTableSumCol, dialog 353 "选择浮动表汇总列": the columns by whose
// first characters a unit sum groups the block's rows, and whether all rows
// are grouped or only a total row or all rows listed; written into the
// caller's "floattable.properties" ("table.<T>.template<R>.col", ".col<C>",
// ".isSum", ".isDetial") and saved.
//
// CDlgSortFloatTable, dialog 355 "浮动表排序": the columns by which the
// block's rows are ordered when a unit loads ("table.<T>.sort.float.<R>.cols"
// and its ".<C>.ascend" keys in the task settings), saved.
//
// CDlgSetFltTableSumList, dialog 445 "浮动表汇总单位显示设置": how the unit
// detail of summed float tables shows; the caller loads and stores it.
//
// Each column list remembers its columns' logical numbers beside the texts,
// so a description holding "(" does not change the column stored.

#include <memory>
#include <string>

class CTable;
class Config;
class QWidget;
class QDialog;

namespace Quarne {

class CDlgFloatTableSumCol {
public:
    explicit CDlgFloatTableSumCol(QWidget* parent = nullptr);
    ~CDlgFloatTableSumCol();
    CDlgFloatTableSumCol(const CDlgFloatTableSumCol&) = delete;
    CDlgFloatTableSumCol& operator=(const CDlgFloatTableSumCol&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    CTable* m_pTable = nullptr;
    Config* m_pConfig = nullptr;
    bool m_bIsSum = false;
    int m_nIsDetail = 0;
    // The logical number of the template row shown.
    int m_nTemplate = 0;

private:
    void OnInitDialog();
    void FillList();
    void SaveTemplate();
    void CommitEdit();
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class CDlgSortFloatTable {
public:
    explicit CDlgSortFloatTable(QWidget* parent = nullptr);
    ~CDlgSortFloatTable();
    CDlgSortFloatTable(const CDlgSortFloatTable&) = delete;
    CDlgSortFloatTable& operator=(const CDlgSortFloatTable&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    CTable* m_pTable = nullptr;
    Config* m_pConfig = nullptr;
    int m_nTemplate = 0;

private:
    void OnInitDialog();
    void FillList();
    void SaveTemplate();
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class CDlgSetFltTableSumList {
public:
    explicit CDlgSetFltTableSumList(QWidget* parent = nullptr);
    ~CDlgSetFltTableSumList();
    CDlgSetFltTableSumList(const CDlgSetFltTableSumList&) = delete;
    CDlgSetFltTableSumList& operator=(const CDlgSetFltTableSumList&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    int m_nShowDetail = 0;
    // -1: none of the group's radios is chosen.
    int m_nUnitRange = -1;
    int m_nListing = -1;
    int m_nUnitDisplay = -1;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
