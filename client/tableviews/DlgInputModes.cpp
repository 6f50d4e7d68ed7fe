/*
 * Edits named sets of tables kept by the input modes manager. OnInitDialog loads the names and one
 * checkable row per table, and OnSelectMode ticks the rows of the chosen mode. OnSave and OnDelete
 * write to the manager at once, so Cancel does not take them back; OnOK only sets the default
 * mode. Row i of the list stands for m_tables[i] throughout, so the vector must not be reordered
 * while the dialog is open.
 */
#include "client/tableviews/DlgInputModes.h"

#include <algorithm>
#include <list>
#include <string>

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/InputModesManager.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace Quarne {

struct CDlgInputModes::Window {
    QDialog dialog;
    QComboBox* modes;
    QTreeWidget* list;

    explicit Window(QWidget* parent)
        : dialog(parent), modes(new QComboBox(&dialog)), list(new QTreeWidget(&dialog))
    {
        dialog.setObjectName(QStringLiteral("545"));
        dialog.setWindowTitle(QStringLiteral("录入方案"));
        modes->setObjectName(QStringLiteral("1558"));
        modes->setEditable(true);
        // Pressing Enter in the edit field would otherwise add the typed text to the list although
        // the manager does not know it yet.
        modes->setInsertPolicy(QComboBox::NoInsert);
        list->setObjectName(QStringLiteral("1557"));
        list->setRootIsDecorated(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setHeaderLabels({QStringLiteral("标识"), QStringLiteral("名称"), QStringLiteral("简称")});
        list->header()->resizeSection(0, 80);
        list->header()->resizeSection(1, 300);
        list->header()->resizeSection(2, 140);
    }

    QPushButton* Button(const char* id, const char* text)
    {
        auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
        button->setObjectName(QString::fromLatin1(id));
        // A QDialog lets Enter press an auto-default button. With this off, Enter in the name
        // field does not trigger save, delete or close.
        button->setAutoDefault(false);
        return button;
    }

    // The item whose text is the name, -1 when none.
    int FindMode(const QString& name) const { return modes->findText(name, Qt::MatchExactly); }
};

CDlgInputModes::CDlgInputModes(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("录入方案："), &w.dialog));
    top->addWidget(w.modes, 1);
    QPushButton* save = w.Button("1431", "保存(&S)");
    QPushButton* remove = w.Button("1018", "删除(&D)");
    top->addWidget(save);
    top->addWidget(remove);
    auto* bottom = new QHBoxLayout;
    QPushButton* all = w.Button("1555", "全选(&A)");
    QPushButton* none = w.Button("1556", "全清(&N)");
    QPushButton* ok = w.Button("1", "确认(&O)");
    QPushButton* cancel = w.Button("2", "取消(&C)");
    bottom->addWidget(all);
    bottom->addWidget(none);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(&w.dialog);
    layout->addLayout(top);
    layout->addWidget(w.list, 1);
    layout->addLayout(bottom);
    w.dialog.resize(560, 380);
    // This signal also comes when code changes the index, which is why the methods below block it
    // while they rebuild or clear the combo box.
    QObject::connect(w.modes, &QComboBox::currentIndexChanged, &w.dialog, [this] { OnSelectMode(); });
    QObject::connect(save, &QPushButton::clicked, &w.dialog, [this] { OnSave(); });
    QObject::connect(remove, &QPushButton::clicked, &w.dialog, [this] { OnDelete(); });
    QObject::connect(all, &QPushButton::clicked, &w.dialog, [this] { SetAllTicks(true); });
    QObject::connect(none, &QPushButton::clicked, &w.dialog, [this] { SetAllTicks(false); });
    QObject::connect(ok, &QPushButton::clicked, &w.dialog, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &w.dialog, &QDialog::reject);
}

CDlgInputModes::~CDlgInputModes() = default;

