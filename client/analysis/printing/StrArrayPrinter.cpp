/*
 * Shows a modal dialog that prints lines of text on a chosen printer or into a PDF file. Opening
 * it takes the default printer and counts the pages; choosing another printer counts them again,
 * as the count depends on the printer's settings. Confirming works out the page range, asks for a
 * file name where a PDF needs one, and prints. Counting and printing each start from a fresh
 * layout built from the same public members, so those must be set before the dialog is run.
 */
#include "client/analysis/printing/StrArrayPrinter.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/analysis/printing/StrArrayLayout.h"
#include "client/tableviews/CheckMsgView.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"

namespace Quarne {

struct CStrArrayPrinter::Window {
    // The parent of every widget below, which it deletes with itself; the plain pointers own
    // nothing.
    QDialog dialog;
    QLineEdit* printer;
    QRadioButton* all;
    QRadioButton* range;
    QSpinBox* from;
    QSpinBox* to;
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* setup;
    DevSettings dev;
    // Set once dev describes a usable printer; OnOK does nothing without it.
    bool hasPrinter = false;

    explicit Window(QWidget* parent) : dialog(parent)
    {
        dialog.setObjectName(QStringLiteral("3579"));
        dialog.setWindowTitle(QStringLiteral("打印"));
        printer = new QLineEdit(&dialog);
        printer->setObjectName(QStringLiteral("1013"));
        printer->setReadOnly(true);
        all = new QRadioButton(QStringLiteral("全部，共几张"), &dialog);
        all->setObjectName(QStringLiteral("1005"));
        range = new QRadioButton(QStringLiteral("选择范围："), &dialog);
        range->setObjectName(QStringLiteral("1006"));
        from = new QSpinBox(&dialog);
        from->setObjectName(QStringLiteral("1007"));
        to = new QSpinBox(&dialog);
        to->setObjectName(QStringLiteral("1008"));
        ok = new QPushButton(QStringLiteral("确认"), &dialog);
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        cancel->setObjectName(QStringLiteral("2"));
        setup = new QPushButton(QStringLiteral("设置打印机"), &dialog);
        setup->setObjectName(QStringLiteral("1011"));

        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("打印机："), &dialog), 0, 0);
        grid->addWidget(printer, 0, 1, 1, 4);
        grid->addWidget(all, 1, 0, 1, 5);
        grid->addWidget(range, 2, 0);
        grid->addWidget(from, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("到"), &dialog), 2, 2);
        grid->addWidget(to, 2, 3);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(setup);
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        layout->addLayout(buttons);
        // Cancel closes the dialog directly, while the OK button is connected in the constructor
        // of CStrArrayPrinter, since OnOK may refuse and leave the dialog open.
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        for (QRadioButton* radio : {all, range})
            QObject::connect(radio, &QRadioButton::toggled, &dialog, [this] { EnableRange(); });
    }
    void EnableRange()
    {
        const bool on = range->isChecked();
        from->setEnabled(on);
        to->setEnabled(on);
    }
    // The printer's context; for "PDF文件" without a file one that only
    // measures.
    std::unique_ptr<CDC> PrinterDC() const { return GetPrintDialogHost().CreatePrinterDC(dev); }
};

CStrArrayPrinter::CStrArrayPrinter(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    QObject::connect(w.ok, &QPushButton::clicked, &w.dialog, [this] { OnOK(); });
    QObject::connect(w.setup, &QPushButton::clicked, &w.dialog, [this] { OnSetupPrinter(); });
}

CStrArrayPrinter::~CStrArrayPrinter() = default;

// The dialog is filled in before it is shown, and the page count is taken then, so lines set
// afterwards would not be in it.
int CStrArrayPrinter::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CStrArrayPrinter::OnInitDialog()
{
    Window& w = *m_pWindow;
    w.all->setChecked(true);
    w.EnableRange();
    // Without a default printer OK is disabled, but the setup button still works and can supply a
    // printer that enables it again.
    const std::optional<PrinterEntry> printer = GetPrinterCatalog().DefaultPrinter();
    if (!printer) {
        w.ok->setEnabled(false);
        QApplication::beep();
        (void)MessageBox("没有安装打印机，不能打印", {}, MB_OK | MB_ICONERROR);
        return;
    }
    w.hasPrinter = true;
    w.dev.device = printer->name;
    w.dev.driver = printer->driver;
    w.dev.port = printer->port;
    w.dev.orientation = 1;
    w.dev.paperSize = 9;
    w.dev.isDefault = true;
    w.printer->setText(QString::fromStdString(printer->name));
    // Comes after the device settings it measures with and before the spin boxes get their values,
    // because it sets their range.
    CountPages();
    w.from->setValue(1);
    w.to->setValue(1);
}

// A new layout stands at page 1 with no run measured, so no caller inherits the position of an
// earlier pass.
CStrArrayLayout CStrArrayPrinter::MakeLayout() const
{
    CStrArrayLayout layout;
    layout.m_lines = m_lines;
    layout.m_strTitle = m_strTitle;
    layout.m_bNumberLines = m_bNumberLines;
    layout.m_bTabColumns = m_bTabColumns;
    return layout;
}

