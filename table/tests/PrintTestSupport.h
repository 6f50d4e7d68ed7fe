#pragma once

// Shared pieces of the print tests: a script engine that knows a few
// expressions, a print-dialog host that answers as scripted and makes PDF
// printer contexts, and tables of given sizes.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "table/ScriptEngine.h"
#include "table/tests/TableTestSupport.h"

namespace PrintTest {

// Evaluates the expressions it was given; every other one fails.
class StubEngine : public ZelkorTable::ScriptEngine {
public:
    std::string Compile(const char*, void**) override { return "no compiler"; }
    bool Eval(void*, Variant*) override { return false; }
    bool Eval(const char* expression, Variant* result) override
    {
        auto it = m_values.find(expression ? expression : "");
        if (it == m_values.end())
            return false;
        *result = it->second;
        return true;
    }
    bool Execute(void*) override { return false; }

    std::map<std::string, Variant> m_values;
};

class StubEngineFactory : public ZelkorTable::ScriptEngineFactory {
public:
    ZelkorTable::ScriptEngine* GetDefaultScriptEngine() override { return &m_engine; }
    ZelkorTable::ScriptEngine* GetScriptEngine(const char*) override { return &m_engine; }
    std::list<std::string> GetRegisteredScriptEngine() override { return {"stub"}; }
    StubEngine m_engine;
};

// Answers the dialogs as scripted and installs itself for its lifetime.
// Printer contexts are PDF files of the chosen paper in a temporary folder.
class ScriptedDialogs : public PrintDialogHost {
public:
    ScriptedDialogs() : m_previous(SetPrintDialogHost(this)) {}
    ~ScriptedDialogs() override { SetPrintDialogHost(m_previous); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    int RunPrintDialog(PrintDialogData& data, unsigned* error) override { return Run(data, error, m_printAnswers); }
    int RunPageSetupDialog(PrintDialogData& data, unsigned* error) override { return Run(data, error, m_setupAnswers); }
    int RunScaleOptionDialog(ScaleOptionData& data) override
    {
        ++m_nScaleDialogs;
        m_lastScale = data;
        data.m_bScaleHorz = m_scaleAnswer.m_bScaleHorz;
        data.m_bScaleVert = m_scaleAnswer.m_bScaleVert;
        data.m_bFontByWidth = m_scaleAnswer.m_bFontByWidth;
        data.m_bFontByHeight = m_scaleAnswer.m_bFontByHeight;
        return m_nScaleResult;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings& settings) override
    {
        ++m_nDcs;
        if (m_bRefuseDc)
            return nullptr;
        return std::make_unique<CPdfDC>("/tmp/zk-print-test-dc.pdf", settings.paperSize, settings.orientation);
    }

    // One dialog answer: what the user picks (applied to the data) and the
    // result with its error code.
    struct Answer {
        int result = IDOK;
        unsigned error = 0;
        std::function<void(PrintDialogData&)> pick;
    };
    std::vector<Answer> m_printAnswers;
    std::vector<Answer> m_setupAnswers;
    ScaleOptionData m_scaleAnswer;
    int m_nScaleResult = IDOK;
    int m_nScaleDialogs = 0;
    ScaleOptionData m_lastScale;
    int m_nDcs = 0;
    bool m_bRefuseDc = false;
    int m_nDialogs = 0;

private:
    int Run(PrintDialogData& data, unsigned* error, std::vector<Answer>& answers)
    {
        ++m_nDialogs;
        if (answers.empty()) {
            *error = 0;
            return IDCANCEL;
        }
        Answer answer = answers.front();
        if (answers.size() > 1)
            answers.erase(answers.begin());
        if (answer.pick)
            answer.pick(data);
        *error = answer.error;
        return answer.result;
    }

    PrintDialogHost* m_previous;
};

// A table of the given column widths and row heights, no header cells.
inline std::unique_ptr<CTable> SizedTable(const std::vector<int>& widths, const std::vector<int>& heights)
{
    auto table = TableTest::MakeTable(static_cast<int>(heights.size()), static_cast<int>(widths.size()));
    for (std::size_t i = 0; i < widths.size(); ++i)
        table->SetColWidth(static_cast<int>(i), widths[i]);
    for (std::size_t i = 0; i < heights.size(); ++i)
        table->SetRowHeight(static_cast<int>(i), heights[i]);
    return table;
}

} // namespace PrintTest

#include <cmath>

#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace PrintTest {

// What a table view does to print: the printable rectangle from the paper
// and the layout's margins, paging by the layout's mode, then every page.
// Returns the number of pages printed.
inline int PrintToPdf(CTable& table, const std::string& path, int paper = 9, int orientation = 1)
{
    CPdfDC dc(path, paper, orientation);
    if (!dc.IsOpen())
        return -1;
    CTablePrintSetup& layout = *table.GetPrintSetup();
    CTablePrinter& printer = *table.GetTablePrinter();
    CTablePager& pager = printer.GetPager();
    CSize mm;
    if (!GetPaperSizeMm(paper, orientation, &mm))
        GetPaperSizeMm(9, orientation, &mm);
    auto points = [](int millimetres) { return static_cast<int>(std::lround(millimetres * 72 / 25.4)); };
    const CRect draw(points(layout.Left), points(layout.Top), points(mm.cx - layout.Right), points(mm.cy - layout.Bottom));
    pager.SetTableHead(layout.HoriTableHead, layout.VertTableHead);
    if (layout.m_bUserDefine) {
        pager.PageByUserDefine(&table, layout.m_nUserPageCount, draw);
    } else {
        std::vector<int> cols, rows;
        switch (layout.PageType) {
        case 1: pager.PageByRowColNum(&table, draw.Size(), layout.ColCount, layout.RowCount); break;
        case 2: pager.PageByPageCount(&table, draw.Size(), layout.ColWidth, layout.RowHeight); break;
        case 3:
            layout.GetPageLines(cols, rows);
            pager.PageByPageLine(&table, draw.Size(), cols, rows);
            break;
        default: pager.PageByScale(&table, draw.Size(), layout.HoriScale, layout.VertScale); break;
        }
    }
    const int pages = pager.GetPageCountX() * pager.GetPageCountY();
    CPrintInfo info;
    info.SetMaxPage(static_cast<unsigned>(std::max(pages, 1)));
    info.m_rectDraw = draw;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            dc.NewPage();
        SetPrintMapping(dc, pager.GetZoomRatio());
        info.m_nCurPage = static_cast<unsigned>(page);
        printer.PrintPage(page, &dc, &info);
    }
    dc.EndDoc();
    return pages;
}

} // namespace PrintTest
