#pragma once

// A printing context that writes its pages into a PDF file (the printer of
// the tests, and "print to file"). The page is the whole paper: device (0, 0)
// is the paper's top-left corner, at 1200 pixels per inch.

#include <string>

#include "platform/gdi/Dc.h"

class PLATFORM_GDI_API CPdfDC : public CDC {
public:
    // Paper as a paper-size code (PaperSize.h; an unknown code gives A4),
    // orientation 1 portrait, anything else landscape.
    CPdfDC(const std::string& path, int paperCode, int orientation);
    ~CPdfDC() override;

    // False when the file could not be opened for writing.
    bool IsOpen() const;
    // Ends the current page and starts the next one; false when the device
    // refused.
    bool NewPage();
    // Finishes the file; false when it could not be written. Also done by
    // the destructor.
    bool EndDoc();
};

class QPrinter;

// A printing context over a printer that the caller owns and keeps (the
// printer of a print preview): the paper is the printer's own, the page
// the whole paper. The painter ends with EndDoc or the context.
class PLATFORM_GDI_API CPrinterDC : public CDC {
public:
    explicit CPrinterDC(QPrinter* printer);
    ~CPrinterDC() override;
    bool IsOpen() const;
    bool EndDoc();
};
