#pragma once

// What a print preview asks of the view whose pages it shows: the steps of
// the print loop, run on the preview's own context, and the end of the
// preview. The table views implement it.

class CDC;
struct CPrintInfo;

class IPreviewPrintView {
public:
    virtual ~IPreviewPrintView() = default;
    // False cancels the job (nothing is shown or printed).
    virtual bool OnPreparePrinting(CPrintInfo* info) = 0;
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info) = 0;
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info) = 0;
    virtual void OnPrint(CDC* dc, CPrintInfo* info) = 0;
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info) = 0;
    // The preview has closed.
    virtual void OnEndPrintPreview() = 0;
};
