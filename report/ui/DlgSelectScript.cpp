/*
 * Lets the user choose which formulas of a task to run: a whole table group at a time, one by one,
 * or from a saved plan. m_flags runs parallel to m_formulas and is the result handed back;
 * m_tableStates runs parallel to the list rows and sums up each group for its icon. The handlers
 * change both through the two SetFormulaSelectFlag overloads, so that flags, state and icon stay
 * in step. Both arrays are sized from the formulas and tables, which must therefore be set before
 * the flags.
 */
#include "report/ui/DlgSelectScript.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/config/Config.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/DlgSaveDefine.h"
#include "report/ui/DlgSelectDefine.h"
#include "report/ui/DlgSelectFormula.h"
#include "report/ui/OkDialog.h"
#include "report/ui/SavedSelection.h"
#include "table/Table.h"

namespace {

constexpr int kScriptImageRole = Qt::UserRole + 1;

// The three state images: an empty frame, a frame with a tick, a grey frame
// with a tick.
QIcon ScriptStateImage(int image)
{
    // A new QPixmap holds undefined pixels, so the transparent fill has to come before any
    // drawing.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor frame = image == 2 ? QColor(128, 128, 128) : QColor(0, 0, 0);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, 11, 11);
    if (image != 0) {
        painter.setPen(QPen(frame, 2));
        painter.drawLine(4, 8, 7, 11);
        painter.drawLine(7, 11, 12, 4);
    }
    return QIcon(pixmap);
}

}  // namespace

namespace Report {

struct CDlgSelectScript::Window {
    OkDialog dialog;
    QTreeWidget* list = nullptr;
    QIcon images[3];

    // The callback captures this, so the Window must keep its address while the dialog lives; it
    // is held through a unique_ptr and not moved.
    explicit Window(QWidget* parent) : dialog(parent, [this] { dialog.Close(QDialog::Accepted); }) {}
};

CDlgSelectScript::CDlgSelectScript(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    OkDialog& d = w.dialog;
    d.setObjectName(QStringLiteral("577"));
    d.setWindowTitle(QStringLiteral("选择公式"));
    SetChoiceDialogFont(&d, 9);
    w.list = NewChoiceList(&d, "1474", {QStringLiteral("表ID"), QStringLiteral("表名"), QStringLiteral("表类型")});
    w.list->headerItem()->setTextAlignment(0, Qt::AlignHCenter);
    w.list->setColumnWidth(0, 70);
    w.list->setColumnWidth(1, 300);
    w.list->setColumnWidth(2, 100);
    QBoxLayout* buttons = NewChoiceButtonColumn(&d, QStringLiteral("确定"));
    QPushButton* all = AddChoiceButton(&d, buttons, "1255", QStringLiteral("全选"));
    QPushButton* none = AddChoiceButton(&d, buttons, "1587", QStringLiteral("全不选"));
    QPushButton* inverse = AddChoiceButton(&d, buttons, "1588", QStringLiteral("反选"));
    QPushButton* byOne = AddChoiceButton(&d, buttons, "1586", QStringLiteral("逐条选择"));
    QPushButton* apply = AddChoiceButton(&d, buttons, "1574", QStringLiteral("选择方案"));
    QPushButton* save = AddChoiceButton(&d, buttons, "1573", QStringLiteral("创建方案"));
    LayOutChoiceDialog(&d, w.list, buttons);
    // The dialog is the context object of these connections, so they end with it and no lambda can
    // run after m_pWindow is destroyed.
    QObject::connect(all, &QPushButton::clicked, &d, [this] { OnBnClickedBtnSelectall(); });
    QObject::connect(none, &QPushButton::clicked, &d, [this] { OnBnClickedBtnNoselect(); });
    QObject::connect(inverse, &QPushButton::clicked, &d, [this] { OnBnClickedBtnXorselect(); });
    QObject::connect(byOne, &QPushButton::clicked, &d, [this] { OnBnClickedBtnSelectbyone(); });
    QObject::connect(apply, &QPushButton::clicked, &d, [this] { OnBnClickedSelectDefine(); });
    QObject::connect(save, &QPushButton::clicked, &d, [this] { OnBnClickedSaveDefine(); });
    QObject::connect(w.list, &QTreeWidget::itemClicked, &d, [this] { OnNMClickListTable(); });
}

// Defined here because unique_ptr needs the complete Window to delete it, and the header only
// declares that type.
CDlgSelectScript::~CDlgSelectScript() = default;

QDialog* CDlgSelectScript::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

void CDlgSelectScript::SetAllFormulas(const std::vector<STFORMULA*>& formulas, const std::string& taskPath,
                                      ENKIND kind)
{
    // Only the pointers are copied: the formulas must outlive the use of this dialog. Their order
    // matters, since flag i belongs to formula i here, in the result and in a saved plan.
    m_formulas = formulas;
    m_strTaskPath = taskPath;
    m_kind = kind;
}

void CDlgSelectScript::SetSelectFlag(const std::vector<int>& flags)
{
    // Flags past the formulas are dropped; a formula without one is selected,
    // as the one-by-one dialog ticks a row without a flag.
    m_flags = flags;
    m_flags.resize(m_formulas.size(), 1);
    // One state per list row, the cross-table group included: 2 tables give 3 states. Tables set
    // after this call would leave the array at the old size until OnInitDialog fits it again.
    m_tableStates.assign(m_tables.size() + 1, 0);
    for (std::size_t i = 0; i < m_tableStates.size(); ++i)
        m_tableStates[i] = GroupState(GroupID(static_cast<int>(i)));
}

std::string CDlgSelectScript::GroupID(int index) const
{
    // Index 0, an index past the tables and a null table all give the empty ID, which selects the
    // cross-table formulas.
    if (index <= 0 || static_cast<std::size_t>(index) > m_tables.size() || !m_tables[index - 1])
        return std::string();
    return m_tables[index - 1]->GetTableID();
}

int CDlgSelectScript::GroupIndex(const std::string& id) const
{
    if (id.empty())
        return 0;
    // If two tables share an ID, the first one is found.
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i] && m_tables[i]->GetTableID() == id)
            return static_cast<int>(i) + 1;
    return -1;
}

