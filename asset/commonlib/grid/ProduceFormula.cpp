/*
 * Builds the dialog in which a condition form is filled in and carries it from opening to OK. The
 * constructor makes only the fixed controls; OnInitDialog, run once by DoModal if it has not run
 * before, creates the grid, registers its three cell editors and shows the first form. Further
 * forms are loaded when first picked, and their tables belong to the manager; m_vecTables and
 * m_vecTableNames go by the same index. OK ends the open cell edit, rebuilds m_strFormula and
 * closes the dialog only when CheckFormula accepts it.
 */
#include "asset/commonlib/grid/ProduceFormula.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/grid/ConditionCellEditorFactory.h"
#include "asset/commonlib/grid/DefaultConditionEditor.h"
#include "asset/commonlib/grid/ProduceFormulaManager.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/TreeCheckBoxCellEditor.h"
#include "asset/commonlib/grid/UnitCheckBoxEditor.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Tessilon {

namespace {

// Shown by both OnOk and OnCheckFormual when CheckFormula returns 0.
constexpr const char* kFormulaMismatch = "公式中类型不匹配、或者含有非法字符,请检查!";
constexpr const char* kTipTitle = "查询条件填写说明";

// The adjacent literals join into one string; the line breaks inside them separate the numbered
// rules.
const char* const kTipLines =
    "1、字符型单元格都支持模糊查询，同一单元格的多个条件可用逗号或分号或空格分开填写。\t\t\n"
    "2、数字单元格有大于、小于等符号查询，全等于不要填写符号即可。区间查询中间加上逗号或分号或空格分隔，不要加任何符号.\t\t\n"
    "\t例如:大于100 填写为 >100 ;大于200小于500的填写为 200,500 \t\t\n"
    "3、日期型单元格填写方式同数字型，日期年月日之间不要填写任何字符（例如：20050909）。可以只填年或者只填年月。";

}  // namespace

// The dialog window: Enter never closes it (the grid and its editors take
// the key), and its context menu holds "帮助(H)", the system menu's item.
class ProduceFormulaDialog : public QDialog {
public:
    // The owner holds this dialog inside its Window, so the owner pointer stays valid as long as
    // the dialog lives.
    ProduceFormulaDialog(CProduceFormula* owner, QWidget* parent) : QDialog(parent), m_pOwner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        // Other keys keep QDialog's handling, so Esc still rejects the dialog.
        QDialog::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        menu.addSeparator();
        QAction* help = menu.addAction(QStringLiteral("帮助(&H)"));
        help->setObjectName(QStringLiteral("16"));
        // exec waits until the menu closes and returns the chosen action, or null when the menu
        // was dismissed, which does not match help.
        if (menu.exec(event->globalPos()) == help)
            m_pOwner->OnSysCommand(CProduceFormula::ID_HELP_MENU);
    }

private:
    CProduceFormula* m_pOwner;
};

// Member order matters: members are destroyed in reverse, so the grid goes before the dialog whose
// frame holds its window. The raw pointers are widgets parented within the dialog and are deleted
// by Qt, not here.
struct CProduceFormula::Window {
    ProduceFormulaDialog dialog;
    QGroupBox* frame = nullptr;
    QComboBox* formList = nullptr;
    QLabel* listLabel = nullptr;
    QTabBar* tabs = nullptr;
    QLabel* tip = nullptr;
    QTimer tipTimer;
    std::unique_ptr<CTableEditWnd> grid;
    Window(CProduceFormula* owner, QWidget* parent) : dialog(owner, parent) {}
};

