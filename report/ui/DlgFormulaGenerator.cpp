/*
 * Lets the user build a condition by clicking and compiles it before accepting it. The constructor
 * creates the widgets, Init supplies the tables and the compiler, and DoModal fills lists, tabs
 * and grid before running the window, so Init has to come first for anything but an empty dialog.
 * Insertions go straight into the formula field; m_strFormula catches up when UpdateData(true)
 * runs, which handlers that need the text do first. m_allTables holds the tables given to Init,
 * m_tables the ones on the tabs, and m_nCurTable is an index into m_tables.
 */
#include "report/ui/DlgFormulaGenerator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/DesignTableTabs.h"
#include "report/ui/DictionTreeCtrl.h"
#include "report/ui/OkDialog.h"
#include "script/JSScriptRuntime.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/Diction.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndNotify.h"

namespace Report {

// A row's position here is also its row in the function list: a double click on list row 3 shows
// AVG and inserts "AVG()". New entries go before the empty row, which ends the fill loop.
const char* const CDlgFormulaGenerator::_functions[][2] = {
    {"SUM", "SUM()"},           {"MAX", "MAX()"},           {"MIN", "MIN()"},
    {"AVG", "AVG()"},           {"ABS", "ABS()"},           {"INT", "INT()"},
    {"LEFT", "LEFT()"},         {"RIGHT", "RIGHT()"},       {"MID", "MID()"},
    {"LENGTH", "LENGTH()"},     {"STR", "STR()"},           {"INLIST", "INLIST()"},
    {"FLT", "FLT()"},           {"FLTSUM", "FLTSUM()"},     {"FLTCOUNT", "FLTCOUNT()"},
    {"FLTMAX", "FLTMAX()"},     {"FLTMIN", "FLTMIN()"},     {"FLTAVG", "FLTAVG()"},
    {"CODEMEAN", "CODEMEAN()"}, {"", ""},
};

// The texts are inserted as they stand, blanks included, so " >= " after T01[A5] gives "T01[A5] >=
// " ready for the next operand.
const char* const CDlgFormulaGenerator::_operators[] = {
    " = ",  " + ",  " - ",     " * ",    " / ",    " > ",    " < ", " >= ",
    " <= ", " <> ", " \"\" ", " AND ", " OR ", " NOT ", "",
};

// The order carries meaning: the index chosen in the combo box becomes m_nDisplayMethod, from
// which the tab titles are made.
const char* const CDlgFormulaGenerator::_diplayModes[] = {"表标识", "表标题", "表标识和标题", ""};

struct CDlgFormulaGenerator::Window {
    // Declared ahead of the dialog and so destroyed after it, because OnInitDialog gives the grid
    // a pointer to this hook.
    DesignGridHook gridHook;
    OkDialog dialog;
    QLineEdit* formula = nullptr;
    QComboBox* displayMethod = nullptr;
    QLineEdit* itemType = nullptr;
    QLineEdit* itemDesc = nullptr;
    QTabBar* tabs = nullptr;
    QListWidget* operators = nullptr;
    QListWidget* functions = nullptr;
    QWidget* treeHolder = nullptr;
    QWidget* gridHolder = nullptr;

    Window(QWidget* parent, CDlgFormulaGenerator* owner)
        : gridHook([owner](int code) {
              if (code == NM_CLICK)
                  owner->OnTableClick();
              else if (code == NM_DBLCLK)
                  owner->OnDblClick();
          }),
          dialog(parent, [owner] { owner->OnOK(); })
    {
    }
};

namespace {

QListWidget* GeneratorList(QWidget* parent, const char* id)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Only a text that differs is set, so the caret and the selection of the
// formula field stay where the user left them.
void SetGeneratorText(QLineEdit* edit, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (edit->text() != value)
        edit->setText(value);
}

// A hidden place of the resource that a child window fills at run time.
QWidget* GeneratorPlaceholder(QWidget* parent, const char* id)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QString::fromLatin1(id));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

}  // namespace

