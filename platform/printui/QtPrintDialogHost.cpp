/*
 * Runs the print, page setup and paper scaling dialogs with Qt and carries their results back into
 * the caller's data. The two printer dialogs share one path: PrintUiPrinter builds a QPrinter from
 * the job's settings, the dialog edits that printer, and PrintUiTakeChoice writes it back; the
 * print dialog then also makes the printer context. The scaling dialog is built, run and read in
 * separate steps, which meet only through the object names of its check boxes.
 */
#include "platform/printui/QtPrintDialogHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "platform/gdi/PrinterCatalog.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace {

// The size is passed on, so the text need not end at a zero byte.
QString PrintUiText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A printer set up from the job's settings: the named system printer, else
// the PDF file (the only destination of a machine without printers), with
// the file the caller proposes.
std::unique_ptr<QPrinter> PrintUiPrinter(const PrintDialogData& data)
{
    std::unique_ptr<QPrinter> printer;
    std::string device = data.dev.device;
    // Without settings the device name in data.dev is not used; the system's default printer takes
    // its place, or an empty name if there is none.
    if (!data.hasDevSettings) {
        const auto def = GetPrinterCatalog().DefaultPrinter();
        device = def ? def->name : std::string();
    }
    const QPrinterInfo info =
        IsPdfPrinter(device) ? QPrinterInfo() : QPrinterInfo::printerInfo(PrintUiText(device));
    // A null info covers both the PDF entry and a named printer the system no longer knows, so
    // either ends up as a PDF file.
    const bool pdf = info.isNull();
    if (!pdf)
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    else
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (data.hasDevSettings) {
        const int code = data.dev.paperSize;
        // paperSize is a Windows paper number: 9 gives A4. A number out of range or unknown to Qt
        // becomes Custom, and the printer then keeps its own default size.
        const QPageSize::PageSizeId id = (code > 0 && code <= 0xFFFF) ? QPageSize::id(code) : QPageSize::Custom;
        if (id != QPageSize::Custom)
            printer->setPageSize(QPageSize(id));
        printer->setPageOrientation(data.dev.orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    }
    // The file stored with the device settings comes before the caller's proposal, and a file in
    // the home folder is the last resort.
    std::string file = !data.dev.outputFile.empty() ? data.dev.outputFile : data.outputFile;
    if (file.empty())
        file = QDir::homePath().toStdString() + "/打印.pdf";
    if (pdf) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(PrintUiText(file));
    }
    return printer;
}

// The chosen printer into the job's settings; false (after "不能打开文件:%s")
// when the chosen PDF file cannot be written where it was asked for.
bool PrintUiTakeChoice(const QPrinter& printer, PrintDialogData& data)
{
    data.hasDevSettings = true;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        std::string file = printer.outputFileName().toStdString();
        std::error_code error;
        // An empty name or an existing folder is no file to write to. It is noted here so that no
        // suffix is added to a folder's name, and refused below.
        const bool folderChosen = file.empty() || std::filesystem::is_directory(file, error);
        if (!folderChosen && std::filesystem::path(file).extension().empty())
            file += ".pdf";
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        // Tested again because the added suffix may have made the name of an existing folder. A
        // bare file name has no parent path and passes; otherwise the parent must exist.
        if (folderChosen || std::filesystem::is_directory(file, error) ||
            (!folder.empty() && !std::filesystem::is_directory(folder, error))) {
            MessageBox(Format("不能打开文件:%s", file.c_str()), {}, MB_OK | MB_ICONERROR);
            return false;
        }
        const PrinterEntry entry = PdfPrinterEntry();
        data.dev.device = entry.name;
        data.dev.driver = entry.driver;
        data.dev.port = entry.port;
        data.dev.outputFile = file;
        const auto def = GetPrinterCatalog().DefaultPrinter();
        data.dev.isDefault = def && def->name == entry.name;
    } else {
        data.dev.device = printer.printerName().toStdString();
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        data.dev.driver = info.makeAndModel().toStdString();
        data.dev.port = info.location().toStdString();
        data.dev.isDefault = !info.isNull() && info.isDefault();
        // Emptied so that a file from an earlier PDF choice does not stay with a real printer.
        data.dev.outputFile.clear();
    }
    data.dev.orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2;
    // A size with no Windows number gives 0 and leaves paperSize as it was; formName takes the
    // size's name in either case.
    const int code = printer.pageLayout().pageSize().windowsId();
    if (code > 0)
        data.dev.paperSize = code;
    data.formName = printer.pageLayout().pageSize().name().toStdString();
    return true;
}

} // namespace

