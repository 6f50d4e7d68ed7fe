/*
 * Lets the user pick cells from design tables in a grid and collects them, with number options,
 * into the caller's STSCALARS. Init must come before DoModal, which fills the tabs, creates the
 * grid and shows the current table. Grid events and buttons lead to AddScalar, which puts a
 * display text in the list and maps it to the cell's reference in m_mapScalars; the two have to
 * change together. UpdateData carries the options between controls and members, and OnOK checks
 * the input and writes the result in list order.
 */
#include "report/ui/DlgSelectScalars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/DesignTableTabs.h"
#include "report/ui/OkDialog.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndNotify.h"

namespace Report {

namespace {

// On task tables the bit marks the number cell of a float row.
constexpr std::uint32_t kScalarFloatSerialCell = 0x10000;

QCheckBox* ScalarCheck(QWidget* parent, const char* id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(id));
    return box;
}

}  // namespace

// The choices handed to FillDisplayMethods. The row picked in the combo box is used directly as
// m_nDisplayMethod, so the order of the entries carries meaning.
const char* const CDlgSelectScalars::m_diplayModes[] = {"表标识", "表标题", "表标识和标题", ""};

// gridHook stands before dialog because members are destroyed in reverse order: the hook outlives
// the dialog and the widgets in it.
struct CDlgSelectScalars::Window {
    DesignGridHook gridHook;
    OkDialog dialog;
    QComboBox* displayMethod = nullptr;
    QLineEdit* itemType = nullptr;
    QLineEdit* itemDesc = nullptr;
    QTabBar* tabs = nullptr;
    QWidget* gridArea = nullptr;
    QSpinBox* decimal = nullptr;
    QCheckBox* divide = nullptr;
    QLineEdit* divisor = nullptr;
    QCheckBox* wholeColumn = nullptr;
    QCheckBox* floatSum = nullptr;
    QCheckBox* dictMeaning = nullptr;
    QListWidget* scalars = nullptr;

    // The lambdas keep the owner's plain pointer, which is valid because the owner holds this
    // struct. Grid codes other than the two tested are ignored.
    Window(QWidget* parent, CDlgSelectScalars* owner)
        : gridHook([owner](int code) {
              if (code == NM_DBLCLK)
                  owner->OnDblClkCell();
              else if (code == TWN_FOCUSCELL)
                  owner->OnFocusCellChange();
          }),
          dialog(parent, [owner] { owner->OnOK(); })
    {
    }
};

