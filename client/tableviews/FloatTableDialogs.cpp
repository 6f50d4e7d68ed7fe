/*
 * Edits the settings for float tables in three modal dialogs: the columns to sum by, the columns
 * to sort by, and how the units behind summed rows are shown. The first two work on one template
 * row at a time, loading its columns from the configuration into a checkable list and writing the
 * checked ones back in list order. That write happens before the template drop-down opens and on
 * OK, always under m_nTemplate, which must therefore still name the row shown. The third dialog
 * touches no configuration and only exchanges four numbers with its caller.
 */
#include "client/tableviews/FloatTableDialogs.h"

#include <algorithm>
#include <set>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/tableviews/CheckLists.h"
#include "client/tableviews/TableDialog.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace Quarne {

// A combo box that tells its owner before its list drops down, so that the
// row shown is saved before another one is chosen.
class FloatTemplateCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

namespace {

// Item data of the column lists: the logical column and, for the sum list,
// the column's text width (the longest prefix allowed).
constexpr int kFloatColumnRole = Qt::UserRole;
constexpr int kFloatWidthRole = Qt::UserRole + 1;

// One entry "~n" per float template row, in row order; the first chosen.
void FillFloatTemplates(QComboBox* combo, const CTable* table)
{
    // The dialogs react to currentIndexChanged by refilling their column list, so the signal is
    // held back while entries are added; OnInitDialog does that first refill itself afterwards.
    const QSignalBlocker quiet(combo);
    combo->clear();
    if (!table)
        return;
    const ZmRCArray& rows = table->GetRowArray();
    for (int i = 0; i < rows.GetSize(); ++i)
        if (rows.GetAt(i).IsFloatTempl())
            combo->addItem(QString::fromStdString(Format("~%d", rows.GetOrder(i))), rows.GetOrder(i));
    // Without template rows the index is -1, currentData() is then invalid, and the callers get 0
    // as the template number.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// The logical column numbers of a saved list ("1, 3,2"); pieces that are no
// number are left out.
std::vector<int> SplitFloatColumns(const std::string& list)
{
    std::vector<int> columns;
    std::size_t start = 0;
    // The test includes the end position so that an empty list or a trailing comma yields one last
    // empty piece, which is dropped. "1, 3,2" gives 1, 3, 2 and "1,x,,4" gives 1, 4.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string piece(Text::Trim(std::string_view(list).substr(start, comma - start)));
        start = comma + 1;
        if (!piece.empty() && piece.find_first_not_of("0123456789-") == std::string::npos)
            columns.push_back(std::atoi(piece.c_str()));
    }
    return columns;
}

// The cell of the template row in the logical column; null when either
// names nothing.
const CCell* FloatTemplateCell(const CTable& table, int templateRow, int logicCol)
{
    const int phyRow = table.LogicRowToPhyRow(templateRow);
    const int phyCol = table.LogicColToPhyCol(logicCol);
    // The converted numbers count from 1, with 0 or less for no such row or column, while the
    // table's cell access counts from 0; hence the two subtractions below.
    if (phyRow <= 0 || phyCol <= 0)
        return nullptr;
    return table.GetCellPtr(table.OriPhyRowToFloatRow(phyRow - 1), phyCol - 1);
}

QTreeWidgetItem* AddFloatColumnItem(CDragListCtrl* list, const std::string& text, const std::string& second,
                                    int logicCol, bool checked)
{
    auto* item = new QTreeWidgetItem(list, {QString::fromStdString(text), QString::fromStdString(second)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    // Saving reads the column number back from this data and never from the label, so the label's
    // wording may change freely.
    item->setData(0, kFloatColumnRole, logicCol);
    return item;
}

CDragListCtrl* NewFloatColumnList(QWidget* parent, const char* id, const QString& first, const QString& second)
{
    auto* list = new CDragListCtrl(parent);
    list->setObjectName(QString::fromLatin1(id));
    list->setColumnCount(2);
    list->setHeaderLabels({first, second});
    list->header()->resizeSection(0, 100);
    list->header()->resizeSection(1, 150);
    return list;
}

// Up and down swap the selected item with its neighbour.
void MoveFloatItem(CDragListCtrl* list, int step)
{
    // The step is -1 for up and 1 for down. Without a selected item, or at either end of the list,
    // nothing happens.
    QTreeWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int from = list->indexOfTopLevelItem(item);
    const int to = from + step;
    if (to < 0 || to >= list->topLevelItemCount())
        return;
    CDragListCtrl::SwapItems(list, from, to);
    // The item is fetched anew from its target place and selected, so that pressing the button
    // repeatedly keeps moving the same entry.
    QTreeWidgetItem* moved = list->topLevelItem(to);
    list->setCurrentItem(moved);
    moved->setSelected(true);
}

QPushButton* NewFloatButton(QWidget* parent, const char* id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    return button;
}

// Start of the sum settings' keys: table "T1" with template row 3 gives "table.T1.template3.", to
// which "col", "col5", "isSum" and the like are added.
std::string FloatSumPrefix(const CTable& table, int templateRow)
{
    return Format("table.%s.template%d.", table.GetTableID().c_str(), templateRow);
}

// Table "T1" with template row 3 gives "table.T1.sort.float.3.cols". That key holds the column
// list, and ".5.ascend" appended to it holds the direction of column 5.
std::string FloatSortKey(const CTable& table, int templateRow)
{
    return Format("table.%s.sort.float.%d.cols", table.GetTableID().c_str(), templateRow);
}

}  // namespace

// --- sum columns ----------------------------------------------------------

struct CDlgFloatTableSumCol::Window {
    TableDialog dialog;
    FloatTemplateCombo* templates;
    CDragListCtrl* list;
    QCheckBox* isSum;
    QRadioButton* totalOnly;
    QRadioButton* allRows;
    // Must stay declared after list: members are built in declaration order, and this field is
    // created inside the list's viewport.
    QLineEdit* edit;
    // The row whose prefix length is being typed, or null. It points at an item owned by the list,
    // so it has to be cleared before the list is.
    QTreeWidgetItem* editing = nullptr;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "353", QStringLiteral("选择浮动表汇总列"), std::move(onOk)),
          templates(new FloatTemplateCombo(&dialog)),
          list(NewFloatColumnList(&dialog, "1278", QStringLiteral("汇总列"), QStringLiteral("根据前几位汇总"))),
          isSum(new QCheckBox(QStringLiteral("按指定列汇总所有浮动行"), &dialog)),
          totalOnly(new QRadioButton(QStringLiteral("只生成合计行"), &dialog)),
          allRows(new QRadioButton(QStringLiteral("罗列所有浮动行"), &dialog)),
          edit(new QLineEdit(list->viewport()))
    {
        templates->setObjectName(QStringLiteral("1482"));
        isSum->setObjectName(QStringLiteral("1279"));
        totalOnly->setObjectName(QStringLiteral("1324"));
        allRows->setObjectName(QStringLiteral("1325"));
        edit->setObjectName(QStringLiteral("2037"));
        // The validator only keeps out what is no number; CommitEdit brings the value into the
        // range the column allows.
        edit->setValidator(new QIntValidator(-999999, 999999, edit));
        edit->hide();
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("浮动模板行："), &dialog));
        top->addWidget(templates, 1);
        auto* side = new QVBoxLayout;
        side->addWidget(NewFloatButton(&dialog, "1309", QStringLiteral("上移(&U)")));
        side->addWidget(NewFloatButton(&dialog, "1310", QStringLiteral("下移(&D)")));
        side->addStretch();
        auto* middle = new QHBoxLayout;
        middle->addWidget(list, 1);
        middle->addLayout(side);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(top);
        layout->addWidget(isSum);
        layout->addLayout(middle);
        layout->addWidget(totalOnly);
        layout->addWidget(allRows);
        layout->addLayout(NewTableDialogButtons(&dialog));
        dialog.resize(360, 380);
    }

    // Grouping by columns and the two radio choices exclude each other: the column list is usable
    // only with the box ticked, the radios only without it.
    void ShowModes()
    {
        list->setEnabled(isSum->isChecked());
        totalOnly->setEnabled(!isSum->isChecked());
        allRows->setEnabled(!isSum->isChecked());
    }
};