int CDlgSelectScript::GroupState(const std::string& id) const
{
    // A group without formulas counts as fully selected, because JudgeAllValue is true for an
    // empty list. Otherwise flags {1, 1} give all, {0, 0} none and {1, 0} some.
    const std::vector<int> flags = GetFormulaSelectFlag(id);
    if (JudgeAllValue(flags, 1))
        return IMAGE_ALL;
    for (int flag : flags)
        if (flag != 0)
            return IMAGE_SOME;
    return IMAGE_NONE;
}

bool CDlgSelectScript::JudgeAllValue(const std::vector<int>& values, int value)
{
    for (int v : values)
        if (v != value)
            return false;
    return true;
}

std::vector<int> CDlgSelectScript::GetFormulaSelectFlag(const std::string& id) const
{
    // The flags come out in the order of m_formulas, the same order in which the vector overload
    // of SetFormulaSelectFlag takes them back. With table IDs A, B, A and flags 1, 0, 0, group A
    // yields {1, 0}.
    std::vector<int> flags;
    for (std::size_t i = 0; i < m_formulas.size() && i < m_flags.size(); ++i)
        if (m_formulas[i] && m_formulas[i]->tableID == id)
            flags.push_back(m_flags[i]);
    return flags;
}

int CDlgSelectScript::GetSumFormulaSelectFlag(const std::string& id) const
{
    const int index = GroupIndex(id);
    return index < 0 ? 0 : GetTableSelect(index);
}

int CDlgSelectScript::GetTableSelect(int index) const
{
    // An index without a state gives -1, which matches no image, so a click on such a row changes
    // nothing.
    return index >= 0 && static_cast<std::size_t>(index) < m_tableStates.size() ? m_tableStates[index] : -1;
}

void CDlgSelectScript::UpdateIcon(int row, int image)
{
    // topLevelItem returns null for a row the list does not have, and images has three entries, so
    // both are checked before use.
    QTreeWidgetItem* item = m_pWindow->list->topLevelItem(row);
    if (!item || image < 0 || image > 2)
        return;
    item->setIcon(0, m_pWindow->images[image]);
    item->setData(0, kScriptImageRole, image);
}

