#pragma once

// The printer and paper chosen for printing one table, over the printer
// catalogue and the print-dialog host (platform/gdi): fills the job's
// printer settings and drawing context, runs the printer-setup dialog and,
// when the paper changes, asks which measures of the draw objects follow it
// and rescales the print layout.
//
// The system's default printer entry reads "name,driver,port" (the catalogue's
// default); a printer name from a stored table is matched ignoring case.

#include <cstdint>
#include <string>

#include "table/GrivaneExport.h"

struct CPrintInfo;
struct PrintDialogData;
class CTablePrintSetup;

class GRIVANE_API CPageSetup {
public:
    CPageSetup() = default;
    virtual ~CPageSetup() = default;
    CPageSetup(const CPageSetup&) = default;
    CPageSetup& operator=(const CPageSetup&) = default;

    // Makes sure m_strDevice names an installed printer (an empty or missing
    // name becomes the default's); false without a default printer.
    bool IsPrinterExist();
    bool SetCurrentPrinter(CPrintInfo* info);
    bool DoPreparePrinting(CPrintInfo* info);
    void FreeCurrentPrinter(CPrintInfo* info);
    // The page-setup command; layout may be null. True when confirmed.
    bool DoPageSetup(CTablePrintSetup* layout);

    std::int16_t m_nOrientation = 2;  // 1 portrait, 2 landscape
    std::int16_t m_nPaperSize = 12;   // B4
    std::int16_t m_nPageHeight = 0;   // printable height in points, set by the views
    std::int16_t m_nPageWidth = 0;
    int m_nReserved[4] = {0, 0, 0, 0};
    std::string m_strDevice;
    std::string m_strDriver;
    std::string m_strPort;

protected:
    bool GetPrinterDriverAndPortByName();
    bool GetDevAndNames(PrintDialogData* data);
    // Runs the dialog (print or setup), showing it again after a recoverable
    // error; IDOK, IDCANCEL or the failed result.
    int DoPrintDialog(PrintDialogData* data, bool setupOnly);
    void GetPrinterProp(const PrintDialogData& data);
    bool PreparePrinting(CPrintInfo* info);
};