CDlgFloatTableSumCol::CDlgFloatTableSumCol(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
    Window& w = *m_pWindow;
    // At this moment m_nTemplate still names the row shown, so its settings go under the right
    // keys. They are written to the configuration at once, and a later cancel does not take them
    // back.
    w.templates->beforePopup = [this] { SaveTemplate(); };
    QObject::connect(w.templates, &QComboBox::currentIndexChanged, &w.dialog, [this] {
        // The order matters: a pending edit is committed while its item still exists, then the
        // number is switched, and FillList reads the settings under the new number.
        CommitEdit();
        m_nTemplate = m_pWindow->templates->currentData().toInt();
        FillList();
    });
    QObject::connect(w.isSum, &QCheckBox::toggled, &w.dialog, [this] {
        CommitEdit();
        m_pWindow->ShowModes();
    });
    QObject::connect(w.list, &QTreeWidget::itemClicked, &w.dialog, [this](QTreeWidgetItem* item, int column) {
        Window& win = *m_pWindow;
        // A click on another row first stores the length typed for the previous one; after that,
        // editing may point to the new item.
        CommitEdit();
        if (column != 1)
            return;
        // The prefix length is edited in place over its cell.
        win.editing = item;
        // The item's rectangle covers the whole row in viewport coordinates, which are the field's
        // own parent coordinates. Moving its left edge by the header position of column 1 leaves
        // the second cell.
        win.edit->setGeometry(win.list->visualItemRect(item).adjusted(win.list->header()->sectionPosition(1), 0, 0, 0));
        win.edit->setText(item->text(1));
        win.edit->show();
        win.edit->setFocus();
        win.edit->selectAll();
    });
    QObject::connect(w.edit, &QLineEdit::editingFinished, &w.dialog, [this] { CommitEdit(); });
    // The buttons are looked up by the object names given in Window. The two places must agree, as
    // findChild returns null for an unknown name.
    QObject::connect(w.dialog.findChild<QPushButton*>(QStringLiteral("1309")), &QPushButton::clicked, &w.dialog,
                     [this] { MoveFloatItem(m_pWindow->list, -1); });
    QObject::connect(w.dialog.findChild<QPushButton*>(QStringLiteral("1310")), &QPushButton::clicked, &w.dialog,
                     [this] { MoveFloatItem(m_pWindow->list, 1); });
}