CDlgSelectScalars::CDlgSelectScalars(QWidget* parent)
    : m_displayGuard(std::make_unique<CellModeGuard>(1, 2)), m_pWindow(std::make_unique<Window>(parent, this))
{
    Window& w = *m_pWindow;
    OkDialog& d = w.dialog;
    d.setObjectName(QStringLiteral("2002"));
    d.setWindowTitle(QStringLiteral("指标选择器"));
    d.setSizeGripEnabled(true);
    SetChoiceDialogFont(&d, 9);

    w.displayMethod = new QComboBox(&d);
    w.itemType = DesignEdit(&d, "1567", true);
    w.itemDesc = DesignEdit(&d, "1009", true);
    w.tabs = new QTabBar(&d);
    w.tabs->setObjectName(QStringLiteral("1286"));
    w.tabs->setExpanding(false);
    w.tabs->setUsesScrollButtons(true);
    // The tab strip's display area, which the grid fills.
    w.gridArea = new QWidget(&d);
    auto* gridLayout = new QVBoxLayout(w.gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The edit and its up-down control of the resource are one spin box.
    w.decimal = new QSpinBox(&d);
    w.decimal->setObjectName(QStringLiteral("1568"));
    w.decimal->setRange(0, 10);
    w.divide = ScalarCheck(&d, "1044", "全部除以");
    w.divisor = DesignEdit(&d, "1569", false);
    auto* number = new QDoubleValidator(w.divisor);
    // The C locale makes the decimal sign a point, matching the QLocale::c() conversion in
    // UpdateData; with the system locale the two could disagree on what a number looks like.
    number->setLocale(QLocale::c());
    number->setNotation(QDoubleValidator::StandardNotation);
    number->setDecimals(10);
    w.divisor->setValidator(number);
    w.divisor->setMaximumWidth(100);
    w.wholeColumn = ScalarCheck(&d, "2011", "整列选择");
    auto* group = new QGroupBox(QStringLiteral("指标选项"), &d);
    group->setObjectName(QStringLiteral("2005"));
    w.floatSum = ScalarCheck(group, "2003", "浮动行取合计行");
    w.dictMeaning = ScalarCheck(group, "2004", "代码字典取含义");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(w.floatSum);
    groupLayout->addWidget(w.dictMeaning);
    w.scalars = new QListWidget(&d);
    w.scalars->setObjectName(QStringLiteral("2007"));
    w.scalars->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(DesignLabel(&d, "2010", "小数位数"));
    optionRow->addWidget(w.decimal);
    optionRow->addWidget(w.divide);
    optionRow->addWidget(w.divisor);
    optionRow->addWidget(w.wholeColumn);
    QPushButton* chooseTables = AddChoiceButton(&d, optionRow, "2009", QStringLiteral("筛选基本表"));
    optionRow->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(DesignItemRow(&d, w.displayMethod, w.itemType, w.itemDesc));
    left->addWidget(w.tabs);
    left->addWidget(w.gridArea, 1);
    left->addLayout(optionRow);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    // Ties each button's object name and caption to its handler, so one loop can build and connect
    // them. The handler is copied into the lambda.
    static const struct {
        const char* id;
        const char* text;
        void (CDlgSelectScalars::*handler)();
    } kMoves[] = {{"1148", ">", &CDlgSelectScalars::OnBnClickedSelectOne},
                  {"1149", "<", &CDlgSelectScalars::OnBnClickedDeleteOne},
                  {"1150", ">>", &CDlgSelectScalars::OnBnClickedSelectAll},
                  {"1151", "<<", &CDlgSelectScalars::OnBnClickedDeleteAll},
                  {"1152", "↑", &CDlgSelectScalars::OnBnClickedMoveUp},
                  {"1153", "↓", &CDlgSelectScalars::OnBnClickedMoveDown}};
    for (const auto& move : kMoves) {
        QPushButton* button = AddChoiceButton(&d, moves, move.id, QString::fromUtf8(move.text));
        button->setFixedWidth(40);
        QObject::connect(button, &QPushButton::clicked, &d, [this, handler = move.handler] { (this->*handler)(); });
    }
    moves->addStretch();

    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    QPushButton* ok = AddChoiceButton(&d, okRow, "1", QStringLiteral("确定"));
    ok->setDefault(true);
    QPushButton* cancel = AddChoiceButton(&d, okRow, "2", QStringLiteral("取消"));
    auto* right = new QVBoxLayout;
    right->addWidget(group);
    right->addWidget(DesignLabel(&d, "2008", "已选指标"));
    right->addWidget(w.scalars, 1);
    right->addLayout(okRow);
    auto* rightSide = new QWidget(&d);
    rightSide->setLayout(right);
    rightSide->setFixedWidth(220);
    right->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QHBoxLayout(&d);
    layout->addLayout(left, 1);
    layout->addLayout(moves);
    layout->addWidget(rightSide);
    // OnInitDialog opens the dialog maximized, so this size matters once the user restores the
    // window.
    d.resize(800, 560);

    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.accept(); });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(chooseTables, &QPushButton::clicked, &d, [this] { OnBnClickedSelectTables(); });
    QObject::connect(w.wholeColumn, &QCheckBox::clicked, &d, [this] { OnBnClickedSelColumn(); });
    QObject::connect(w.divide, &QCheckBox::clicked, &d, [this] { OnBnClickedCheckDivisor(); });
    QObject::connect(w.tabs, &QTabBar::currentChanged, &d, [this] { OnTcnSelchangeTabCtrl(); });
    QObject::connect(w.displayMethod, &QComboBox::currentIndexChanged, &d, [this] { OnCbnSelchangeDisplayMethod(); });
    QObject::connect(w.scalars, &QListWidget::itemDoubleClicked, &d, [this] { OnLbnDblclkListScalars(); });
}

CDlgSelectScalars::~CDlgSelectScalars()
{
    // The grid goes first, since it was created with gridArea and a pointer to gridHook, both of
    // which belong to m_pWindow. EndDesignMode comes last, when no grid shows the tables any more,
    // and takes all tables, including those filtered out of the tabs.
    m_pTableWnd.reset();
    m_pWindow.reset();
    EndDesignMode(m_allTables);
}

