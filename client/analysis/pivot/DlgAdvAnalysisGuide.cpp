/*
 * Lets the user sort table fields into a horizontal and a vertical list of classification
 * indicators and set three display flags. The tree offers the fields, and the list box mirrors
 * whichever of the two lists the combo box selects. Each edit changes the list in the object first
 * and then refills the list box from it, so the widgets never hold the only copy of a choice. The
 * caller must set the tables, lists and flags before the window is made, because they are loaded
 * into it once.
 */
#include "client/analysis/pivot/DlgAdvAnalysisGuide.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

// The dialog is the Qt parent of the widgets and deletes them, so the plain pointers are valid
// only as long as it lives.
struct CDlgAdvAnalysisGuide::Window {
    std::unique_ptr<QDialog> dialog;
    QTreeWidget* tree = nullptr;
    QListWidget* list = nullptr;
    QComboBox* lists = nullptr;
    QCheckBox* onlyCoded = nullptr;
    QCheckBox* needSum = nullptr;
    QCheckBox* sumOnTop = nullptr;
    QCheckBox* indent = nullptr;
};

namespace {

QPushButton* GuideButton(QWidget* parent, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(id));
    // Keeps Enter from pressing whichever button has the focus as an automatic default;
    // OnInitDialog makes the OK button the only default.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* GuideCheck(QWidget* parent, const char* id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(id));
    return box;
}

// The key of a cell: the table ID and the cell's name, or its field name
// when it has none, as GetCellByFieldName finds it again.
std::string GuideCellKey(const CTable& table, int row, int col, const CCell& cell)
{
    // An unnamed cell with the field name DWMC in table FM gives "FM.DWMC". With neither name the
    // key is empty, and FillTree leaves the cell out.
    const std::string name = cell.GetName().empty() ? table.GetCellDBFieldName(row, col) : cell.GetName();
    return name.empty() ? std::string() : table.GetTableID() + "." + name;
}

}  // namespace

CDlgAdvAnalysisGuide::CDlgAdvAnalysisGuide(QWidget* parent) : m_pParent(parent) {}

// Defined here, where Window is complete, as the unique_ptr that deletes it requires.
CDlgAdvAnalysisGuide::~CDlgAdvAnalysisGuide() = default;

QDialog* CDlgAdvAnalysisGuide::GetSafeHwnd() const
{
    return m_pWindow ? m_pWindow->dialog.get() : nullptr;
}

QDialog* CDlgAdvAnalysisGuide::Create()
{
    if (!m_pWindow)
        OnInitDialog();
    return m_pWindow->dialog.get();
}