CDlgFloatTableSumCol::~CDlgFloatTableSumCol() = default;

QDialog* CDlgFloatTableSumCol::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgFloatTableSumCol::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

void CDlgFloatTableSumCol::OnInitDialog()
{
    FillFloatTemplates(m_pWindow->templates, m_pTable);
    m_nTemplate = m_pWindow->templates->currentData().toInt();
    FillList();
}

void CDlgFloatTableSumCol::FillList()
{
    Window& w = *m_pWindow;
    // Clearing the list deletes its items, so the pointer to the edited one is dropped first;
    // CommitEdit would otherwise write to a deleted item.
    w.editing = nullptr;
    w.edit->hide();
    w.list->clear();
    if (!m_pTable || !m_pConfig)
        return;
    CTable& table = *m_pTable;
    table.CreateRefTable();
    const std::string prefix = FloatSumPrefix(table, m_nTemplate);
    const std::vector<int> saved = SplitFloatColumns(m_pConfig->GetString(prefix + "col", ""));
    // The saved columns first, whatever their kind now, in their order.
    for (int column : saved) {
        // A saved column whose cell is gone is still listed, with an empty description. Being
        // checked, it is also written back by the next save unless the user unticks it.
        const CCell* cell = FloatTemplateCell(table, m_nTemplate, column);
        const std::string text = Format("%s[%s(%d)]", cell ? cell->GetDescription().c_str() : "",
                                        CTable::ConvertColToColLabel(column).c_str(), column);
        // The prefix length has a key of its own per column: with "col" holding "5,2", the lengths
        // come from "col5" and "col2", and a missing one shows as 0.
        QTreeWidgetItem* item = AddFloatColumnItem(w.list, text,
                                                   std::to_string(m_pConfig->GetInt(prefix + "col" + std::to_string(column), 0)),
                                                   column, true);
        item->setData(0, kFloatWidthRole, cell ? cell->GetTextWidth() : 0);
    }
    // Then the text and date columns that could group the rows.
    for (int column = 1; column <= table.GetColumnCount(); ++column) {
        // Already listed above, so each column appears once.
        if (std::find(saved.begin(), saved.end(), column) != saved.end())
            continue;
        const CCell* cell = FloatTemplateCell(table, m_nTemplate, column);
        if (!cell || !cell->IsStore())
            continue;
        const int type = cell->GetDataType();
        if (type != 0 && type != 3 && type != 5)
            continue;
        const std::string text = Format("%s[%s(%d)]", cell->GetDescription().c_str(),
                                        CTable::ConvertColToColLabel(column).c_str(), column);
        // An unsaved column starts unticked with its full text width, so ticking it without
        // further editing groups by the whole text.
        QTreeWidgetItem* item = AddFloatColumnItem(w.list, text, std::to_string(cell->GetTextWidth()), column, false);
        item->setData(0, kFloatWidthRole, cell->GetTextWidth());
    }
    // A missing ".isSum" shows the grouped test's default, as the sum reads it.
    m_bIsSum = m_pConfig->GetBool(prefix + "isSum", false);
    // The key is spelled this way in SaveTemplate as well; changing one spelling alone would cut
    // the dialog off from the stored value.
    m_nIsDetail = m_pConfig->GetInt(prefix + "isDetial", 0);
    w.isSum->setChecked(m_bIsSum);
    // Unchecking the checked radio of an exclusive pair has no effect; it is the call with true
    // that switches the pair. A stored value other than 0 or 1 leaves both as they were.
    w.totalOnly->setChecked(m_nIsDetail == 0);
    w.allRows->setChecked(m_nIsDetail == 1);
    // The toggled signal comes only when the tick really changes, so the enabled states are set
    // explicitly here.
    w.ShowModes();
}

