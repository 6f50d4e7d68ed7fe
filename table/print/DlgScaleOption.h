#pragma once

// The question asked when a page setup changes the paper: which measures of
// the draw objects follow the new paper ("切换纸张选项"). The dialog itself
// is the print-dialog host's (PrintDialogHost); at most one font option is
// on.

#include "platform/gdi/PrintDialogHost.h"
#include "table/GrivaneExport.h"

class GRIVANE_API CDlgScaleOption : public ScaleOptionData {
public:
    // IDOK or IDCANCEL.
    int DoModal();
    // Checking one font option unchecks the other.
    void OnFontByWidth();
    void OnFontByHeight();
    // The answer as CDrawBase::m_sizeOption bits.
    unsigned SizeOption() const;
};
