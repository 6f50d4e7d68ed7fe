#pragma once

// The printers of the system and the default one. The program uses the
// system's list (over the print system, SystemPrinterCatalog), which always
// ends with the printer "PDF文件" that writes a PDF file, so that every
// machine can print; it is the default when the print system names none.
// Tests install a catalogue of their own; an empty one is the state of a
// machine that cannot print at all.

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiExport.h"

struct PrinterEntry {
    std::string name;
    std::string driver;
    std::string port;
    bool operator==(const PrinterEntry&) const = default;
};

// The printer that writes PDF files: name "PDF文件", driver "PDF", port
// "FILE:".
PLATFORM_GDI_API PrinterEntry PdfPrinterEntry();
PLATFORM_GDI_API bool IsPdfPrinter(const std::string& device);

class PLATFORM_GDI_API PrinterCatalog {
public:
    virtual ~PrinterCatalog() = default;
    virtual std::vector<PrinterEntry> Printers() const = 0;
    virtual std::optional<PrinterEntry> DefaultPrinter() const = 0;
    // The entry of the printer of exactly that name.
    std::optional<PrinterEntry> Find(const std::string& name) const;
};

// The system's printers, then "PDF文件".
PLATFORM_GDI_API PrinterCatalog& SystemPrinterCatalog();

// The process-wide catalogue: the installed one (not owned), else the
// system's. Returns the one installed before; null puts the system's back.
PLATFORM_GDI_API PrinterCatalog* SetPrinterCatalog(PrinterCatalog* catalog);
PLATFORM_GDI_API PrinterCatalog& GetPrinterCatalog();

// A catalogue held in memory, for tests and for hosts that choose printers
// themselves.
class PLATFORM_GDI_API FixedPrinterCatalog : public PrinterCatalog {
public:
    FixedPrinterCatalog() = default;
    FixedPrinterCatalog(std::vector<PrinterEntry> printers, std::optional<std::string> defaultName)
        : m_printers(std::move(printers)), m_default(std::move(defaultName)) {}
    std::vector<PrinterEntry> Printers() const override { return m_printers; }
    std::optional<PrinterEntry> DefaultPrinter() const override;

    std::vector<PrinterEntry> m_printers;
    std::optional<std::string> m_default;
};

// Installs a catalogue for its lifetime and puts the previous one back.
class PLATFORM_GDI_API ScopedPrinterCatalog {
public:
    explicit ScopedPrinterCatalog(PrinterCatalog* catalog) : m_previous(SetPrinterCatalog(catalog)) {}
    ~ScopedPrinterCatalog() { SetPrinterCatalog(m_previous); }
    ScopedPrinterCatalog(const ScopedPrinterCatalog&) = delete;
    ScopedPrinterCatalog& operator=(const ScopedPrinterCatalog&) = delete;

private:
    PrinterCatalog* m_previous;
};