void CDlgSelectScript::SetFormulaSelectFlag(const std::string& id, bool select)
{
    // The flags are written even if no listed table has this ID; in that case only the row update
    // is skipped.
    for (std::size_t i = 0; i < m_formulas.size() && i < m_flags.size(); ++i)
        if (m_formulas[i] && m_formulas[i]->tableID == id)
            m_flags[i] = select ? 1 : 0;
    const int index = GroupIndex(id);
    if (index < 0 || static_cast<std::size_t>(index) >= m_tableStates.size())
        return;
    // The state is set directly instead of through GroupState, which would report a group without
    // formulas as fully selected even after it was cleared.
    m_tableStates[index] = select ? IMAGE_ALL : IMAGE_NONE;
    UpdateIcon(index, m_tableStates[index]);
}

void CDlgSelectScript::SetFormulaSelectFlag(const std::string& id, const std::vector<int>& flags)
{
    // next advances only on formulas of this group, so entry k goes to the group's k-th formula. A
    // list that is too short leaves the remaining flags as they were, and surplus entries are
    // ignored.
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_formulas.size() && i < m_flags.size() && next < flags.size(); ++i)
        if (m_formulas[i] && m_formulas[i]->tableID == id)
            m_flags[i] = flags[next++];
    const int index = GroupIndex(id);
    if (index < 0 || static_cast<std::size_t>(index) >= m_tableStates.size())
        return;
    // Individual flags can leave the group mixed, so the state is worked out anew from what was
    // just written.
    m_tableStates[index] = GroupState(id);
    UpdateIcon(index, m_tableStates[index]);
}

int CDlgSelectScript::DoModal()
{
    // The list is filled before exec shows the window. The handlers edit m_flags in place and
    // nothing restores it on cancel, so the flags are meant to be read only after IDOK.
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

bool CDlgSelectScript::OnInitDialog()
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(m_kind == KIND_AUDIT ? QStringLiteral("选择公式 - 审核公式")
                                                 : QStringLiteral("选择公式 - 计算公式"));
    for (int image = 0; image < 3; ++image)
        w.images[image] = ScriptStateImage(image);
    if (!m_flags.empty()) {
        // Fits the flags and states again, in case formulas or tables were replaced since the last
        // SetSelectFlag. Passing the member to its own setter is harmless: the assignment in there
        // is then a self-assignment.
        SetSelectFlag(m_flags);
    } else {
        m_flags.assign(m_formulas.size(), 1);
        m_tableStates.assign(m_tables.size() + 1, IMAGE_ALL);
    }
    // Removes the rows of an earlier DoModal. The cross-table row must then be added first and a
    // null table must still get a row, otherwise row numbers and m_tableStates indexes would drift
    // apart.
    w.list->clear();
    auto* cross = new QTreeWidgetItem(w.list, {QString(), QStringLiteral("表间公式")});
    cross->setTextAlignment(0, Qt::AlignHCenter);
    for (const CTable* table : m_tables) {
        auto* item = new QTreeWidgetItem(w.list);
        if (table) {
            item->setText(0, QString::fromStdString(table->GetTableID()));
            item->setText(1, QString::fromStdString(table->GetTableName()));
            item->setText(2, table->IsFloatTable() ? QStringLiteral("浮动表") : QStringLiteral("固定表"));
        }
        item->setTextAlignment(0, Qt::AlignHCenter);
    }
    // Runs last because UpdateIcon looks up existing rows by number.
    for (std::size_t row = 0; row < m_tableStates.size(); ++row)
        UpdateIcon(static_cast<int>(row), m_tableStates[row]);
    return true;
}

void CDlgSelectScript::OnNMClickListTable()
{
    // The current item can be unselected, so both conditions are checked before the click toggles
    // the group.
    QTreeWidgetItem* item = m_pWindow->list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = m_pWindow->list->indexOfTopLevelItem(item);
    const std::string id = GroupID(row);
    switch (GetTableSelect(row)) {
    case IMAGE_NONE: SetFormulaSelectFlag(id, true); break;
    case IMAGE_ALL: SetFormulaSelectFlag(id, false); break;
    default: break;  // a partly selected group changes only one by one
    }
}

void CDlgSelectScript::OnBnClickedBtnSelectall()
{
    for (std::size_t index = 0; index < m_tableStates.size(); ++index)
        SetFormulaSelectFlag(GroupID(static_cast<int>(index)), true);
}

void CDlgSelectScript::OnBnClickedBtnNoselect()
{
    for (std::size_t index = 0; index < m_tableStates.size(); ++index)
        SetFormulaSelectFlag(GroupID(static_cast<int>(index)), false);
}

