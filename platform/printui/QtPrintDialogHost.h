#pragma once

// The print-dialog host of the program: the print and printer-setup dialogs
// of the print system, and the paper-change options ("切换纸张选项") built
// here, with every control named by its resource number (1513 old paper,
// 1514 new paper, 1517 and 1342 the position boxes, 1515 and 1516 the font
// boxes). Needs a QApplication; dialogs are modal to the active window.

#include <memory>

#include "platform/gdi/PrintDialogHost.h"
#include "platform/printui/PrintUiExport.h"

class QDialog;

class PLATFORM_PRINTUI_API QtPrintDialogHost : public PrintDialogHost {
public:
    int RunPrintDialog(PrintDialogData& data, unsigned* error) override;
    int RunPageSetupDialog(PrintDialogData& data, unsigned* error) override;
    int RunScaleOptionDialog(ScaleOptionData& data) override;

    // The paper-change dialog filled from the data, not yet shown; the
    // caller runs it and reads the answer back with ReadScaleOptionDialog.
    static std::unique_ptr<QDialog> MakeScaleOptionDialog(const ScaleOptionData& data);
    static void ReadScaleOptionDialog(const QDialog& dialog, ScaleOptionData& data);
};
