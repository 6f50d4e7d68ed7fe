#include "print/PrintTable.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "print/FloatTablePrintDataSource.h"
#include "print/PrintDataSource.h"
#include "print/PrintPaging.h"
#include "print/design/CardSettings.h"
#include "table/Cell.h"
#include "table/DesignRows.h"
#include "table/Properties.h"
#include "table/ScriptEngine.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace Pelandro {

namespace {

// Holds the table in design mode while cards are filled and drawn, and on
// leaving gives back every cell it overwrote, the design mode and the
// data-modified flag, whatever happened in between.
class CardFillGuard {
public:
    explicit CardFillGuard(CTable& table)
        : m_table(table), m_bDesign(table.IsDesignMode()), m_bModified(table.GetTableDataModified())
    {
    }
    ~CardFillGuard()
    {
        m_table.SetDesignMode(true);
        for (auto& [at, cell] : m_saved)
            m_table.GetCell(at.first, at.second) = cell;
        m_table.SetDesignMode(m_bDesign);
        m_table.SetTableDataModified(m_bModified);
    }
    CardFillGuard(const CardFillGuard&) = delete;
    CardFillGuard& operator=(const CardFillGuard&) = delete;

    // The table as its owner shows it, where a source over it reads.
    void OwnMode() { m_table.SetDesignMode(m_bDesign); }
    void DesignMode() { m_table.SetDesignMode(true); }
    // In design mode: keeps the cell's first state, then sets the value.
    void Fill(int row, int col, const std::string& value)
    {
        if (m_filled.insert({row, col}).second)
            m_saved.emplace_back(std::make_pair(row, col), m_table.GetCell(row, col));
        m_table.SetCellValue(row, col, value.c_str());
    }

private:
    CTable& m_table;
    bool m_bDesign;
    bool m_bModified;
    std::vector<std::pair<std::pair<int, int>, CCell>> m_saved;
    std::set<std::pair<int, int>> m_filled;
};

// The stored cells of the table's design with their database field names.
struct CardField {
    int row, col;
    std::string name;
};

// The cells a record fills: for the table's own float rows only the cells
// of the record's row (its template row), so that a heading or a "合计"
// row keeps its own text, which the row of a record knows nothing of; for
// any other source every stored cell.
std::vector<CardField> CardFields(CTable& table, IPrintDataSource& source)
{
    int firstRow = 0;
    int lastRow = table.GetInnerRowCount() - 1;
    if (auto* rows = dynamic_cast<FloatTablePrintDataSource*>(&source); rows && rows->GetTable() == &table)
        firstRow = lastRow = rows->GetFloatTemplRow();
    std::vector<CardField> fields;
    const int cols = table.GetColumnCount();
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < cols; ++col) {
            const CCell* cell = table.GetCellPtr(row, col);
            if (cell && cell->IsEffective() && cell->IsStore())
                fields.push_back({row, col, table.GetCellDBFieldName(row, col)});
        }
    return fields;
}

// Draw objects stand on the page, not on the table: while a card other than
// the first prints, the free ones move by the card's offset (in the
// layout's units), and back afterwards. Bound objects follow the table.
class CardObjectShift {
public:
    CardObjectShift(CTable& table, double zoom, int dx, int dy)
        : m_table(table),
          m_offset(zoom > 0 ? static_cast<int>(std::lround(dx / zoom)) : 0,
                   zoom > 0 ? static_cast<int>(std::lround(dy / zoom)) : 0)
    {
        Move(m_offset);
    }
    ~CardObjectShift() { Move(CSize(-m_offset.cx, -m_offset.cy)); }
    CardObjectShift(const CardObjectShift&) = delete;
    CardObjectShift& operator=(const CardObjectShift&) = delete;

private:
    void Move(CSize by)
    {
        if (by.cx == 0 && by.cy == 0)
            return;
        for (CDrawBase* object : *m_table.GetPrintSetup()->GetObjects()) {
            if (object->IsBindToTable())
                continue;
            // Moved without telling the layout: printing changes no design.
            CTablePrintSetup* owner = object->GetOwner();
            object->SetOwner(nullptr);
            CRect position = object->GetPosition();
            position.OffsetRect(by.cx, by.cy);
            object->MoveTo(position);
            object->SetOwner(owner);
        }
    }

    CTable& m_table;
    CSize m_offset;
};

}  // namespace

IPrintTable::~IPrintTable() = default;

CPrintTable::CPrintTable(CTable* table, CTableWnd* window, IPrintDataSource* source)
    : m_pTable(table), m_pTableWnd(window), m_pDataSource(source)
{
}

CPrintTable::~CPrintTable() = default;

void CPrintTable::ReadCardSettings()
{
    const auto card = ZelkorPrint::CardSettings::Read(*m_pTable->GetProperties());
    m_bPrintCard = card.enabled;
    HoriNum = VertNum = PrintNum = 1;
    HoriDistance = VertDistance = 0;
    if (!m_bPrintCard)
        return;
    HoriNum = card.across;
    VertNum = card.down;
    HoriDistance = card.gapAcross;
    VertDistance = card.gapDown;
    PrintNum = card.copies;
}

