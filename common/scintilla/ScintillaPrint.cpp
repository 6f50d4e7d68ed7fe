// Printing of the editor's text: the print dialog through the print-dialog
// door, then page by page the component formats the text (SCI_FORMATRANGE)
// on the printer context's painter inside the margins, and we draw the
// header (the print header text, the date, a rule) and the footer ("第 %d
// 页" and a rule) around it. With a page range every page is laid out from
// the first, and only the pages in the range are drawn.

#include "common/scintilla/ScintillaWndCore.h"

#include <QLocale>
#include <QPainter>
#include <QRect>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <ctime>

#include "common/scintilla/ScintillaPrintState.h"
#include "common/scintilla/StyleDefinition.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace ScintillaCore {

using Sci = QsciScintillaBase;

namespace {

// Turns points into device pixels at the printer's vertical resolution: 9 points at 600 dpi give 9
// * 600 / 72 = 75. Sizes above 1000 points are cut to 1000.
LogFont PrintBandFont(const StyleDefinition& style, int dpiY)
{
    LogFont font;
    // A size that is not positive names no size: the default 9 points.
    const int points = style.size > 0 ? std::min(style.size, 1000) : 9;
    font.lfHeight = points * dpiY / 72;
    font.lfWeight = style.bold ? 700 : 400;
    font.lfItalic = style.italics ? 1 : 0;
    font.lfUnderline = style.underlined ? 1 : 0;
    font.lfFaceName = style.font.empty() ? "Arial" : style.font;
    return font;
}

// Measures a sample with a Chinese character, a capital and a descender. The font stays selected
// in the context, so whoever draws next must select its own. The result is at least 1, which keeps
// the bands from having a negative or zero line height.
int PrintLineHeight(CDC& dc, const LogFont& font)
{
    dc.SelectObject(CFont(font));
    return std::max(1, static_cast<int>(dc.GetTextExtent("第Ag").cy));
}

std::string PrintNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace

// Settles the printer and the page range, works out the text rectangle from the margins, then
// loops over pages until the text, the range or the progress ends. Positions are the control's
// byte positions, with the end exclusive.
void CScintillaWndCore::Print(bool showDialog)
{
    if (!m_pControl)
        return;
    if (!m_pPrintState)
        m_pPrintState = std::make_unique<ScintillaPrintState>();
    PrintDialogHost& host = GetPrintDialogHost();
    PrintDialogData data;
    data.hasDevSettings = m_pPrintState->hasDevSettings;
    data.dev = m_pPrintState->dev;
    const long selStart = GetSelectionStart();
    const long selEnd = GetSelectionEnd();
    // Equal ends mean that nothing is selected; otherwise the dialog is offered the selection.
    data.flags = selStart == selEnd ? PD_NOSELECTION : PD_SELECTION;
    data.minPage = 1;
    data.maxPage = 0xFFFF;
    data.fromPage = 1;
    data.toPage = 1;
    if (showDialog) {
        unsigned error = 0;
        // Leaving here on cancel keeps the remembered printer as it was, since the settings are
        // stored further down.
        if (host.RunPrintDialog(data, &error) != IDOK)
            return;
    } else {
        // The remembered printer, else the default one, without asking.
        if (!data.hasDevSettings) {
            const auto def = GetPrinterCatalog().DefaultPrinter();
            if (def) {
                data.hasDevSettings = true;
                data.dev.device = def->name;
                data.dev.driver = def->driver;
                data.dev.port = def->port;
                data.dev.isDefault = true;
            }
        }
        // Printing without the dialog takes the whole text, even when something is selected.
        data.flags &= ~(PD_SELECTION | PD_PAGENUMS);
        if (data.hasDevSettings)
            data.dc = host.CreatePrinterDC(data.dev);
    }
    // Stored before the context is checked, so the choice is remembered even if printing cannot
    // start.
    if (data.hasDevSettings) {
        m_pPrintState->hasDevSettings = true;
        m_pPrintState->dev = data.dev;
    }
    // The context is owned here until the function returns; the painter is only borrowed from it.
    std::unique_ptr<CDC> dc = std::move(data.dc);
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter) {
        MessageBox("不能启动打印服务.", {}, MB_OK);
        return;
    }

    const int dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    const int dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
    const int pageWidth = dc->GetDeviceCaps(PHYSICALWIDTH);
    const int pageHeight = dc->GetDeviceCaps(PHYSICALHEIGHT);
    const int offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
    const int offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    const int printWidth = dc->GetDeviceCaps(HORZRES);
    const int printHeight = dc->GetDeviceCaps(VERTRES);
    // These rectangles hold four border widths, not corners. With paper 4960 wide, an offset of
    // 100 and 4760 printable, the right border is 4960 - 100 - 4760 = 100.
    CRect physical(offsetX, offsetY, pageWidth - offsetX - printWidth, pageHeight - offsetY - printHeight);
    CRect margins = physical;
    // All four at zero means no margins were set, and the unprintable border alone counts.
    if (m_rcMargins.left || m_rcMargins.top || m_rcMargins.right || m_rcMargins.bottom) {
        // The locale decides the unit of the margins: hundredths of a millimetre or thousandths of
        // an inch. A margin of 2000 at 600 dpi becomes 2000 * 600 / 2540 = 472 pixels in the first
        // case and 1200 in the second.
        const double divisor = QLocale().measurementSystem() == QLocale::MetricSystem ? 2540.0 : 1000.0;
        auto device = [divisor](int margin, int dpi) {
            return static_cast<int>(std::clamp(margin * dpi / divisor, -1e6, 1e6));
        };
        // A margin can widen the unprintable border but not reach into it.
        margins.left = std::max(device(m_rcMargins.left, dpiX), physical.left);
        margins.top = std::max(device(m_rcMargins.top, dpiY), physical.top);
        margins.right = std::max(device(m_rcMargins.right, dpiX), physical.right);
        margins.bottom = std::max(device(m_rcMargins.bottom, dpiY), physical.bottom);
    }

