/*
 * Tests the choice of a code dictionary together with its unit code prefix. The first test runs
 * without the settings file and expects an immediate cancel. The second writes that file, makes a
 * cover cell use dictionary "7", then walks through the refusals before confirming. At the end it
 * reads the file again to see that the new prefix was stored.
 */
#include <filesystem>

#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/SelectCodeDictDlg.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Diction.h"
#include "table/DictionImpl.h"
#include "table/Table.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::Type;
using DbMaintTest::WhenModal;

TEST(SelectCodeDictDialog, WithoutItsSettingsFileItSaysSoAndCancels)
{
    UnitsTest::DemoDocument demo;
    CSelectCodeDictDlg dialog(&demo.doc);
    // No script is queued, because the dialog must return by itself without waiting for input.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(demo.sink.Texts(), (std::vector<std::string>{
                                     "当前执行目录下不存文件\"codedictsum.properties\"!，请确认无误后，再运行该功能!"}));
    EXPECT_EQ(dialog.m_nDictNumber, -1);
}

TEST(SelectCodeDictDialog, ThePrefixMustHaveTheWidthAndIsStoredPerDictionary)
{
    UnitsTest::DemoDocument demo;
    const std::string file = (std::filesystem::path(demo.doc.GetTaskDir()) / "codedictsum.properties").string();
    // Prefixes must be two characters wide, and dictionary 7 starts with "88".
    ZkTest::WriteFile(file, "codedictnum.prefix.width=2\r\ncodedictnum.7.prefix=88\r\n");
    // A cover cell coded by the dictionary "7".
    auto* trades = new ZelkorTable::DictionImpl("7", "行业");
    trades->AddDictItem("01", "工业");
    demo.doc.GetDictionFactory()->AddDiction(trades);
    CTable* cover = demo.doc.GetCoverTable();
    // Marks the cover cell as dictionary input before naming its dictionary; the assertion below
    // confirms the setup, since the list is expected to offer this dictionary.
    Properties coded;
    coded.SetString(ZelkorTable::CommandCellsProperty::PROP_inputControl, "2");
    coded.SetString(ZelkorTable::CommandCellsProperty::PROP_dictItem, "1");
    cover->Execute(new ZelkorTable::CommandCellsProperty(cover, CRect(1, 1, 1, 1), coded, nullptr));
    cover->GetCell(1, 1).SetDictName("7");
    ASSERT_TRUE(cover->GetCell(1, 1).IsDictionInputType());
    CSelectCodeDictDlg dialog(&demo.doc);
    std::string names, shownPrefix;
    int rows = -1;
    std::string cut;
    WhenModal([&](QWidget* w) {
        auto* list = Find<QTreeWidget>(w, "1459");
        rows = list->topLevelItemCount();
        if (rows > 0)
            names = (list->topLevelItem(0)->text(0) + " " + list->topLevelItem(0)->text(1)).toStdString();
        // "9" is too short and gives the width message. "91" fits, but no row is chosen yet, which
        // gives the second message.
        Type(w, "1472", "9");
        Click(w, "1");
        Type(w, "1472", "91");
        Click(w, "1");
        if (rows > 0) {
            list->setCurrentItem(list->topLevelItem(0));
            // setCurrentItem does not emit itemClicked, so the click is signalled by hand. It is
            // expected to replace the typed "91" with the stored "88".
            emit list->itemClicked(list->topLevelItem(0), 0);
        }
        auto* prefix = Find<QLineEdit>(w, "1472");
        shownPrefix = prefix->text().toStdString();
        // setText does not emit textEdited, so the signal is sent by hand. The leading spaces go,
        // and two bytes leave room for one Chinese character.
        prefix->setText(QStringLiteral("  中文"));
        emit prefix->textEdited(prefix->text());
        cut = prefix->text().toStdString();
        prefix->setText(QStringLiteral("91"));
        // With an empty list OK would be refused and the window would stay open, so Cancel ends
        // the script instead.
        Click(w, rows > 0 ? "1" : "2");
    });
    const int result = dialog.DoModal();
    EXPECT_EQ(demo.sink.Texts()[0], "用于系统生成的单位代码前缀必须为2位有效的字符!");
    EXPECT_EQ(demo.sink.Texts()[1], "必须选择一个选项!");
    // Two bytes never cut a character in half.
    EXPECT_EQ(cut, "中");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(names, "7 行业");
    EXPECT_EQ(shownPrefix, "88");
    if (rows > 0) {
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_nDictNumber, 7);
        // A fresh Config reads the file itself, which shows that "91" replaced "88" there and not
        // just in the dialog.
        Config stored;
        stored.Attach(file.c_str());
        EXPECT_EQ(stored.GetString("codedictnum." + std::to_string(dialog.m_nDictNumber) + ".prefix", ""), "91");
    }
}