CRect CPrintTable::GetAvailablePageInWindowLogic(CDC* dc, CRect margins)
{
    if (!dc)
        return CRect();
    const CRect area = PrintableArea(*dc, margins);
    if (!m_bPrintCard)
        return area;
    m_nHoriGap = MillimetresToDevicePoints(HoriDistance, dc->GetDeviceCaps(LOGPIXELSX));
    m_nVertGap = MillimetresToDevicePoints(VertDistance, dc->GetDeviceCaps(LOGPIXELSY));
    const long long width = (static_cast<long long>(area.right) - static_cast<long long>(HoriNum - 1) * m_nHoriGap -
                             area.left) / HoriNum;
    const long long height = (static_cast<long long>(area.bottom) -
                              static_cast<long long>(VertNum - 1) * m_nVertGap - area.top) / VertNum;
    return CRect(area.left, area.top, static_cast<int>(area.left + std::max(width, -1LL)),
                 static_cast<int>(area.top + std::max(height, -1LL)));
}

void CPrintTable::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    m_nPageCount = 0;
    if (info)
        info->SetMaxPage(0);
    if (!m_pTable || !dc || !info || !m_pTable->GetPrintSetup())
        return;
    ReadCardSettings();
    m_rcPage = GetAvailablePageInWindowLogic(dc, PrintMargins(*m_pTable));
    info->m_rectDraw = m_rcPage;
    if (m_rcPage.Width() < 1 || m_rcPage.Height() < 1) {
        (void)MessageBox(kNoRoomOnPage, {}, MB_OK | MB_ICONSTOP);
        return;
    }
    int pages = 0;
    if (!m_bPrintCard) {
        pages = PageTable(*m_pTable, m_rcPage);
    } else {
        // A card is the table's design with one record; without a source
        // every page is the table's own page once.
        DesignModeGuard design(*m_pTable);
        pages = PageTable(*m_pTable, m_rcPage);
        if (m_pDataSource) {
            const long long cards = static_cast<long long>(std::max(m_pDataSource->GetCount(), 0)) * PrintNum;
            const long long perPage = static_cast<long long>(HoriNum) * VertNum;
            pages = static_cast<int>(std::clamp<long long>((cards + perPage - 1) / perPage, 1, kMaxPrintPages));
        }
    }
    m_nPageCount = pages;
    info->SetMaxPage(static_cast<unsigned>(pages));
}

void CPrintTable::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (!m_pTable || !dc || !info || m_nPageCount <= 0)
        return;
    m_pTable->CreateRefTable();
    info->m_rectDraw = m_rcPage;
    SetPrintMapping(*dc, m_pTable->GetTablePrinter()->GetPager().GetZoomRatio());
    if (!m_bPrintCard) {
        m_pTable->GetTablePrinter()->PrintPage(static_cast<int>(info->m_nCurPage), dc, info);
        return;
    }
    if (!m_pDataSource) {
        CardFillGuard guard(*m_pTable);
        guard.DesignMode();
        PrintFirstPage(dc, info);
        return;
    }
    PrintCards(dc, info);
}

void CPrintTable::PrintFirstPage(CDC* dc, CPrintInfo* info)
{
    const unsigned page = info->m_nCurPage;
    info->m_nCurPage = 1;
    // Each card starts from the page's drawing state: what one card's draw
    // objects leave selected or clipped must not reach the next.
    const int state = dc->SaveDC();
    m_pTable->GetTablePrinter()->PrintPage(1, dc, info);
    dc->RestoreDC(state);
    info->m_nCurPage = page;
}

void CPrintTable::PrintCards(CDC* dc, CPrintInfo* info)
{
    CardFillGuard guard(*m_pTable);
    guard.DesignMode();
    const std::vector<CardField> fields = CardFields(*m_pTable, *m_pDataSource);
    ZelkorTable::ScriptEngineFactory* scripts = m_pTable->GetScriptEngineFactory();
    ZelkorTable::ScriptEngine* engine = scripts ? scripts->GetDefaultScriptEngine() : nullptr;
    const long long perPage = static_cast<long long>(HoriNum) * VertNum;
    const long long first = (static_cast<long long>(std::max(info->m_nCurPage, 1u)) - 1) * perPage;
    const int cardWidth = m_rcPage.Width();
    const int cardHeight = m_rcPage.Height();
    std::vector<std::string> values(fields.size());
    for (int r = 0; r < VertNum; ++r) {
        for (int c = 0; c < HoriNum; ++c) {
            const long long card = first + static_cast<long long>(r) * HoriNum + c;
            const long long record = card / PrintNum;
            const int copy = static_cast<int>(card % PrintNum) + 1;
            if (record > 0x7FFFFFFF)
                return;
            // The source reads the table as its owner shows it.
            guard.OwnMode();
            m_pDataSource->MoveTo(static_cast<int>(record));
            if (m_pDataSource->IsEof())
                return;
            for (std::size_t i = 0; i < fields.size(); ++i)
                values[i] = m_pDataSource->GetValue(fields[i].name.c_str());
            guard.DesignMode();
            for (std::size_t i = 0; i < fields.size(); ++i)
                guard.Fill(fields[i].row, fields[i].col, values[i]);

            const CRect saved = info->m_rectDraw;
            const int dx = c * (cardWidth + m_nHoriGap);
            const int dy = r * (cardHeight + m_nVertGap);
            info->m_rectDraw.OffsetRect(dx, dy);
            CardObjectShift shift(*m_pTable, m_pTable->GetTablePrinter()->GetPager().GetZoomRatio(), dx, dy);
            if (engine) {
                // Evaluated rather than compiled: a compiled script would
                // live as long as the engine, one per card.
                Variant ignored;
                (void)engine->Eval(Format("__printnum = %d;", copy).c_str(), &ignored);
            }
            PrintFirstPage(dc, info);
            info->m_rectDraw = saved;
        }
    }
}

}  // namespace Pelandro
