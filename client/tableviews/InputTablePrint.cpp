// The data-entry view's side of the aggregate cover: a job that runs while
// the task document's direct-print flag is set prints the document's
// direct-print table in place of the view's, and its end puts the view's
// table back and clears the flag, so that the next print is the table's own.
#include "client/tableviews/InputTableView.h"

#include "client/document/QuorbinDoc.h"

namespace Quarne {

void CInputTableView::OnPrint(CDC& dc, CPrintInfo& info)
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc != nullptr && doc->m_nDirectPrintFlag)
        if (CTable* cover = doc->GetDirectPrintTable()) {
            m_pCurrentTable = cover;
            ComputePrintDraw(dc, info);  // the cover is paged for the job's paper
        }
    CCorpTableView::OnPrint(dc, info);
}

void CInputTableView::OnEndPrinting(CDC& dc, CPrintInfo& info)
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc != nullptr && doc->m_nDirectPrintFlag) {
        doc->m_nDirectPrintFlag = 0;
        m_pCurrentTable = doc->GetCurrentTable();
    }
    CCorpTableView::OnEndPrinting(dc, info);
}

}  // namespace Quarne
