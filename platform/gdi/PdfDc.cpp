/*
 * Implements printing contexts over a QPrinter: a PDF job, a system printer, and a printer
 * borrowed from the caller. They share one implementation, whose painter opens on the first call
 * to Painter and closes in EndDoc or Abandon. The flags begun and ended go from false to true and
 * never back, so one context carries one job. A PDF job draws into a temporary file, which EndDoc
 * renames over the target once the pages are written.
 */
#include "platform/gdi/PdfDc.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/gdi/DcImpl.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace {

// Code 9 gives A4, and so does a code that is out of range or unknown to Qt, so a layout can be
// built from whatever the settings hold.
QPageSize ZkPageSizeOf(int paperCode)
{
    const QPageSize::PageSizeId id = (paperCode > 0 && paperCode <= 0xFFFF) ? QPageSize::id(paperCode) : QPageSize::Custom;
    return QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id);
}

QPageLayout ZkPageLayoutOf(int paperCode, int orientation)
{
    return QPageLayout(ZkPageSizeOf(paperCode), orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0));
}

// A file of our own beside `target` (or in the temporary folder for a
// scratch file), made with mkstemp; empty when it cannot be made.
std::string ZkMakeTempBeside(const std::string& target)
{
    // The target "out/a.pdf" gives the pattern "out/.a.pdf.XXXXXX", and a bare "a.pdf" gives
    // "./.a.pdf.XXXXXX".
    std::string pattern;
    if (target.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zkpdf.XXXXXX";
    } else {
        const std::filesystem::path path(target);
        const std::string folder = path.parent_path().string();
        pattern = (folder.empty() ? std::string(".") : folder) + "/." + path.filename().string() + ".XXXXXX";
    }
    // mkstemp writes the chosen letters over the X's, so it needs a writable buffer ending in a
    // null character.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    // The descriptor is closed but the empty file stays and holds the name, which the printer
    // later opens by path.
    return name.data();
}

struct ZkPrinterDcImpl : CDC::Impl {
    // The device: the context's own printer, or one it borrows.
    std::unique_ptr<QPrinter> printer;
    // Points into `printer` or at the caller's printer. A null `printer` is what marks the device
    // as borrowed.
    QPrinter* device = nullptr;
    // Declared after the printer so that it is destroyed first, while the device it paints on
    // still exists.
    QPainter printerPainter;
    bool begun = false;
    bool ended = false;
    bool result = false;
    // A PDF job: the file it is for (empty for a scratch context) and the
    // file being written.
    bool pdf = false;
    std::string target;
    // Empty when the file could not be made, and again once the job has ended, so it also tells
    // whether a PDF job is open.
    std::string temp;

    ~ZkPrinterDcImpl() override
    {
        if (!ended)
            Abandon();
    }

    // Measures of the device's paper as laid out now.
    void TakeMeasures()
    {
        // A4 is 210 mm wide, so at 1200 pixels per inch widthPx is 210 / 25.4 * 1200, rounded to
        // 9921.
        dpiX = device->logicalDpiX();
        dpiY = device->logicalDpiY();
        const QRectF paper = device->pageLayout().fullRect(QPageLayout::Millimeter);
        widthMm = paper.width();
        heightMm = paper.height();
        widthPx = static_cast<int>(std::lround(paper.width() / 25.4 * dpiX));
        heightPx = static_cast<int>(std::lround(paper.height() / 25.4 * dpiY));
    }

    QPainter* Painter() override
    {
        // A PDF job without its temporary file never opens the painter. As begun is set before the
        // attempt, a failed begin is not tried again, and later calls return null.
        if (!begun && !ended && device && (!pdf || !temp.empty())) {
            begun = true;
            if (printerPainter.begin(device)) {
                painter = &printerPainter;
                ApplyAll();
            }
        }
        return painter;
    }

    bool NewPage() override
    {
        // Painter() comes first because the device must be painting before it can change pages.
        // When nothing has been drawn yet, this opens page one and then moves on to page two.
        return !ended && Painter() && device->newPage();
    }

    bool SetPageLayout(int paperCode, int orientation) override
    {
        // A borrowed printer (a preview's) keeps the paper it was given.
        if (ended || !printer)
            return false;
        // Before the first drawing the layout is the first page's; after
        // it, the PDF engine gives it to the next page.
        QPageLayout layout = printer->pageLayout();
        // Code 0 keeps the present paper size and only turns it.
        if (paperCode != 0)
            layout = ZkPageLayoutOf(paperCode, orientation);
        else
            layout.setOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
        if (!printer->setPageLayout(layout))
            return false;
        // New paper changes the page's width and height, so the measures must be taken again
        // before the drawing state is applied.
        TakeMeasures();
        ApplyAll();
        return true;
    }

