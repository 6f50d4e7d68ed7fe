// The short-code editor over a lookup table of the fixture's database:
// searching as the user types, the list's columns, picking into the cell
// and its linked cell, adding codes, and settings or names that are bad.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/grid/AutoCompleteEdit.h"
#include "asset/commonlib/grid/AutoListCtrl.h"
#include "asset/commonlib/grid/PopUpEditListCtrl.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/editor/tests/EditorTestSupport.h"

namespace {

using namespace Tessilon;

// sendEvent delivers the key before it returns, so checks can follow at once, and the event may
// live on the stack.
void AutoKey(QWidget* to, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
}

// Qt's codes for letters are those of the capitals, so 'x' is sent as key 'X' with the text "x";
// other characters use their own code, as '%' does. Works byte by byte and so takes ASCII only.
void AutoType(QWidget* to, const char* text)
{
    for (const char* c = text; *c; ++c)
        AutoKey(to, *c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c, QString(QChar(*c)));
}

// Cell (0,0) looks up codes in jm_sbmc and is linked to cell (1,0), named bz; cell (0,1) looks up
// jm3, which has no rows. The editor reports to a recording parent and listener, where tests read
// what reached the grid.
class AutoCompleteTest : public TessilonDbTest::DatabaseTest {
protected:
    void SetUp() override
    {
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc, so these must outlive the application made
            // here.
            static int argc = 1;
            static char name[] = "tessilon_database_tests";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
        }
        DatabaseTest::SetUp();
        // UNIQUE on jianma is what makes the server refuse a code that is already there, which the
        // adding test relies on.
        Run("CREATE TABLE jm_sbmc (ID INT AUTO_INCREMENT PRIMARY KEY, jianma VARCHAR(20) UNIQUE, "
            "hanyi VARCHAR(50) CHARACTER SET gbk, cyjf VARCHAR(20))");
        Run("CREATE TABLE jm3 (ID INT, jianma VARCHAR(20), hanyi VARCHAR(50))");
        std::string rows = "INSERT INTO jm_sbmc (jianma, hanyi, cyjf) VALUES ";
        // XD100 to XD150: 51 codes with one prefix, one more than the list shows. With the two
        // added below the table has 53 rows.
        for (int i = 0; i < 51; ++i)
            rows += (i ? "," : "") + std::string("('XD") + std::to_string(100 + i) + "', '心电" + std::to_string(i) +
                    "', 'C" + std::to_string(i) + "')";
        rows += ", ('JGDYJ', '激光打印机', 'PRN'), ('JHC', '救护车', 'CAR')";
        Run(rows);
        // The keys are in capitals while the cells are named in small letters. EQUIP_MAIN_SBMC0=bz
        // ties the list's third column, filled from cyjf, to the cell bz; its NAME is that
        // column's title.
        WriteSettings("T1.EQUIP_MAIN_SBMC=jm_sbmc\r\n"
                      "T1.EQUIP_MAIN_SBMC.HSNUM=1\r\n"
                      "T1.EQUIP_MAIN_SBMC.NAME=设备名称\r\n"
                      "EQUIP_MAIN_SBMC0=bz\r\n"
                      "EQUIP_MAIN_SBMC0.NAME=常用\r\n"
                      "T1.OTHER=jm3\r\n");
        table = EditorTest::MakeTable(2, 2);
        table->GetCell(0, 0).SetName("equip_main_sbmc");
        table->GetCell(0, 1).SetName("other");
        table->GetCell(1, 0).SetName("bz");
        table->GetCell(1, 0).SetAttribute(CCell::ATTR_STORE, true);
        ASSERT_TRUE(editor.CreateEditor(&grid, 10));
        editor.SetSettingsFolder(folder.path.string());
        editor.AddCellEditorListener(&listener);
    }
    void TearDown() override
    {
        DatabaseTest::TearDown();
    }

    // The settings file is in GBK, so the UTF-8 text of this source is converted before it is
    // written.
    void WriteSettings(const std::string& utf8) { ZkTest::WriteFile(folder / "autolist.properties", Text::Utf8ToGbk(utf8)); }
    // Sets the cell's value first, then opens the editor on row 0. Null when the cell gets no
    // editor, as when the settings file is gone.
    QLineEdit* Start(int col, const char* value = "")
    {
        table->SetCellValue(0, col, value);
        return qobject_cast<QLineEdit*>(editor.ActiveEditor(table.get(), 0, col, CRect(10, 10, 150, 30)));
    }
    CAutoListCtrl& List() { return editor.GetDropDown()->GetList(); }
    QWidget* Drop() { return editor.GetDropDown()->GetWindow(); }
    // Finds a control of the drop-down by object name: "3" is the name edit and "4" the button
    // that adds an entry. Null when name or type does not fit.
    template <typename T>
    T* Child(const char* id)
    {
        return Drop()->findChild<T*>(QString::fromLatin1(id));
    }