// The grid and forms wait for OnInitDialog, because the form name, connection, unit manager and
// dictionaries are set only after construction.
CProduceFormula::CProduceFormula(bool qualify, QWidget* parent)
    : m_pWindow(std::make_unique<Window>(this, parent)), m_bQualify(qualify)
{
    Window& w = *m_pWindow;
    QDialog& d = w.dialog;
    d.setObjectName(QString::number(IDD));
    d.setWindowTitle(QStringLiteral("公式生成器"));
    d.setFont(QFont(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9));
    d.resize(700, 476);
    d.setContextMenuPolicy(Qt::DefaultContextMenu);

    auto* layout = new QVBoxLayout(&d);
    w.tabs = new QTabBar(&d);
    w.tabs->setObjectName(QStringLiteral("1370"));
    w.tabs->addTab(QStringLiteral("Tab1"));
    w.tabs->hide();
    layout->addWidget(w.tabs);
    w.frame = new QGroupBox(&d);
    w.frame->setObjectName(QStringLiteral("1425"));
    w.frame->setFlat(true);
    auto* frameLayout = new QVBoxLayout(w.frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w.frame, 1);

    auto* bar = new QHBoxLayout;
    w.listLabel = new QLabel(QStringLiteral("当前表："), &d);
    w.listLabel->setObjectName(QStringLiteral("1163"));
    w.listLabel->hide();
    w.formList = new QComboBox(&d);
    w.formList->setObjectName(QStringLiteral("1006"));
    w.formList->hide();
    auto* help = new QPushButton(QStringLiteral("帮助"), &d);
    help->setObjectName(QStringLiteral("1598"));
    auto* ok = new QPushButton(QStringLiteral("确 定"), &d);
    ok->setObjectName(QStringLiteral("1"));
    auto* cancel = new QPushButton(QStringLiteral("取 消"), &d);
    cancel->setObjectName(QStringLiteral("2"));
    // Push buttons in a QDialog are auto-default unless told otherwise; switching this off keeps
    // any of them from becoming the button that Enter presses.
    for (QPushButton* button : {help, ok, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    bar->addWidget(w.listLabel);
    bar->addWidget(w.formList);
    bar->addWidget(help);
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(cancel);
    layout->addLayout(bar);

    QObject::connect(help, &QPushButton::clicked, &d, [this] { OnBtnHelp(); });
    // OK goes through OnOk, which may refuse to close, while Cancel rejects the dialog directly
    // without any check.
    QObject::connect(ok, &QPushButton::clicked, &d, [this] { OnOk(); });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    // activated fires only on a choice by the user, so filling the list and setting its index in
    // OnInitDialog does not load a form from here.
    QObject::connect(w.formList, QOverload<int>::of(&QComboBox::activated), &d,
                     [this](int) { OnSelchangeComboTable(); });
    // Connected after the tab was added, because a tab bar emits currentChanged(0) for its first
    // tab and no form names exist yet at this point.
    QObject::connect(w.tabs, &QTabBar::currentChanged, &d, [this](int index) { OnSelchangeTabTables(index); });

    // A tooltip window of its own, so it can lie over the grid; as a child of the dialog it is
    // deleted with it.
    w.tip = new QLabel(&d, Qt::ToolTip);
    w.tip->setObjectName(QStringLiteral("ProduceFormulaTip"));
    w.tip->setWindowTitle(QString::fromUtf8(kTipTitle));
    w.tip->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid black; padding: 4px; }"));
    w.tip->hide();
    w.tipTimer.setSingleShot(true);
    QObject::connect(&w.tipTimer, &QTimer::timeout, w.tip, &QWidget::hide);
}

CProduceFormula::~CProduceFormula()
{
    // The grid leaves the form's listeners while the form still lives.
    if (m_pWindow->grid)
        m_pWindow->grid->SetTable(nullptr);
    m_pWindow->grid.reset();
}

QDialog* CProduceFormula::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

CTableEditWnd* CProduceFormula::GetGrid() const
{
    return m_pWindow->grid.get();
}

mysqlpp::Connection* CProduceFormula::Connection() const
{
    // The shared connection is asked for anew on each call and not kept, so a later SetConnection
    // takes effect at once.
    return m_pConnection ? m_pConnection : MysqlppConnectionManager::GetInstance()->TryGetConnection();
}

int CProduceFormula::Produce(const std::string& formName, mysqlpp::Connection* connection, std::string& condition,
                             IUnit* units, ZelkorTable::DictionFactory* dictions, QWidget* parent)
{
    CProduceFormula builder(true, parent);
    // The setters must come before DoModal: OnInitDialog reads the form name to choose between one
    // form and the list, gives the units to the unit editor and loads the first form with the
    // connection and dictionaries.
    builder.SetTableDBName(formName);
    builder.SetConnection(connection);
    builder.SetUnitManager(units);
    builder.SetDictionaryFactory(dictions);
    builder.m_strFormula = condition;
    if (builder.DoModal() != IDOK)
        return IDCANCEL;
    // Written only after IDOK, so the caller's text survives a cancel.
    condition = builder.m_strFormula;
    return IDOK;
}

int CProduceFormula::DoModal()
{
    // IDCANCEL also stands for a grid that could not be created. If OnInitDialog was called
    // beforehand, it is not repeated.
    if (!m_bInit && !OnInitDialog())
        return IDCANCEL;
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

CTable* CProduceFormula::LoadForm(std::size_t index)
{
    if (index >= m_vecTableNames.size())
        return nullptr;
    // Each form is fetched and prepared once and then served from its slot. A form that is not
    // found leaves the slot null, so picking it again tries again.
    if (!m_vecTables[index]) {
        CTable* table = CProduceFormulaManager::GetInstance()->GetTable(m_vecTableNames[index], Connection());
        if (!table)
            return nullptr;
        table->SetDesignMode(false);
        table->ClearDataArea();
        table->SetDictionFactory(m_pDictionFactory);
        m_vecTables[index] = table;
    }
    return m_vecTables[index];
}

void CProduceFormula::ShowForm(CTable* table)
{
    CTableEditWnd* grid = m_pWindow->grid.get();
    if (!grid)
        return;
    // The open edit belongs to a cell of the table still shown, so it has to end before the grid
    // gets another table.
    grid->StopCellEditing();
    grid->SetTable(table);
    grid->Init();
    if (QWidget* window = grid->GetWindow())
        window->update();
}

bool CProduceFormula::OnInitDialog()
{
    Window& w = *m_pWindow;
    if (m_bInit)
        return true;
    // Held locally until it is created: when Create fails the grid is discarded, m_bInit stays
    // false and a later call can try again.
    auto grid = std::make_unique<CTableEditWnd>();
    auto* factory = new ConditionCellEditorFactory();
    grid->SetCellEditorFactory(factory);
    if (!grid->Create(w.frame, 1026))
        return false;
    QWidget* window = grid->GetWindow();
    w.frame->layout()->addWidget(window);
    auto* unitSet = new CUnitCheckBoxEditor();
    unitSet->SetUnitManager(m_pUnitManager);
    // Paired with keys by position, so both arrays must keep the same order and length as the
    // loop's 3. The key serves as the editor's window id as well as its number in the factory.
    ZelkorTable::CellEditor* editors[] = {unitSet, new CTreeCheckBoxCellEditor(), new CDefaultConditionEditor()};
    const int keys[] = {QuellixCellEditorFactory::EDITOR_UNITSET, QuellixCellEditorFactory::EDITOR_CODESET,
                        QuellixCellEditorFactory::EDITOR_CONDITION};
    for (int i = 0; i < 3; ++i) {
        // Owned here until the factory has taken it. If creating or registering fails, the editor
        // is deleted at the end of the pass and the dialog goes on without it.
        std::unique_ptr<ZelkorTable::CellEditor> editor(editors[i]);
        if (editor->CreateEditor(window, static_cast<unsigned>(keys[i])) &&
            factory->RegisterCellEditor(keys[i], editor.get()))
            editor.release();
    }
    // Stored before any form is loaded, since ShowForm does nothing without w.grid.
    w.grid = std::move(grid);
    m_bInit = true;

    const QIcon icon = QApplication::windowIcon();
    w.dialog.setWindowIcon(icon);

    m_vecTables.clear();
    m_vecTableNames.clear();
    // An empty form name means list mode with the names of all forms; otherwise the list holds
    // just the given name and stays hidden.
    m_bListMode = m_strTableName.empty();
    if (m_bListMode)
        CProduceFormulaManager::GetInstance()->GetAllTableName(m_vecTableNames, Connection());
    else
        m_vecTableNames.push_back(m_strTableName);
    // One null slot per name. LoadForm checks its index against the names only, so both vectors
    // must have the same length.
    m_vecTables.assign(m_vecTableNames.size(), nullptr);

    w.formList->clear();
    // The item carries its index as data, which OnSelchangeComboTable reads back to find the form.
    for (std::size_t i = 0; i < m_vecTableNames.size(); ++i)
        w.formList->addItem(QString::fromStdString(m_vecTableNames[i]), static_cast<int>(i));
    if (!m_vecTableNames.empty())
        w.formList->setCurrentIndex(0);
    if (m_bListMode)
        SetTableListVisible();

    // Only the first form is loaded now. If there is none, the grid stays without a table and the
    // dialog still opens.
    if (CTable* first = LoadForm(0))
        ShowForm(first);
    return true;
}

void CProduceFormula::SetTableListVisible()
{
    m_pWindow->listLabel->show();
    m_pWindow->formList->show();
}

void CProduceFormula::SetDictCellProperty(CTable* table)
{
    if (!table)
        return;
    for (int row = 0; row < table->GetInnerRowCount(); ++row)
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            CCell& cell = table->GetCell(row, col);
            if (cell.IsDictionInputType())
                cell.SetDisplayType(0);
            if (cell.IsPicture())
                cell.SetText(std::string());
        }
}

void CProduceFormula::OnSelchangeTabTables(int index)
{
    // The negative test comes before the cast: a tab bar reports -1 when no tab is current, and as
    // size_t that would be a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= m_vecTableNames.size())
        return;
    CTable* table = LoadForm(static_cast<std::size_t>(index));
    // When the form cannot be loaded, the one on show stays.
    if (!table)
        return;
    // LoadForm clears a table only on its first load; a form picked a second time comes from its
    // slot with the old entries, so it is emptied here.
    table->ClearDataArea();
    ShowForm(table);
}

void CProduceFormula::OnSelchangeComboTable()
{
    const QVariant data = m_pWindow->formList->currentData();
    // An empty list has no current item and gives an invalid QVariant, which toInt would turn into
    // form 0.
    if (data.isValid())
        OnSelchangeTabTables(data.toInt());
}

void CProduceFormula::ShowTip()
{
    Window& w = *m_pWindow;
    w.tip->hide();
    w.tip->setText(QString::fromUtf8(kTipTitle) + QStringLiteral("\n\n") + QString::fromUtf8(kTipLines));
    // The tip is placed over the grid, or over the dialog while there is no grid window.
    QWidget* anchor = w.grid && w.grid->GetWindow() ? w.grid->GetWindow() : static_cast<QWidget*>(&w.dialog);
    w.tip->adjustSize();
    // The tip is a window of its own, so the point 5 pixels in from the anchor's corner has to be
    // converted to screen coordinates.
    w.tip->move(anchor->mapToGlobal(QPoint(5, 5)));
    w.tip->show();
    // Starting a running timer restarts it, so asking for help again gives the full time anew,
    // 60000 ms (one minute) by default.
    w.tipTimer.start(m_nTipTimeout);
}

void CProduceFormula::OnSysCommand(unsigned id)
{
    if (id == ID_HELP_MENU)
        ShowTip();
}

void CProduceFormula::OnBtnProduce()
{
    // The cell edit is ended first, so GetFormula does not run while a cell is still open in its
    // editor.
    if (m_pWindow->grid)
        m_pWindow->grid->StopCellEditing();
    GetFormula();
}

void CProduceFormula::OnCheckFormual()
{
    OnBtnProduce();
    if (CheckFormula())
        MessageBox("公式语法正确!", {}, MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(kFormulaMismatch, {}, MB_OK | MB_ICONERROR);
}

void CProduceFormula::OnOk()
{
    if (m_pWindow->grid)
        m_pWindow->grid->StopCellEditing();
    // Emptied first, so neither the text the builder started with nor the result of a refused OK
    // gets into the new condition.
    m_strFormula.clear();
    GetFormula();
    // On a refusal the dialog stays open with the entries in place, so they can be corrected and
    // OK pressed again.
    if (!CheckFormula()) {
        MessageBox(kFormulaMismatch, {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Ends the exec in DoModal with Accepted, which becomes IDOK and lets Produce hand out
    // m_strFormula.
    m_pWindow->dialog.accept();
}

}  // namespace Tessilon
