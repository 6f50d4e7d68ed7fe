/*
 * Lists printers through Qt and lets another catalogue take the system's place. Lookups go through
 * GetPrinterCatalog, which prefers the installed pointer and else uses the system catalogue. Name
 * searches run over whatever Printers() returns at that moment.
 */
#include "platform/gdi/PrinterCatalog.h"

#include <QPrinterInfo>

#include "platform/gdi/DcImpl.h"

PrinterEntry PdfPrinterEntry()
{
    return {"PDF文件", "PDF", "FILE:"};
}

bool IsPdfPrinter(const std::string& device)
{
    return device == PdfPrinterEntry().name;
}

std::optional<PrinterEntry> PrinterCatalog::Find(const std::string& name) const
{
    for (const PrinterEntry& entry : Printers()) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

std::optional<PrinterEntry> FixedPrinterCatalog::DefaultPrinter() const
{
    if (!m_default)
        return std::nullopt;
    // Looked up again on each call, so a default name that is no longer in the list gives nullopt.
    return Find(*m_default);
}

namespace {
class ZkSystemPrinterCatalog : public PrinterCatalog {
public:
    std::vector<PrinterEntry> Printers() const override
    {
        ZkGdiEnsureApplication();
        std::vector<PrinterEntry> result;
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
            result.push_back(Entry(info));
        result.push_back(PdfPrinterEntry());
        return result;
    }
    std::optional<PrinterEntry> DefaultPrinter() const override
    {
        ZkGdiEnsureApplication();
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // A null info or an empty name counts as no default, so this override never returns
        // nullopt.
        if (info.isNull() || info.printerName().isEmpty())
            return PdfPrinterEntry();
        return Entry(info);
    }

private:
    static PrinterEntry Entry(const QPrinterInfo& info)
    {
        // The print system names no driver or port: the make and model and
        // the location stand in for them.
        return {info.printerName().toStdString(), info.makeAndModel().toStdString(), info.location().toStdString()};
    }
};

PrinterCatalog* g_zkInstalledCatalog = nullptr;
} // namespace

PrinterCatalog& SystemPrinterCatalog()
{
    // Built on the first call and kept until the program ends, so the reference stays valid.
    static ZkSystemPrinterCatalog catalog;
    return catalog;
}

PrinterCatalog* SetPrinterCatalog(PrinterCatalog* catalog)
{
    // The pointer handed back lets nested installs be undone in reverse order.
    return std::exchange(g_zkInstalledCatalog, catalog);
}

PrinterCatalog& GetPrinterCatalog()
{
    return g_zkInstalledCatalog ? *g_zkInstalledCatalog : SystemPrinterCatalog();
}
