/*
 * Drives the TB conversion dialog on a demo task and checks what it lists, what OK hands over in
 * m_choice and what it writes to tbconfig.properties. RunScripted clears the static runner, queues
 * a script and lets DoModal show the window for the script to fill and click; the cases that need
 * no look at the window set the runner to PressOk instead. Runner and unit chooser are static, so
 * a value set in one test stays in force until it is changed. The demo collects the messages,
 * which tell why OK was refused.
 */
#include "client/exchange/tb/DlgToTB.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

#include "client/exchange/tb/tests/TbTestSupport.h"
#include "platform/text/Text.h"

namespace fs = std::filesystem;
using TbTest::TbDemo;

namespace {

// Joins the first two columns with a blank, as in "13000 第三分公司". A list that is not found gives no
// rows, so the comparison fails instead of the test crashing.
std::vector<std::string> Rows(QDialog* dialog, const char* id)
{
    std::vector<std::string> rows;
    auto* list = dialog->findChild<QTreeWidget*>(id);
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        rows.push_back(list->topLevelItem(i)->text(0).toStdString() + " " + list->topLevelItem(i)->text(1).toStdString());
    return rows;
}

// Runs the dialog through its window: the script gets the dialog while it
// is shown.
int RunScripted(CDlgToTB& dialog, const std::function<void(QDialog*)>& script)
{
    // The runner is static and may still be set from elsewhere; it must be null for the dialog to
    // run its own window.
    CDlgToTB::s_pRunner = nullptr;
    // Queued before DoModal because that call returns only once the window is closed; the zero
    // timer fires from the event loop it runs.
    QTimer::singleShot(0, [&] {
        QDialog* window = dialog.GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        script(window);
        // When OK was refused the window is still open. Rejecting it lets DoModal return, with
        // IDCANCEL, where the test would otherwise hang.
        if (window->isVisible())
            window->reject();
    });
    return dialog.DoModal();
}

}  // namespace