void CDlgFloatTableSumCol::CommitEdit()
{
    Window& w = *m_pWindow;
    // Several routes lead here for one edit, such as Enter, loss of focus and a click on another
    // row; only the first finds something to store.
    if (!w.editing || !w.edit->isVisible())
        return;
    const int width = w.editing->data(0, kFloatWidthRole).toInt();
    const int typed = w.edit->text().trimmed().toInt();
    // Limits the length to 1 up to the column's text width. With width 6, a typed 9 becomes 6, a 4
    // stays, and 0, a negative number or an empty field becomes 1.
    const int value = typed > width ? width : (typed <= 0 ? 1 : typed);
    w.editing->setText(1, QString::number(value));
    // Cleared before the field is hidden, because hiding takes the focus away and can emit
    // editingFinished, which calls this method again.
    w.editing = nullptr;
    w.edit->hide();
}

void CDlgFloatTableSumCol::SaveTemplate()
{
    // A length still being typed has to reach its item first, as the loop below reads the lengths
    // from the item texts.
    CommitEdit();
    if (!m_pTable || !m_pConfig)
        return;
    Window& w = *m_pWindow;
    const std::string prefix = FloatSumPrefix(*m_pTable, m_nTemplate);
    std::string columns;
    for (int i = 0; i < w.list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.list->topLevelItem(i);
        // Unticked columns are left out of the list, and any length stored for them earlier stays
        // unchanged in the configuration.
        if (item->checkState(0) != Qt::Checked)
            continue;
        const int column = item->data(0, kFloatColumnRole).toInt();
        // List order is the grouping order: column 5 above column 2 gives "5,2", and FillList
        // shows them in that order again.
        columns += (columns.empty() ? "" : ",") + std::to_string(column);
        m_pConfig->SetInt(prefix + "col" + std::to_string(column), item->text(1).trimmed().toInt());
    }
    m_pConfig->SetString(prefix + "col", columns.c_str());
    m_bIsSum = w.isSum->isChecked();
    m_nIsDetail = w.allRows->isChecked() ? 1 : 0;
    m_pConfig->SetBool(prefix + "isSum", m_bIsSum);
    m_pConfig->SetString(prefix + "isDetial", m_nIsDetail ? "1" : "0");
    m_pConfig->Save();
}

