#pragma once

// The result view of a query window (widget "59648"): a table view of the
// print module showing the current result table of the document in an
// editing grid, or the view's empty table. It carries the table commands:
// 撤消/重复 (57643/57644), 剪切 (57635), 复制 (57634), 粘贴 (57637), 查找
// (32776), 锁定表头 (32778, "取消锁定" and checked while frozen), 选择显示列
// (32779), 图表 (32780), 打印 (57607/57608: the print dialog and the view's
// print loop) and 打印预览 (57609: the print module's print window with its
// preview and page setup). A double click on a row of an equipment result
// opens the equipment's record (CDlgReverseQuery) on the page of that
// result.

#include <memory>
#include <string>

#include <QWidget>

#include "asset/query/KestruneExport.h"
#include "platform/ui/qt/CommandHook.h"
#include "platform/ui/qt/CommandTarget.h"
#include "print/TableView.h"

class CTable;
class CTableEditWnd;

namespace Tessilon {
class FindInTable;
}

namespace ZelkorTable {
class TextWidthMemo;
}

namespace Kestrune {

class CQueryDoc;

class KESTRUNE_API CQueryView : public QWidget,
                                public Pelandro::CTableView,
                                public CommandTarget,
                                public CommandHook {
public:
    static constexpr unsigned ID_VIEW = 59648;
    static constexpr unsigned ID_FIND = 32776;
    static constexpr unsigned ID_LOCK_HEADER = 32778;
    static constexpr unsigned ID_SHOW_COLUMNS = 32779;
    static constexpr unsigned ID_CHART = 32780;
    static constexpr unsigned QM_SELECT_TABLE = 2024;
    static constexpr unsigned QM_SET_TABLE_NAMES = 2025;

    // `frame` receives message 2025 with the tab names.
    CQueryView(CQueryDoc* doc, QWidget* frame, QWidget* parent = nullptr);
    ~CQueryView() override;

    // Hint 1: the current table is shown; hint 2: the tab names go to the
    // frame.
    void OnUpdate(int hint);
    CTable* GetShownTable() const;
    CTableEditWnd* GetTableWnd() const { return m_pEditWnd; }
    Tessilon::FindInTable* GetFind() const { return m_pFind.get(); }
    CQueryDoc* GetDocument() const { return m_pDoc; }

    void OnFind();
    void OnShowColumns();
    void OnChart();
    // The pages printed; 0 when cancelled or nothing was printed.
    int OnFilePrint();
    // False when the preview could not start.
    bool OnFilePrintPreview();
    // A double click on the grid: the equipment record behind the row.
    void OnDblClk();

    // The page of the record dialog a result table opens; -1 for none.
    static int GetEquipmentPage(const CTable& table);
    // The condition of the equipment `id` of the main table named by the
    // settings ("MainTable", else "DBTABLE.g_EQUIPMAIN"); empty when both
    // are empty.
    static std::string EquipmentCondition(int id);
    // The equipment number a "sbid" text stands for; 0 for none.
    static int EquipmentNumber(const std::string& text);

    long OnChildNotify(const NotifyHeader& header, void* record) override;

    bool event(QEvent* event) override;

private:
    void AddCommands();
    bool HasTable() const;

    CQueryDoc* m_pDoc;
    QWidget* m_pFrame;
    CTableEditWnd* m_pEditWnd;  // the table view's window
    std::unique_ptr<Tessilon::FindInTable> m_pFind;
    // The widths of the result texts measured for the columns' least
    // widths, kept between runs: a query run again mostly shows them again.
    std::unique_ptr<ZelkorTable::TextWidthMemo> m_pFitWidths;
};

}  // namespace Kestrune
