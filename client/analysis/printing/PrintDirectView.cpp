/*
 * Opens the print designer straight over the task's direct-print table through a hidden,
 * short-lived view.
 */
#include "client/analysis/printing/PrintDirectView.h"

#include <QApplication>

#include "client/document/QuorbinDoc.h"

namespace Quarne {

CPrintDirectView::CPrintDirectView(CQuorbinDoc* document, QWidget* parent)
    : CBaseView(document, parent), m_pTask(document)
{
}

void CPrintDirectView::OnInitialUpdate()
{
    CTable* table = m_pTask ? m_pTask->GetDirectPrintTable() : nullptr;
    if (!table)
        return;
    // The table must be bound before the preview starts, since the designer works on the view's
    // table.
    m_pCurrentTable = table;
    RebindTable();
    OnFilePrintPreview();
}

void InstallDirectPrint()
{
    CQuorbinDoc::s_pDirectPrintOpener = [](CQuorbinDoc& document) {
        {
            // The inner block destroys the view before the document's flag is reset.
            CPrintDirectView view(&document, QApplication::activeWindow());
            view.hide();
            view.OnInitialUpdate();
        }
        document.m_nDirectPrintFlag = 0;
    };
}

}  // namespace Quarne
