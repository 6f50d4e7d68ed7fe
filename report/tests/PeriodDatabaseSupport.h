/*
 * Builds in memory the two tables and the database object that the period tests share. The
 * constructor styles and names the cells, and the tests then pass the table list and the period to
 * the database. Creating and opening the files is left to each test, so a test can alter cells
 * first and see how the layout responds.
 */
#pragma once

// A small task of the period-database tests: the cover table FM (key cells
// of widths 4 and 2) and the table T1 with float templates at logical rows
// 7 and 12, over a temporary task folder and the period 200503.

#include <memory>
#include <vector>

#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tests/TestSupport.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace ReportTest {

// Hands the cell's current style and the given keys to the table's own style manager, then puts
// the resulting style on the cell.
inline void SetCellStyle(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// Members are destroyed in reverse order: the database goes first, then the tables, and the
// temporary folder last.
struct PeriodTask {
    TempDir dir;
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::unique_ptr<CTable> t1 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    CMonthTaskTime period{2005, 3, 1, 1, 1, 1};
    // Borrowed pointers; the two unique_ptr members above own the tables.
    std::vector<CTable*> tables;
    std::unique_ptr<CFhDBFDatabase> db;

    PeriodTask()
    {
        cover->OnNewTable(1, 3, 0, 0);
        cover->SetAttribute(0x1, true);
        // Key order: the second cell first.
        SetCellStyle(*cover, 0, 0, {{"a", "text"}, {"b", "2"}});
        SetCellStyle(*cover, 0, 1, {{"a", "text"}, {"b", "4"}});
        // Wider than the field it produces: the layout test expects NAME as C 254.
        SetCellStyle(*cover, 0, 2, {{"a", "text"}, {"b", "300"}});
        cover->GetCell(0, 0).SetName("KB");
        cover->GetCell(0, 1).SetName("KA");
        cover->GetCell(0, 2).SetName("NAME");
        for (int c = 0; c < 2; ++c)
            cover->GetCell(0, c).SetAttribute(CCell::ATTR_KEY, true);
        // The key widths add up to 4 + 2 = 6, the length of P_MAINCODE.
        cover->GetCell(0, 0).SetKeyOrder(2);
        cover->GetCell(0, 1).SetKeyOrder(1);

        t1->OnNewTable(13, 3, 0, 0);
        // Rows count from zero here, so 6 and 11 become T1_Float7 and T1_Float12.
        t1->SetFloatTemplateRow(6, true);
        t1->SetFloatTemplateRow(11, true);
        SetCellStyle(*t1, 0, 0, {{"a", "text"}, {"b", "10"}});
        SetCellStyle(*t1, 0, 1, {{"a", "date"}});
        SetCellStyle(*t1, 0, 2, {{"d", "2"}});
        t1->GetCell(0, 2).SetAttribute(CCell::ATTR_CONVERT, true);
        SetCellStyle(*t1, 2, 0, {{"a", "text"}, {"g", "true"}});  // variable text
        SetCellStyle(*t1, 6, 0, {{"a", "text"}, {"b", "20"}});
        SetCellStyle(*t1, 6, 1, {{"d", "0"}});
        t1->GetCell(6, 2).SetAttribute(0x10000, true);  // the row-number cell
        tables = {cover.get(), t1.get()};
        db = std::make_unique<CFhDBFDatabase>(dir.path.string().c_str(), "DB");
    }

    // Spelled out by hand to match the period member; change both together.
    std::string Period() const { return dir / "DB/200503"; }
};

}  // namespace ReportTest
