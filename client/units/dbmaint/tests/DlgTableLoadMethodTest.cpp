/*
 * Checks the dialog that sets a load method for each table, from the grid it shows to the map it
 * stores. The dialog works on pointers to a key list, a method map and a table helper, which the
 * test owns and which have to outlive it. Steps queued with WhenModal read the grid, press a
 * button and close the window, after which the map is compared with what OK or Cancel should have
 * left.
 */
#include <map>
#include <string>
#include <vector>

#include <QDialog>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/units/dbmaint/TableHelper.h"
#include "client/units/dbmaint/DlgTableLoadMethod.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Table.h"

using namespace DbMaintTest;

namespace {

// The helper with the dictionary "101" the duplicate-code dialog gives it.
struct LoadMethodHelper {
    CTableHelper helper;
    LoadMethodHelper()
    {
        // Handed to the factory as a raw pointer and not deleted here.
        auto* diction = new ZelkorTable::DictionImpl("101", "报表录入方式");
        // The first item names std::pair so that the list's element type can be deduced. The other
        // braces then convert to that same pair type.
        for (const auto& [code, text] : {std::pair{"0", "覆盖"}, {"1", "忽略"}, {"2", "合并"}})
            diction->AddDictItem(code, text);
        helper.GetDictionFactory()->AddDiction(diction);
    }
};

}  // namespace

TEST(TableLoadMethodDialog, ButtonsSetEveryRowAndOkStoresTheShownMethods)
{
    DocTest::EnsureApplication();
    LoadMethodHelper tables;
    struct Case {
        const char* button;  // null: OK without changes
        bool cancel;
        // What the map must hold afterwards. OK writes an entry for every key, so T02 and T03
        // appear with 0 even when nothing was changed, while Cancel leaves the single entry the
        // map began with.
        std::map<std::string, int> stored;
    } cases[] = {
        {"5", false, {{"T01", 1}, {"T02", 1}, {"T03", 1}}},
        {"6", false, {{"T01", 2}, {"T02", 2}, {"T03", 2}}},
        {"4", false, {{"T01", 0}, {"T02", 0}, {"T03", 0}}},
        {nullptr, false, {{"T01", 2}, {"T02", 0}, {"T03", 0}}},
        {"5", true, {{"T01", 2}}},
    };
    for (const Case& c : cases) {
        // Made anew for each case and with T01 only, so that keys without an entry are covered too
        // and no case sees the result of another.
        std::map<std::string, int> methods{{"T01", 2}};
        std::vector<std::string> keys{"T01", "T02", "T03"};
        CDlgTableLoadMethod dialog;
        dialog.m_pMapTableLoadMethod = &methods;
        dialog.m_pVecTableKeys = &keys;
        dialog.m_pTableHelper = &tables.helper;
        std::vector<std::string> shown;
        std::string caption;
        WhenModal([&](QWidget* w) {
            caption = w->windowTitle().toStdString();
            CTable* table = dialog.GetGridTable();
            // Starts at row 0, so the heading row is part of the comparison.
            for (int r = 0; r < table->GetInnerRowCount(); ++r)
                shown.push_back(table->GetCellValue(r, 1) + "=" + table->GetCellValue(r, 2));
            // The grid's set-up is no step the user can undo.
            EXPECT_FALSE(table->CanUndo());
            if (c.button)
                Click(w, c.button);
            Click(w, c.cancel ? "2" : "1");
        });
        EXPECT_EQ(dialog.DoModal(), c.cancel ? IDCANCEL : IDOK);
        EXPECT_EQ(caption, "报表装入方式");
        EXPECT_EQ(shown, (std::vector<std::string>{"报表=装入方式", "T01=2", "T02=0", "T03=0"}));
        EXPECT_EQ(methods, c.stored) << (c.button ? c.button : "OK");
    }
}

TEST(TableLoadMethodDialog, AMethodThatIsNoNumberIsStoredAsOverride)
{
    DocTest::EnsureApplication();
    LoadMethodHelper tables;
    std::map<std::string, int> methods;
    std::vector<std::string> keys{"T01", "T02"};
    CDlgTableLoadMethod dialog;
    dialog.m_pMapTableLoadMethod = &methods;
    dialog.m_pVecTableKeys = &keys;
    dialog.m_pTableHelper = &tables.helper;
    // "x" cannot be read as a number and ends as 0, the code for 覆盖. The valid "1" in the next row
    // shows that one bad cell does not affect the others.
    WhenModal([&](QWidget* w) {
        (void)dialog.GetGridTable()->SetCellValue(1, 2, "x");
        (void)dialog.GetGridTable()->SetCellValue(2, 2, "1");
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(methods, (std::map<std::string, int>{{"T01", 0}, {"T02", 1}}));
}
