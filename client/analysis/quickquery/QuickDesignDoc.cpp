/*
 * Holds a quick-query design and turns it into a query. The design table's lists say what to show,
 * PrepareQuery writes the query into a target table and a script, and WriteBookFile stores that
 * result through a table made for the purpose. Changes to the totals or the extra condition end in
 * NotifyDesignChanged, which passes the hint to the views. Nothing is prepared or saved while the
 * output row is empty.
 */
#include "client/analysis/quickquery/QuickDesignDoc.h"

#include <algorithm>
#include <cctype>

#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/ProduceFormula.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "query/ReportCellRenderer.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace Quarne {

CQuickDesignDoc::CQuickDesignDoc(CQuorbinDoc* task) : CDesignQueryDoc(task), m_pDesignTable(std::make_unique<CQueryTable>())
{
    CWaitCursor wait;
    if (task != nullptr) {
        CQueryNodeTreeBuilder builder;
        // A file that does not read gives what was read before the error.
        (void)builder.Load(task->GetTaskDir() + "/QuickQuery.config");
        std::vector<ITreeNodeBuilder::Node*> nodes;
        builder.GetAllNodes(nodes);
        // Each dimension node becomes a filter item. The builder and its nodes go at the end of
        // this block, so the table gets items of its own.
        for (const ITreeNodeBuilder::Node* node : nodes)
            if (node->properties.GetInt("nodeType", -1) == 1)
                m_pDesignTable->GetFirstRowItems().push_back(new QuickProperties(node->properties));
    }
    // The list is filled first because it decides the width: three dimensions give a 2 by 3 table,
    // and none still gives one column. RefreshRows marks existing cells, so it has to follow
    // OnNewTable.
    const int columns = std::max<int>(1, static_cast<int>(m_pDesignTable->GetFirstRowItems().size()));
    m_pDesignTable->OnNewTable(2, columns, 0, 0);
    m_pDesignTable->CreateRefTable();
    m_pDesignTable->RefreshRows();
    m_pDesignTable->SetDesignMode(true);
    m_pDesignTable->SetCellRendererFactory(new ZelkorTable::ReportCellRendererFactory());

    // The design's own commands; the template document's table commands do
    // not apply to a design table.
    AddCommand(40485, [this] {
        if (CanSave())
            (void)SaveTemplateAs();
    });
    AddUpdate(40485, [this](CommandState& state) { state.Enable(CanSave()); });
    AddCommand(40517, [this] { OnQueryCondition(); });
    AddCommand(40519, [this] { OnToggleTotals(); });
    AddUpdate(40519, [this](CommandState& state) { state.SetCheck(m_nTotals != 0); });
}

CQuickDesignDoc::~CQuickDesignDoc() = default;

CTable* CQuickDesignDoc::GetCurrentTable()
{
    return m_pDesignTable.get();
}

bool CQuickDesignDoc::CanSave() const
{
    return !m_pDesignTable->GetSecondRowItems().empty();
}

void CQuickDesignDoc::NotifyDesignChanged()
{
    UpdateAllViews(kRunQueryHint);
}

void CQuickDesignDoc::OnToggleTotals()
{
    m_nTotals = m_nTotals != 0 ? 0 : 1;
    NotifyDesignChanged();
}

// The argument is both the starting text and the result; on any answer other than IDOK it stays as
// it was.
int CQuickDesignDoc::RunConditionGenerator(std::string& condition)
{
    CProduceFormula dialog;
    dialog.m_pDoc = m_pTask;
    dialog.m_nMode = 2;
    dialog.m_strFormula = condition;
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    condition = dialog.m_strFormula;
    return IDOK;
}

void CQuickDesignDoc::OnQueryCondition()
{
    if (m_pTask == nullptr)
        return;
    std::string condition = m_strExtraCondition;
    if (RunConditionGenerator(condition) != IDOK)
        return;
    // Text that differs in letter case only counts as unchanged, and the views are not notified.
    if (Text::EqualsNoCase(condition, m_strExtraCondition))
        return;
    m_strExtraCondition = condition;
    NotifyDesignChanged();
}

int CQuickDesignDoc::PrepareQuery(CTable* target, CTaskScript* script, int* dimensionColumns,
                                  std::vector<int>* columnTypes)
{
    // Refused before anything is touched, so a return of 0 leaves the target, the script and the
    // outputs as they were.
    if (target == nullptr || script == nullptr || m_pDesignTable->GetSecondRowItems().empty())
        return 0;
    target->SetCellRendererFactory(new ZelkorTable::ReportCellRendererFactory());
    target->SetDesignMode(true);
    target->SetTableID("Quick");
    target->SetTableName("快速查询");
    int dimensions = 0;
    std::vector<int> types;
    std::string condition = BuildTemplate(target, dimensions, types);
    // The user's condition narrows the generated one: in parentheses, an
    // "||" of it cannot widen the design's restriction.
    const std::string extra(Text::Trim(m_strExtraCondition));
    // A condition of blanks only counts as none. A generated a>1 and a user's b==2||c==3 give
    // a>1&&(b==2||c==3).
    if (!extra.empty())
        condition = condition.empty() ? m_strExtraCondition : condition + "&&(" + m_strExtraCondition + ")";
    script->setAuditScript("Quick", condition.c_str());
    script->setCalcScript("Quick", "");
    // Made on first use and kept for later queries; an empty result is not kept and is made again
    // next time.
    if (m_strDictionaryScript.empty())
        m_strDictionaryScript = MakeDictionaryScript();
    script->setCommonScript(m_strDictionaryScript.c_str());
    if (dimensionColumns != nullptr)
        *dimensionColumns = dimensions;
    if (columnTypes != nullptr)
        *columnTypes = std::move(types);
    return 1;
}

int CQuickDesignDoc::WriteBookFile(const std::string& path)
{
    if (!CanSave())
        return 0;
    auto* table = new CTable(new ZelkorTable::StyleManager(), "A", "A");
    if (PrepareQuery(table, &m_script, nullptr, nullptr) != 1) {
        // The table is not in m_tables yet, so DeleteTables would not reach it.
        delete table;
        return 0;
    }
    // Earlier tables go first so that m_tables holds this one alone. The design table is held
    // apart by m_pDesignTable and stays.
    DeleteTables();
    m_tables.push_back(table);
    const int written = CDesignQueryDoc::WriteBookFile(path);
    // The table was made for the file only.
    DeleteTables();
    return written;
}

}  // namespace Quarne
