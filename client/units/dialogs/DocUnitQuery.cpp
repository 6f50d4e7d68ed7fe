/*
 * Connects the unit selection panel to a task document, both to run the panel's condition over the
 * units and to build a new condition. For a query, the core first resolves the panel's choice into
 * a condition text, then runs it with a source that lists the document's units and loads them one
 * at a time. Both functions disturb the document's current data, so they work only while a
 * CUnitDataGuard allows it.
 */
#include "client/units/dialogs/DocUnitQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/script/ScriptFhEngine.h"
#include "report/ui/DlgFormulaGenerator.h"
#include "report/ui/UnitQueryProgress.h"
#include "report/ui/UnitSelectCore.h"
#include "report/ui/UnitSelectPanel.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace {

class DocUnitQuerySource : public Report::IUnitQuerySource {
public:
    explicit DocUnitQuerySource(CQuorbinDoc& document) : m_document(document) {}
    std::vector<std::string> GetUnits() override
    {
        std::vector<std::string> units;
        // Without a unit manager the list stays empty, and the query has no unit to load.
        if (IUnitManager* manager = m_document.GetUnitManager())
            manager->GetAllUnits(units);
        return units;
    }
    // Each table model empties the stored cells when it loads another unit,
    // so the tables are not cleared unit by unit as well (that doubled the
    // query's time); the guard clears them once at the end.
    void LoadUnit(const std::string& key) override
    {
        // The key goes first, because LoadUnitData is told no unit and depends on the document's
        // current one. Its result is dropped, so a failed load does not stop the run here.
        m_document.SetCurrentUnitKey(key);
        (void)m_document.LoadUnitData();
    }

private:
    CQuorbinDoc& m_document;
};

}  // namespace

bool RunDocUnitQuery(CQuorbinDoc* document, Report::CUnitSelectCore& core, Report::CUnitSelectPanel& panel)
{
    if (!document || !document->GetScriptEngine() || !document->GetCoverTable())
        return false;
    // No return may be added between here and the restore: override cursors stack, and an
    // unmatched one would leave the wait cursor showing.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    std::string condition;
    const auto resolved = core.ResolveCondition(panel.ConditionIndex(), panel.ConditionItemText(),
                                                panel.ConditionItemData(), panel.ConditionTyped(), condition);
    bool ran = false;
    if (resolved == Report::CUnitSelectCore::QueryResult::Done) {
        // The guard's block closes before the panel is repainted, so the repaint comes after the
        // guard has ended its work on the document.
        CUnitDataGuard guard(document);
        if (guard.IsAllowed()) {
            DocUnitQuerySource source(*document);
            Report::CUnitQueryProgressDlg progress;
            (void)core.RunQuery(condition, document->GetTables(), document->GetCoverTable()->GetTableID(),
                                *document->GetScriptEngine(), source, &progress);
            // Means that the query was started; the result of RunQuery itself is not passed on.
            ran = true;
        }
    }
    QApplication::restoreOverrideCursor();
    if (ran)
        panel.Repaint();
    return ran;
}

void BuildDocUnitCondition(CQuorbinDoc* document, Report::CUnitSelectPanel& panel)
{
    if (!document)
        return;
    CUnitDataGuard guard(document);
    if (!guard.IsAllowed())
        return;
    document->ClearAllTables();
    std::vector<CTable*> tables = document->GetTables();
    for (CTable* table : tables)
        if (table)
            table->SetDesignMode(true);
    std::string formula;
    bool accepted = false;
    {
        Report::CDlgFormulaGenerator generator(document->GetDictionFactory(), panel.ConditionCombo()->window());
        generator.Init(tables);
        accepted = generator.DoModal() == IDOK;
        formula = generator.m_strFormula;
    }
    // Design mode is switched off after Cancel too, which is why the accepted formula is handled
    // only afterwards.
    for (CTable* table : tables)
        if (table)
            table->SetDesignMode(false);
    if (accepted)
        panel.SelectOrAddCondition(std::string(Text::Trim(Text::AsciiUpper(formula))));
}
