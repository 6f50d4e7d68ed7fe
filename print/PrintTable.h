#pragma once

// Printable tables. A table view hands each print job to an IPrintTable:
// it computes the printable area of the page from the paper and the print
// setup's margins, pages the table with the table library's pager, sets the
// job's page count and prints one page at a time through the table's
// printer. Rectangles are in points (1/72 inch); margins and card gaps are
// millimetres.
//
// CPrintTable also prints cards: with "EnablePrintCard" in the table's
// properties every page is a grid of HoriNum × VertNum equal cards, each the
// table filled with one record of the data source, every record PrintNum
// times in a row. Which record and copy a card shows depends only on its
// place in the job (card g = (page − 1) × across × down + k shows record
// g div copies as copy g mod copies + 1), so a page range or a preview that
// jumps shows what the whole run shows. Cards are filled and drawn with the
// table in design mode, so a bound model never sees the records; after each
// page the table gets its values, design mode and data-modified flag back.
// A record fills every stored cell, except that the float rows of the
// table itself (a FloatTablePrintDataSource over it) fill only the cells
// of their row. Without a data source the job has the pager's pages, each
// the table's first page. The card keys are read within the bounds of
// ZelkorPrint::CardSettings, which the page-setup sheet gives them.
// "__printnum = n;" runs in the table's default script engine before each
// card, when the table has a script-engine factory.
//
// Margins or card settings that leave less than one point for a page or a
// card give no page at all and "页边距或卡片设置超出了纸张范围!".

#include <cstdint>

#include "platform/types/Geometry.h"
#include "print/PelandroExport.h"

class CDC;
class CTable;
class CTableWnd;
struct CPrintInfo;

namespace Pelandro {

class IPrintDataSource;

class PELANDRO_API IPrintTable {
public:
    virtual ~IPrintTable();
    // Prepares the job and sets its page count as the info's maximum page
    // (0: nothing to print).
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info) = 0;
    // The area one page (or the first card) is drawn in, for margins given
    // as left, top, right and bottom millimetres.
    virtual CRect GetAvailablePageInWindowLogic(CDC* dc, CRect margins) = 0;
    // Prints the info's current page.
    virtual void OnPrint(CDC* dc, CPrintInfo* info) = 0;

protected:
    IPrintTable() = default;
    IPrintTable(const IPrintTable&) = default;
    IPrintTable& operator=(const IPrintTable&) = default;
};

// The print dialog's page range: a larger card job prints its first pages.
constexpr int kMaxPrintPages = 65535;

class PELANDRO_API CPrintTable : public IPrintTable {
public:
    // None of them is owned; the data source may be null.
    CPrintTable(CTable* table, CTableWnd* window, IPrintDataSource* source);
    ~CPrintTable() override;
    CPrintTable(const CPrintTable&) = delete;
    CPrintTable& operator=(const CPrintTable&) = delete;

    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    CRect GetAvailablePageInWindowLogic(CDC* dc, CRect margins) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;

    int GetPageCount() const { return m_nPageCount; }
    const CRect& GetPageRect() const { return m_rcPage; }
    bool IsPrintCard() const { return m_bPrintCard; }
    CTable* GetTable() const { return m_pTable; }

    // The card settings as read by the last OnBeginPrinting.
    int HoriNum = 1;
    int VertNum = 1;
    int HoriDistance = 0;  // millimetres
    int VertDistance = 0;
    int PrintNum = 1;

private:
    // Reads the card keys of the table's properties.
    void ReadCardSettings();
    void PrintCards(CDC* dc, CPrintInfo* info);
    // The table's first page into the info's drawing rectangle.
    void PrintFirstPage(CDC* dc, CPrintInfo* info);

    CTable* m_pTable;
    CTableWnd* m_pTableWnd;
    IPrintDataSource* m_pDataSource;
    int m_nPageCount = 0;
    CRect m_rcPage;
    bool m_bPrintCard = false;
    // Card gaps in points, from the last printable-area computation.
    int m_nHoriGap = 0;
    int m_nVertGap = 0;
};

}  // namespace Pelandro