    const bool hasHeader = m_properties.GetBool("print.hasheader", false);
    const bool hasFooter = m_properties.GetBool("print.hasfooter", false);
    const StyleDefinition headerStyle = ParseStyleDefinition(m_properties.GetString("print.header.style", ""));
    const StyleDefinition footerStyle = ParseStyleDefinition(m_properties.GetString("print.footer.style", ""));
    const LogFont headerFont = PrintBandFont(headerStyle, dpiY);
    const LogFont footerFont = PrintBandFont(footerStyle, dpiY);
    const int headerLine = PrintLineHeight(*dc, headerFont);
    const int footerLine = PrintLineHeight(*dc, footerFont);

    long start = 0;
    long end = SendEditor(Sci::SCI_GETLENGTH);
    if (data.flags & PD_SELECTION) {
        // The selection was read before the dialog ran and the length after it, so both ends are
        // clamped to the present text. Taking min and max also puts them in ascending order.
        start = std::clamp(std::min(selStart, selEnd), 0L, end);
        end = std::clamp(std::max(selStart, selEnd), 0L, end);
    }
    // Drawing coordinates start at the printable area's corner, not the paper's, so the offset is
    // taken off each side. With paper 4960 wide, margins of 200 and an offset of 100, the text
    // runs from 100 to 4660.
    CRect rect(margins.left - physical.left, margins.top - physical.top,
               pageWidth - margins.right - physical.left, pageHeight - margins.bottom - physical.top);
    // A band takes one and a half lines from the text. For a line of 80 the top moves down 120:
    // the header text fills the first 80, and its rule lies 20 above the body.
    if (hasHeader)
        rect.top += headerLine * 3 / 2;
    if (hasFooter)
        rect.bottom -= footerLine * 3 / 2;
    // Taken once, so every page shows the same time however long the job runs.
    const std::string date = PrintNow();
    const bool pageRange = (data.flags & PD_PAGENUMS) != 0;
    const unsigned fromPage = data.fromPage;
    const unsigned toPage = data.toPage;

    bool firstDrawn = true;
    unsigned page = 1;
    // A rectangle with no room would never take a character.
    while (start < end && rect.Width() > 0 && rect.Height() > 0) {
        if (pageRange && page > toPage)
            break;
        const bool draw = !pageRange || (page >= fromPage && page <= toPage);
        if (draw) {
            // The first drawn page uses the page the context already has. Counting drawn pages,
            // not laid-out ones, keeps a range of 3 to 5 from starting with blank sheets.
            if (!firstDrawn)
                dc->NewPage();
            firstDrawn = false;
        }
        if (draw && hasHeader) {
            dc->SelectObject(CFont(headerFont));
            dc->SetTextColor(headerStyle.fore);
            dc->SetBkColor(headerStyle.back);
            dc->SetBkMode(OPAQUE);
            CRect band(rect.left + 5, rect.top - headerLine * 3 / 2, rect.right, rect.top - headerLine / 2);
            dc->DrawText(m_strPrintHeader, band, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
            CRect dateBand(rect.right - rect.Width() / 3, band.top, rect.right, band.bottom);
            dc->DrawText(date, dateBand, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
            dc->SelectObject(CPen(PS_SOLID, 1, headerStyle.fore));
            dc->MoveTo(rect.left, rect.top - headerLine / 4);
            dc->LineTo(rect.right, rect.top - headerLine / 4);
        }
        // Keeps whatever the component changes on the painter out of the footer and later pages.
        painter->save();
        // Returns the position after the last character that fitted, which is where the next page
        // starts. With 0 the page is only measured, which is how skipped pages still move the
        // start on.
        const long next = m_pControl->SendScintilla(Sci::SCI_FORMATRANGE, draw ? 1UL : 0UL, painter,
                                                    QRect(rect.left, rect.top, rect.Width(), rect.Height()), start, end);
        painter->restore();
        if (draw && hasFooter) {
            dc->SelectObject(CFont(footerFont));
            dc->SetTextColor(footerStyle.fore);
            dc->SetBkColor(footerStyle.back);
            dc->SetBkMode(OPAQUE);
            // Mirrors the header: for a line of 80 the rule lies 20 below the body and the text
            // runs from 40 to 120, ending at the bottom margin.
            CRect band(rect.left, rect.bottom + footerLine / 2, rect.right, rect.bottom + footerLine * 3 / 2);
            dc->DrawText(Format("第 %d 页", static_cast<int>(page)), band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc->SelectObject(CPen(PS_SOLID, 1, footerStyle.fore));
            dc->MoveTo(rect.left, rect.bottom + footerLine / 4);
            dc->LineTo(rect.right, rect.bottom + footerLine / 4);
        }
        // A page that took no text would repeat forever, so the loop ends there.
        if (next <= start)
            break;
        start = next;
        ++page;
    }
    // A null range tells the component to release what it cached for formatting; it comes after
    // the last page.
    m_pControl->SendScintilla(Sci::SCI_FORMATRANGE, 0UL, static_cast<void*>(nullptr));
    // The job is complete only now: a PDF file appears at its path.
    (void)dc->EndDoc();
}

}  // namespace ScintillaCore
