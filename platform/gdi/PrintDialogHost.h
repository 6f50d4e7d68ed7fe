#pragma once

// The print dialogs of the table library behind one door: the print dialog,
// the printer-setup dialog and the paper-change options, and the making of
// a printer's drawing context. The program installs a host that shows real
// dialogs; tests install one that answers as scripted. Without a host every
// dialog is cancelled and printer contexts go to the system's printers
// (CreateSystemPrinterDC). The programs install QtPrintDialogHost at start.

#include <memory>
#include <string>

#include "platform/gdi/GdiExport.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/MessageSink.h"

// Recoverable dialog errors: the dialog is cleared and shown again.
constexpr unsigned PDERR_DNDMMISMATCH = 0x1009;
constexpr unsigned PDERR_PRINTERNOTFOUND = 0x100B;
constexpr unsigned PDERR_DEFAULTDIFFERENT = 0x100C;

// The paper-change options: which measures of the draw objects follow a new
// paper. At most one font option is on.
struct ScaleOptionData {
    std::string m_strOldPaper;
    std::string m_strNewPaper;
    bool m_bScaleHorz = true;
    bool m_bScaleVert = true;
    bool m_bFontByWidth = false;
    bool m_bFontByHeight = false;
};

class PLATFORM_GDI_API PrintDialogHost {
public:
    virtual ~PrintDialogHost() = default;
    // Each returns IDOK, IDCANCEL or 0 for a dialog error, which goes into
    // *error (one of the codes above or another).
    virtual int RunPrintDialog(PrintDialogData& data, unsigned* error);
    virtual int RunPageSetupDialog(PrintDialogData& data, unsigned* error);
    virtual int RunScaleOptionDialog(ScaleOptionData& data);
    // The drawing context of the printer with its paper; null when the
    // printer cannot be reached.
    virtual std::unique_ptr<CDC> CreatePrinterDC(const DevSettings& settings);
};

// The process-wide host (not owned); null puts back the one that cancels.
// Returns the one installed before.
PLATFORM_GDI_API PrintDialogHost* SetPrintDialogHost(PrintDialogHost* host);
PLATFORM_GDI_API PrintDialogHost& GetPrintDialogHost();

// The installed host's print dialog over data, then the chosen printer's
// drawing context (the one the dialog made, else one for its settings);
// null when the dialog is cancelled or the printer cannot be reached.
PLATFORM_GDI_API std::unique_ptr<CDC> ChoosePrinterDC(PrintDialogData& data);

// The printer's drawing context: for "PDF文件" a CPdfDC on the settings'
// output file (a scratch one that only measures when there is none yet;
// "保存文件%s失败!" and null when the file cannot be made), else the print
// system's printer (null when it cannot be opened).
PLATFORM_GDI_API std::unique_ptr<CDC> CreateSystemPrinterDC(const DevSettings& settings);

// The PDF file a print dialog proposes for a job named `name` (a table, a
// task and period, a title): the home folder, "/", the name with every "/",
// "\", control character and a leading "." made "_", and ".pdf".
PLATFORM_GDI_API std::string DefaultPdfPath(const std::string& name);