QDialog* CDlgInputModes::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgInputModes::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The order matters: names, then table rows, then the default mode, then its ticks, since
// OnSelectMode needs both the current name and the rows. Without a manager the controls stay as
// they are.
void CDlgInputModes::OnInitDialog()
{
    Window& w = *m_pWindow;
    if (m_pManager == nullptr)
        return;
    std::list<std::string> names;
    m_pManager->GetModeNames(names);
    {
        // The first item added to an empty combo box becomes current and would run OnSelectMode
        // against rows not yet refilled.
        const QSignalBlocker quiet(w.modes);
        w.modes->clear();
        for (const std::string& name : names)
            w.modes->addItem(QString::fromStdString(name));
    }
    w.list->clear();
    for (CTable* table : m_tables) {
        // Rows are added in the order of m_tables, which the index lookups in OnSelectMode and
        // OnSave rely on. The pointers must not be null.
        auto* item = new QTreeWidgetItem(w.list, {QString::fromStdString(table->GetTableID()),
                                                  QString::fromStdString(table->GetTableName()),
                                                  QString::fromStdString(table->GetTableShortName())});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    // The default mode by its whole name, so that a mode whose name only
    // begins with it is not taken in its place.
    const int index = w.FindMode(QString::fromStdString(m_pManager->GetDefaultMode()));
    {
        // Blocked so that the ticks are set once, by the direct call below. The signal could not
        // be relied on: a default mode at index 0 is already current after filling, so no change
        // would be reported. An unknown default gives -1, and every row stays unticked.
        const QSignalBlocker quiet(w.modes);
        w.modes->setCurrentIndex(index);
    }
    OnSelectMode();
}

void CDlgInputModes::OnSelectMode()
{
    Window& w = *m_pWindow;
    // With no item chosen the name is left empty and the ticks stay, so a user typing a new name
    // keeps the tables ticked so far.
    const std::string name = w.modes->currentIndex() >= 0 ? w.modes->currentText().toStdString() : std::string();
    if (m_pManager == nullptr || name.empty())
        return;
    std::list<CTable*> tables;
    m_pManager->GetModeTables(name, tables);
    // Bounded by both counts, so a vector shorter than the list is not read past its end.
    for (int i = 0; i < w.list->topLevelItemCount() && i < static_cast<int>(m_tables.size()); ++i) {
        const bool in = std::find(tables.begin(), tables.end(), m_tables[static_cast<std::size_t>(i)]) != tables.end();
        w.list->topLevelItem(i)->setCheckState(0, in ? Qt::Checked : Qt::Unchecked);
    }
}

void CDlgInputModes::OnSave()
{
    Window& w = *m_pWindow;
    // Takes the text as typed, whether or not it is an item of the list.
    const std::string name = w.modes->currentText().toStdString();
    if (m_pManager == nullptr || name.empty())
        return;
    std::list<std::string> names;
    m_pManager->GetModeNames(names);
    // A new name goes to the end of the manager's order; a known one keeps its place and only its
    // tables are replaced.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
        m_pManager->SetModeNames(names);
    }
    // Collected in list order: with the first and third of three tables ticked, those two are
    // stored in that order. No ticks at all stores an empty list.
    std::list<CTable*> ticked;
    for (int i = 0; i < w.list->topLevelItemCount() && i < static_cast<int>(m_tables.size()); ++i)
        if (w.list->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked.push_back(m_tables[static_cast<std::size_t>(i)]);
    m_pManager->SetModeTables(name, ticked);
}

void CDlgInputModes::OnDelete()
{
    Window& w = *m_pWindow;
    const std::string name = w.modes->currentText().toStdString();
    if (m_pManager == nullptr || name.empty())
        return;
    std::list<std::string> names;
    m_pManager->GetModeNames(names);
    const auto found = std::find(names.begin(), names.end(), name);
    // Only a name the manager knows is asked about and removed. Any other text is just cleared
    // from the combo box, without a question.
    if (found != names.end()) {
        if (MessageBox("确认删除录入方案\"" + name + "\"?", {}, MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
        names.erase(found);
        m_pManager->SetModeNames(names);
    }
    const int index = w.FindMode(QString::fromStdString(name));
    // Removing the current item makes a neighbour current, and its signal would load that mode's
    // ticks. Blocked, the rows keep their ticks while the name is cleared.
    const QSignalBlocker quiet(w.modes);
    if (index >= 0)
        w.modes->removeItem(index);
    w.modes->setCurrentIndex(-1);
    w.modes->setEditText(QString());
}

// Changes only the check boxes; the manager learns of it when OnSave runs.
void CDlgInputModes::SetAllTicks(bool on)
{
    Window& w = *m_pWindow;
    for (int i = 0; i < w.list->topLevelItemCount(); ++i)
        w.list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void CDlgInputModes::OnOK()
{
    Window& w = *m_pWindow;
    const std::string name = w.modes->currentText().toStdString();
    if (m_pManager != nullptr && !name.empty()) {
        std::list<std::string> names;
        m_pManager->GetModeNames(names);
        // A name that was typed but not saved is ignored and the old default stays, yet the dialog
        // still closes with IDOK. Ticks changed since the last save are not stored here.
        if (std::find(names.begin(), names.end(), name) != names.end())
            m_pManager->SetDefaultMode(name);
    }
    w.dialog.accept();
}

}  // namespace Quarne