// Builds the window without any table data. Tabs, lists and grid are filled in OnInitDialog, which
// leaves room for the call of Init in between.
CDlgFormulaGenerator::CDlgFormulaGenerator(ZelkorTable::DictionFactory* dictions, QWidget* parent)
    : m_displayGuard(std::make_unique<CellModeGuard>(1, 2)),
      m_pFunctionFactory(std::make_unique<Mirelda::DefaultFormulaFunctionFactory>()),
      m_pDictionFactory(dictions), m_pWindow(std::make_unique<Window>(parent, this))
{
    Window& w = *m_pWindow;
    OkDialog& d = w.dialog;
    d.setObjectName(QStringLiteral("554"));
    d.setWindowTitle(QStringLiteral("公式生成器"));
    d.setSizeGripEnabled(true);
    SetChoiceDialogFont(&d, 9);

    w.formula = DesignEdit(&d, "1025", false);
    w.displayMethod = new QComboBox(&d);
    w.itemType = DesignEdit(&d, "1567", true);
    w.itemDesc = DesignEdit(&d, "1009", true);
    w.tabs = new QTabBar(&d);
    w.tabs->setObjectName(QStringLiteral("1286"));
    w.tabs->setExpanding(false);
    w.tabs->setUsesScrollButtons(true);
    w.gridHolder = GeneratorPlaceholder(&d, "2013");
    w.operators = GeneratorList(&d, "1564");
    w.functions = GeneratorList(&d, "1050");
    w.treeHolder = GeneratorPlaceholder(&d, "1565");
    m_dictTree = std::make_unique<CDictionTreeCtrl>(w.treeHolder);
    QTreeWidget* tree = m_dictTree->GetSafeHwnd();
    tree->setObjectName(QStringLiteral("4101"));
    // Hidden until OnInitDialog has created a grid, so a dialog first opened without tables shows
    // no code tree.
    tree->hide();
    w.treeHolder->layout()->addWidget(tree);

    // The left side grows with the dialog; the right column moves with its
    // right edge, its code tree taking the growth in height.
    auto* formulaRow = new QHBoxLayout;
    formulaRow->addWidget(DesignLabel(&d, nullptr, "当前公式"));
    formulaRow->addWidget(w.formula, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(formulaRow);
    left->addLayout(DesignItemRow(&d, w.displayMethod, w.itemType, w.itemDesc));
    left->addWidget(w.tabs);
    left->addWidget(w.gridHolder, 1);
    left->setSpacing(4);

    auto* okRow = new QHBoxLayout;
    QPushButton* ok = AddChoiceButton(&d, okRow, "1", QStringLiteral("确定"));
    ok->setDefault(true);
    QPushButton* cancel = AddChoiceButton(&d, okRow, "2", QStringLiteral("取消"));
    auto* checkRow = new QHBoxLayout;
    QPushButton* check = AddChoiceButton(&d, checkRow, "1563", QStringLiteral("检查"));
    QPushButton* choose = AddChoiceButton(&d, checkRow, "1149", QStringLiteral("选表"));
    auto* right = new QVBoxLayout;
    right->addLayout(okRow);
    right->addLayout(checkRow);
    right->addWidget(DesignLabel(&d, "1568", "操作符"));
    right->addWidget(w.operators);
    right->addWidget(DesignLabel(&d, "1569", "函数"));
    right->addWidget(w.functions);
    right->addWidget(DesignLabel(&d, "1113", "代码信息"));
    right->addWidget(w.treeHolder, 1);
    auto* rightSide = new QWidget(&d);
    rightSide->setLayout(right);
    rightSide->setFixedWidth(200);
    right->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QHBoxLayout(&d);
    layout->addLayout(left, 1);
    layout->addWidget(rightSide);
    d.resize(800, 560);

    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.accept(); });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(check, &QPushButton::clicked, &d, [this] { OnBnClickedButtonCheck(); });
    QObject::connect(choose, &QPushButton::clicked, &d, [this] { OnBnClickedSelTables(); });
    QObject::connect(w.tabs, &QTabBar::currentChanged, &d, [this] { OnTcnSelchangeTabCtrl(); });
    QObject::connect(w.displayMethod, &QComboBox::currentIndexChanged, &d, [this] { OnCbnSelchangeDisplayMethod(); });
    QObject::connect(w.operators, &QListWidget::itemDoubleClicked, &d, [this] { OnLbnDblclkListOperators(); });
    QObject::connect(w.functions, &QListWidget::itemDoubleClicked, &d, [this] { OnLbnDblclkListFunctions(); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &d, [this] { OnDictDblClick(); });
}