QDialog* CDlgSelectScalars::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

// m_allTables keeps the full set, while m_tables is the part shown in the tabs and starts out
// equal to it. Only pointers are stored, so the tables and the scalars target must outlive the
// dialog; the destructor still uses the tables.
void CDlgSelectScalars::Init(const std::vector<CTable*>& tables, ZelkorTable::DictionFactory* dictions,
                             STSCALARS* scalars)
{
    m_allTables = tables;
    m_tables = tables;
    m_pDictionFactory = dictions;
    m_pScalars = scalars;
    PrepareDesignTables(m_allTables, m_selTables);
}

int CDlgSelectScalars::DoModal()
{
    // With no tables, or when the grid cannot be created, the caller gets IDCANCEL without a
    // window being shown.
    if (m_tables.empty() || !OnInitDialog())
        return IDCANCEL;
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

bool CDlgSelectScalars::OnInitDialog()
{
    Window& w = *m_pWindow;
    FillDisplayMethods(w.displayMethod, m_diplayModes, m_nDisplayMethod);
    ForceRefreshTabCtrl();
    if (!CreateDesignGrid(m_pTableWnd, w.gridArea, &w.gridHook))
        return false;
    ShowCurrentTable();
    w.dialog.setWindowState(w.dialog.windowState() | Qt::WindowMaximized);
    UpdateData(false);
    // setChecked in UpdateData does not emit clicked, so OnBnClickedCheckDivisor does not run and
    // the edit has to be enabled or disabled here.
    w.divisor->setEnabled(m_bDivide);
    return true;
}

// With true, reads the controls into the members; with false, writes the members to the controls.
// The item type and description go only to the controls. A caller that writes has to read first,
// or it would put back old options over what the user has just entered.
void CDlgSelectScalars::UpdateData(bool save)
{
    Window& w = *m_pWindow;
    if (save) {
        m_nDecimal = static_cast<unsigned>(w.decimal->value());
        // Text the validator lets through but that is no number (a lone
        // sign while typing) reads as no divisor.
        bool ok = false;
        const float divisor = QLocale::c().toFloat(w.divisor->text().trimmed(), &ok);
        // Text that does not convert becomes 0, which OnOK refuses as long as dividing is ticked.
        m_fDivisor = ok ? divisor : 0.0f;
        m_bDivide = w.divide->isChecked();
        m_bFloatSum = w.floatSum->isChecked();
        m_bDictMeaning = w.dictMeaning->isChecked();
        m_bWholeColumn = w.wholeColumn->isChecked();
        return;
    }
    // The spin box ends at 10, so a larger member value is cut to that before the conversion to
    // int.
    w.decimal->setValue(static_cast<int>(std::min(m_nDecimal, 10u)));
    w.divisor->setText(QString::fromStdString(Format("%g", static_cast<double>(m_fDivisor))));
    w.divide->setChecked(m_bDivide);
    w.floatSum->setChecked(m_bFloatSum);
    w.dictMeaning->setChecked(m_bDictMeaning);
    w.wholeColumn->setChecked(m_bWholeColumn);
    w.itemType->setText(QString::fromStdString(m_strItemType));
    w.itemDesc->setText(QString::fromStdString(m_strItemDesc));
}

// m_nCurTable counts in m_tables, the shown tables, not in m_allTables. The callers test the
// result for null.
CTable* CDlgSelectScalars::CurrentTable() const
{
    return DesignTableAt(m_tables, m_nCurTable);
}

void CDlgSelectScalars::ShowCurrentTable()
{
    if (CTable* table = CurrentTable())
        ShowDesignTable(m_pTableWnd.get(), table);
}

std::string CDlgSelectScalars::GetItemName(int index) const
{
    return DesignTableTitle(DesignTableAt(m_tables, index), m_nDisplayMethod);
}

// Needed whenever m_tables changes, because the tabs are built from it; m_nCurTable must already
// be valid for the new tables.
void CDlgSelectScalars::ForceRefreshTabCtrl()
{
    FillDesignTableTabs(m_pWindow->tabs, m_tables, m_nDisplayMethod, m_nCurTable);
}

// Returns false only when the list already has the cell. Cells that cannot be chosen, such as
// those outside the table or not stored, are passed over with true, so OnDblClkCell does not
// report them as already chosen.
bool CDlgSelectScalars::AddScalar(CTable* table, int row, int col)
{
    if (!table || row < 0 || col < 0 || row >= table->GetRowCount() || col >= table->GetColumnCount())
        return true;
    const CCell* cell = table->GetCellPtr(row, col);
    if (!cell || !cell->IsStore() || !cell->IsEffective())
        return true;
    if (!m_bReportDesignTables && (cell->GetAttributes() & kScalarFloatSerialCell))
        return true;
    // Table T1 with field F3 gives the reference "T1[F3]"; with the description "Total" the list
    // shows "Total(T1[F3])", without one just the reference.
    const std::string reference = table->GetTableID() + "[" + table->GetCellDBFieldName(row, col) + "]";
    const std::string description = cell->GetDescription();
    const std::string text = description.empty() ? reference : description + "(" + reference + ")";
    QListWidget* list = m_pWindow->scalars;
    const QString entry = QString::fromStdString(text);
    // Compares without regard to case and takes an entry that begins with the new text as the same
    // one. This also keeps the list texts distinct, which matters because the text is the key in
    // m_mapScalars.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(entry, Qt::CaseInsensitive))
            return false;
    m_mapScalars[text] = reference;
    list->addItem(entry);
    return true;
}

void CDlgSelectScalars::OnBnClickedSelectOne()
{
    // Brings m_bWholeColumn up to date before it is used below.
    UpdateData(true);
    CTable* table = CurrentTable();
    if (!table)
        return;
    const CRect range = table->m_SelectedRange;
    // Whole-column mode keeps the selected columns but takes every row. Selecting rows 3 to 4 in
    // columns 1 to 2 of a ten-row table offers 4 cells normally and 20 in this mode. Positions
    // outside the table are left to AddScalar, and cells already listed are skipped without a
    // message.
    const int top = m_bWholeColumn ? 0 : range.top;
    const int bottom = m_bWholeColumn ? table->GetRowCount() - 1 : range.bottom;
    for (int r = top; r <= bottom; ++r)
        for (int c = range.left; c <= range.right; ++c)
            AddScalar(table, r, c);
}

// Covers the current table only; the tables on the other tabs are not touched.
void CDlgSelectScalars::OnBnClickedSelectAll()
{
    CTable* table = CurrentTable();
    if (!table)
        return;
    for (int r = 0; r < table->GetRowCount(); ++r)
        for (int c = 0; c < table->GetColumnCount(); ++c)
            AddScalar(table, r, c);
}

void CDlgSelectScalars::OnDblClkCell()
{
    CTable* table = CurrentTable();
    if (!table)
        return;
    // The point holds the column in x and the row in y, hence the swapped order in the call.
    const CPoint focus = table->m_FocusCell;
    if (!AddScalar(table, focus.y, focus.x))
        MessageBox("指标已经选择", {}, MB_OK | MB_ICONERROR);
}

void CDlgSelectScalars::OnBnClickedDeleteOne()
{
    QListWidget* list = m_pWindow->scalars;
    // Runs from the end because taking an item out moves the later rows up; going forward would
    // skip the row after each removed one.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (!list->item(i)->isSelected())
            continue;
        m_mapScalars.erase(list->item(i)->text().toStdString());
        // takeItem gives up the list's ownership, so the item must be deleted here. Its text is
        // needed for the map entry and is read before that.
        delete list->takeItem(i);
    }
}

