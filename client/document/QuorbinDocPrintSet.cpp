// The task's print schemes: the manager made when the task opens, its
// current scheme loaded, and the tables' data-modified flags cleared after
// each scheme command, since loading a layout changes no data.
#include "client/document/PrintSetManager.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/QuorbinDocFrame.h"

#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

// Ties a print scheme manager to the life of an open task. OpenPrintSets builds it through an
// installed factory and loads the scheme named in the task's configuration; ClosePrintSets drops
// it. The frame's four commands look the manager up in the document each time they run, so without
// one they are disabled and do nothing.
IPrintSetManager::~IPrintSetManager() = default;

std::unique_ptr<IPrintSetManager> (*CQuorbinDoc::s_pPrintSetFactory)(CQuorbinDoc& document) = nullptr;

namespace {

void ClearPrintSetDataModified(const std::vector<CTable*>& tables)
{
    for (CTable* table : tables) {
        if (table)
            table->SetTableDataModified(false);
    }
}

}  // namespace

void CQuorbinDoc::OpenPrintSets()
{
    // The previous manager goes before the checks, so an early return leaves the document with
    // none rather than with another task's.
    m_pPrintSets.reset();
    if (!s_pPrintSetFactory || !m_pConfig)
        return;
    m_pPrintSets = s_pPrintSetFactory(*this);
    if (!m_pPrintSets)
        return;
    const std::string current = m_pConfig->GetString("PrintSet.CurrentSet", "");
    // With no scheme recorded nothing is loaded, so the modified flags stay as they are; the
    // manager is kept for the commands.
    if (!current.empty()) {
        m_pPrintSets->LoadPrintSet(current);
        ClearPrintSetDataModified(m_tables);
    }
}

void CQuorbinDoc::ClosePrintSets()
{
    m_pPrintSets.reset();
}

void CQuorbinDocFrame::AddPrintSetCommands()
{
    CQuorbinDoc& doc = m_document;
    using Step = void (*)(IPrintSetManager&);
    const struct {
        unsigned id;
        Step step;
    } commands[] = {
        {40587, [](IPrintSetManager& m) { (void)m.SelectPrintSet(); }},
        {40588, [](IPrintSetManager& m) { (void)m.NewPrintSet(); }},
        // A save changes nothing on screen: it says what it wrote.
        {40590,
         [](IPrintSetManager& m) {
             if (m.SavePrintSet())
                 (void)MessageBox(Format("打印方案\"%s\"已保存", m.GetCurrentPrintSet().c_str()), {},
                                  MB_OK | MB_ICONINFORMATION);
         }},
        {40592, [](IPrintSetManager& m) { m.SavePrintSetAs(); }},
    };
    for (const auto& c : commands) {
        const Step step = c.step;
        // The step is captured by value because the table of commands is gone once this method
        // returns.
        AddCommand(c.id, [&doc, step] {
            if (IPrintSetManager* manager = doc.GetPrintSetManager()) {
                step(*manager);
                ClearPrintSetDataModified(doc.GetTables());
            }
        });
        // Only the plain save needs a named scheme: with an empty current name 40590 is disabled,
        // while 40587, 40588 and 40592 stay enabled.
        const bool needsCurrent = c.id == 40590;
        AddUpdate(c.id, [&doc, needsCurrent](CommandState& s) {
            const IPrintSetManager* manager = doc.GetPrintSetManager();
            s.Enable(manager && (!needsCurrent || !manager->GetCurrentPrintSet().empty()));
        });
    }
}