CDlgFormulaGenerator::~CDlgFormulaGenerator()
{
    // The grid and the tree go before their window; the guard (the first
    // member) puts the display settings back last.
    m_pTableWnd.reset();
    m_dictTree.reset();
    m_pWindow.reset();
    // Takes the full list and not m_tables, so that tables the user removed from the tabs leave
    // design mode too.
    EndDesignMode(m_allTables);
}

QDialog* CDlgFormulaGenerator::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

void CDlgFormulaGenerator::Init(std::vector<CTable*>& tables)
{
    // The compiler is built on the full list, so a formula may refer to a table that has no tab.
    // The shown list starts out equal to it and is narrowed in OnBnClickedSelTables.
    m_allTables = tables;
    m_tables = tables;
    m_nCurTable = 0;
    PrepareDesignTables(m_allTables, m_selTables);
    m_pCompiler.reset();
    const Properties settings;
    m_pCompiler = std::make_unique<Mirelda::FormulaCompiler>(true, m_allTables, m_pFunctionFactory.get(), &settings);
    JSScriptRuntime::GetInstance();
    Mirelda::FormulaEngine* engine = m_pCompiler->getFormulaEngine();
    engine->setDefaultTable(nullptr);
    engine->setAudit(false);
}

void CDlgFormulaGenerator::InitOperators()
{
    QListWidget* list = m_pWindow->operators;
    list->clear();
    // Stops at the first entry that begins with the terminating null character; an empty text in
    // the middle would cut the list short.
    for (const char* const* op = _operators; **op; ++op)
        list->addItem(QString::fromUtf8(*op));
}

void CDlgFormulaGenerator::InitFunctions()
{
    QListWidget* list = m_pWindow->functions;
    list->clear();
    for (const auto* row = _functions; *(*row)[0]; ++row)
        list->addItem(QString::fromUtf8((*row)[0]));
}

int CDlgFormulaGenerator::DoModal()
{
    OkDialog& d = m_pWindow->dialog;
    // The result is ignored on purpose of the protocol: without tables or a grid the dialog still
    // runs, with whatever was filled so far.
    OnInitDialog();
    return ChoiceDialogAnswer(d.exec());
}

bool CDlgFormulaGenerator::OnInitDialog()
{
    Window& w = *m_pWindow;
    // Comes before the test for tables, so a preset formula is shown even in a dialog that has
    // none.
    UpdateData(false);
    if (m_tables.empty())
        return false;
    InitFunctions();
    InitOperators();
    FillDisplayMethods(w.displayMethod, _diplayModes, m_nDisplayMethod);
    ForceRefreshTabCtrl();
    // The grid has to exist before ShowCurrentTable below can put a table into it.
    if (!CreateDesignGrid(m_pTableWnd, w.gridHolder, &w.gridHook))
        return false;
    m_dictTree->GetSafeHwnd()->show();
    ShowCurrentTable();
    w.dialog.setWindowState(w.dialog.windowState() | Qt::WindowMaximized);
    FocusFormula();
    return true;
}

// With save true, the formula field is read into m_strFormula; with false, the formula, item type
// and description are written to their fields. The last two are output and are not read back.
void CDlgFormulaGenerator::UpdateData(bool save)
{
    Window& w = *m_pWindow;
    if (save) {
        m_strFormula = w.formula->text().toStdString();
        return;
    }
    SetGeneratorText(w.formula, m_strFormula);
    SetGeneratorText(w.itemType, m_strItemType);
    SetGeneratorText(w.itemDesc, m_strItemDesc);
}

std::string CDlgFormulaGenerator::GetItemName(int index) const
{
    return DesignTableTitle(DesignTableAt(m_tables, index), m_nDisplayMethod);
}

