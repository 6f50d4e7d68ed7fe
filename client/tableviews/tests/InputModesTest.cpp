// Input modes: the list rule of the keys, the tables of a mode, and the
// dialog that names them by their whole names.

#include <list>

#include <QComboBox>
#include <QDialog>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/document/InputModesManager.h"
#include "client/tableviews/DlgInputModes.h"
#include "client/tableviews/tests/InputEntrySupport.h"

namespace {

using InputEntryTest::Entry;

std::vector<std::string> Names(CInputModesManager& modes)
{
    std::list<std::string> names;
    modes.GetModeNames(names);
    return {names.begin(), names.end()};
}

std::vector<std::string> TableIds(CInputModesManager& modes, const std::string& mode)
{
    std::list<CTable*> tables;
    modes.GetModeTables(mode, tables);
    std::vector<std::string> ids;
    for (CTable* table : tables)
        ids.push_back(table->GetTableID());
    return ids;
}

TEST(InputModes, TheListRuleOfTheKeys)
{
    const struct {
        const char* value;
        std::vector<std::string> names;
    } cases[] = {
        {"A, B,,C,", {"A", "B", "", "C"}},
        {",,A", {"A"}},
        {"", {}},
        {" A ,B ", {" A", "B "}},  // blanks stay at the ends of the list
        {"A,,", {"A", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInputModesManager::SplitList(c.value), c.names) << c.value;
}

TEST(InputModes, NamesAndTablesOfTheModes)
{
    Entry entry;
    Config& config = *entry.doc.GetConfig();
    CInputModesManager& modes = *entry.doc.GetInputModesManager();
    config.SetString("inputmodes", "A, B,,C,");
    EXPECT_EQ(Names(modes), (std::vector<std::string>{"所有报表", "已填报表", "A", "B", "", "C"}));
    config.SetString("inputmodes", "已填报表, X, 所有报表");
    EXPECT_EQ(Names(modes), (std::vector<std::string>{"所有报表", "已填报表", "X"}));

    // The demo's mode; a mode naming no table shows the cover alone.
    EXPECT_EQ(TableIds(modes, "财务报表"), (std::vector<std::string>{"FM", "T01", "T02"}));
    config.SetString("inputmode.Z", "T9, t01");
    EXPECT_EQ(TableIds(modes, "Z"), (std::vector<std::string>{"FM"}));
    entry.doc.SetCurrentUnitKey("");
    EXPECT_EQ(TableIds(modes, "已填报表").size(), 4u) << "no unit: every table";

    // The built-in names keep no table list; a missing default is "所有报表".
    modes.SetModeTables("已填报表", {entry.Table("T01")});
    EXPECT_FALSE(config.Contains("inputmode.已填报表"));
    config.RemoveKey("inputmodes.default");
    EXPECT_EQ(modes.GetDefaultMode(), "所有报表");
}

TEST(InputModes, TheDialogMatchesWholeNames)
{
    Entry entry;
    Config& config = *entry.doc.GetConfig();
    config.SetString("inputmodes", "所有报表2, AB, A");
    config.SetString("inputmode.A", "T03");
    Quarne::CDlgInputModes dialog;
    dialog.m_pManager = entry.doc.GetInputModesManager();
    dialog.m_tables = entry.doc.GetTables();
    dialog.OnInitDialog();
    auto* combo = dialog.GetSafeHwnd()->findChild<QComboBox*>(QStringLiteral("1558"));
    auto* list = dialog.GetSafeHwnd()->findChild<QTreeWidget*>(QStringLiteral("1557"));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(combo->currentText().toStdString(), "所有报表") << "not the mode 所有报表2";
    EXPECT_EQ(list->topLevelItem(3)->checkState(0), Qt::Checked);

    // Deleting A after yes leaves AB and keeps A's tables in the settings.
    combo->setCurrentIndex(combo->findText(QStringLiteral("A")));
    EXPECT_EQ(list->topLevelItem(3)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    entry.sink.Answer(IDYES);
    dialog.OnDelete();
    EXPECT_EQ(entry.sink.Texts(), (std::vector<std::string>{"确认删除录入方案\"A\"?"}));
    EXPECT_GE(combo->findText(QStringLiteral("AB")), 0);
    EXPECT_LT(combo->findText(QStringLiteral("A")), 0);
    EXPECT_EQ(config.GetString("inputmodes", ""), "所有报表2, AB");
    EXPECT_EQ(config.GetString("inputmode.A", ""), "T03");

    // A new name with its ticks; OK makes it the default, an unknown name not.
    combo->setEditText(QStringLiteral("新方案"));
    dialog.SetAllTicks(false);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    dialog.OnSave();
    EXPECT_EQ(config.GetString("inputmode.新方案", ""), "T02");
    EXPECT_EQ(config.GetString("inputmodes", ""), "所有报表2, AB, 新方案");
    dialog.OnOK();
    EXPECT_EQ(config.GetString("inputmodes.default", ""), "新方案");
    combo->setEditText(QStringLiteral("所有报"));
    dialog.OnOK();
    EXPECT_EQ(config.GetString("inputmodes.default", ""), "新方案");
}

TEST(InputModes, TenThousandNamesAreRead)
{
    std::string value;
    for (int i = 0; i < 10000; ++i)
        value += (i ? ", M" : "M") + std::to_string(i);
    const std::vector<std::string> names = CInputModesManager::SplitList(value);
    ASSERT_EQ(names.size(), 10000u);
    EXPECT_EQ(names.back(), "M9999");
}

}  // namespace