void CDlgFloatTableSumCol::OnOK()
{
    // Only the row shown is saved here; rows visited before were saved when the drop-down was
    // opened to leave them.
    SaveTemplate();
    m_pWindow->dialog.Close(QDialog::Accepted);
}

// --- sort -----------------------------------------------------------------

struct CDlgSortFloatTable::Window {
    TableDialog dialog;
    FloatTemplateCombo* templates;
    CDragListCtrl* list;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "355", QStringLiteral("浮动表排序"), std::move(onOk)),
          templates(new FloatTemplateCombo(&dialog)),
          list(NewFloatColumnList(&dialog, "1049", QStringLiteral("排序列"), QStringLiteral("升降序列")))
    {
        templates->setObjectName(QStringLiteral("1485"));
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("选择浮动模板行："), &dialog));
        top->addWidget(templates, 1);
        auto* side = new QVBoxLayout;
        side->addWidget(NewFloatButton(&dialog, "1486", QStringLiteral("升序")));
        side->addWidget(NewFloatButton(&dialog, "1487", QStringLiteral("降序")));
        side->addWidget(NewFloatButton(&dialog, "1309", QStringLiteral("上移(&U)")));
        side->addWidget(NewFloatButton(&dialog, "1310", QStringLiteral("下移(&D)")));
        side->addStretch();
        auto* middle = new QHBoxLayout;
        middle->addWidget(list, 1);
        middle->addLayout(side);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(top);
        layout->addLayout(middle);
        layout->addWidget(new QLabel(QStringLiteral("提示：可以拖动列表项改变关键字顺序"), &dialog));
        layout->addLayout(NewTableDialogButtons(&dialog, QStringLiteral("确认")));
        dialog.resize(360, 360);
    }

    // The direction exists only as the text in the second column, and SaveTemplate compares that
    // text with "升序". The wording is therefore data and must be the same in every place that sets
    // or tests it.
    void SetOrder(const QString& order)
    {
        if (QTreeWidgetItem* item = list->currentItem(); item && item->isSelected())
            item->setText(1, order);
    }
};

CDlgSortFloatTable::CDlgSortFloatTable(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
    Window& w = *m_pWindow;
    // As in the sum dialog, the save comes while m_nTemplate still names the row on display.
    w.templates->beforePopup = [this] { SaveTemplate(); };
    QObject::connect(w.templates, &QComboBox::currentIndexChanged, &w.dialog, [this] {
        m_nTemplate = m_pWindow->templates->currentData().toInt();
        FillList();
    });
    QObject::connect(w.list, &QTreeWidget::itemDoubleClicked, &w.dialog, [](QTreeWidgetItem* item) {
        // Toggles between the two words; any other text would turn into "升序".
        item->setText(1, item->text(1) == QStringLiteral("升序") ? QStringLiteral("降序") : QStringLiteral("升序"));
    });
    const auto button = [&w](const char* id) { return w.dialog.findChild<QPushButton*>(QString::fromLatin1(id)); };
    QObject::connect(button("1486"), &QPushButton::clicked, &w.dialog,
                     [this] { m_pWindow->SetOrder(QStringLiteral("升序")); });
    QObject::connect(button("1487"), &QPushButton::clicked, &w.dialog,
                     [this] { m_pWindow->SetOrder(QStringLiteral("降序")); });
    QObject::connect(button("1309"), &QPushButton::clicked, &w.dialog, [this] { MoveFloatItem(m_pWindow->list, -1); });
    QObject::connect(button("1310"), &QPushButton::clicked, &w.dialog, [this] { MoveFloatItem(m_pWindow->list, 1); });
}

