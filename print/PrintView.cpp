/*
 * Lends one script engine to the tables being shown and closes the frame once printing or the
 * preview is over. Both setters hand out the engine before the base view prepares the tables. The
 * view owns the engine and the tables hold a plain pointer to it, so the pointers must be taken
 * back before the engine goes.
 */
#include "print/PrintView.h"

#include "print/PrintHostServices.h"
#include "table/ScriptEngine.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace Pelandro {

CPrintView::CPrintView() = default;

CPrintView::~CPrintView()
{
    ReleaseScriptEngine();
}

void CPrintView::ReleaseScriptEngine()
{
    // A table that has since been given another factory keeps it. The tables in m_given must still
    // exist at this point.
    for (CTable* table : m_given)
        if (table->GetScriptEngineFactory() == m_pFactory.get())
            table->SetScriptEngineFactory(nullptr);
    m_given.clear();
    m_pFactory.reset();
}

void CPrintView::GiveScriptEngine(const std::vector<CTable*>& tables)
{
    PrintHostServices* services = PrintHostServices::Get();
    // The first table decides for the whole list. Setting the same table again stops here, so it
    // keeps the engine it was lent.
    if (tables.empty() || !tables.front() || tables.front()->GetScriptEngineFactory() || !services)
        return;
    ReleaseScriptEngine();
    // A set's engine is prepared without the tables' models, which would
    // otherwise be asked for their records while it defines the tables.
    const bool set = tables.size() > 1;
    std::vector<ZelkorTable::TableModel*> models;
    for (CTable* table : tables) {
        models.push_back(table->GetTableModel());
        if (set)
            table->SetTableModel(nullptr);
    }
    m_pFactory = services->NewScriptEngine(tables);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (set)
            tables[i]->SetTableModel(models[i]);
        // A table listed twice has the factory by its second turn, so it enters m_given once.
        if (m_pFactory && !tables[i]->GetScriptEngineFactory()) {
            tables[i]->SetScriptEngineFactory(m_pFactory.get());
            m_given.push_back(tables[i]);
        }
    }
}

void CPrintView::SetTable(CTable* table, bool prepare)
{
    if (table)
        GiveScriptEngine({table});
    CTableView::SetTable(table, prepare);
}

void CPrintView::SetTableSet(std::vector<CTable*>& tables, bool prepare)
{
    GiveScriptEngine(tables);
    CTableView::SetTableSet(tables, prepare);
}

int CPrintView::OnFilePrint()
{
    const int printed = RunPrint();
    CloseFrame();
    return printed;
}

void CPrintView::OnEndPrintPreview()
{
    // When printing was chosen in the preview, OnFilePrint closes the frame later.
    if (!m_bPrintFromPreview)
        CloseFrame();
}

void CPrintView::CloseFrame()
{
    if (m_closeFrame)
        m_closeFrame();
}

}  // namespace Pelandro
