/*
 * Prints one page of a paged table. PrintPage turns the page number into a page column and row,
 * RePositionOrg sets the window origin, and the head corner, the head bands and the body are
 * printed in that order. The rectangle they cover goes to the layout's table object before
 * PrintDrawObjects moves the objects bound to the table, fills in their texts through Calculate
 * and draws them. Nothing is paged here: m_Pager must already hold the page ranges and scales.
 */
#include "table/print/TablePrinter.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cmath>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/text/Format.h"
#include "table/ScriptEngine.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/DrawTable.h"
#include "table/print/TablePrintSetup.h"

namespace {
// Written as a negated range test so that NaN, which fails every comparison, gives 0 along with
// infinities and values too large for an int. Others are cut toward zero: -2.7 gives -2.
int PrinterTrunc(double v)
{
    if (!(v > -2147483647.0 && v < 2147483647.0))
        return 0;
    return static_cast<int>(std::trunc(v));
}
} // namespace

void CTablePrinter::PrintPage(int page, CDC* dc, CPrintInfo* info)
{
    m_bPrinting = 1;
    if (!m_pTable || !dc || !info)
        return;
    const int across = m_Pager.GetPageCountX();
    // An unpaged table has no page columns: there is no page to print.
    if (across <= 0 || m_Pager.GetPageCountY() <= 0 || page < 1)
        return;
    // Pages run across first: with 3 page columns, page 5 gives ix = 4 % 3 = 1 and iy = 4 / 3 = 1.
    const int ix = (page - 1) % across;
    const int iy = (page - 1) / across;
    const AffineTransform transform = m_Pager.GetScaleTransform();
    CTablePrintSetup* layout = m_pTable->GetPrintSetup();

    // A page past the last page row prints no cells, yet its draw objects are still printed below.
    if (!layout->m_bUserDefine && iy < m_Pager.GetPageCountY()) {
        const CRect range = m_Pager.GetCellRangeOfPage(ix, iy);
        const int hx = m_pTable->GetHDisOfCol(range.left);
        const int vy = m_pTable->GetVDisOfRow(range.top);
        const CSize head = m_Pager.GetFixedRowColSize();
        // The head size is divided by the scale before it is subtracted from the cell distances
        // below. A scale of 0 gives 0 instead of a division by zero.
        const int fx = transform.GetScaleX() != 0 ? PrinterTrunc(head.cx / transform.GetScaleX()) : 0;
        const int fy = transform.GetScaleY() != 0 ? PrinterTrunc(head.cy / transform.GetScaleY()) : 0;

        const CSize tableSize = m_Pager.GetTableSizeOfPage(ix, iy);
        // Must come before any cells are printed, since it resets the origin; the same origin is
        // read back below to place tableRect.
        RePositionOrg(tableSize, info->m_rectDraw.Size(), dc, info);

        unsigned rows = 0, cols = 0;
        layout->GetTableHead(rows, cols);
        // Clamped before the cast, so that a huge unsigned count can't turn negative. The cell
        // ranges below include their last row and column, hence the C - 1 and R - 1.
        const int R = static_cast<int>(std::min(rows, 0x7FFFFFFFu));
        const int C = static_cast<int>(std::min(cols, 0x7FFFFFFFu));
        bool first = true;
        CRect firstRect;
        // Remembers the rectangle of whichever block is printed first: the corner if there is one,
        // otherwise a band, or the body when the table has no head.
        auto print = [&](CSize offset, CRect cells) {
            const CRect printed = m_pTable->PrintCells(offset, &transform, cells, dc);
            if (first) {
                firstRect = printed;
                first = false;
            }
            return printed;
        };
        if (C >= 1 && R >= 1)
            print(CSize(0, 0), CRect(0, 0, C - 1, R - 1));
        if (R >= 1)
            print(CSize(hx - fx, 0), CRect(range.left, 0, range.right, R - 1));
        if (C >= 1)
            print(CSize(0, vy - fy), CRect(0, range.top, C - 1, range.bottom));
        // With hx = 500 and fx = 80 the offset is 420, which leaves 80, the width of the head. The
        // body is printed last and without a condition, so its bottom right corner closes the
        // table's rectangle.
        const CRect body = print(CSize(hx - fx, vy - fy), range);

        CRect tableRect(firstRect.TopLeft(), body.BottomRight());
        const CPoint org = dc->GetWindowOrg();
        // Subtracting the window origin turns logical coordinates into positions from the
        // viewport's origin: with org.x = -50, a left edge of 10 becomes 60.
        tableRect.OffsetRect(-org.x, -org.y);
        layout->GetTableDrawObj()->SetPosition(tableRect);
    }
    PrintDrawObjects(dc, info);
}