int QtPrintDialogHost::RunPrintDialog(PrintDialogData& data, unsigned* error)
{
    if (error)
        *error = 0;
    // Made before the dialog, which works on this object through a plain pointer, and so destroyed
    // after it.
    auto printer = PrintUiPrinter(data);
    QPrintDialog dialog(printer.get(), QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("print"));
    // Limits are cut to the largest int before the cast; an open-ended maximum of 0xFFFFFFFF would
    // otherwise turn negative.
    dialog.setMinMax(static_cast<int>(std::min(data.minPage, 0x7FFFFFFFu)), static_cast<int>(std::min(data.maxPage, 0x7FFFFFFFu)));
    dialog.setFromTo(static_cast<int>(std::min(data.fromPage, 0x7FFFFFFFu)), static_cast<int>(std::min(data.toPage, 0x7FFFFFFFu)));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !(data.flags & PD_NOSELECTION));
    if (data.flags & PD_SELECTION)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    // A file that was refused ends like a cancel, after its message, and no printer context is
    // made.
    if (!PrintUiTakeChoice(*printer, data))
        return IDCANCEL;
    // Both range flags are cleared first, so a choice of all pages leaves neither set and an old
    // selection does not linger.
    data.flags &= ~(PD_SELECTION | PD_PAGENUMS);
    if (dialog.printRange() == QAbstractPrintDialog::Selection)
        data.flags |= PD_SELECTION;
    else if (dialog.printRange() == QAbstractPrintDialog::PageRange)
        data.flags |= PD_PAGENUMS;
    // Qt gives 0 when no range was entered; the caller's page numbers then stay.
    if (dialog.fromPage() > 0) {
        data.fromPage = static_cast<unsigned>(dialog.fromPage());
        data.toPage = static_cast<unsigned>(dialog.toPage());
    }
    // Made from the settings just taken over, so it matches the printer, paper and direction
    // chosen in the dialog.
    data.dc = CreatePrinterDC(data.dev);
    // A printer that cannot be reached prints nothing (its message shown).
    return data.dc ? IDOK : IDCANCEL;
}

int QtPrintDialogHost::RunPageSetupDialog(PrintDialogData& data, unsigned* error)
{
    if (error)
        *error = 0;
    auto printer = PrintUiPrinter(data);
    QPageSetupDialog dialog(printer.get(), QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("pagesetup"));
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    // Unlike the print dialog it makes no printer context; only the settings change.
    return PrintUiTakeChoice(*printer, data) ? IDOK : IDCANCEL;
}

// Builds the dialog without running it. The object names are the control numbers by which
// ReadScaleOptionDialog finds the boxes, so the two must be changed together.
std::unique_ptr<QDialog> QtPrintDialogHost::MakeScaleOptionDialog(const ScaleOptionData& data)
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setObjectName("508");
    dialog->setWindowTitle(QString::fromUtf8("切换纸张选项"));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* papers = new QGridLayout;
    // The two paper names are shown for information only, so the fields are read-only and are not
    // read back.
    auto addPaper = [&](int row, const char* caption, const char* id, const std::string& text) {
        papers->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        auto* edit = new QLineEdit(PrintUiText(text));
        edit->setObjectName(id);
        edit->setReadOnly(true);
        papers->addWidget(edit, row, 1);
    };
    addPaper(0, "原有纸张：", "1513", data.m_strOldPaper);
    addPaper(1, "现有纸张：", "1514", data.m_strNewPaper);
    // The labels and fields had no parent until now; joining the dialog's layout makes them its
    // children, deleted with it.
    layout->addLayout(papers);
    auto* group = new QGroupBox(QString::fromUtf8("请选择随纸张变化按比率缩放的项目："));
    auto* boxes = new QVBoxLayout(group);
    auto addBox = [&](const char* caption, const char* id, bool checked) {
        auto* box = new QCheckBox(QString::fromUtf8(caption));
        box->setObjectName(id);
        box->setChecked(checked);
        boxes->addWidget(box);
        return box;
    };
    addBox("横向坐标及宽度(&H)", "1517", data.m_bScaleHorz);
    addBox("纵向坐标及高度(&V)", "1342", data.m_bScaleVert);
    QCheckBox* byWidth = addBox("字体随纸张宽度缩放(&W)", "1515", data.m_bFontByWidth);
    // If the data asks for both font options, width wins, so the dialog never opens with both
    // checked.
    QCheckBox* byHeight = addBox("字体随纸张高度缩放(&T)", "1516", data.m_bFontByHeight && !data.m_bFontByWidth);
    // At most one font option: checking one unchecks the other.
    QObject::connect(byWidth, &QCheckBox::toggled, byHeight, [byHeight](bool on) { if (on) byHeight->setChecked(false); });
    // Unchecking also fires toggled, but with false, which both handlers ignore, so the pair does
    // not call each other in a loop.
    QObject::connect(byHeight, &QCheckBox::toggled, byWidth, [byWidth](bool on) { if (on) byWidth->setChecked(false); });
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole)->setObjectName("1");
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole)->setObjectName("2");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

void QtPrintDialogHost::ReadScaleOptionDialog(const QDialog& dialog, ScaleOptionData& data)
{
    // A box that is not found counts as unchecked.
    auto checked = [&](const char* id) {
        const auto* box = dialog.findChild<QCheckBox*>(id);
        return box && box->isChecked();
    };
    data.m_bScaleHorz = checked("1517");
    data.m_bScaleVert = checked("1342");
    data.m_bFontByWidth = checked("1515");
    data.m_bFontByHeight = checked("1516");
}

int QtPrintDialogHost::RunScaleOptionDialog(ScaleOptionData& data)
{
    auto dialog = MakeScaleOptionDialog(data);
    // On cancel the caller's data stays untouched, because the boxes are read only after the
    // dialog was accepted.
    if (dialog->exec() != QDialog::Accepted)
        return IDCANCEL;
    ReadScaleOptionDialog(*dialog, data);
    return IDOK;
}