    // Declared first and so destroyed last, after the editor, the table and the recording parent.
    std::unique_ptr<QApplication> app;
    ZkTest::TempDir folder;
    std::unique_ptr<CTable> table;
    EditorTest::RecordingParent grid;
    EditorTest::RecordingListener listener;
    CAutoCompleteEdit editor;
};

TEST_F(AutoCompleteTest, TypingListsAtMostFiftyMatchesWithTheFirstSelected)
{
    QLineEdit* edit = Start(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(editor.GetLookupTable(), "jm_sbmc");
    EXPECT_EQ(List().GetColumnCount(), 3);
    EXPECT_EQ(List().GetColumnTitle(1), "设备名称");
    EXPECT_EQ(List().GetColumnTitle(2), "常用");
    EXPECT_FALSE(Drop()->isVisible());

    AutoType(edit, "xd");
    ASSERT_TRUE(Drop()->isVisible());
    EXPECT_EQ(List().GetItemCount(), 50) << "the 51st match is not shown";
    EXPECT_EQ(List().GetSelectedRow(), 0);
    EXPECT_EQ(List().GetItemText(0, 0), "XD100");
    EXPECT_EQ(List().GetItemText(0, 1), "心电0");
    EXPECT_EQ(Drop()->width(), 254);
    EXPECT_EQ(Drop()->height(), 200);
    EXPECT_EQ(editor.GetDropDown()->GetCode(), "XD");

    // Deleting the whole text searches nothing: the rows stay.
    edit->clear();
    EXPECT_EQ(List().GetItemCount(), 50);

    // A typed "%" is a wildcard of the prefix; a quote is only a quote.
    AutoType(edit, "%C");
    // The search adds its own wildcard at the end, so "%C" finds codes with a C anywhere. Only JHC
    // has one; the C values of cyjf do not count, as jianma is the column searched.
    EXPECT_EQ(List().GetItemText(0, 0), "JHC");
    edit->clear();
    AutoType(edit, "'");
    // A search that finds nothing empties the list, unlike an empty text, which leaves the rows.
    EXPECT_EQ(List().GetItemCount(), 0);

    // F8 in the equipment-name cell searches the second column.
    edit->clear();
    AutoKey(edit, Qt::Key_F8);
    EXPECT_EQ(editor.GetSearchColumn(), "cyjf");
    // "pr" fits only PRN in cyjf and no code in jianma, so the single row proves that the column
    // was switched.
    AutoType(edit, "pr");
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 1), "激光打印机");
    AutoKey(edit, Qt::Key_F7);
    EXPECT_EQ(editor.GetSearchColumn(), "jianma");
    editor.CancelCellEditing();

    // Elsewhere F8 changes nothing; a 3-column lookup makes the list 254 wide.
    edit = Start(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(editor.GetDropDown()->GetListWidth(), 254);
    EXPECT_EQ(List().GetColumnCount(), 2);
    AutoKey(edit, Qt::Key_F8);
    EXPECT_EQ(editor.GetSearchColumn(), "jianma");
    editor.CancelCellEditing();
}

TEST_F(AutoCompleteTest, PicksFillLinkedCellsWhenEmptyOrOnF9)
{
    // The linked cell is filled beforehand: a pick with Enter must leave it alone, while the later
    // pick with F9 replaces it.
    table->SetCellValue(1, 0, "旧值");
    QLineEdit* edit = Start(0);
    AutoType(edit, "jg");
    ASSERT_EQ(List().GetItemCount(), 1);
    // Down hands over from the edit to the list, so the next key goes to the list's window.
    AutoKey(edit, Qt::Key_Down);
    QWidget* list = List().GetWindow();
    AutoKey(list, Qt::Key_Return);
    EXPECT_FALSE(Drop()->isVisible());
    EXPECT_EQ(edit->text(), "激光打印机");
    EXPECT_EQ(table->GetCellValue(1, 0), "旧值") << "a filled linked cell keeps its value";

    AutoType(edit, "");
    // Setting the text searches just as typing does; "JH" leaves only JHC.
    edit->setText("JH");
    ASSERT_TRUE(Drop()->isVisible());
    AutoKey(List().GetWindow(), Qt::Key_F9);
    EXPECT_EQ(edit->text(), "救护车");
    EXPECT_EQ(table->GetCellValue(1, 0), "CAR") << "F9 overwrites";

    // Enter in the edit while the list shows: one stop, one Enter to the grid.
    edit->setText("XD");
    ASSERT_TRUE(Drop()->isVisible());
    AutoKey(edit, Qt::Key_Return);
    // The typed text goes to the cell, not the selected row. This is also the only event so far:
    // the two picks above changed the edit's text without ending the edit.
    EXPECT_EQ(listener.events, std::vector<std::string>({"stop:XD"}));
    EXPECT_EQ(grid.keys, std::vector<int>({Qt::Key_Return}));
    EXPECT_FALSE(Drop()->isVisible());

    // Enter in the name edit copies the name, not the code.
    edit = Start(0);
    edit->setText("ZZ");
    editor.GetDropDown()->SetName("新名称");
    AutoKey(Child<QLineEdit>("3"), Qt::Key_Return);
    EXPECT_EQ(edit->text(), "新名称");
    EXPECT_FALSE(Drop()->isVisible());
}