void CTablePrinter::RePositionOrg(CSize tableSize, CSize drawSize, CDC* dc, CPrintInfo* info)
{
    const double z = m_Pager.GetZoomRatio();
    CTablePrintSetup* layout = m_pTable->GetPrintSetup();
    CDrawTable* tableObj = layout->GetTableDrawObj();
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    int x, y;
    if (layout->CenterHorizontal) {
        // The origin is the negated margin: a draw width of 1000 at zoom 0.5 is 2000, and a table
        // of 1200 leaves 800, so x = -400 and the table starts 400 in. Centring also clears the
        // offset stored in the layout.
        x = -PrinterTrunc((drawSize.cx / z - tableSize.cx) * 0.5);
        tableObj->tableXPos = 0;
    } else {
        x = -tableObj->tableXPos;
    }
    if (layout->CenterVertical) {
        y = -PrinterTrunc((drawSize.cy / z - tableSize.cy) * 0.5);
        tableObj->tableYPos = 0;
    } else {
        y = -tableObj->tableYPos;
    }
    dc->SetWindowOrg(x, y);
    // Moves the origin on by the printable area's own corner, brought to table units by the zoom.
    dc->OffsetWindowOrg(-PrinterTrunc(info->m_rectDraw.left / z), -PrinterTrunc(info->m_rectDraw.top / z));
    dc->SetViewportOrg(0, 0);
}

void CTablePrinter::PrintDrawObjects(CDC* dc, CPrintInfo* info)
{
    if (!m_pTable || !dc || !info)
        return;
    CTablePrintSetup* layout = m_pTable->GetPrintSetup();
    if (info->m_bPreview) {
        // Saved before the origins are zeroed, so that RestoreDC brings back the origin the draw
        // objects need.
        const int level = dc->SaveDC();
        dc->SetWindowOrg(0, 0);
        dc->SetViewportOrg(0, 0);
        const int rop = dc->SetROP2(R2_XORPEN);
        const CBrush oldBrush = dc->GetCurrentBrush();
        dc->SelectStockObject(NULL_BRUSH);
        const int dpiX = std::max(dc->GetDeviceCaps(LOGPIXELSX), 1);
        const int dpiY = std::max(dc->GetDeviceCaps(LOGPIXELSY), 1);
        // The 360LL makes the product 64-bit before the division: 2480 pixels at 300 dpi give 2480
        // * 360 / 300 = 2976.
        const CRect paper(0, 0, static_cast<int>(dc->GetDeviceCaps(PHYSICALWIDTH) * 360LL / dpiX),
                          static_cast<int>(dc->GetDeviceCaps(PHYSICALHEIGHT) * 360LL / dpiY));
        CPen oldPen = dc->SelectObject(CPen(PS_SOLID, 1, RGB(192, 192, 192)));
        dc->Rectangle(paper);
        dc->SelectObject(CPen(PS_DOT, 1, RGB(192, 192, 192)));
        const CRect& d = info->m_rectDraw;
        dc->Rectangle(CRect(d.left * 5, d.top * 5, d.right * 5, d.bottom * 5));
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        dc->SetROP2(rop);
        dc->RestoreDC(level);
    }
    for (CDrawBase* object : *layout->GetObjects()) {
        if (object->IsBindToTable())
            object->AdjustPosition();
    }
    // Runs before Draw, so that the objects already hold this page's texts.
    Calculate(dc, info);
    layout->Draw(dc, 0, static_cast<int>(info->m_nCurPage), info->m_nCurPage == info->GetMaxPage());
}

std::string CTablePrinter::EvaluateText(const std::string& text, int pageColumn, ZelkorTable::ScriptEngine* engine)
{
    std::string s = text;
    static const std::string kChangePage = "m_nChangePage";
    const std::string column = Format("%d", pageColumn);
    // Replaced before the placeholders are evaluated, so the column can take part in an
    // expression: for column 2, "{m_nChangePage+1}" reaches the engine as "2+1". The search
    // resumes after the inserted digits.
    for (std::size_t at = pageColumn < 0 ? std::string::npos : s.find(kChangePage); at != std::string::npos;
         at = s.find(kChangePage, at + column.size()))
        s.replace(at, kChangePage.size(), column);
    if (!engine)
        return s;

    // At least one character is needed between the braces, so "{}" stays as written.
    static const boost::regex kPlaceholder("\\{([^\\}]+)\\}", boost::regex::perl);
    std::string result;
    auto begin = s.cbegin();
    boost::smatch match;
    while (boost::regex_search(begin, s.cend(), match, kPlaceholder)) {
        result.append(begin, match[0].first);
        const std::string expression = match[1].str();
        Variant value;
        if (engine->Eval(expression.c_str(), &value))
            result += value.ToString();
        else
            result.append(match[0].first, match[0].second);
        // Continues after the placeholder in s, so braces inside a value are not evaluated again.
        begin = match[0].second;
    }
    result.append(begin, s.cend());
    return result;
}

void CTablePrinter::Calculate(CDC*, CPrintInfo* info)
{
    CTablePrintSetup* layout = m_pTable->GetPrintSetup();
    ZelkorTable::ScriptEngine* engine = m_pTable->GetDefaultScriptEngine();
    const int across = m_Pager.GetPageCountX();
    for (CDrawBase* object : *layout->GetObjects()) {
        if (CTablePrintSetup::m_bExpInput || !engine) {
            object->SetDealText(object->GetText());
            continue;
        }
        // Without page columns there is no column to name: the text keeps
        // its "m_nChangePage".
        const int column =
            across > 0 ? static_cast<int>((static_cast<long long>(info->m_nCurPage) + across - 1) % across) : -1;
        // The column comes from info's page number, not from PrintPage's argument, so the two must
        // agree. With 3 across, page 4 gives (4 + 3 - 1) % 3 = 0.
        object->SetDealText(EvaluateText(object->GetText(), column, engine));
    }
}
