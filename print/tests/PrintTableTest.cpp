// Printable tables: card printing (which record and copy each card shows,
// the card grid on the page, the copy script, the table left as it was),
// card keys out of range, pages without room, and sets of tables.

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/ui/MessageSink.h"
#include "print/FloatTablePrintDataSource.h"
#include "print/PrintTableSet.h"
#include "print/tests/PelandroTestSupport.h"
#include "table/print/DrawText.h"
#include "table/tests/PrintTestSupport.h"

using GdiTest::PdfPageCount;
using GdiTest::PdfText;
using GdiTest::TempPdf;
using Pelandro::CPrintTable;
using Pelandro::CPrintTableSet;
using PelandroTest::CardForm;
using PelandroTest::Numbered;
using PelandroTest::PrintJob;
using PelandroTest::RecordSource;
using PelandroTest::SetCards;

namespace {

std::vector<std::string> Codes(const std::string& text)
{
    return PelandroTest::CodesIn(text);
}

// Remembers the copy number that "__printnum = n;" sets and answers
// "__printnum" with it.
class CopyEngine : public ZelkorTable::ScriptEngine {
public:
    std::string Compile(const char*, void**) override { return "no compiler"; }
    bool Eval(void*, Variant*) override { return false; }
    bool Eval(const char* text, Variant* result) override
    {
        int copy = 0;
        if (std::sscanf(text, "__printnum = %d;", &copy) == 1) {
            m_scripts.push_back(text);
            m_nCopy = copy;
            return true;
        }
        if (std::string(text) == "__printnum") {
            *result = Variant(std::to_string(m_nCopy));
            return true;
        }
        return false;
    }
    bool Execute(void*) override { return false; }
    std::vector<std::string> m_scripts;
    int m_nCopy = 0;
};

class CopyEngineFactory : public ZelkorTable::ScriptEngineFactory {
public:
    ZelkorTable::ScriptEngine* GetDefaultScriptEngine() override { return &m_engine; }
    ZelkorTable::ScriptEngine* GetScriptEngine(const char*) override { return &m_engine; }
    std::list<std::string> GetRegisteredScriptEngine() override { return {"copy"}; }
    CopyEngine m_engine;
};

}  // namespace

TEST(PrintTable, CardsFollowTheirPlaceOnEveryPage)
{
    // 2 × 3 cards, 2 copies, 5 records: 10 cards on 2 pages.
    auto table = CardForm();
    SetCards(*table, 2, 3, 2);
    RecordSource records(Numbered(5));
    CPrintTable job(table.get(), nullptr, &records);
    TempPdf all("cards");
    ASSERT_EQ(PrintJob(job, all.Path()), 2);
    ASSERT_EQ(PdfPageCount(all.Path()), 2);
    using Codes_ = std::vector<std::string>;
    EXPECT_EQ(Codes(PdfText(all.Path(), 1)), (Codes_{"SB0001", "SB0001", "SB0002", "SB0002", "SB0003", "SB0003"}));
    EXPECT_EQ(Codes(PdfText(all.Path(), 2)), (Codes_{"SB0004", "SB0004", "SB0005", "SB0005"}));
    EXPECT_NE(PdfText(all.Path(), 1).find("设备3"), std::string::npos);

    // Page 2 alone, and page 2 after page 1 printed twice, show the same.
    TempPdf second("second");
    ASSERT_EQ(PrintJob(job, second.Path(), 2, 2), 2);
    EXPECT_EQ(Codes(PdfText(second.Path())), (Codes_{"SB0004", "SB0004", "SB0005", "SB0005"}));
    TempPdf jumps("jumps");
    {
        CPdfDC dc(jumps.Path(), 9, 1);
        CPrintInfo info;
        job.OnBeginPrinting(&dc, &info);
        int printed = 0;
        for (unsigned page : {1u, 1u, 2u}) {
            if (printed++ > 0)
                dc.NewPage();
            info.m_nCurPage = page;
            job.OnPrint(&dc, &info);
        }
        dc.EndDoc();
    }
    EXPECT_EQ(Codes(PdfText(jumps.Path(), 3)), (Codes_{"SB0004", "SB0004", "SB0005", "SB0005"}));
}