void CDlgSelectScript::OnBnClickedBtnXorselect()
{
    for (std::size_t index = 0; index < m_tableStates.size(); ++index) {
        // Read before the call below, which overwrites the state. Groups that are partly selected
        // keep their flags: states none, all, some become all, none, some.
        const int state = m_tableStates[index];
        if (state == IMAGE_NONE)
            SetFormulaSelectFlag(GroupID(static_cast<int>(index)), true);
        else if (state == IMAGE_ALL)
            SetFormulaSelectFlag(GroupID(static_cast<int>(index)), false);
    }
}

void CDlgSelectScript::OnBnClickedBtnSelectbyone()
{
    QTreeWidgetItem* item = m_pWindow->list->currentItem();
    if (!item || !item->isSelected())
        return;
    // The ID is taken from the first column, which is empty in the cross-table row; an empty ID
    // therefore opens the cross-table formulas.
    const std::string id(Text::Trim(item->text(0).toStdString()));
    CDlgSelectFormula dlg(&m_pWindow->dialog);
    dlg.SetFormulas(id, m_formulas);
    dlg.SetSelectFlags(GetFormulaSelectFlag(id));
    if (dlg.DoModal() != 0)
        SetFormulaSelectFlag(id, dlg.GetSelectFlags());
}

std::string CDlgSelectScript::PlanFile() const
{
    return Path::Resolve(Path::Join(Path::FromStored(m_strTaskPath), "formulaselect.properties")).string();
}

void CDlgSelectScript::OnBnClickedSelectDefine()
{
    // The plan file lies in the task folder, so without a task path there is nothing to load.
    if (m_strTaskPath.empty())
        return;
    Config config;
    config.Attach(PlanFile().c_str());
    CDlgSelectFormulaDefine dlg(&m_pWindow->dialog);
    dlg.m_pConfig = &config;
    if (dlg.DoModal() != IDOK)
        return;
    // A plan saved before formulas were added or removed still applies: the
    // formulas it does not reach are cleared, its extra flags dropped. A
    // plan whose key is missing clears everything.
    std::vector<int> flags;
    // Only the token "1" selects a formula; other tokens clear it. With 5 formulas, a plan holding
    // 1, 0, 1 ends up as 1, 0, 1, 0, 0 after the resize.
    for (const std::string& token : SplitPlanList(config[dlg.m_strName]))
        flags.push_back(token == "1" ? 1 : 0);
    flags.resize(m_formulas.size(), 0);
    // Assigning the whole list also reaches formulas whose table is not in the list, which the
    // loop over the rows does not visit. The loop then writes each group's share again in order to
    // refresh its state and icon.
    m_flags = flags;
    for (std::size_t index = 0; index < m_tableStates.size(); ++index) {
        const std::string id = GroupID(static_cast<int>(index));
        std::vector<int> group;
        for (std::size_t i = 0; i < m_formulas.size(); ++i)
            if (m_formulas[i] && m_formulas[i]->tableID == id)
                group.push_back(flags[i]);
        SetFormulaSelectFlag(id, group);
    }
}

void CDlgSelectScript::OnBnClickedSaveDefine()
{
    if (m_strTaskPath.empty())
        return;
    Config config;
    config.Attach(PlanFile().c_str());
    CDlgSaveFormulaDefine dlg(&m_pWindow->dialog);
    dlg.m_pConfig = &config;
    if (dlg.DoModal() != IDOK)
        return;
    // A plan takes three entries: its name in the list "defined", its flags under the name itself,
    // and the number of selected formulas under the name with "_count". Flags 1, 0, 1 give a count
    // of 2.
    std::vector<std::string> names = SplitPlanList(config["defined"]);
    names.push_back(dlg.m_strName);
    config.SetString("defined", JoinPlanList(names).c_str());
    std::vector<std::string> values;
    int count = 0;
    // The flags are saved by position, without formula IDs, so a plan fits only as long as the
    // order of the formulas stays the same.
    for (int flag : m_flags) {
        values.push_back(Format("%d", flag));
        count += flag == 1 ? 1 : 0;
    }
    config.SetString(dlg.m_strName, JoinPlanList(values).c_str());
    config.SetString(dlg.m_strName + "_count", Format("%d", count).c_str());
    // Called last, after all three entries have been set in config.
    SavePlanFile(config);
}

}  // namespace Report
