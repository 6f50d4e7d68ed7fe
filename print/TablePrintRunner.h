#pragma once

// The print loop and preview of a printable table until the table view
// takes them over. Print prepares the job on the table's printer (Qt's print
// dialog: a printer or a PDF file, the file proposed in the home folder
// under the job's name), calls OnBeginPrinting once and OnPrint for every
// page of the chosen range, each on a page of its own, and releases the
// printer. Preview shows the job's pages in the modal window "打印预览" with
// the bar 274: "打印(&P)" 58116, "上一页(&V)" 58115, "下一页(&N)" 58114,
// "放大(&O)" 58117, "缩小(&M)" 58118, "关闭(&C)" 58112 and "页面设置" 40624
// (the page-setup sheet, then the pages counted again). A job that sets no
// page prints and shows nothing, and writes no file.

#include <functional>
#include <string>

#include "print/PelandroExport.h"

class CTable;
class QWidget;

namespace Pelandro {

class IPrintTable;

class PELANDRO_API CTablePrintRunner {
public:
    CTablePrintRunner();
    ~CTablePrintRunner();
    CTablePrintRunner(const CTablePrintRunner&) = delete;
    CTablePrintRunner& operator=(const CTablePrintRunner&) = delete;

    // The name of the proposed PDF file (default: the table's name).
    void SetJobName(const std::string& name) { m_strJobName = name; }

    // The pages printed: 0 when the dialog was cancelled, the job has no
    // page, or the printer failed (after its message).
    int Print(IPrintTable& job, CTable& table);
    // Returns when the preview window closes.
    void Preview(IPrintTable& job, CTable& table, QWidget* parent = nullptr);

    // What "页面设置" in the preview opens; true when the setup changed.
    // Default: CTablePrintPropertySheet over the table's print setup, with
    // its card page.
    std::function<bool(CTable&)> m_pageSetup;

    // Tests and screenshots: called with the shown preview window in place
    // of waiting for the user to close it (the window closes afterwards).
    static std::function<void(QWidget&)> s_pPreviewRunner;

private:
    std::string m_strJobName;
};

}  // namespace Pelandro