TEST(TbDialog, OpensWithTheSettingsAndOkRewritesThemWithOnlyItsKeys)
{
    TbDemo demo;
    // The key "other" is unknown to the dialog and must be gone after OK, while zvmodulus and
    // zvtotb must survive the rewrite.
    demo.Set("tbconfig.properties", "other", "gone");
    demo.Set("tbconfig.properties", "zvmodulus", "0.5");
    demo.Set("tbconfig.properties", "zvtotb", "卸出TB");
    CDlgToTB dialog;
    dialog.m_pDocument = &demo.doc;
    const int result = RunScripted(dialog, [&](QDialog* window) {
        EXPECT_EQ(window->windowTitle().toStdString(), "转换TB数据");
        EXPECT_EQ(Rows(window, "1461"), (std::vector<std::string>{"A 资产负债表", "B 利润表"}));
        EXPECT_EQ(Rows(window, "1463"),
                  (std::vector<std::string>{"11000 第一分公司", "12000 第二分公司", "13000 第三分公司"}));
        EXPECT_EQ(window->findChild<QLineEdit*>("1257")->text().toStdString(), demo.out.path.string());
        // The slash is added on purpose: both m_choice.savePath and the saved path must come back
        // without it.
        window->findChild<QLineEdit*>("1257")->setText(QString::fromStdString(demo.out.path.string() + "/"));
        // Widgets are found by their control id as object name; "1" is the value of IDOK.
        QTest::mouseClick(window->findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    EXPECT_EQ(result, IDOK);
    // Keys and codes run in parallel: key 110000 at index 0 belongs to code 11000 at index 0.
    EXPECT_EQ(dialog.m_choice.unitKeys, (std::vector<std::string>{"110000", "120000", "130000"}));
    EXPECT_EQ(dialog.m_choice.unitCodes, (std::vector<std::string>{"11000", "12000", "13000"}));
    EXPECT_EQ(dialog.m_choice.tableIDs, (std::vector<std::string>{"T01", "T02"}));
    EXPECT_EQ(dialog.m_choice.tbLetters, (std::vector<std::string>{"A", "B"}));
    EXPECT_FLOAT_EQ(dialog.m_choice.modulus, 0.5f);
    EXPECT_EQ(dialog.m_choice.savePath, demo.out.path.string());
    // A fresh Config reads the file from disk, so the checks see what was really written. The
    // default "none" shows that the key is absent.
    Config saved;
    saved.Attach(demo.folder.File("tbconfig.properties").c_str());
    EXPECT_EQ(saved.GetString("other", "none"), "none");
    EXPECT_EQ(saved.GetString("zvtotb", ""), "卸出TB");
    EXPECT_EQ(saved.GetString("zvmodulus", ""), "0.5");
    EXPECT_EQ(saved.GetString("unit2.name", ""), "第二分公司");
    EXPECT_EQ(saved.GetString("path", ""), demo.out.path.string());
}

TEST(TbDialog, OkRefusesWhatCannotBeConvertedAndCancelKeepsTheFile)
{
    TbDemo demo;
    // This path exists but is no directory, so a mere test for existence would wrongly accept it.
    ZkTest::WriteFile(demo.out.File("file"), "x");
    const struct {
        std::string path;
        const char* message;
    } paths[] = {{demo.out.File("file"), "请指定一个已经存在的目录"},
                 {demo.out.File("missing"), "请指定一个已经存在的目录"},
                 {"", "请指定一个已经存在的目录"}};
    // Kept byte for byte: a refused OK followed by a cancel must not rewrite the file at all.
    const std::string before = ZkTest::ReadFile(demo.folder.File("tbconfig.properties"));
    for (const auto& c : paths) {
        demo.messages.Clear();
        CDlgToTB dialog;
        dialog.m_pDocument = &demo.doc;
        EXPECT_EQ(RunScripted(dialog,
                              [&](QDialog* window) {
                                  window->findChild<QLineEdit*>("1257")->setText(QString::fromStdString(c.path));
                                  QTest::mouseClick(window->findChild<QPushButton*>("1"), Qt::LeftButton);
                                  EXPECT_TRUE(window->isVisible());
                              }),
                  IDCANCEL);
        EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{c.message}) << c.path;
    }
    EXPECT_EQ(ZkTest::ReadFile(demo.folder.File("tbconfig.properties")), before);

    // Letters: an empty id is dropped and those after move up; an empty
    // name ends the list. Units: a key that is no plain name is not listed,
    // one the cover lacks is left out at OK.
    ZkTest::WriteFile(demo.folder.File("tbconfig.properties"),
                      Text::Utf8ToGbk("A.name=资产负债表\nA.id=\nB.name=利润表\nB.id=T02\nC.name=\nD.name=x\nD.id=T01\n"
                      "unit1.bm=1\nunit1.name=n\nunit1.id=../x\nunit2.bm=99999\nunit2.name=无\nunit2.id=999990\n"
                      "unit3.bm=13000\nunit3.name=第三分公司\nunit3.id=130000\npath=" +
                          demo.out.path.string() + "\n"));
    demo.messages.Clear();
    CDlgToTB dialog;
    dialog.m_pDocument = &demo.doc;
    EXPECT_EQ(RunScripted(dialog,
                          [&](QDialog* window) {
                              // The list still shows the letter B; the move up to A is seen in the
                              // saved file below, where A.id holds T02. D has a name and an id but
                              // follows the empty C.name, so it is not listed.
                              EXPECT_EQ(Rows(window, "1461"), std::vector<std::string>{"B 利润表"});
                              EXPECT_EQ(Rows(window, "1463"),
                                        (std::vector<std::string>{"99999 无", "13000 第三分公司"}));
                              QTest::mouseClick(window->findChild<QPushButton*>("1"), Qt::LeftButton);
                          }),
              IDOK);
    // Leaving out the unit 999990 at OK is silent.
    EXPECT_TRUE(demo.messages.Texts().empty());
    EXPECT_EQ(dialog.m_choice.unitKeys, std::vector<std::string>{"130000"});
    Config saved;
    saved.Attach(demo.folder.File("tbconfig.properties").c_str());
    EXPECT_EQ(saved.GetString("A.id", ""), "T02");
    EXPECT_EQ(saved.GetString("B.name", ""), "");
    // The units are renumbered on saving: 130000 was unit3 and becomes unit1, so unit2.id is gone.
    EXPECT_EQ(saved.GetString("unit1.id", ""), "130000");
    EXPECT_EQ(saved.GetString("unit2.id", ""), "");

    // A modulus that is no number keeps 1.0 and is written back as it was.
    {
        // The file was rewritten by the dialog above and still holds one table and one unit,
        // enough for OK to succeed.
        demo.Set("tbconfig.properties", "zvmodulus", "abc");
        CDlgToTB odd;
        odd.m_pDocument = &demo.doc;
        CDlgToTB::s_pRunner = &TbTest::PressOk;
        EXPECT_EQ(odd.DoModal(), IDOK);
        EXPECT_FLOAT_EQ(odd.m_choice.modulus, 1.0f);
        Config kept;
        kept.Attach(demo.folder.File("tbconfig.properties").c_str());
        EXPECT_EQ(kept.GetString("zvmodulus", ""), "abc");
    }
    // No tables, no units.
    for (const auto& [text, message] :
         {std::pair<std::string, const char*>{"unit1.bm=1\nunit1.name=n\nunit1.id=110000\n",
                                              "请至少选择一张表进行TB数据转换"},
          {"A.name=a\nA.id=T01\n", "请至少选择一各单位进行TB数据转换"}}) {
        // Replaces the whole file, so the first case has a unit but no table and the second a
        // table but no unit. Neither text sets a path, yet the one message expected is about the
        // missing choice.
        ZkTest::WriteFile(demo.folder.File("tbconfig.properties"), text);
        demo.messages.Clear();
        CDlgToTB empty;
        empty.m_pDocument = &demo.doc;
        CDlgToTB::s_pRunner = &TbTest::PressOk;
        EXPECT_EQ(empty.DoModal(), IDCANCEL);
        EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{message});
    }
}

TEST(TbDialog, TheUnitChoiceListsTheChosenUnitsFromTheCoverTable)
{
    TbDemo demo;
    // The chooser receives the three units of the settings and replaces them. Being a set, it
    // yields 100009 before 130000 whatever the order written here, and the names listed below come
    // from the cover table.
    CDlgToTB::s_pUnitChooser = [](CQuorbinDoc&, std::set<std::string>& units) {
        EXPECT_EQ(units.size(), 3u);
        units = {"130000", "100009"};
        return IDOK;
    };
    CDlgToTB dialog;
    dialog.m_pDocument = &demo.doc;
    dialog.m_nMailMode = 1;
    RunScripted(dialog, [&](QDialog* window) {
        // With the mail mode set, the path edit and the button 1256 are disabled.
        EXPECT_FALSE(window->findChild<QLineEdit*>("1257")->isEnabled());
        EXPECT_FALSE(window->findChild<QPushButton*>("1256")->isEnabled());
        QTest::mouseClick(window->findChild<QPushButton*>("1426"), Qt::LeftButton);
        EXPECT_EQ(Rows(window, "1463"), (std::vector<std::string>{"10000 演示集团", "13000 第三分公司"}));
        QTest::mouseClick(window->findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    // The chooser is static and would otherwise answer for later tests too.
    CDlgToTB::s_pUnitChooser = nullptr;
    EXPECT_EQ(dialog.m_choice.unitKeys, (std::vector<std::string>{"100009", "130000"}));
}
