// The design view's own commands: the drawing and display modes of the
// cells, and the indicator chosen by a double click.
#include <QMainWindow>
#include <QToolButton>

#include "platform/ui/MessageSink.h"
#include "query/IndicatorTable.h"
#include "query/QueryParam.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/QueryCommandBars.h"
#include "query/ui/QueryView.h"
#include "report/ui/DlgFormulaGenerator.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Query {

CQueryDesignView::CQueryDesignView()
{
    AddCommand(32820, [this] {
        CCell::m_nDrawMode = CCell::m_nDrawMode == 0 ? 1 : 0;
        Repaint();
    });
    AddUpdate(32820, [](CommandState& s) { s.SetCheck(CCell::m_nDrawMode == 1); });
    AddCommand(32600, [this] { SetDisplayContent(0); });
    for (unsigned id = 32827; id <= 32832; ++id)
        AddCommand(id, [this, id] { SetDisplayContent(static_cast<int>(id - 32827)); });
    AddCommand(32797, [this] { m_bDblClkSelIndicator = !m_bDblClkSelIndicator; });
    AddUpdate(32797, [this](CommandState& s) { s.SetCheck(m_bDblClkSelIndicator); });
}

void CQueryDesignView::SetDisplayContent(int content)
{
    if (QWidget* window = GetEditWnd()->GetWindow())
        window->setFocus();
    SetDisplayContentIcon(g_pQueryParam ? g_pQueryParam->GetCommandBars() : nullptr, content);
    CCell::m_nDispContent = content;
    Repaint();
}

bool CQueryDesignView::OnTableDoubleClick()
{
    CTable* table = GetTable();
    if (!m_bDblClkSelIndicator || table->IsReadOnly())
        return false;
    const CPoint focus = table->m_FocusCell;
    const CCell* cell = table->GetCellPtr(focus.y, focus.x);
    if (!cell || !cell->IsEffective() || !cell->IsStore())
        return true;
    CQueryParam* env = g_pQueryParam;
    std::vector<CTable*> tables = env ? env->GetTables() : std::vector<CTable*>();
    Report::CDlgFormulaGenerator dialog(env ? env->GetDictFactory() : nullptr, nullptr);
    dialog.Init(tables);
    if (dialog.DoModal() != IDOK)
        return true;
    SetIndicatorCell(table, focus.y, focus.x, dialog.m_strFormula.c_str(), tables);
    Repaint();
    return true;
}

}  // namespace Query