TEST(PrintTable, CardsLeaveTheTableItsModelAndFlagsAlone)
{
    // A float form printing its own rows as cards, as the inventory does:
    // every card must show its row, and the rows stay as they were.
    auto table = TableTest::MakeTable(3, 1);
    table->SetColWidth(0, 900);
    table->GetCell(1, 0).SetName("SBBH");
    table->SetCellValue(1, 0, "模板");
    for (int row : {0, 2})
        table->GetCell(row, 0).SetAttribute(CCell::ATTR_STORE, false);
    table->SetFloatTemplateRow(1, true);
    TableTest::FloatModel model(*table, {{1, 3}});
    table->SetTableModel(&model);
    for (int i = 0; i < 3; ++i)
        model.SetCellValue(2 + i, 0, ("SB000" + std::to_string(i + 1)).c_str());
    table->GetPrintSetup()->Left = table->GetPrintSetup()->Right = 10;
    SetCards(*table, 1, 2, 1);
    table->SetTableDataModified(false);
    Pelandro::FloatTablePrintDataSource rows(table.get());
    rows.Init();
    CPrintTable job(table.get(), nullptr, &rows);
    TempPdf pdf("float");
    ASSERT_EQ(PrintJob(job, pdf.Path()), 2);
    EXPECT_EQ(Codes(PdfText(pdf.Path(), 1)), (std::vector<std::string>{"SB0001", "SB0002"}));
    EXPECT_EQ(Codes(PdfText(pdf.Path(), 2)), (std::vector<std::string>{"SB0003"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model.GetCellValue(2 + i, 0), "SB000" + std::to_string(i + 1));
    EXPECT_FALSE(table->IsDesignMode());
    EXPECT_FALSE(table->GetTableDataModified());
    table->SetDesignMode(true);
    EXPECT_EQ(table->GetCellValue(1, 0), "模板");
    table->SetDesignMode(false);

    // A fixed form keeps its own cells too.
    auto card = CardForm();
    card->SetTableDataModified(true);
    SetCards(*card, 1, 1, 1);
    RecordSource records(Numbered(2));
    CPrintTable cards(card.get(), nullptr, &records);
    TempPdf fixed("fixed");
    ASSERT_EQ(PrintJob(cards, fixed.Path()), 2);
    EXPECT_EQ(card->GetCellValue(1, 0), "原编号");
    EXPECT_EQ(card->GetCellValue(1, 1), "原名称");
    EXPECT_TRUE(card->GetTableDataModified());
}

TEST(PrintTable, FloatRowsAsCardsFillOnlyTheirOwnRow)
{
    // Title, the template row of SBBH, and a total row "合计" whose stored
    // cell holds the sum: a card of a row shows the row's code and the
    // design's total, never the row's code in the total.
    auto table = TableTest::MakeTable(3, 2);
    for (int col = 0; col < 2; ++col)
        table->SetColWidth(col, 900);
    table->GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, false);
    table->GetCell(0, 1).SetAttribute(CCell::ATTR_STORE, false);
    table->SetCellValue(0, 0, "清单");
    table->GetCell(1, 0).SetName("SBBH");
    table->GetCell(1, 1).SetName("MC");
    table->GetCell(2, 0).SetAttribute(CCell::ATTR_STORE, false);
    table->SetCellValue(2, 0, "合计");
    table->SetCellValue(2, 1, "SB9999");
    table->SetFloatTemplateRow(1, true);
    TableTest::FloatModel model(*table, {{1, 2}});
    table->SetTableModel(&model);
    for (int i = 0; i < 2; ++i) {
        model.SetCellValue(2 + i, 0, ("SB000" + std::to_string(i + 1)).c_str());
        model.SetCellValue(2 + i, 1, ("设备" + std::to_string(i + 1)).c_str());
    }
    model.SetCellValue(4, 1, "SB9999");
    table->GetPrintSetup()->Left = table->GetPrintSetup()->Right = 10;
    SetCards(*table, 1, 1, 1);
    Pelandro::FloatTablePrintDataSource rows(table.get());
    rows.Init();
    CPrintTable job(table.get(), nullptr, &rows);
    TempPdf pdf("total");
    ASSERT_EQ(PrintJob(job, pdf.Path()), 2);
    EXPECT_EQ(Codes(PdfText(pdf.Path(), 1)), (std::vector<std::string>{"SB0001", "SB9999"}));
    EXPECT_EQ(Codes(PdfText(pdf.Path(), 2)), (std::vector<std::string>{"SB0002", "SB9999"}));
    EXPECT_NE(PdfText(pdf.Path(), 2).find("设备2"), std::string::npos);
    EXPECT_NE(PdfText(pdf.Path(), 2).find("合计"), std::string::npos);
    table->SetTableModel(nullptr);
}

TEST(PrintTable, CopyScriptRunsBeforeEachCard)
{
    auto table = CardForm();
    SetCards(*table, 1, 4, 2);
    CopyEngineFactory engines;
    table->SetScriptEngineFactory(&engines);
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 10;
    auto* text = new CDrawText(CPoint(1300, 20), "第{__printnum}联", font);
    text->SetBindPage(CDrawBase::EveryPage);
    table->GetPrintSetup()->Add(text);
    RecordSource records(Numbered(2));
    CPrintTable job(table.get(), nullptr, &records);
    TempPdf pdf("copies");
    ASSERT_EQ(PrintJob(job, pdf.Path()), 1);
    EXPECT_EQ(engines.m_engine.m_scripts,
              (std::vector<std::string>{"__printnum = 1;", "__printnum = 2;", "__printnum = 1;", "__printnum = 2;"}));
    const std::string page = PdfText(pdf.Path());
    const auto first = page.find("第1联");
    const auto second = page.find("第2联");
    ASSERT_NE(first, std::string::npos) << page;
    ASSERT_NE(second, std::string::npos) << page;
    EXPECT_LT(first, second);
    EXPECT_NE(page.find("第2联", second + 1), std::string::npos);

    // Without a factory the cards print all the same.
    table->SetScriptEngineFactory(nullptr);
    TempPdf plain("plain");
    EXPECT_EQ(PrintJob(job, plain.Path()), 1);
    EXPECT_EQ(engines.m_engine.m_scripts.size(), 4u);
}

TEST(PrintTable, CardKeysAreBoundedAsTheSheetBoundsThem)
{
    struct Case {
        const char* value;
        int cards, copies;
    } cases[] = {{"abc", 1, 1}, {"-5", 1, 1}, {"0", 1, 1}, {"3", 3, 3}, {"99999", 1000, 10000}};
    for (const Case& c : cases) {
        auto table = CardForm();
        Properties p;
        p.SetBool("EnablePrintCard", true);
        p.SetString("HoriNum", c.value);
        p.SetString("VertNum", c.value);
        p.SetString("PrintNum", c.value);
        table->SetProperties(p);
        RecordSource records(Numbered(1));
        CPrintTable job(table.get(), nullptr, &records);
        CPdfDC dc("", 9, 1);
        CPrintInfo info;
        RecordingMessageSink sink;
        job.OnBeginPrinting(&dc, &info);
        EXPECT_EQ(job.HoriNum, c.cards) << c.value;
        EXPECT_EQ(job.VertNum, c.cards) << c.value;
        EXPECT_EQ(job.PrintNum, c.copies) << c.value;
    }

    // 100,000 records × 10,000 copies: no overflow, the dialog's page range.
    auto table = CardForm();
    SetCards(*table, 1, 1, 10000);
    RecordSource records(std::vector<std::map<std::string, std::string>>(100000));
    CPrintTable job(table.get(), nullptr, &records);
    CPdfDC dc("", 9, 1);
    CPrintInfo info;
    job.OnBeginPrinting(&dc, &info);
    EXPECT_EQ(info.GetMaxPage(), 65535u);
    // The last page printable shows the record its place gives.
    info.m_nCurPage = 65535;
    job.OnPrint(&dc, &info);
    EXPECT_EQ(records.m_moves.back(), 65534 / 10000);
}

TEST(PrintTable, PagesWithoutRoomPrintNothing)
{
    struct Case {
        int left, right, across, gap;
    } cases[] = {
        {150, 150, 1, 0},    // margins wider than A4
        {100, 110, 1, 0},    // nothing left across
        {10000, 0, 1, 0},    // far beyond the paper
        {0, 0, 1000, 0},     // cards below a point wide
        {0, 0, 2, 10000},    // a gap wider than the paper
    };
    for (const Case& c : cases) {
        auto table = CardForm();
        table->GetPrintSetup()->Left = c.left;
        table->GetPrintSetup()->Right = c.right;
        SetCards(*table, c.across, 1, 1, c.gap);
        RecordSource records(Numbered(3));
        CPrintTable job(table.get(), nullptr, &records);
        RecordingMessageSink sink;
        TempPdf pdf("noroom");
        EXPECT_EQ(PrintJob(job, pdf.Path()), 0) << c.left;
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"页边距或卡片设置超出了纸张范围!"})) << c.left;
        EXPECT_FALSE(std::filesystem::exists(pdf.Path()));
        CPrintInfo info;
        CPdfDC dc("", 9, 1);
        info.m_nCurPage = 1;
        job.OnPrint(&dc, &info);  // a page asked for anyway prints nothing
    }
}

