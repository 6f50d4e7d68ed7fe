#pragma once

// Tables like the demo task's balance sheet and income statement, for the
// formula generator and the indicator selector, and the user's hands on
// their grid windows.
//
// T01 "资产负债表", 6 x 3: row 1 captions; column A stored numbers A2 to A6
// (A5 "营业收入"), column B captions with B2:B3 merged, column C stored
// numbers named QM2 to QM6 with C4:C5 merged (C5 covered) and C6 a code
// cell of dictionary "HY". T02 "利润表", 4 x 2: captions in column A,
// stored numbers B2 to B4 described. Dictionary "HY" of codes 4 long:
// 0100 工业 (0101 制造业), 0200 农业.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "platform/types/Geometry.h"
#include "table/Cell.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace ReportTest {

inline void DesignStyle(CTable& table, int row, int col, const char* type, const char* input = "0")
{
    Properties bag;
    bag.SetString("a", type);
    bag.SetString("l", input);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

inline void DesignCaption(CTable& table, int row, int col, const char* text)
{
    CCell& cell = table.GetCell(row, col);
    cell.SetText(text);
    cell.SetAttribute(CCell::ATTR_STORE, false);
}

inline void DesignStored(CTable& table, int row, int col, const char* name = "", const char* description = "")
{
    DesignStyle(table, row, col, "numeric");
    CCell& cell = table.GetCell(row, col);
    cell.SetAttribute(CCell::ATTR_STORE, true);
    cell.SetName(name);
    cell.SetDescription(description);
    cell.SetText("123");  // data that Init clears
}

struct DesignTables {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    std::unique_ptr<CTable> t01;
    std::unique_ptr<CTable> t02;
    ZelkorTable::DictionFactoryImpl dictions;
    std::vector<CTable*> list;

    // Any other number of columns gives T01 only its captions.
    explicit DesignTables(int t01Columns = 3)
    {
        styles->AddRef();
        t01 = std::make_unique<CTable>(styles, "T01", "资产负债表");
        t01->OnNewTable(6, t01Columns, 0, 0);
        const char* heads[] = {"年初数", "项目", "期末数"};
        const char* items[] = {"货币资金", "应收账款", "存货", "营业收入", "合计"};
        for (int c = 0; c < 3 && c < t01Columns; ++c)
            DesignCaption(*t01, 0, c, heads[c]);
        if (t01Columns == 3) {
            for (int r = 1; r <= 5; ++r) {
                DesignStored(*t01, r, 0, "", r == 4 ? "营业收入" : "");
                DesignCaption(*t01, r, 1, items[r - 1]);
                DesignStored(*t01, r, 2, ("QM" + std::to_string(r + 1)).c_str());
            }
            t01->CreateMergedArea(CRect(1, 1, 1, 2));
            t01->CreateMergedArea(CRect(2, 3, 2, 4));
            DesignStyle(*t01, 5, 2, "text", "2");
            t01->GetCell(5, 2).SetDictName("HY");
            t01->GetCell(5, 2).SetName("HYDM");
        }

        t02 = std::make_unique<CTable>(styles, "T02", "利润表");
        t02->OnNewTable(4, 2, 0, 0);
        DesignCaption(*t02, 0, 0, "项目");
        DesignCaption(*t02, 0, 1, "本期数");
        const char* lines[] = {"营业收入", "营业成本", "利润总额"};
        for (int r = 1; r <= 3; ++r) {
            DesignCaption(*t02, r, 0, lines[r - 1]);
            DesignStored(*t02, r, 1, "", lines[r - 1]);
        }

        auto* hy = new ZelkorTable::DictionImpl("HY", "行业");
        hy->SetLevels({2, 4});
        hy->SetLength(4);
        hy->AddDictItem("0100", "工业");
        hy->AddDictItem("0101", "制造业");
        hy->AddDictItem("0200", "农业");
        dictions.AddDiction(hy);
        list = {t01.get(), t02.get()};
    }
    ~DesignTables()
    {
        t01.reset();
        t02.reset();
        styles->Release();
    }
    DesignTables(const DesignTables&) = delete;
    DesignTables& operator=(const DesignTables&) = delete;
};

// Runs the action on the modal dialog of that resource ID once its loop
// runs (a dialog opened from another one included).
inline void WhenDialogModal(const char* id, std::function<void(QDialog*)> action)
{
    QTimer::singleShot(0, [id, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QString::fromLatin1(id)) {
            WhenDialogModal(id, action);
            return;
        }
        action(dialog);
    });
}

// The device point in the middle of a cell of the grid's table.
inline QPoint DesignCellCentre(const CTableWnd& grid, int row, int col)
{
    const CRect box = grid.GetTable()->GetRectOnBox(CPoint(col, row));
    const CPoint p = grid.PtToScreen(CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    return QPoint(p.x, p.y);
}

inline void ClickDesignCell(CTableWnd& grid, int row, int col)
{
    QTest::mouseClick(grid.GetWindow(), Qt::LeftButton, Qt::NoModifier, DesignCellCentre(grid, row, col));
}

// A double click as the platform gives it: a click, then the double click.
inline void DoubleClickDesignCell(CTableWnd& grid, int row, int col)
{
    const QPoint at = DesignCellCentre(grid, row, col);
    QTest::mouseClick(grid.GetWindow(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid.GetWindow(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace ReportTest