void CDlgSelectScalars::OnLbnDblclkListScalars()
{
    OnBnClickedDeleteOne();
}

void CDlgSelectScalars::OnBnClickedDeleteAll()
{
    m_pWindow->scalars->clear();
    m_mapScalars.clear();
}

// Moves the current entry by step, and does nothing when there is none or it would leave the list.
// Moving changes only the list and not m_mapScalars, as OnOK takes the order from the list.
void CDlgSelectScalars::MoveCaretEntry(int step)
{
    QListWidget* list = m_pWindow->scalars;
    const int caret = list->currentRow();
    const int target = caret + step;
    if (caret < 0 || target < 0 || target >= list->count())
        return;
    if (list->selectedItems().size() != 1) {
        MessageBox("请选择一项再进行操作");
        return;
    }
    // The target is right for both directions without correction: in A, B, C, taking B from row 1
    // leaves A, C, and inserting at 2 gives A, C, B. insertItem hands ownership back to the list.
    QListWidgetItem* item = list->takeItem(caret);
    list->insertItem(target, item);
    // Keeps the moved entry current and the only one selected, so that repeated clicks carry it
    // further.
    list->setCurrentRow(target, QItemSelectionModel::ClearAndSelect);
}

void CDlgSelectScalars::OnBnClickedMoveUp()
{
    MoveCaretEntry(-1);
}