void CDlgAdvAnalysisGuide::OnInitDialog()
{
    m_pWindow = std::make_unique<Window>();
    Window& w = *m_pWindow;
    w.dialog = std::make_unique<QDialog>(m_pParent);
    QDialog* d = w.dialog.get();
    d->setObjectName(QStringLiteral("588"));
    d->setWindowTitle(QStringLiteral("选择分类指标"));
    // The lists are edited in place while the dialog is open, so their state is saved before the
    // first edit; DoModal puts it back on cancel. The flags need no such copy, since they change
    // only in OnOK.
    m_savedHori = m_horiScalars;
    m_savedVert = m_vertScalars;

    w.tree = new QTreeWidget(d);
    w.tree->setObjectName(QStringLiteral("1285"));
    w.tree->setHeaderHidden(true);
    w.list = new QListWidget(d);
    w.list->setObjectName(QStringLiteral("1474"));
    w.lists = new QComboBox(d);
    w.lists->setObjectName(QStringLiteral("1603"));
    w.lists->addItems({QStringLiteral("横向指标"), QStringLiteral("纵向指标")});
    w.onlyCoded = GuideCheck(d, "1600", "只显示枚举指标");
    w.needSum = GuideCheck(d, "1044", "显示分类合计");
    w.sumOnTop = GuideCheck(d, "1342", "合计在上方");
    w.indent = GuideCheck(d, "1606", "表头缩进显示");
    QPushButton* add = GuideButton(d, "1010", ">");
    QPushButton* up = GuideButton(d, "1034", "上移");
    QPushButton* down = GuideButton(d, "1578", "下移");
    QPushButton* remove = GuideButton(d, "1149", "删除");
    QPushButton* ok = GuideButton(d, "1", "确定");
    QPushButton* cancel = GuideButton(d, "2", "取消");
    ok->setDefault(true);

    auto* grid = new QGridLayout(d);
    grid->addWidget(new QLabel(QStringLiteral("可选指标："), d), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("已选指标："), d), 0, 2);
    grid->addWidget(w.tree, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(w.lists);
    middle->addWidget(add);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    auto* right = new QHBoxLayout;
    right->addWidget(w.list);
    auto* moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addWidget(remove);
    moves->addStretch();
    right->addLayout(moves);
    grid->addLayout(right, 1, 2);
    grid->addWidget(w.onlyCoded, 2, 0);
    auto* flags = new QHBoxLayout;
    flags->addWidget(w.needSum);
    flags->addWidget(w.sumOnTop);
    flags->addWidget(w.indent);
    flags->addStretch();
    flags->addWidget(ok);
    flags->addWidget(cancel);
    grid->addLayout(flags, 3, 0, 1, 3);
    d->resize(640, 420);

    QObject::connect(add, &QPushButton::clicked, d, [this] { OnAdd(); });
    QObject::connect(w.tree, &QTreeWidget::itemDoubleClicked, d, [this] { OnAdd(); });
    QObject::connect(up, &QPushButton::clicked, d, [this] { OnMoveUp(); });
    QObject::connect(down, &QPushButton::clicked, d, [this] { OnMoveDown(); });
    QObject::connect(remove, &QPushButton::clicked, d, [this] { OnDelete(); });
    // Changes only what is offered: keys already chosen stay in their list even when the filter
    // hides their fields.
    QObject::connect(w.onlyCoded, &QCheckBox::toggled, d, [this] { FillTree(); });
    QObject::connect(w.lists, &QComboBox::currentIndexChanged, d, [this] { FillList(); });
    QObject::connect(ok, &QPushButton::clicked, d, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);

    w.needSum->setChecked(m_bNeedSum);
    w.sumOnTop->setChecked(m_bSumOnTop);
    w.indent->setChecked(m_bIndent);
    // The combo box already stands at 0 after its items were added, so no change signal fires, and
    // the tree and list have to be filled by direct calls.
    w.lists->setCurrentIndex(0);
    FillTree();
    FillList();
}

std::vector<std::string>& CDlgAdvAnalysisGuide::ChosenList()
{
    // Returns the live list, not a copy, so callers edit the choice itself. It needs the window,
    // because the combo box decides between the lists.
    return m_pWindow->lists->currentIndex() == 0 ? m_horiScalars : m_vertScalars;
}

void CDlgAdvAnalysisGuide::FillTree()
{
    Window& w = *m_pWindow;
    w.tree->clear();
    // The map is keyed by the addresses of the tree items just deleted. It must be emptied along
    // with them, or a new item at a reused address could find an old key.
    m_itemKeys.clear();
    const bool codedOnly = w.onlyCoded->isChecked();
    for (CTable* table : m_tables) {
        if (!table)
            continue;
        auto* top = new QTreeWidgetItem(w.tree);
        top->setText(0, QString::fromStdString(Format("%s[%s]", table->GetTableID().c_str(),
                                                      table->GetTableName().c_str())));
        for (int r = 0; r < table->GetRowCount(); ++r) {
            if (table->IsRecordFloatRow(r))
                continue;  // a loaded record repeats the template row's fields
            for (int c = 0; c < table->GetColumnCount(); ++c) {
                const CCell* cell = table->GetCellPtr(r, c);
                // Only effective, stored text cells can serve to classify; numbers and unstored
                // cells are not offered.
                if (!cell || !cell->IsEffective() || !cell->IsStore() || !cell->IsText())
                    continue;
                // A coded field needs both input type 2 and a dictionary name; one without the
                // other is filtered out.
                if (codedOnly && (cell->GetInputType() != 2 || cell->GetDictName().empty()))
                    continue;
                const std::string key = GuideCellKey(*table, r, c, *cell);
                if (key.empty())
                    continue;
                auto* item = new QTreeWidgetItem(top);
                const std::string description = cell->GetDescription();
                item->setText(0, QString::fromStdString(description.empty() ? key : description));
                // The visible text may be a description, which two fields can share, so the key is
                // looked up by item and not by text.
                m_itemKeys[item] = key;
            }
        }
    }
    w.tree->expandAll();
}

