/*
 * Chooses the printer, paper and orientation and gets a print job its device context. For a job,
 * DoPreparePrinting runs SetCurrentPrinter, which needs a printer in the catalogue and creates the
 * dc, then PreparePrinting, which may show the print dialog, and last copies the settings back
 * into the members; FreeCurrentPrinter lets the dc go. DoPageSetup runs the setup dialog on its
 * own data and can rescale the layout when paper or orientation has changed. Driver and port are
 * looked up by m_strDevice.
 */
#include "table/print/PageSetup.h"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/print/DlgScaleOption.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"

namespace {
const char* const kPageSetupNoPrinterName = "请先安装打印机!";
const char* const kPageSetupNoPrinter = "\n 没有打印机!\n\n 请首先安装打印机!";
const char* const kPageSetupDcError = "创建打印机DC出错 . in dfpagesetup::setcurrentPrinter";
// A dialog that keeps failing with a recoverable error is not shown forever.
constexpr int kPageSetupDialogRetries = 8;

// ASCII letters match in either case, other bytes must be equal, so the parts of a multi-byte
// character are not altered. The unsigned casts keep std::tolower within its valid range.
bool PageSetupSameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y))
                return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

// The default printer entry of the system: "name,driver,port", or empty.
std::string PageSetupDefaultEntry()
{
    const auto entry = GetPrinterCatalog().DefaultPrinter();
    if (!entry || entry->name.empty())
        return {};
    return entry->name + "," + entry->driver + "," + entry->port;
}

std::optional<PrinterEntry> PageSetupFind(const std::string& name)
{
    for (const PrinterEntry& entry : GetPrinterCatalog().Printers()) {
        if (PageSetupSameName(entry.name, name))
            return entry;
    }
    return std::nullopt;
}

std::string PageSetupPaperText(int orientation, CSize mm)
{
    return Format(orientation == 1 ? "(纵向) %d*%dmm" : "(横向) %d*%dmm", mm.cx, mm.cy);
}
} // namespace

bool CPageSetup::IsPrinterExist()
{
    // More than a test: it may replace m_strDevice. An empty name, or one the catalogue does not
    // list, becomes the default printer's. With no default printer the answer is false even if the
    // stored one is listed.
    const std::string entry = PageSetupDefaultEntry();
    if (entry.empty())
        return false;
    const std::string defaultName = entry.substr(0, entry.find(','));
    if (m_strDevice.empty()) {
        m_strDevice = defaultName;
        return true;
    }
    if (PageSetupSameName(m_strDevice, defaultName))
        return true;
    if (!PageSetupFind(m_strDevice))
        m_strDevice = defaultName;  // the chosen printer is gone
    return true;
}

bool CPageSetup::GetPrinterDriverAndPortByName()
{
    const auto entry = PageSetupFind(m_strDevice);
    if (!entry)
        return false;
    m_strDriver = entry->driver;
    m_strPort = entry->port;
    return true;
}

bool CPageSetup::GetDevAndNames(PrintDialogData* data)
{
    // Looks up driver and port first, so the data is left alone when the printer is unknown.
    if (!data || !GetPrinterDriverAndPortByName())
        return false;
    const auto def = GetPrinterCatalog().DefaultPrinter();
    data->hasDevSettings = true;
    data->dev.device = m_strDevice;
    data->dev.driver = m_strDriver;
    data->dev.port = m_strPort;
    data->dev.orientation = m_nOrientation;
    data->dev.paperSize = m_nPaperSize;
    data->dev.isDefault = def && PageSetupSameName(def->name, m_strDevice);
    return true;
}

int CPageSetup::DoPrintDialog(PrintDialogData* data, bool setupOnly)
{
    PrintDialogHost& host = GetPrintDialogHost();
    // Counts from 0, so a dialog that keeps failing with a recoverable error runs at most 9 times,
    // once and 8 retries.
    for (int attempt = 0;; ++attempt) {
        unsigned error = 0;
        const int result = setupOnly ? host.RunPageSetupDialog(*data, &error) : host.RunPrintDialog(*data, &error);
        if (result == IDOK || result == IDCANCEL)
            return result;
        const bool recoverable = error == PDERR_DNDMMISMATCH || error == PDERR_PRINTERNOTFOUND ||
                                 error == PDERR_DEFAULTDIFFERENT;
        if (!recoverable || attempt >= kPageSetupDialogRetries)
            return result;
        // The rejected settings are cleared, so the next attempt starts without them instead of
        // failing on the same ones.
        data->hasDevSettings = false;
        data->dev = DevSettings();
    }
}

void CPageSetup::GetPrinterProp(const PrintDialogData& data)
{
    // After cleared settings the dev fields hold only defaults, which must not replace the stored
    // choice.
    if (!data.hasDevSettings)
        return;
    m_strDevice = data.dev.device;
    m_nOrientation = static_cast<std::int16_t>(data.dev.orientation);
    m_nPaperSize = static_cast<std::int16_t>(data.dev.paperSize);
}

