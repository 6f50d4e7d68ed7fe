#pragma once

// Shared pieces of the print module's tests: a card form (a title row and a
// row of stored fields), a data source over records given as field maps,
// and a job printed into a PDF file as the print loop prints it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintInfo.h"
#include "print/PrintDataSource.h"
#include "print/PrintTable.h"
#include "table/Cell.h"
#include "table/print/TablePrintSetup.h"
#include "platform/gdi/PrinterCatalog.h"
#include "table/tests/PrintTestSupport.h"
#include "table/tests/TableTestSupport.h"

namespace PelandroTest {

// Records of named fields; outside them the source is at its end.
class RecordSource : public Pelandro::IPrintDataSource {
public:
    explicit RecordSource(std::vector<std::map<std::string, std::string>> records) : m_records(std::move(records)) {}
    int GetCount() override { return static_cast<int>(m_records.size()); }
    int GetCurIndex() override { return m_nIndex; }
    bool IsEof() override { return m_nIndex < 0 || m_nIndex >= GetCount(); }
    void MoveTo(int index) override
    {
        m_nIndex = index;
        m_moves.push_back(index);
    }
    std::string GetValue(const char* field) override
    {
        if (IsEof())
            return {};
        const auto& record = m_records[static_cast<std::size_t>(m_nIndex)];
        auto it = record.find(field);
        return it == record.end() ? std::string() : it->second;
    }

    std::vector<int> m_moves;

private:
    std::vector<std::map<std::string, std::string>> m_records;
    int m_nIndex = 0;
};

// The record codes ("SB" and four digits) of a text, in reading order.
inline std::vector<std::string> CodesIn(const std::string& text)
{
    std::vector<std::string> codes;
    for (std::size_t at = text.find("SB"); at != std::string::npos; at = text.find("SB", at + 2)) {
        if (at + 6 > text.size())
            break;
        const std::string digits = text.substr(at + 2, 4);
        if (digits.find_first_not_of("0123456789") == std::string::npos)
            codes.push_back(text.substr(at, 6));
    }
    return codes;
}

// The left edge of the first word of a `pdftotext -bbox` page, -1 without.
inline double WordLeft(const std::string& html, const std::string& word)
{
    const auto at = html.find(">" + word + "<");
    if (at == std::string::npos)
        return -1;
    const auto x = html.rfind("xMin=\"", at);
    return x == std::string::npos ? -1 : std::stod(html.substr(x + 6));
}

// Records "SB0001" … with the name "设备n".
inline std::vector<std::map<std::string, std::string>> Numbered(int count)
{
    std::vector<std::map<std::string, std::string>> records;
    for (int i = 1; i <= count; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "SB%04d", i);
        records.push_back({{"SBBH", code}, {"MC", "设备" + std::to_string(i)}});
    }
    return records;
}

// Row 0 a title "卡片", row 1 the stored fields SBBH and MC; the table's
// own cells hold "原编号" and "原名称", no margins.
inline std::unique_ptr<CTable> CardForm()
{
    auto table = TableTest::MakeTable(2, 2);
    for (int col = 0; col < 2; ++col) {
        table->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        table->SetColWidth(col, 600);
    }
    table->SetCellValue(0, 0, "卡片");
    table->GetCell(1, 0).SetName("SBBH");
    table->GetCell(1, 1).SetName("MC");
    table->SetCellValue(1, 0, "原编号");
    table->SetCellValue(1, 1, "原名称");
    CTablePrintSetup& setup = *table->GetPrintSetup();
    setup.Left = setup.Top = setup.Right = setup.Bottom = 0;
    setup.CenterHorizontal = setup.CenterVertical = false;
    return table;
}

inline void SetCards(CTable& table, int across, int down, int copies, int gapH = 0, int gapV = 0)
{
    Properties p(*table.GetProperties());
    p.SetBool("EnablePrintCard", true);
    p.SetInt("HoriNum", across);
    p.SetInt("VertNum", down);
    p.SetInt("PrintNum", copies);
    p.SetInt("HoriDistance", gapH);
    p.SetInt("VertDistance", gapV);
    table.SetProperties(p);
}

// Begins the job on a PDF of the paper and prints the pages from..to (all
// when to is 0); the job's page count, -1 when the file cannot be made.
inline int PrintJob(Pelandro::IPrintTable& job, const std::string& path, int from = 1, int to = 0, int paper = 9,
                    int orientation = 1)
{
    CPdfDC dc(path, paper, orientation);
    if (!dc.IsOpen())
        return -1;
    CPrintInfo info;
    job.OnBeginPrinting(&dc, &info);
    const int pages = static_cast<int>(info.GetMaxPage());
    if (pages == 0) {
        dc.AbortDoc();
        return 0;
    }
    for (int page = from; page <= (to > 0 ? to : pages); ++page) {
        if (page > from)
            dc.NewPage();
        info.m_nCurPage = static_cast<unsigned>(page);
        job.OnPrint(&dc, &info);
    }
    dc.EndDoc();
    return pages;
}

// A scripted print dialog's answer that chooses the PDF printer with the
// file, and the pages from..to when from is given.
inline PrintTest::ScriptedDialogs::Answer PdfAnswer(const std::string& file, unsigned from = 0, unsigned to = 0)
{
    PrintTest::ScriptedDialogs::Answer answer;
    answer.pick = [file, from, to](PrintDialogData& data) {
        const PrinterEntry pdf = PdfPrinterEntry();
        data.hasDevSettings = true;
        data.dev.device = pdf.name;
        data.dev.driver = pdf.driver;
        data.dev.port = pdf.port;
        data.dev.outputFile = file;
        data.dc = std::make_unique<CPdfDC>(file, data.dev.paperSize, data.dev.orientation);
        if (from > 0) {
            data.flags |= PD_PAGENUMS;
            data.fromPage = from;
            data.toPage = to;
        }
    };
    return answer;
}

}  // namespace PelandroTest
