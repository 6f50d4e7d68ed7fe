#pragma once

// A printing context that writes its pages into a PDF file: the printer
// "PDF文件" that every machine has, and the printer of the tests. The page is
// the whole paper: device (0, 0) is the paper's top-left corner, at 1200
// pixels per inch.
//
// The pages go into a temporary file beside the target, which EndDoc
// renames over it ("保存文件%s失败!" when that fails); a job that fails or is
// abandoned (the context goes without EndDoc) removes it, so a file already
// at the path stays as it was and nothing half-written is left.

#include <string>

#include "platform/gdi/Dc.h"

class PLATFORM_GDI_API CPdfDC : public CDC {
public:
    // Paper as a paper-size code (PaperSize.h; an unknown code gives A4),
    // orientation 1 portrait, anything else landscape. An empty path gives a
    // scratch context, which only measures: its private file goes with it.
    CPdfDC(const std::string& path, int paperCode, int orientation);
    ~CPdfDC() override;

    // False when no file could be made beside the target (a missing or
    // unwritable folder).
    bool IsOpen() const;
    const std::string& GetPath() const;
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
};
