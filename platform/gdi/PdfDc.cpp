#include "platform/gdi/PdfDc.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

#include "platform/gdi/DcImpl.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/ui/MessageSink.h"

namespace {
struct ZkPrinterDcImpl : CDC::Impl {
    // The device: the context's own printer, or one it borrows.
    std::unique_ptr<QPrinter> printer;
    QPrinter* device = nullptr;
    QPainter printerPainter;
    bool open = false;
    bool ended = false;

    bool End()
    {
        if (ended)
            return open;
        ended = true;
        return open && printerPainter.end();
    }
    ~ZkPrinterDcImpl() override { End(); }
    bool NewPage() override { return open && !ended && device->newPage(); }
};

QPageSize ZkPageSizeOf(int paperCode)
{
    const QPageSize::PageSizeId id = (paperCode > 0 && paperCode <= 0xFFFF) ? QPageSize::id(paperCode) : QPageSize::Custom;
    return QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id);
}

std::unique_ptr<CDC::Impl> ZkBeginPrinterImpl(std::unique_ptr<ZkPrinterDcImpl> impl);

// Lays out a printer of the context's own and opens it.
std::unique_ptr<CDC::Impl> ZkOpenPrinterImpl(std::unique_ptr<QPrinter> printer, int paperCode, int orientation)
{
    auto impl = std::make_unique<ZkPrinterDcImpl>();
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(ZkPageSizeOf(paperCode),
                                       orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape,
                                       QMarginsF(0, 0, 0, 0)));
    impl->printer = std::move(printer);
    impl->device = impl->printer.get();
    return ZkBeginPrinterImpl(std::move(impl));
}

// Opens the painter on the impl's device and takes the device's measures.
std::unique_ptr<CDC::Impl> ZkBeginPrinterImpl(std::unique_ptr<ZkPrinterDcImpl> impl)
{
    impl->printing = true;
    impl->raster = false;
    impl->open = impl->printerPainter.begin(impl->device);
    if (impl->open)
        impl->painter = &impl->printerPainter;
    impl->dpiX = impl->device->logicalDpiX();
    impl->dpiY = impl->device->logicalDpiY();
    const QRectF paper = impl->device->pageLayout().fullRect(QPageLayout::Millimeter);
    impl->widthMm = paper.width();
    impl->heightMm = paper.height();
    impl->widthPx = static_cast<int>(std::lround(paper.width() / 25.4 * impl->dpiX));
    impl->heightPx = static_cast<int>(std::lround(paper.height() / 25.4 * impl->dpiY));
    impl->ApplyAll();
    return impl;
}

std::unique_ptr<CDC::Impl> ZkMakePdfImpl(const std::string& path, int paperCode, int orientation)
{
    ZkGdiEnsureApplication();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    return ZkOpenPrinterImpl(std::move(printer), paperCode, orientation);
}

std::unique_ptr<CDC::Impl> ZkBorrowPrinterImpl(QPrinter* printer)
{
    ZkGdiEnsureApplication();
    auto impl = std::make_unique<ZkPrinterDcImpl>();
    printer->setFullPage(true);
    impl->device = printer;
    return ZkBeginPrinterImpl(std::move(impl));
}

class ZkSystemPrinterDC : public CDC {
public:
    explicit ZkSystemPrinterDC(std::unique_ptr<Impl> impl) : CDC(std::move(impl)) {}
    bool IsOpen() const { return static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->open; }
};
} // namespace

CPdfDC::CPdfDC(const std::string& path, int paperCode, int orientation)
    : CDC(ZkMakePdfImpl(path, paperCode, orientation))
{
}

CPdfDC::~CPdfDC() = default;

bool CPdfDC::IsOpen() const
{
    return static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->open;
}

bool CPdfDC::NewPage()
{
    return CDC::NewPage();
}

CPrinterDC::CPrinterDC(QPrinter* printer) : CDC(ZkBorrowPrinterImpl(printer)) {}

CPrinterDC::~CPrinterDC() = default;

bool CPrinterDC::IsOpen() const
{
    return static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->open;
}

bool CPrinterDC::EndDoc()
{
    return static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->End();
}

bool CPdfDC::EndDoc()
{
    return static_cast<ZkPrinterDcImpl*>(m_pImpl.get())->End();
}

std::unique_ptr<CDC> CreateSystemPrinterDC(const DevSettings& settings)
{
    ZkGdiEnsureApplication();
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(settings.device));
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    auto dc = std::make_unique<ZkSystemPrinterDC>(ZkOpenPrinterImpl(std::move(printer), settings.paperSize,
                                                                    settings.orientation));
    if (!dc->IsOpen())
        return nullptr;
    return dc;
}

// --- Dialog host ----------------------------------------------------------------------

int PrintDialogHost::RunPrintDialog(PrintDialogData&, unsigned* error)
{
    if (error)
        *error = 0;
    return IDCANCEL;
}

int PrintDialogHost::RunPageSetupDialog(PrintDialogData&, unsigned* error)
{
    if (error)
        *error = 0;
    return IDCANCEL;
}

int PrintDialogHost::RunScaleOptionDialog(ScaleOptionData&)
{
    return IDCANCEL;
}

std::unique_ptr<CDC> PrintDialogHost::CreatePrinterDC(const DevSettings& settings)
{
    return CreateSystemPrinterDC(settings);
}

std::unique_ptr<CDC> ChoosePrinterDC(PrintDialogData& data)
{
    PrintDialogHost& host = GetPrintDialogHost();
    unsigned error = 0;
    if (host.RunPrintDialog(data, &error) != IDOK)
        return nullptr;
    std::unique_ptr<CDC> dc = std::move(data.dc);
    if (!dc)
        dc = host.CreatePrinterDC(data.dev);
    return dc;
}

namespace {
PrintDialogHost* g_zkDialogHost = nullptr;
} // namespace

PrintDialogHost* SetPrintDialogHost(PrintDialogHost* host)
{
    return std::exchange(g_zkDialogHost, host);
}

PrintDialogHost& GetPrintDialogHost()
{
    static PrintDialogHost cancelling;
    return g_zkDialogHost ? *g_zkDialogHost : cancelling;
}