TEST(PrintTable, CardGridStepsByCardAndGap)
{
    // A4 landscape, margins 20 mm, 2 cards across 10 mm apart: each card
    // (842 − 2 × 57 − 28) ÷ 2 = 350 points wide, the second 378 further.
    auto table = CardForm();
    CTablePrintSetup& setup = *table->GetPrintSetup();
    setup.Left = setup.Right = setup.Top = setup.Bottom = 20;
    SetCards(*table, 2, 1, 1, 10);
    RecordSource records(Numbered(2));
    CPrintTable job(table.get(), nullptr, &records);
    TempPdf pdf("grid");
    ASSERT_EQ(PrintJob(job, pdf.Path(), 1, 0, 9, 2), 1);
    EXPECT_EQ(job.GetPageRect().Width(), 350);
    std::string html;
    ASSERT_TRUE(GdiTest::RunTool({"pdftotext", "-bbox", pdf.Path(), "-"}, &html));
    const auto x = [&](const std::string& word) { return PelandroTest::WordLeft(html, word); };
    ASSERT_GT(x("SB0001"), 0) << html;
    EXPECT_NEAR(x("SB0002") - x("SB0001"), 378, 1) << html;
}

TEST(PrintTable, CardsWithoutSourceAndPlainTables)
{
    // Cards without a source: the table's first page, once per page.
    auto table = CardForm();
    SetCards(*table, 2, 2, 3);
    CPrintTable lone(table.get(), nullptr, nullptr);
    TempPdf pdf("lone");
    ASSERT_EQ(PrintJob(lone, pdf.Path()), 1);
    EXPECT_NE(PdfText(pdf.Path()).find("原编号"), std::string::npos);
    // As many pages as the pager gives, each the first: one row a page.
    table->GetPrintSetup()->PageType = 1;
    table->GetPrintSetup()->RowCount = 1;
    table->GetPrintSetup()->ColCount = 2;
    TempPdf paged("paged");
    ASSERT_EQ(PrintJob(lone, paged.Path()), 2);
    for (int page : {1, 2}) {
        EXPECT_NE(PdfText(paged.Path(), page).find("卡片"), std::string::npos) << page;
        EXPECT_EQ(PdfText(paged.Path(), page).find("原编号"), std::string::npos) << page;
    }

    // Card printing off: the pager's pages; the source is never moved.
    auto plain = CardForm();
    RecordSource records(Numbered(4));
    CPrintTable job(plain.get(), nullptr, &records);
    TempPdf flat("flat");
    ASSERT_EQ(PrintJob(job, flat.Path()), 1);
    EXPECT_TRUE(records.m_moves.empty());
    EXPECT_FALSE(job.IsPrintCard());

    // A card job over no record still has one (empty) page.
    SetCards(*plain, 1, 1, 1);
    RecordSource none({});
    CPrintTable empty(plain.get(), nullptr, &none);
    CPdfDC dc("", 9, 1);
    CPrintInfo info;
    empty.OnBeginPrinting(&dc, &info);
    EXPECT_EQ(info.GetMaxPage(), 1u);
}

