// The sort-cell dialog: only a stored cell is taken, with its DBF field and
// the direction; the grids' display modes come back when it goes.

#include <QDialog>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/units/views/DlgUnitTreeSort.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

TEST(DlgUnitTreeSort, TakesOnlyAStoredCellWithItsFieldAndDirection)
{
    DocTest::EnsureApplication();
    CTable table(new ZelkorTable::StyleManager(), "A", "封面");
    table.OnNewTable(2, 2, 0, 0);
    table.GetCell(0, 0).SetText("单位名称");
    table.GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, false);
    table.GetCell(0, 1).SetName("DWMC");
    table.CreateRefTable();
    const std::string field = table.GetCellDBFieldName(0, 1);
    ASSERT_FALSE(field.empty());

    const int display = CCell::m_nDispContent;
    const int draw = CCell::m_nDrawMode;
    {
        CDlgUnitTreeSort dialog;
        EXPECT_EQ(CCell::m_nDispContent, 1);
        EXPECT_EQ(CCell::m_nDrawMode, 1);
        dialog.m_pTable = &table;
        RecordingMessageSink sink;
        const struct {
            CPoint focus;  // column, row
            bool descending;
            std::vector<std::string> messages;
            const char* field;
            int ascend;
        } cases[] = {
            {{0, 0}, false, {"该单元格无效，请重新选取!"}, "", 1},  // a caption
            {{5, 9}, false, {"该单元格无效，请重新选取!"}, "", 1},  // outside the table
            {{1, 0}, false, {}, field.c_str(), 1},
            {{1, 0}, true, {}, field.c_str(), 0},
        };
        for (const auto& c : cases) {
            sink.Clear();
            dialog.m_strFieldName.clear();
            dialog.m_nAscend = 1;
            table.m_FocusCell = c.focus;
            dialog.GetSafeHwnd()->findChild<QRadioButton*>(c.descending ? "1499" : "1498")->setChecked(true);
            dialog.OnOK();
            EXPECT_EQ(sink.Texts(), c.messages) << c.focus.x << "," << c.focus.y;
            EXPECT_EQ(dialog.m_strFieldName, c.field);
            EXPECT_EQ(dialog.m_nAscend, c.ascend);
        }
    }
    EXPECT_EQ(CCell::m_nDispContent, display);
    EXPECT_EQ(CCell::m_nDrawMode, draw);
}