    bool EndDoc() override
    {
        if (ended)
            return result;
        // Set before any work, so that a second call returns the stored result and Painter cannot
        // reopen the device.
        ended = true;
        const bool drawn = begun;
        // A job that drew nothing counts as a success here, while one whose painter failed to open
        // counts as a failure.
        result = begun ? painter != nullptr && printerPainter.end() : true;
        painter = nullptr;
        if (!pdf)
            return result;
        // Nothing drawn: no file, an old one stays.
        if (!drawn || target.empty()) {
            // A scratch context also ends here, whether it drew or not, and succeeds only if its
            // file could be made.
            result = result && !temp.empty();
            RemoveTemp();
            return result;
        }
        std::error_code error;
        // On an error file_size returns the largest value of its type, which would pass the test
        // for more than 0, hence the second test of `error`.
        result = result && std::filesystem::file_size(temp, error) > 0 && !error;
        if (result) {
            // The file reads as any file the user makes (mkstemp gave 0600).
            const mode_t mask = ::umask(0);
            ::umask(mask);
            (void)::chmod(temp.c_str(), 0666 & ~mask);
            // Both names lie in one folder, so the rename replaces an old file in one step,
            // without copying.
            result = std::rename(temp.c_str(), target.c_str()) == 0;
        }
        if (!result) {
            RemoveTemp();
            MessageBox(Format("保存文件%s失败!", target.c_str()), {}, MB_OK | MB_ICONERROR);
        }
        // After a rename the name no longer belongs to this job, so it is forgotten and RemoveTemp
        // has nothing to delete.
        temp.clear();
        return result;
    }

    void AbortDoc() override
    {
        if (!ended)
            Abandon();
    }

    // Ends the painter before the temporary file is removed, so that the PDF engine has finished
    // with the file by then.
    void Abandon()
    {
        ended = true;
        result = false;
        if (begun && painter)
            printerPainter.end();
        painter = nullptr;
        if (pdf)
            RemoveTemp();
    }

    void RemoveTemp()
    {
        if (!temp.empty())
            (void)std::remove(temp.c_str());
        temp.clear();
    }
};

// A context over a printer of its own, laid out on the paper.
std::unique_ptr<ZkPrinterDcImpl> ZkOwnPrinterImpl(std::unique_ptr<QPrinter> printer, int paperCode, int orientation)
{
    auto impl = std::make_unique<ZkPrinterDcImpl>();
    impl->printing = true;
    impl->raster = false;
    // Puts the origin at the paper's corner instead of at the printable area's, to match measures
    // taken from the full rectangle.
    printer->setFullPage(true);
    printer->setPageLayout(ZkPageLayoutOf(paperCode, orientation));
    impl->printer = std::move(printer);
    impl->device = impl->printer.get();
    // Needs `device` and the final layout, so it comes after both are set.
    impl->TakeMeasures();
    return impl;
}

std::unique_ptr<CDC::Impl> ZkMakePdfImpl(const std::string& path, int paperCode, int orientation)
{
    ZkGdiEnsureApplication();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The format is chosen before the layout and the measures, so that both are taken with PDF
    // output in force.
    printer->setOutputFormat(QPrinter::PdfFormat);
    auto impl = ZkOwnPrinterImpl(std::move(printer), paperCode, orientation);
    impl->pdf = true;
    impl->target = path;
    impl->temp = ZkMakeTempBeside(path);
    if (!impl->temp.empty())
        impl->device->setOutputFileName(QString::fromStdString(impl->temp));
    return impl;
}

// Leaves impl->printer null, so the context does not delete the printer and SetPageLayout refuses
// to change its paper. The caller must keep the printer alive as long as the context.
std::unique_ptr<CDC::Impl> ZkBorrowPrinterImpl(QPrinter* printer)
{
    ZkGdiEnsureApplication();
    auto impl = std::make_unique<ZkPrinterDcImpl>();
    impl->printing = true;
    impl->raster = false;
    printer->setFullPage(true);
    impl->device = printer;
    impl->TakeMeasures();
    return impl;
}

class ZkSystemPrinterDC : public CDC {
public:
    explicit ZkSystemPrinterDC(std::unique_ptr<Impl> impl) : CDC(std::move(impl)) {}
};

} // namespace

CPdfDC::CPdfDC(const std::string& path, int paperCode, int orientation)
    : CDC(ZkMakePdfImpl(path, paperCode, orientation))
{
}

CPdfDC::~CPdfDC() = default;

// Also false after EndDoc or an abandoned job, since both clear the temporary name.
bool CPdfDC::IsOpen() const
{
    return !static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->temp.empty();
}

const std::string& CPdfDC::GetPath() const
{
    return static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->target;
}

CPrinterDC::CPrinterDC(QPrinter* printer) : CDC(ZkBorrowPrinterImpl(printer)) {}

CPrinterDC::~CPrinterDC()
{
    // The preview's pages are complete once its painter has ended.
    (void)EndDoc();
}

bool CPrinterDC::IsOpen() const
{
    return static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->device != nullptr;
}

std::unique_ptr<CDC> CreateSystemPrinterDC(const DevSettings& settings)
{
    ZkGdiEnsureApplication();
    if (IsPdfPrinter(settings.device)) {
        auto dc = std::make_unique<CPdfDC>(settings.outputFile, settings.paperSize, settings.orientation);
        if (!dc->IsOpen()) {
            // The message names the chosen file. A scratch context has none, so its failure shows
            // only as the null result.
            if (!settings.outputFile.empty())
                MessageBox(Format("保存文件%s失败!", settings.outputFile.c_str()), {}, MB_OK | MB_ICONERROR);
            return nullptr;
        }
        return dc;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(settings.device));
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid())
        return nullptr;
    // `pdf` stays false here: the pages go straight to the print system, and EndDoc reports just
    // how the painter ended.
    auto impl = ZkOwnPrinterImpl(std::move(printer), settings.paperSize, settings.orientation);
    return std::make_unique<ZkSystemPrinterDC>(std::move(impl));
}