TEST_F(AutoCompleteTest, AddingListsOnlyWhatTheServerTook)
{
    QLineEdit* edit = Start(0);
    AutoType(edit, "xd");
    RecordingMessageSink messages;
    CPopUpEditListCtrl& drop = *editor.GetDropDown();
    // The code is checked before the name, and both before the server is asked, so each empty
    // field gives one message.
    drop.SetCode("");
    AutoKey(Child<QPushButton>("4"), Qt::Key_Return);
    drop.SetCode("NEW");
    drop.SetName("");
    drop.AddEntry();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, "请输入简码");
    EXPECT_EQ(messages.Messages()[1].text, "请输入名称");

    // XD100 exists, so the insert fails on the unique key. The server's own text is shown and the
    // list stays as it was.
    drop.SetCode("XD100");
    drop.SetName("重复");
    drop.AddEntry();
    ASSERT_EQ(messages.Messages().size(), 3u);
    EXPECT_NE(messages.Messages()[2].text.find("Duplicate"), std::string::npos) << messages.Messages()[2].text;
    EXPECT_EQ(List().GetItemCount(), 50) << "nothing listed after a refused insert";

    drop.SetCode("XDTJ");
    drop.SetName("心电图机");
    drop.AddEntry();
    EXPECT_EQ(messages.Messages().size(), 3u);
    // The limit of 50 holds for searches only: the new entry is appended as row 50, counted from
    // 0, and selected.
    ASSERT_EQ(List().GetItemCount(), 51);
    EXPECT_EQ(List().GetSelectedRow(), 50);
    EXPECT_EQ(List().GetItemText(50, 1), "心电图机");
    EXPECT_EQ(Scalar("select hanyi from jm_sbmc where jianma = 'XDTJ'"), "心电图机");
}

TEST_F(AutoCompleteTest, BadSettingsAndTableNamesFindNothing)
{
    // A backtick inside the name, a second statement after it, and a table that does not exist.
    // The editor still opens for each, with no columns and no rows.
    const char* lookups[] = {"a`b", "x; drop table jm_sbmc", "nosuch"};
    for (const char* lookup : lookups) {
        // The settings are read again when an editor opens, so rewriting the file between two
        // starts is enough.
        WriteSettings(std::string("T1.EQUIP_MAIN_SBMC=") + lookup + "\r\n");
        QLineEdit* edit = Start(0);
        ASSERT_NE(edit, nullptr) << lookup;
        EXPECT_EQ(List().GetColumnCount(), 0) << lookup;
        AutoType(edit, "x");
        EXPECT_EQ(List().GetItemCount(), 0) << lookup;
        editor.CancelCellEditing();
    }
    // 51 XD codes and two others: the table is still there with all its rows.
    EXPECT_EQ(Scalar("select count(*) from jm_sbmc"), "53");

    // A damaged file: whatever it says, no crash; no key, no editor.
    std::string damaged = "T1.EQUIP_MAIN_SBMC\xff\xfe=\x81\r\n\\\r\n=jm_sbmc\x00\x01";
    // Start may give an editor or null for such a file; the test accepts both and needs only that
    // the calls return.
    ZkTest::WriteFile(folder / "autolist.properties", damaged);
    (void)Start(0);
    editor.CancelCellEditing();
    std::remove((folder / "autolist.properties").c_str());
    EXPECT_EQ(Start(0), nullptr);

    // 10,000 typed characters are one search.
    WriteSettings("T1.EQUIP_MAIN_SBMC=jm_sbmc\r\n");
    QLineEdit* edit = Start(0);
    ASSERT_NE(edit, nullptr);
    // One setText is one change of the text and so one search. jianma holds at most 20 characters,
    // so nothing can match.
    edit->setText(QString(10000, QChar('X')));
    EXPECT_EQ(List().GetItemCount(), 0);
}

}  // namespace
