/*
 * Tests the dialog that asks for the code and name of a sum unit, and the dialog that picks a sum
 * schema from a folder. Each test queues a script with WhenModal, lets DoModal block until the
 * script closes the window, and then compares the copied values and the dialog's members. The
 * schema tests work on real files in a temporary folder that is removed when the test ends.
 */
#include <filesystem>
#include <fstream>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgSelectSumSchema.h"
#include "client/units/dialogs/DlgSum.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::Type;
using DbMaintTest::WhenModal;

namespace fs = std::filesystem;

namespace {

// Offers two existing sum units with six-character keys. The code length is 5 because the last
// character, the kind, is not part of what the user enters.
CDlgSum SumDialog(int mode)
{
    CDlgSum dialog(mode);
    dialog.m_nCodeLength = 5;
    dialog.m_vecCodes = {"999997", "999987"};
    dialog.m_vecNames = {"全部汇总", "旧汇总"};
    return dialog;
}

}  // namespace

TEST(SumDialog, RefusesShortCodesAndEmptyNamesAndKeepsTheDialogOpen)
{
    RecordingMessageSink sink;
    CDlgSum dialog = SumDialog(1);
    std::string caption;
    int maxLength = 0;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        auto* code = Find<QLineEdit>(w, "1425");
        // Seven digits are cut to the five that the code length allows.
        code->setText(QStringLiteral("1234567"));
        maxLength = static_cast<int>(code->text().size());
        // Four characters are one too few, so OK is refused with the length message.
        Type(w, "1425", "1234");
        Click(w, "1");
        // The code is now complete but the name is still empty, so the second OK is refused too.
        // Only the third, after a name is given, closes the dialog.
        Type(w, "1425", "12345");
        Click(w, "1");
        Type(w, "1017", "新汇总");
        // This button is expected to set m_bToSuperior to 1; left alone, as in the next test, it
        // stays 0.
        Click(w, "1044");
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "完全汇总");
    EXPECT_EQ(maxLength, 5);
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].text, "单位代码长度必须为5位。");
    EXPECT_EQ(sink.Messages()[1].text, "请输入汇总单位名称。");
    EXPECT_EQ(dialog.m_strCode, "12345");
    EXPECT_EQ(dialog.m_strName, "新汇总");
    EXPECT_EQ(dialog.m_bToSuperior, 1);
}

TEST(SumDialog, AnExistingRowGivesItsCodeWithoutTheKindCharacter)
{
    RecordingMessageSink sink;
    CDlgSum dialog = SumDialog(0);
    std::string caption, code, name;
    int rows = 0;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        auto* list = Find<QTreeWidget>(w, "1426");
        rows = list->topLevelItemCount();
        // Making a row current fills both fields. The key "999997" loses its last character and
        // appears as "99999".
        list->setCurrentItem(list->topLevelItem(0));
        code = Find<QLineEdit>(w, "1425")->text().toStdString();
        name = Find<QLineEdit>(w, "1017")->text().toStdString();
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "选择汇总");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(code, "99999");
    EXPECT_EQ(name, "全部汇总");
    EXPECT_EQ(dialog.m_strCode, "99999");
    EXPECT_EQ(dialog.m_bToSuperior, 0);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(SumDialog, CancelKeepsTheMembersAndCodesCountGbkBytes)
{
    CDlgSum dialog = SumDialog(1);
    // Four bytes instead of five, so that two Chinese characters fill the field exactly.
    dialog.m_nCodeLength = 4;
    std::string code;
    WhenModal([&](QWidget* w) {
        // Two Chinese characters fill four bytes; a third is refused whole.
        Type(w, "1425", "汇总单");
        code = Find<QLineEdit>(w, "1425")->text().toStdString();
        Type(w, "1017", "名称");
        // Cancel must leave code and name empty although both fields hold text.
        Click(w, "2");
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(code, "汇总");
    EXPECT_EQ(dialog.m_strCode, "");
    EXPECT_EQ(dialog.m_strName, "");
}

namespace {

// Creates the folder on construction and removes it with its contents on destruction. The process
// ID in the name keeps test processes running in parallel apart, but two objects in one process
// would share the folder.
struct SchemaFolder {
    fs::path dir = fs::temp_directory_path() / ("zk_sumschema_" + std::to_string(::getpid()));
    SchemaFolder() { fs::create_directories(dir); }
    ~SchemaFolder() { fs::remove_all(dir); }
    void Write(const char* name, const std::string& utf8)
    {
        // Written as GBK to match the gb2312 declaration in the XML. The temporary stream closes
        // at the end of the statement, so the file is complete before a dialog reads it.
        std::ofstream(dir / name, std::ios::binary) << Text::Utf8ToGbk(utf8);
    }
    static std::string Schema(const char* name)
    {
        return std::string("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<selsum name=\"") + name +
               "\" idprefix=\"1000\">\r\n  <script></script>\r\n"
               "  <node id=\"10001\" name=\"盈利单位\" logicexpr=\"t02.b4 &gt; 0\"/>\r\n</selsum>\r\n";
    }
};

}  // namespace

TEST(SelectSumSchemaDialog, ListsTheSchemasAndHandsOutTheChosenOne)
{
    SchemaFolder folder;
    folder.Write("a.sumschema", SchemaFolder::Schema("按盈亏"));
    folder.Write("b.sumschema", SchemaFolder::Schema("按地区"));
    // This file ends inside the name attribute. It must be left out of the list without stopping
    // the other two from loading, hence the expected size of 2.
    folder.Write("broken.sumschema", "<selsum name=\"坏");
    CDlgSelectSumSchema dialog;
    dialog.m_strFolder = folder.dir.string();
    // The preset path decides which schema is current at first, here the second file.
    dialog.m_strSelectedPath = (folder.dir / "b.sumschema").string();
    QStringList names;
    QString current;
    WhenModal([&](QWidget* w) {
        auto* box = Find<QComboBox>(w, "1411");
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        current = box->currentText();
        // Choosing the other entry shows that the result follows the box and not the preset path.
        box->setCurrentIndex(box->findText(QStringLiteral("按盈亏")));
        Click(w, "1");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(names.contains(QStringLiteral("按盈亏")));
    EXPECT_TRUE(names.contains(QStringLiteral("按地区")));
    EXPECT_EQ(names.size(), 2);
    EXPECT_EQ(current, QStringLiteral("按地区"));
    ASSERT_NE(dialog.m_pSelSchema, nullptr);
    EXPECT_EQ(dialog.m_pSelSchema->GetName(), "按盈亏");
}

TEST(SelectSumSchemaDialog, AFolderWithoutSchemasDisablesOk)
{
    SchemaFolder folder;
    // The folder is not empty, but its only file lacks the schema extension and must not be
    // listed.
    folder.Write("notes.txt", "x");
    CDlgSelectSumSchema dialog;
    dialog.m_strFolder = folder.dir.string();
    bool okEnabled = true;
    int count = -1;
    WhenModal([&](QWidget* w) {
        // With nothing to choose, OK is disabled, so the script has to leave through Cancel and no
        // schema is handed out.
        okEnabled = Find<QPushButton>(w, "1")->isEnabled();
        count = Find<QComboBox>(w, "1411")->count();
        Click(w, "2");
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dialog.m_pSelSchema, nullptr);
}