void CStrArrayPrinter::CountPages()
{
    Window& w = *m_pWindow;
    CStrArrayLayout layout = MakeLayout();
    DevSettings measure = w.dev;
    // Counting is done without an output file, so it never touches the PDF the user has chosen.
    measure.outputFile.clear();
    const std::unique_ptr<CDC> dc = GetPrintDialogHost().CreatePrinterDC(measure);
    {
        CWaitCursor wait;
        // Without a context the count is 0, which makes OnOK report that there is nothing to
        // print.
        m_nPageCount = dc ? layout.CountPages(*dc) : 0;
    }
    // The spin boxes need a range of at least 1 to 1, even when no page was counted.
    const int pages = std::max(m_nPageCount, 1);
    for (QSpinBox* spin : {w.from, w.to}) {
        spin->setRange(1, pages);
    }
    w.all->setText(QString::fromStdString(Format("全部，共 %d 张", m_nPageCount)));
}

// Runs the printer dialog on the current settings. If it is cancelled or returns no device
// settings, everything stays as it was; otherwise the new settings are taken over whole and the
// pages counted again, as another paper or printer can break the text differently.
void CStrArrayPrinter::OnSetupPrinter()
{
    Window& w = *m_pWindow;
    PrintDialogData data;
    data.hasDevSettings = w.hasPrinter;
    data.dev = w.dev;
    data.flags = PD_NOSELECTION;
    data.outputFile = DefaultPdfPath("审核信息");
    unsigned error = 0;
    if (GetPrintDialogHost().RunPrintDialog(data, &error) != IDOK || !data.hasDevSettings)
        return;
    w.dev = data.dev;
    w.hasPrinter = true;
    w.ok->setEnabled(true);
    w.printer->setText(QString::fromStdString(w.dev.device));
    CountPages();
}

void CStrArrayPrinter::OnOK()
{
    Window& w = *m_pWindow;
    if (!w.hasPrinter)
        return;
    // All pages by default. With a count of 0 this gives 1 to 0, which the check below turns away
    // along with a range entered backwards.
    int first = 1;
    int last = m_nPageCount;
    if (w.range->isChecked()) {
        first = w.from->value();
        last = w.to->value();
    }
    if (first > last) {
        (void)MessageBox("没有可打印的内容。", {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A copy, so a file name chosen below serves this attempt only and the next one asks again.
    DevSettings target = w.dev;
    // Only a PDF printer that has no file yet asks for one. Cancelling the file dialog returns to
    // the open print dialog.
    if (IsPdfPrinter(target.device) && target.outputFile.empty()) {
        FileDialogRequest request;
        request.open = false;
        request.defaultExt = "pdf";
        request.fileName = "审核信息.pdf";
        request.filter = "PDF文件(*.pdf)|*.pdf||";
        std::string path;
        if (!GetFileName(request, path))
            return;
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // Refused are an empty path, a path that is a folder, and one whose folder does not exist.
        // A bare file name has no folder part and passes. The error code overload keeps a failed
        // lookup from throwing.
        if (path.empty() || std::filesystem::is_directory(path, ec) ||
            (!folder.empty() && !std::filesystem::is_directory(folder, ec))) {
            (void)MessageBox(Format("不能打开文件:%s", path.c_str()), {}, MB_OK | MB_ICONERROR);
            return;
        }
        target.outputFile = path;
    }
    std::unique_ptr<CDC> dc = GetPrintDialogHost().CreatePrinterDC(target);
    // The dialog stays open here, so another printer or file can be tried.
    if (!dc) {
        (void)MessageBox(Format("不能打开文件:%s", target.outputFile.c_str()), {}, MB_OK | MB_ICONERROR);
        return;
    }
    CStrArrayLayout layout = MakeLayout();
    bool ok = true;
    int printed = 0;
    {
        CWaitCursor wait;
        // Starts at page 1 even for a later range, because where a page begins depends on the
        // lines placed before it. For pages 3 to 4, pages 1 and 2 are laid out undrawn, page 3 is
        // drawn without NewPage and page 4 after it, so printed ends at 2.
        for (int page = 1; page <= last; ++page) {
            const bool inside = page >= first;
            if (inside && printed > 0 && !dc->NewPage()) {
                ok = false;
                break;
            }
            if (!layout.NextPage(*dc, inside))
                break;
            if (inside)
                ++printed;
        }
    }
    // The job is dropped when a new page could not be started or nothing was drawn; otherwise
    // EndDoc completes it.
    if (!ok || printed == 0) {
        dc->AbortDoc();
        if (printed == 0)
            (void)MessageBox("没有可打印的内容。", {}, MB_OK | MB_ICONINFORMATION);
    } else {
        // A file that cannot be written says so itself.
        (void)dc->EndDoc();
    }
    // Reached after an aborted job as well: once printing was tried the dialog closes, and DoModal
    // returns IDOK.
    w.dialog.accept();
}

// Gives the check message view a function that prints its lines through this dialog. The dialog is
// modal, so the local printer object lasts as long as it is needed; title, numbering and tab
// columns keep their defaults.
void InstallTextPrinting()
{
    CCheckMsgView::s_pTextPrinter = [](const std::vector<std::string>& lines) {
        CStrArrayPrinter printer(QApplication::activeWindow());
        printer.m_lines = lines;
        (void)printer.DoModal();
    };
}

}  // namespace Quarne
