#pragma once

// The state of one print job, as the views and the table's printer share it:
// the chosen printer and paper, the page range, the printer's drawing
// context, the page being printed and its printable rectangle in points.

#include <memory>
#include <string>

#include "platform/gdi/Dc.h"

// A printer with its paper: what the Windows original kept in its DEVNAMES
// and DEVMODE blocks.
struct DevSettings {
    std::string device;
    std::string driver;
    std::string port;
    int orientation = 2;  // 1 portrait, 2 landscape
    int paperSize = 12;   // paper-size code (PaperSize.h)
    bool isDefault = false;
    // The file the printer "PDF文件" writes; empty until one is chosen
    // (such a printer then only measures pages, on a private scratch file).
    std::string outputFile;
};

// What the print dialog offers and what the user chose (the original's
// flag numbers): print all, the selection or a page range; PD_NOSELECTION
// greys out the selection choice.
constexpr unsigned PD_ALLPAGES = 0x0;
constexpr unsigned PD_SELECTION = 0x1;
constexpr unsigned PD_PAGENUMS = 0x2;
constexpr unsigned PD_NOSELECTION = 0x4;

struct PrintDialogData {
    // The printer settings handed to and taken from the dialog; absent when
    // freed (the original's null DEVNAMES/DEVMODE handles).
    bool hasDevSettings = false;
    DevSettings dev;
    // The paper's form name as the dialog chose it.
    std::string formName;
    // The file the dialog proposes when the user prints to a PDF file
    // (empty: "打印.pdf" in the home folder).
    std::string outputFile;
    unsigned minPage = 1;
    unsigned maxPage = 0xFFFF;
    unsigned fromPage = 1;
    unsigned toPage = 0xFFFF;
    bool prompt = true;
    // PD_... flags: in, what may be chosen; out, what was chosen.
    unsigned flags = PD_ALLPAGES;
    // The printer's drawing context, owned by the job.
    std::unique_ptr<CDC> dc;
};

struct CPrintInfo {
    PrintDialogData m_pd;
    PrintDialogData* m_pPD = &m_pd;
    bool m_bPreview = false;
    bool m_bDirect = false;
    bool m_bDocObject = false;
    unsigned m_nCurPage = 1;
    unsigned m_nNumPreviewPages = 1;
    std::string m_strPageDesc;
    // The printable rectangle of the page, in points (1/72 inch).
    CRect m_rectDraw;

    CPrintInfo() = default;
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;
    unsigned GetMinPage() const { return m_pPD->minPage; }
    unsigned GetMaxPage() const { return m_pPD->maxPage; }
    void SetMinPage(unsigned page) { m_pPD->minPage = page; }
    void SetMaxPage(unsigned page) { m_pPD->maxPage = page; }
};