bool CPageSetup::PreparePrinting(CPrintInfo* info)
{
    PrintDialogData& pd = *info->m_pPD;
    if (pd.minPage > pd.maxPage)
        pd.maxPage = pd.minPage;
    // The range starts as the whole document; it is set before the dialog, so that a choice made
    // there stays.
    pd.fromPage = pd.minPage;
    pd.toPage = pd.maxPage;
    // Preview and direct printing go on without a dialog, and so does a document object that asks
    // for no prompt.
    const bool skipDialog = info->m_bPreview || info->m_bDirect || (info->m_bDocObject && !pd.prompt);
    if (!skipDialog && DoPrintDialog(&pd, false) != IDOK)
        return false;
    // Needed on the paths without a dialog too; there the dc comes from SetCurrentPrinter.
    if (!pd.dc)
        return false;
    info->m_nNumPreviewPages = 1;
    info->m_strPageDesc = "第%u页\n第%u-%u页\n";
    return true;
}

bool CPageSetup::SetCurrentPrinter(CPrintInfo* info)
{
    if (!info)
        return false;
    if (m_strDevice.empty()) {
        const std::string entry = PageSetupDefaultEntry();
        if (entry.empty()) {
            MessageBox(kPageSetupNoPrinterName);
            return false;
        }
        const auto comma = entry.find(',');
        // An entry "A,B,C" gives device A, driver B and port C.
        if (comma != std::string::npos) {
            m_strDevice = entry.substr(0, comma);
            const auto second = entry.find(',', comma + 1);
            if (second != std::string::npos) {
                m_strDriver = entry.substr(comma + 1, second - comma - 1);
                m_strPort = entry.substr(second + 1);
            }
        }
    }
    if (m_strDevice.empty()) {
        MessageBox(kPageSetupNoPrinterName);
        return false;
    }
    PrintDialogData& pd = *info->m_pPD;
    // The order matters: IsPrinterExist may switch m_strDevice to the default, and GetDevAndNames
    // then looks up that name.
    if (IsPrinterExist() && GetDevAndNames(&pd)) {
        // A dc made earlier is kept, so a second call creates no new one.
        if (pd.dc)
            return true;
        try {
            pd.dc = GetPrintDialogHost().CreatePrinterDC(pd.dev);
        } catch (const std::exception&) {
            MessageBox(kPageSetupDcError);
            return false;
        }
        return pd.dc != nullptr;
    }
    MessageBox(kPageSetupNoPrinter);
    return false;
}

bool CPageSetup::DoPreparePrinting(CPrintInfo* info)
{
    if (!SetCurrentPrinter(info))
        return false;
    const bool prepared = PreparePrinting(info);
    // Runs after a cancelled dialog as well; prepared carries the outcome to the caller.
    GetPrinterProp(*info->m_pPD);
    return prepared;
}

void CPageSetup::FreeCurrentPrinter(CPrintInfo* info)
{
    if (!info)
        return;
    info->m_pPD->hasDevSettings = false;
    info->m_pPD->dev = DevSettings();
    info->m_pPD->dc.reset();
}

bool CPageSetup::DoPageSetup(CTablePrintSetup* layout)
{
    PrintDialogData dialog;
    CDlgScaleOption scale;
    PrintDialogHost& host = GetPrintDialogHost();
    CSize oldMm;
    // Without a printer name there is no old paper to measure: the new
    // paper is still taken, but the layout is not rescaled.
    bool haveOld = false;
    if (!m_strDevice.empty()) {
        if (!IsPrinterExist() || !GetDevAndNames(&dialog)) {
            MessageBox(kPageSetupNoPrinter);
            return false;
        }
        // The dc is used only to read the page size in millimetres.
        if (auto dc = host.CreatePrinterDC(dialog.dev)) {
            oldMm = CSize(dc->GetDeviceCaps(HORZSIZE), dc->GetDeviceCaps(VERTSIZE));
            haveOld = true;
        }
        scale.m_strOldPaper = PageSetupPaperText(m_nOrientation, oldMm);
    }

    if (DoPrintDialog(&dialog, true) != IDOK)
        return false;

    m_strDevice = dialog.dev.device;
    m_strDriver = dialog.dev.driver;
    m_strPort = dialog.dev.port;
    CSize newMm;
    if (auto dc = host.CreatePrinterDC(dialog.dev))
        newMm = CSize(dc->GetDeviceCaps(HORZSIZE), dc->GetDeviceCaps(VERTSIZE));
    // A form name from the dialog wins; otherwise the paper number gives the name.
    std::string form = dialog.formName.empty() ? GetPaperName(dialog.dev.paperSize) : dialog.formName;
    scale.m_strNewPaper = Format(dialog.dev.orientation == 1 ? "%s (纵向) %d*%dmm" : "%s (横向) %d*%dmm",
                                 form.c_str(), newMm.cx, newMm.cy);

    // Compared with the members, which therefore get their new values only below. The same paper
    // and orientation skip the scale dialog.
    if (dialog.dev.paperSize != m_nPaperSize || dialog.dev.orientation != m_nOrientation) {
        if (scale.DoModal() != IDOK)
            return false;
        // Set before the layout is changed: the bits are shared by the drawing objects, whose
        // AdjustSizeByScale reads them to decide what to scale.
        CDrawBase::m_sizeOption = scale.SizeOption();
        if (layout && haveOld)
            layout->ModifyPageSize(oldMm, newMm);
    }
    m_nOrientation = static_cast<std::int16_t>(dialog.dev.orientation);
    m_nPaperSize = static_cast<std::int16_t>(dialog.dev.paperSize);
    dialog.hasDevSettings = false;
    return true;
}
