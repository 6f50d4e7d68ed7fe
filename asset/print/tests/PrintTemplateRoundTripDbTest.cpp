// Print templates as a user keeps them: a book of two tables with its page
// setup, card settings and drawings stored in `printreport`, loaded by the
// manager, changed in the designer, saved and loaded again by another
// manager; each step's book is compared whole with what went in.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PrintTemplateTestSupport.h"
#include "asset/commonlib/tests/MysqlConnectLeakSuppression.h"
#include "asset/print/PrintTableManager.h"
#include "print/PrintBookXml.h"
#include "platform/ui/MessageSink.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXZelkorBook.h"

namespace {

using namespace PrintTemplateTest;

class PrintTemplateRoundTrip : public PrintDbTest {
protected:
    // The book of the tables, or where it differs from the expected one.
    static ::testing::AssertionResult SameBook(const std::string& expected, const std::vector<CTable*>& tables)
    {
        const std::string actual = BookXml(tables);
        const std::string& wanted = expected;
        if (actual == wanted)
            return ::testing::AssertionSuccess();
        std::istringstream a(wanted), b(actual);
        std::string left, right;
        for (int line = 1;; ++line) {
            const bool moreA = static_cast<bool>(std::getline(a, left));
            const bool moreB = static_cast<bool>(std::getline(b, right));
            if (!moreA && !moreB)
                break;
            if (!moreA || !moreB || left != right)
                return ::testing::AssertionFailure() << "line " << line << "\n  stored: " << (moreA ? left : "<end>")
                                                     << "\n  loaded: " << (moreB ? right : "<end>");
        }
        return ::testing::AssertionFailure() << "books differ";
    }

    static std::vector<std::unique_ptr<CTable>> Template()
    {
        std::vector<std::unique_ptr<CTable>> tables;
        tables.push_back(FixedCard());
        CTable& card = *tables.back();
        CTablePrintSetup& setup = *card.GetPrintSetup();
        setup.Left = 12;
        setup.Top = 8;
        setup.PageType = 1;
        setup.RowCount = 3;
        setup.ColCount = 4;
        setup.StartPageNumber = 5;
        setup.SetTableHead(2, 1);
        setup.Add(new CDrawRect(CRect(10, 20, 370, 380), CDrawRect::rectangle));
        LogFont font;
        font.lfFaceName = "宋体";
        font.lfHeight = 12;
        setup.Add(new CDrawText(CPoint(400, 40), "第{__printnum}联 \"引号\" & <尖括号>", font));
        Properties cards(*card.GetProperties());
        cards.SetBool("EnablePrintCard", true);
        cards.SetInt("HoriNum", 2);
        cards.SetInt("VertNum", 3);
        cards.SetInt("HoriDistance", 5);
        cards.SetInt("PrintNum", 2);
        card.SetProperties(cards);

        // The tables of a book share their styles.
        tables.push_back(std::make_unique<CTable>(card.GetStyleManager(), "T2", "清单"));
        CTable& list = *tables.back();
        list.OnNewTable(3, 2, 0, 0);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                list.GetCell(row, col).SetAttribute(CCell::ATTR_STORE, false);
        list.GetCell(0, 0).SetText("清单");
        Bind(list, 1, 0, "sbid");
        Bind(list, 1, 1, "yz");
        list.SetFloatTemplateRow(1, true);
        list.GetCell(2, 0).SetText("合计");
        SetProperty(list, "InitValue", "select sbid, yz from equip_main where yz > '1'");
        return tables;
    }
};

std::vector<CTable*> Pointers(const std::vector<std::unique_ptr<CTable>>& tables)
{
    std::vector<CTable*> list;
    for (const auto& table : tables)
        list.push_back(table.get());
    return list;
}

// The book of the tables as the book reader makes it of their XML: the
// style numbering of a book that was read once, which every later load and
// save keeps (a book made by code numbers its default style apart from the
// reader's, which then writes one unused style more).
std::vector<std::unique_ptr<CTable>> ReadBack(const std::string& xml)
{
    std::vector<std::unique_ptr<CTable>> tables;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    Pelandro::SAXRegisterZelkorBookEx factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(xml);
    const bool parsed = helper.parse(in);
    for (CTable* table : root->GetTables())
        tables.emplace_back(table);
    EXPECT_TRUE(parsed);
    return tables;
}

// The changes a user makes in the designer: a frame on the list, a wider
// bottom margin of the card.
void ChangeInDesigner(const std::vector<CTable*>& tables)
{
    tables[1]->GetPrintSetup()->Add(new CDrawRect(CRect(0, 0, 720, 360), CDrawRect::rectangle));
    tables[0]->GetPrintSetup()->Bottom = 15;
}

TEST_F(PrintTemplateRoundTrip, SavedTemplatesLoadAsTheyWereSaved)
{
    RecordingMessageSink sink;
    const auto original = ReadBack(BookXml(Pointers(Template())));
    ASSERT_EQ(original.size(), 2u);
    const std::string stored = BookXml(Pointers(original));
    ASSERT_FALSE(stored.empty());
    StoreTemplate("设备报表", Base64::Encode(stored));

    // Loaded: the book that was stored, styles included.
    Pelandro::CPrintTableManager manager;
    std::vector<CTable*> loaded = manager.GetTableSet("设备报表");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(SameBook(stored, loaded));

    // Changed in the designer, then saved: the stored book is the template
    // as changed, without the values of its stored cells, as the same
    // changes and clearing make it of the book that was stored first.
    ASSERT_EQ(manager.GetTable("设备报表"), loaded[0]);
    ASSERT_TRUE(manager.GetTableType("设备报表") == 0);
    ChangeInDesigner(loaded);
    loaded[0]->SetTableDataModified(true);
    manager.SaveModifiedTables();
    EXPECT_TRUE(sink.Messages().empty());
    const auto changed = ReadBack(stored);
    ASSERT_EQ(changed.size(), 2u);
    ChangeInDesigner(Pointers(changed));
    // A save stores no value of a stored cell, the texts the template gave
    // them included.
    for (const auto& table : changed)
        table->ClearDataArea();
    const std::string expected = BookXml(Pointers(changed));
    std::string saved;
    ASSERT_TRUE(Base64::Decode(StoredTemplate("设备报表"), saved));
    EXPECT_TRUE(SameBook(expected, Pointers(ReadBack(saved))));
    EXPECT_EQ(saved.find("SB0001"), std::string::npos);

    // Loaded again by another manager over a connection of its own: the
    // changed book, styles included.
    Manager()->Init(nullptr);
    Manager()->Init(&settings);
    ASSERT_NE(Manager()->TryGetConnection(), nullptr);
    Pelandro::CPrintTableManager fresh;
    std::vector<CTable*> again = fresh.GetTableSet("设备报表");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(SameBook(expected, again));
    EXPECT_EQ(again[1]->GetPrintSetup()->GetObjects()->size(), 1u);
    EXPECT_EQ(again[0]->GetPrintSetup()->Bottom, 15);
    EXPECT_EQ(again[0]->GetProperties()->GetInt("VertNum", 0), 3);
}

}  // namespace
