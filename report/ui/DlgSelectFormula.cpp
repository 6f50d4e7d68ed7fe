/*
 * Lets the user tick the formulas of one table and returns the ticks as flags. SetFormulas and the
 * flags must be given before DoModal, whose OnInitDialog lists the matching formulas; OnOK then
 * reads the ticks back in the same row order. A flag therefore belongs to a listed row, not to a
 * place in m_formulas.
 */
#include "report/ui/DlgSelectFormula.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/ui/OkDialog.h"

namespace {

enum { kTickAllFormulas, kTickNoFormula, kTickInverse };

}  // namespace

namespace Report {

struct CDlgSelectFormula::Window {
    OkDialog dialog;
    QTreeWidget* list = nullptr;

    Window(QWidget* parent, CDlgSelectFormula* owner) : dialog(parent, [owner] { owner->OnOK(); }) {}
};

CDlgSelectFormula::CDlgSelectFormula(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, this))
{
    Window& w = *m_pWindow;
    OkDialog& d = w.dialog;
    d.setObjectName(QStringLiteral("2004"));
    d.setWindowTitle(QStringLiteral("逐条选择"));
    SetChoiceDialogFont(&d, 9);
    w.list = NewChoiceList(&d, "2014", {QStringLiteral("公式内容")});
    // Selecting rows is separate from ticking them: TickAll and OnOK go by the check boxes and
    // ignore the selection.
    w.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    w.list->setColumnWidth(0, 400);
    QBoxLayout* buttons = NewChoiceButtonColumn(&d, QStringLiteral("确定"));
    QPushButton* all = AddChoiceButton(&d, buttons, "1255", QStringLiteral("全选"));
    QPushButton* none = AddChoiceButton(&d, buttons, "1587", QStringLiteral("全不选"));
    QPushButton* inverse = AddChoiceButton(&d, buttons, "1588", QStringLiteral("反选"));
    LayOutChoiceDialog(&d, w.list, buttons);
    QObject::connect(all, &QPushButton::clicked, &d, [this] { TickAll(kTickAllFormulas); });
    QObject::connect(none, &QPushButton::clicked, &d, [this] { TickAll(kTickNoFormula); });
    QObject::connect(inverse, &QPushButton::clicked, &d, [this] { TickAll(kTickInverse); });
}

CDlgSelectFormula::~CDlgSelectFormula() = default;

QDialog* CDlgSelectFormula::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

// Copies the pointers, not the formulas, so the formulas must live until OnInitDialog has read
// them.
void CDlgSelectFormula::SetFormulas(const std::string& tableID, const std::vector<STFORMULA*>& formulas)
{
    m_strTableID = tableID;
    m_formulas = formulas;
}

int CDlgSelectFormula::DoModal()
{
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

bool CDlgSelectFormula::OnInitDialog()
{
    QTreeWidget* list = m_pWindow->list;
    list->clear();
    // Counts listed rows only. For formulas of tables A, B, A with table A chosen and flags {0,
    // 1}, the first A is unticked and the second ticked; B uses up no flag.
    std::size_t row = 0;
    for (const STFORMULA* formula : m_formulas) {
        if (!formula || formula->tableID != m_strTableID)
            continue;
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(formula->formula)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool ticked = row >= m_flags.size() || m_flags[row] != 0;
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        ++row;
    }
    return true;
}

void CDlgSelectFormula::TickAll(int mode)
{
    QTreeWidget* list = m_pWindow->list;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // Only the inverse mode looks at the present tick. kTickNoFormula matches neither part and
        // so gives false for each row.
        const bool ticked = mode == kTickAllFormulas || (mode == kTickInverse && item->checkState(0) != Qt::Checked);
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void CDlgSelectFormula::OnOK()
{
    QTreeWidget* list = m_pWindow->list;
    // Starts anew, so the flags end up exactly as long as the list, even if the caller gave fewer
    // or more.
    m_flags.clear();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        m_flags.push_back(list->topLevelItem(row)->checkState(0) == Qt::Checked ? 1 : 0);
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Report