void CDlgFormulaGenerator::ForceRefreshTabCtrl()
{
    FillDesignTableTabs(m_pWindow->tabs, m_tables, m_nDisplayMethod, m_nCurTable);
}

void CDlgFormulaGenerator::ShowCurrentTable()
{
    // When there is no table at the index, the grid keeps what it showed before.
    if (CTable* table = DesignTableAt(m_tables, m_nCurTable))
        ShowDesignTable(m_pTableWnd.get(), table);
}

void CDlgFormulaGenerator::FocusFormula()
{
    m_pWindow->formula->setFocus();
}

void CDlgFormulaGenerator::OnCbnSelchangeDisplayMethod()
{
    m_nDisplayMethod = m_pWindow->displayMethod->currentIndex();
    // The tabs are retitled and not refilled, so the current tab and m_nCurTable stay as they are.
    RetitleDesignTableTabs(m_pWindow->tabs, m_tables, m_nDisplayMethod);
    InvalidateDesignGrid(m_pTableWnd.get());
}

void CDlgFormulaGenerator::OnTcnSelchangeTabCtrl()
{
    // currentChanged fires for a tab switched by code as well as by the user. A negative index
    // means there is nothing to show, and m_nCurTable must then keep its value.
    const int index = DesignTabToShow(m_pWindow->tabs, m_tables, m_pTableWnd.get());
    if (index < 0)
        return;
    m_nCurTable = index;
    ShowCurrentTable();
    FocusFormula();
}

void CDlgFormulaGenerator::OnTableClick()
{
    // Needed because UpdateData(false) below writes m_strFormula back to the field: without this
    // read, text typed or inserted since the last one would be lost.
    UpdateData(true);
    const CCell* cell = DesignFocusCell(DesignTableAt(m_tables, m_nCurTable));
    ZelkorTable::Diction* diction = nullptr;
    // The cell pointer is used without a further test inside, so a true answer here has to imply
    // that there is a cell.
    if (DesignCellInfo(cell, m_strItemType, m_strItemDesc)) {
        const std::string name = cell->GetDictName();
        // If any of these conditions fails, diction stays null and BuildTree empties the tree, so
        // codes of the previously clicked cell do not linger.
        if (cell->GetInputType() == 2 && !name.empty() && m_pDictionFactory)
            diction = m_pDictionFactory->GetDictionByID(name.c_str());
    }
    QTreeWidget* tree = m_dictTree->GetSafeHwnd();
    // Painting is off while the tree is emptied and refilled, which avoids flicker with large
    // dictionaries.
    tree->setUpdatesEnabled(false);
    m_dictTree->BuildTree(diction);
    tree->setUpdatesEnabled(true);
    // Expanding fires itemExpanded, on which the tree inserts the children of this item; the
    // second level under the first code is thus visible at once. An empty tree has no first item.
    if (QTreeWidgetItem* first = tree->topLevelItem(0))
        first->setExpanded(true);
    UpdateData(false);
    FocusFormula();
}

void CDlgFormulaGenerator::InsertText(const std::string& text)
{
    // QLineEdit::insert replaces selected text, otherwise it inserts at the caret. m_strFormula
    // does not change here.
    m_pWindow->formula->insert(QString::fromStdString(text));
}

void CDlgFormulaGenerator::OnDblClick()
{
    CTable* table = m_pTableWnd ? m_pTableWnd->GetTable() : nullptr;
    const CCell* cell = DesignFocusCell(table);
    if (cell && cell->IsEffective() && cell->IsStore()) {
        const CPoint focus = table->m_FocusCell;
        // The point is passed as y, then x, the reverse of its own order.
        InsertText(table->GetTableID() + "[" + table->GetCellDBFieldName(focus.y, focus.x) + "]");
    }
    FocusFormula();
}

void CDlgFormulaGenerator::OnDictDblClick()
{
    const QList<QTreeWidgetItem*> selected = m_dictTree->GetSafeHwnd()->selectedItems();
    if (selected.isEmpty())
        return;
    const QString text = selected.front()->text(0);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // An item "0101 Name" inserts "0101" with the quotes. A text without a blank is inserted
    // whole, although the tree itself treats such an item as having no code.
    InsertText("\"" + (blank < 0 ? text : text.left(blank)).toStdString() + "\"");
    FocusFormula();
}

