// Commands 40389 and 40391 over the demo task's tables: every table into
// one workbook, and the workbook back into the tables.

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/tests/DesktopProgramSupport.h"
#include "report/ui/TableBrackmere.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// Finds a table by its ID and returns null if there is none. The pointer still belongs to the
// document.
CTable* TableOf(CQuorbinDoc& doc, const char* id)
{
    for (CTable* table : doc.GetTables())
        if (table->GetTableID() == id)
            return table;
    return nullptr;
}

// Exports with 40389, reads the workbook back independently of the document, then empties the cell
// and imports with 40391. Checking the file in between tells an export error from an import error.
TEST(TaskExcelCommands, TheTablesGoIntoOneWorkbookAndComeBack)
{
    DocTest::DemoFolder demo;
    UiQtTest::DesktopPrograms programs(demo.File("desktop"));
    programs.Register(UiQtTest::DesktopPrograms::kWorkbook);
    RecordingMessageSink messages;
    RecordingFileDialog dialogs;
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    CTable* balance = TableOf(doc, "T01");
    ASSERT_NE(balance, nullptr);
    balance->SetCellValue(1, 2, "123.45");

    const std::string path = demo.File("tables.xlsx");
    dialogs.Answer(path);
    // No to the closing question, so the workbook is not opened.
    messages.Answer(IDNO);
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40389));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"导出Excel文件完毕!是否用Microsoft Excel打开该文件"});

    std::vector<CTable*> sheets;
    auto* manager = new ZelkorTable::StyleManager;
    // The test holds its own reference and gives it up only after the sheets read with this
    // manager are deleted.
    manager->AddRef();
    ASSERT_EQ(Report::CTableBrackmere().OpenExcelFile(sheets, path.c_str(), manager), 1);
    std::vector<std::string> names;
    for (CTable* sheet : sheets)
        names.push_back(sheet->GetTableName());
    EXPECT_EQ(names, (std::vector<std::string>{"封面", "资产负债表", "利润表", "职工明细表"}));
    // Stops here on a wrong count, because the lines below index sheets[1], the second name in the
    // list and the sheet of T01.
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[1]->GetCell(1, 2).GetText(), "123.45");
    EXPECT_EQ(sheets[1]->GetCell(1, 0).GetText(), "货币资金");
    // The tables made by OpenExcelFile are the caller's to delete.
    for (CTable* sheet : sheets)
        delete sheet;
    manager->Release();

    // The value and the modified flag are both cleared first, so that 123.45 and a set flag can
    // only come from the import.
    balance->SetCellValue(1, 2, "");
    balance->SetTableDataModified(false);
    dialogs.Answer(path);
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40391));
    EXPECT_EQ(balance->GetCellValue(1, 2), "123.45");
    EXPECT_EQ(balance->GetCellValue(1, 0), "货币资金");  // a label cell takes nothing, keeps its own
    EXPECT_TRUE(balance->GetTableDataModified());
    EXPECT_EQ(dialogs.Requests().back().filter, "电子表格文件(*.xlsx)|*.xlsx||");
}

}  // namespace