void CDlgAdvAnalysisGuide::FillList()
{
    Window& w = *m_pWindow;
    w.list->clear();
    for (const std::string& key : ChosenList())
        w.list->addItem(QString::fromStdString(key));
}

void CDlgAdvAnalysisGuide::OnAdd()
{
    const QTreeWidgetItem* item = m_pWindow->tree->currentItem();
    // Table nodes are not in the map, so a table without any offered field, which has no children
    // either, still finds nothing and adds nothing.
    const auto found = item && item->childCount() == 0 ? m_itemKeys.find(item) : m_itemKeys.end();
    if (found == m_itemKeys.end())
        return;
    std::vector<std::string>& list = ChosenList();
    // A key already in the shown list is not added twice; the other list is not searched.
    if (std::find(list.begin(), list.end(), found->second) == list.end())
        list.push_back(found->second);
    FillList();
}

void CDlgAdvAnalysisGuide::MoveSelected(int step)
{
    QListWidget* box = m_pWindow->list;
    const int at = box->currentRow();
    std::vector<std::string>& list = ChosenList();
    const int to = at + step;
    // Both positions need checking: with no row selected, at is -1 and a step down gives 0, which
    // alone would look valid. Moving the first entry up gives -1 and is ignored.
    if (at < 0 || at >= static_cast<int>(list.size()) || to < 0 || to >= static_cast<int>(list.size()))
        return;
    std::swap(list[static_cast<std::size_t>(at)], list[static_cast<std::size_t>(to)]);
    FillList();
    // Refilling the list box drops the selection; setting it on the moved entry lets repeated
    // clicks carry that entry further.
    box->setCurrentRow(to);
}

void CDlgAdvAnalysisGuide::OnMoveUp()
{
    MoveSelected(-1);
}

void CDlgAdvAnalysisGuide::OnMoveDown()
{
    MoveSelected(1);
}

void CDlgAdvAnalysisGuide::OnDelete()
{
    QListWidget* box = m_pWindow->list;
    const int at = box->currentRow();
    std::vector<std::string>& list = ChosenList();
    if (at < 0 || at >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + at);
    FillList();
    // The entry after the deleted one becomes current. Deleting row 2 of 3 leaves a count of 2, so
    // min(2, 1) selects row 1, the new last one; deleting the only entry gives -1, which is no
    // selection.
    box->setCurrentRow(std::min(at, box->count() - 1));
}

void CDlgAdvAnalysisGuide::OnOK()
{
    Window& w = *m_pWindow;
    // The flags leave the check boxes only here, so every other way of closing keeps the caller's
    // values.
    m_bNeedSum = w.needSum->isChecked();
    m_bSumOnTop = w.sumOnTop->isChecked();
    m_bIndent = w.indent->isChecked();
    w.dialog->accept();
}

int CDlgAdvAnalysisGuide::DoModal()
{
    QDialog* dialog = Create();
    // Closing the window by its frame or with Escape counts as cancel, like the cancel button.
    const int answer = dialog->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (answer != IDOK) {
        m_horiScalars = m_savedHori;
        m_vertScalars = m_savedVert;
    }
    // The choices are in the object by now, so the caller can still read them. The next Create
    // builds a new window and saves the lists afresh; the item map goes too, as its pointers died
    // with the tree.
    m_pWindow.reset();
    m_itemKeys.clear();
    return answer;
}

}  // namespace Quarne