void CDlgFormulaGenerator::OnLbnDblclkListOperators()
{
    const int row = m_pWindow->operators->currentRow();
    // The list row serves as the index into _operators, and the functions below work alike. An
    // override of InitOperators or InitFunctions that adds or reorders rows breaks this match.
    if (row >= 0 && row < m_pWindow->operators->count())
        InsertText(_operators[row]);
    FocusFormula();
}

void CDlgFormulaGenerator::OnLbnDblclkListFunctions()
{
    const int row = m_pWindow->functions->currentRow();
    if (row >= 0 && row < m_pWindow->functions->count())
        InsertText(_functions[row][1]);
    FocusFormula();
}

bool CDlgFormulaGenerator::ValidateFormula(const std::string& formula, std::string& errors)
{
    // Both callers pass m_strFormula itself as the formula, so this assignment also changes the
    // parameter. They have just read the field, hence the text stays the same.
    UpdateData(true);
    const std::string condition(Text::Trim(formula));
    // A blank condition passes before the tables are looked at, which is why a dialog without
    // tables can still be closed with OK.
    if (condition.empty())
        return true;
    if (m_allTables.empty() || !m_allTables.front() || !m_pCompiler) {
        errors += "没有可引用的表\n";
        return false;
    }
    // The compiler is given a whole statement, so the condition is wrapped in one. With T01 as the
    // first table, "T01[A5] > 3" becomes "IF T01[A5] > 3 then T01[a1] = 10". The generated script
    // is discarded and the assignment is not run here.
    const std::string test = "IF " + condition + " then " + m_allTables.front()->GetTableID() + "[a1] = 10";
    std::string declarations;
    std::string body;
    m_pCompiler->toJavaScript(test, declarations, body);
    std::vector<Mirelda::FormulaError*> found;
    // The detached error objects belong to this function, which deletes each after copying its
    // text. Messages are appended to errors, so the caller starts with an empty string.
    m_pCompiler->getFormulaEngine()->detachErrors(found);
    for (Mirelda::FormulaError* error : found) {
        errors += error->toString() + "\n";
        delete error;
    }
    // The pointers in the vector are dangling by now; nothing but its size may be used.
    return found.empty();
}

void CDlgFormulaGenerator::ShowFormulaErrors(const std::string& errors)
{
    MessageBox("公式有错:\n" + errors, {}, MB_OK | MB_ICONERROR);
}

void CDlgFormulaGenerator::OnBnClickedButtonCheck()
{
    UpdateData(true);
    std::string errors;
    if (ValidateFormula(m_strFormula, errors))
        MessageBox("检查通过", {}, MB_OK | MB_ICONINFORMATION);
    else
        ShowFormulaErrors(errors);
    FocusFormula();
}

void CDlgFormulaGenerator::OnOK()
{
    // The member takes the text before the check, as it does on a grid click and on the check
    // button. After a refused or cancelled dialog it may therefore differ from the preset.
    UpdateData(true);
    std::string errors;
    if (!ValidateFormula(m_strFormula, errors)) {
        ShowFormulaErrors(errors);
        return;
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

void CDlgFormulaGenerator::OnBnClickedSelTables()
{
    // The choice is made on a copy, so cancelling leaves the selection untouched.
    std::set<int> chosen = m_selTables;
    if (ChooseDesignTables(&m_pWindow->dialog, m_allTables, chosen) && chosen != m_selTables) {
        m_selTables = chosen;
        m_tables = ShownDesignTables(m_allTables, m_selTables);
        // The old index counted in the previous m_tables and may point to another table or past
        // the end of the new list.
        m_nCurTable = 0;
        ForceRefreshTabCtrl();
        // Refilling the tabs can already have shown the first table through currentChanged; it is
        // shown here if the grid still has a different one.
        if (!m_tables.empty() && m_pTableWnd && m_pTableWnd->GetTable() != m_tables.front())
            ShowCurrentTable();
        return;
    }
    InvalidateDesignGrid(m_pTableWnd.get());
}

}  // namespace Report