CDlgSortFloatTable::~CDlgSortFloatTable() = default;

QDialog* CDlgSortFloatTable::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSortFloatTable::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

void CDlgSortFloatTable::OnInitDialog()
{
    FillFloatTemplates(m_pWindow->templates, m_pTable);
    m_nTemplate = m_pWindow->templates->currentData().toInt();
    FillList();
}

void CDlgSortFloatTable::FillList()
{
    Window& w = *m_pWindow;
    w.list->clear();
    if (!m_pTable || !m_pConfig)
        return;
    CTable& table = *m_pTable;
    const std::string key = FloatSortKey(table, m_nTemplate);
    // Columns already in the list, so that the pass over the table adds only the rest. With "4,2"
    // saved and five sortable columns the list reads 4, 2, 1, 3, 5.
    std::set<int> listed;
    for (int column : SplitFloatColumns(m_pConfig->GetString(key, ""))) {
        // A saved column without a stored direction counts as ascending.
        const bool ascend = m_pConfig->GetBool(key + "." + std::to_string(column) + ".ascend", true);
        AddFloatColumnItem(w.list, Format("%s(%d)", CTable::ConvertColToColLabel(column).c_str(), column),
                           ascend ? "升序" : "降序", column, true);
        listed.insert(column);
    }
    const int phyRow = table.LogicRowToPhyRow(m_nTemplate);
    // The template row is resolved once for all columns. When it does not exist the row is -1 and
    // the loop below does not run, leaving just the saved columns.
    const int row = phyRow > 0 ? table.OriPhyRowToFloatRow(phyRow - 1) : -1;
    for (int col = 0; col < table.GetColumnCount() && row >= 0; ++col) {
        const CCell* cell = table.GetCellPtr(row, col);
        // This loop walks the physical columns from 0, whereas the settings hold logical numbers,
        // so each position is converted, counting from 1.
        const int column = table.PhyColToLogicCol(col + 1);
        // The insertion stands last on purpose: it both tests for a duplicate and records the
        // column, and is reached only by columns that pass the other tests.
        if (!cell || !cell->IsStore() || !cell->IsEffective() || table.IsEmptyCol(col) || column <= 0 ||
            !listed.insert(column).second)
            continue;
        AddFloatColumnItem(w.list, Format("%s(%d)", CTable::ConvertColToColLabel(column).c_str(), column), "升序",
                           column, false);
    }
}

void CDlgSortFloatTable::SaveTemplate()
{
    if (!m_pTable || !m_pConfig)
        return;
    Window& w = *m_pWindow;
    const std::string key = FloatSortKey(*m_pTable, m_nTemplate);
    std::string columns;
    for (int i = 0; i < w.list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.list->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const int column = item->data(0, kFloatColumnRole).toInt();
        columns += (columns.empty() ? "" : ",") + std::to_string(column);
        // Each ticked column gets its direction next to the list, such as
        // "table.T1.sort.float.3.cols.4.ascend" for column 4.
        m_pConfig->SetBool(key + "." + std::to_string(column) + ".ascend", item->text(1) == QStringLiteral("升序"));
    }
    m_pConfig->SetString(key, columns.c_str());
    m_pConfig->Save();
}