TEST(PrintTableSet, PagesRunOnThroughTheTables)
{
    // Tables of 2, 1 and 3 pages at one row per page.
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    const std::vector<std::pair<std::string, int>> shapes{{"甲", 2}, {"乙", 1}, {"丙", 3}};
    for (const auto& [name, rows] : shapes) {
        owned.push_back(TableTest::MakeTable(rows, 1));
        CTable& t = *owned.back();
        for (int r = 0; r < rows; ++r)
            t.SetCellValue(r, 0, (name + std::to_string(r + 1)).c_str());
        t.GetPrintSetup()->PageType = 1;
        t.GetPrintSetup()->RowCount = 1;
        t.GetPrintSetup()->ColCount = 1;
        tables.push_back(&t);
    }
    CPrintTableSet job(tables, nullptr);
    TempPdf pdf("set");
    ASSERT_EQ(PrintJob(job, pdf.Path()), 6);
    EXPECT_EQ(job.GetPageRanges(), (std::vector<std::pair<int, int>>{{1, 2}, {3, 3}, {4, 6}}));
    ASSERT_EQ(PdfPageCount(pdf.Path()), 6);
    const char* expected[] = {"甲1", "甲2", "乙1", "丙1", "丙2", "丙3"};
    for (int page = 1; page <= 6; ++page)
        EXPECT_NE(PdfText(pdf.Path(), page).find(expected[page - 1]), std::string::npos) << page;

    // A page beyond every range prints nothing.
    CPdfDC dc("", 9, 1);
    CPrintInfo info;
    job.OnBeginPrinting(&dc, &info);
    info.m_nCurPage = 7;
    job.OnPrint(&dc, &info);

    // A set of no table, or of tables without room, has no page.
    CPrintTableSet none({}, nullptr);
    CPrintInfo nothing;
    none.OnBeginPrinting(&dc, &nothing);
    EXPECT_EQ(nothing.GetMaxPage(), 0u);
    // A table without room adds no page and the job says so, once.
    tables[1]->GetPrintSetup()->Left = 300;
    {
        RecordingMessageSink sink;
        job.OnBeginPrinting(&dc, &info);
        EXPECT_EQ(job.GetPageRanges()[2], (std::pair<int, int>{3, 5}));
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"页边距或卡片设置超出了纸张范围!"}));
    }
    for (CTable* table : tables)
        table->GetPrintSetup()->Left = 300;
    {
        RecordingMessageSink sink;
        TempPdf none("noroomset");
        EXPECT_EQ(PrintJob(job, none.Path()), 0);
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"页边距或卡片设置超出了纸张范围!"}));
        EXPECT_FALSE(std::filesystem::exists(none.Path()));
    }
}