void CDlgSelectScalars::OnBnClickedMoveDown()
{
    MoveCaretEntry(1);
}

void CDlgSelectScalars::OnBnClickedSelColumn()
{
    UpdateData(true);
}

void CDlgSelectScalars::OnBnClickedCheckDivisor()
{
    UpdateData(true);
    m_pWindow->divisor->setEnabled(m_bDivide);
}

void CDlgSelectScalars::OnFocusCellChange()
{
    // Reads the options first, because UpdateData(false) below writes all of them back along with
    // the new item type and description.
    UpdateData(true);
    const CCell* cell = DesignFocusCell(CurrentTable());
    // DesignCellInfo fills the two strings and must run first; the cell is used only after it
    // returned true. A cell with input type 2 and a dictionary name then has its type text
    // replaced.
    if (DesignCellInfo(cell, m_strItemType, m_strItemDesc) && cell->GetInputType() == 2 &&
        !cell->GetDictName().empty())
        m_strItemType = "代码字典";
    UpdateData(false);
}

void CDlgSelectScalars::OnCbnSelchangeDisplayMethod()
{
    m_nDisplayMethod = m_pWindow->displayMethod->currentIndex();
    RetitleDesignTableTabs(m_pWindow->tabs, m_tables, m_nDisplayMethod);
    InvalidateDesignGrid(m_pTableWnd.get());
}

void CDlgSelectScalars::OnTcnSelchangeTabCtrl()
{
    // A negative index means there is no table to switch to, and the current one stays.
    const int index = DesignTabToShow(m_pWindow->tabs, m_tables, m_pTableWnd.get());
    if (index < 0)
        return;
    m_nCurTable = index;
    ShowCurrentTable();
}

void CDlgSelectScalars::OnBnClickedSelectTables()
{
    if (ChooseDesignTables(&m_pWindow->dialog, m_allTables, m_selTables)) {
        m_tables = ShownDesignTables(m_allTables, m_selTables);
        // The old index counted in the previous m_tables and may lie past the end of the new one,
        // so it is reset before the tabs and the grid use it. Entries already chosen stay in the
        // list, even from tables no longer shown.
        m_nCurTable = 0;
        ForceRefreshTabCtrl();
        ShowCurrentTable();
    }
    InvalidateDesignGrid(m_pTableWnd.get());
}

void CDlgSelectScalars::OnOK()
{
    UpdateData(true);
    QListWidget* list = m_pWindow->scalars;
    if (list->count() == 0) {
        MessageBox("请至少选择一个指标", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // The divisor counts only when dividing is ticked. Values strictly between -0.000001 and
    // 0.000001 pass for zero, so 0.0000005 is refused and 0.5 or -2 is accepted.
    if (m_bDivide && m_fDivisor > -0.000001f && m_fDivisor < 0.000001f) {
        MessageBox("除数不能为零", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Without a target the dialog still closes as accepted. The earlier list is cleared so that
    // the result holds just the present entries, each looked up by the text under which AddScalar
    // stored its reference. Both checks come before this point, so a refused OK leaves the
    // caller's data unchanged.
    if (m_pScalars) {
        m_pScalars->scalars.clear();
        for (int i = 0; i < list->count(); ++i)
            m_pScalars->scalars.push_back(m_mapScalars[list->item(i)->text().toStdString()]);
        m_pScalars->bDictMeaning = m_bDictMeaning;
        m_pScalars->bDivide = m_bDivide;
        m_pScalars->bFloatSum = m_bFloatSum;
        m_pScalars->fDivisor = m_fDivisor;
        m_pScalars->nDecimal = static_cast<int>(m_nDecimal);
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Report