void CDlgSortFloatTable::OnOK()
{
    SaveTemplate();
    m_pWindow->dialog.Close(QDialog::Accepted);
}

// --- display of summed float detail ---------------------------------------

struct CDlgSetFltTableSumList::Window {
    TableDialog dialog;
    QCheckBox* show;
    // The radios share the dialog as parent, so without separate groups all of them would exclude
    // each other instead of one choice per row.
    QButtonGroup range;
    QButtonGroup listing;
    QButtonGroup display;
    std::vector<QRadioButton*> radios;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "445", QStringLiteral("浮动表汇总单位显示设置"), std::move(onOk)),
          show(new QCheckBox(QStringLiteral("显示单位明细数据"), &dialog))
    {
        show->setObjectName(QStringLiteral("1375"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(show);
        const auto addGroup = [&](QButtonGroup& group, std::initializer_list<std::pair<const char*, const char*>> items) {
            auto* box = new QHBoxLayout;
            int value = 0;
            for (const auto& [id, text] : items) {
                auto* radio = new QRadioButton(QString::fromUtf8(text), &dialog);
                radio->setObjectName(QString::fromLatin1(id));
                // The position within its row becomes the button's id, and that id is the number
                // exchanged with the caller. In the display row 0 is name with code, 1 the name, 2
                // the code, so reordering the entries would change what the numbers mean.
                group.addButton(radio, value++);
                radios.push_back(radio);
                box->addWidget(radio);
            }
            layout->addLayout(box);
        };
        addGroup(range, {{"1376", "显示直接下级单位"}, {"1141", "显示所有下级单位"}});
        addGroup(listing, {{"1377", "按汇总罗列"}, {"1140", "按单位罗列"}});
        addGroup(display, {{"1378", "单位名称(单位代码)"}, {"1015", "单位名称"}, {"1017", "单位代码"}});
        layout->addLayout(NewTableDialogButtons(&dialog, QStringLiteral("确认")));
        QObject::connect(show, &QCheckBox::toggled, &dialog, [this](bool on) {
            for (QRadioButton* radio : radios)
                radio->setEnabled(on);
        });
    }

    static void Choose(QButtonGroup& group, int value)
    {
        // An id that no button has, such as -1, gives null and leads to the unchecking below.
        // Since checkedId() returns -1 for no choice, that state survives from one run to the
        // next.
        if (QAbstractButton* radio = group.button(value)) {
            radio->setChecked(true);
            return;
        }
        // None chosen: an exclusive group keeps its checked button otherwise.
        group.setExclusive(false);
        for (QAbstractButton* radio : group.buttons())
            radio->setChecked(false);
        group.setExclusive(true);
    }
};

CDlgSetFltTableSumList::CDlgSetFltTableSumList(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgSetFltTableSumList::~CDlgSetFltTableSumList() = default;

QDialog* CDlgSetFltTableSumList::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSetFltTableSumList::DoModal()
{
    Window& w = *m_pWindow;
    w.show->setChecked(m_nShowDetail != 0);
    // Done by hand because toggled is emitted only on a change: on a first run with m_nShowDetail
    // 0 the box is already unticked, and the radios would otherwise stay enabled.
    for (QRadioButton* radio : w.radios)
        radio->setEnabled(m_nShowDetail != 0);
    Window::Choose(w.range, m_nUnitRange);
    Window::Choose(w.listing, m_nListing);
    Window::Choose(w.display, m_nUnitDisplay);
    return w.dialog.Run();
}

void CDlgSetFltTableSumList::OnOK()
{
    Window& w = *m_pWindow;
    m_nShowDetail = w.show->isChecked() ? 1 : 0;
    // The three choices are stored even when the detail display is off, so they are still there
    // when it is switched on again.
    m_nUnitRange = w.range.checkedId();
    m_nListing = w.listing.checkedId();
    m_nUnitDisplay = w.display.checkedId();
    w.dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne
