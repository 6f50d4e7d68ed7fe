/*
 * Runs an editable grid over one database table. CreateNewTable joins the parts in sequence: grid
 * window, form table from the factory, model, loaded rows, event listener, and at last the grid's
 * view of the table. After that, cell events and the row buttons change the table and raise
 * m_bModified, which decides whether saving does anything and whether closing asks first. The
 * window's ways of closing meet in OnCancel.
 */
#include "asset/commonlib/database/ui/DlgWsAndGb.h"

#include <vector>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "asset/commonlib/database/EditTableModel.h"
#include "asset/commonlib/database/MySqlTableFactory.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"
#include "table/TableEvent.h"
#include "table/grid/TableEditWnd.h"

namespace Tessilon {

CDlgWsAndGb::CDlgWsAndGb(QWidget* parent)
    : QDialog(parent), m_pGrid(std::make_unique<CTableEditWnd>()), m_pModel(std::make_unique<CEditTableModel>())
{
    setObjectName(QStringLiteral("111"));
    setWindowTitle(QStringLiteral("国标码和卫生部分类代码对照"));
    setSizeGripEnabled(true);
    const struct {
        const char* id;
        const char* text;
    } buttons[] = {{"2", "关闭"}, {"1", "添加"}, {"192", "删除"}, {"1017", "保存"}};
    auto* column = new QVBoxLayout;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QString::fromLatin1(b.id));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // click one of them.
        button->setAutoDefault(false);
        column->addWidget(button);
    }
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QStringLiteral("1013"));
    auto* area = new QVBoxLayout(placeholder);
    area->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(placeholder, 1);
    layout->addLayout(column);
    const auto button = [this](const char* id) { return findChild<QPushButton*>(QString::fromLatin1(id)); };
    connect(button("2"), &QPushButton::clicked, this, &CDlgWsAndGb::reject);
    connect(button("1"), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button("192"), &QPushButton::clicked, this, [this] { OnBnClickedDelete(); });
    connect(button("1017"), &QPushButton::clicked, this, [this] { OnBnClickedSave(); });
}

CDlgWsAndGb::~CDlgWsAndGb()
{
    // This body runs before the members are destroyed, so the table is detached while the model
    // and this listener still exist and keeps no pointer to either.
    if (m_pTable) {
        m_pTable->RemoveEventListener(this);
        m_pTable->SetTableModel(nullptr);
    }
}

int CDlgWsAndGb::DoModal()
{
    OnInitDialog();
    // Maximised as it opens: a dialog already shown before exec would not
    // become modal.
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgWsAndGb::OnInitDialog()
{
    return CreateNewTable();
}

bool CDlgWsAndGb::CreateNewTable()
{
    auto* placeholder = findChild<QWidget*>(QStringLiteral("1013"));
    if (!m_pGrid->Create(placeholder, 2008))
        return false;
    placeholder->layout()->addWidget(m_pGrid->GetWindow());

    // Factory 0 over the process connection. A number already taken keeps
    // the factory registered before; the new one is then ours to delete.
    TableFactoryManager* manager = TableFactoryManager::getInstance();
    auto factory = std::make_unique<MySqlTableFactory>(MysqlppConnectionManager::GetInstance()->TryGetConnection());
    if (manager->registerTableFactory(0, factory.get()))
        factory.release();
    std::vector<CTable*> tables;
    // Asked for by number instead of using the factory made above, since an earlier registration
    // may have won.
    TableFactory* forms = manager->getTableFactory(0);
    if (!forms || !forms->GetTables(tables, &m_script, nullptr, "国别_卫生部")) {
        MessageBox("获取参数失败!", "", MB_OK);
        return false;
    }
    if (tables.empty() || !tables.front())
        return false;
    // Stays null until a form has been found, which is why the handlers test it before they touch
    // the grid or the table.
    m_pTable = tables.front();
    m_pTable->CreateRefTable();
    m_pTable->SetTableModel(nullptr);
    m_pTable->SetDictionFactory(m_pDictionFactory);
    m_pModel->Init(m_pTable, "weisheng_gb", nullptr);
    m_pTable->SetTableModel(m_pModel.get());
    // The rows are loaded before the listener is added further down, so loading does not reach
    // OnEventCellValueChanged and the dialog starts out unmodified.
    m_pModel->Load("");
    m_pTable->SetShowHiddenRowCol(false);
    HideFloatTemplateRows(m_pTable);
    m_pTable->SetDesignMode(false);
    m_pTable->SetReadOnly(false);
    m_pTable->AddEventListener(this);
    m_pGrid->SetTable(m_pTable);
    m_pGrid->Init();
    m_pGrid->GetWindow()->update();
    return true;
}

void CDlgWsAndGb::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event)
{
    // The changed cell itself, not the focus cell: a paste or a fill
    // changes cells away from the focus.
    const CPoint cell = event ? event->GetCellPosition() : CPoint(-1, -1);
    // The x of the position is the column and y the row: a code entered at row 3, column 2 puts
    // its meaning at row 3, column 3. That write hits an odd column, so an event for it fails the
    // parity test and the filling does not go on to the right.
    if (m_pTable && event && cell.x % 2 == 0 && !event->GetCellNewValue().empty() && m_pDictionFactory &&
        m_pTable->GetCellPtr(cell.y, cell.x)) {
        const std::string dictionary = m_pTable->GetCellPtr(cell.y, cell.x)->GetDictName();
        ZelkorTable::Diction* codes =
            dictionary.empty() ? nullptr : m_pDictionFactory->GetDictionByID(dictionary.c_str());
        if (codes)
            m_pTable->SetCellValue(cell.y, cell.x + 1, codes->GetItemName(event->GetCellNewValue().c_str()).c_str());
    }
    // Set for a change in either column of a pair, whether or not a meaning was found.
    m_bModified = true;
}

void CDlgWsAndGb::OnOK()
{
    if (!m_pTable)
        return;
    // After the last row: the new row is the last one.
    if (m_pTable->InsertFloatRow(m_pTable->GetRowCount() - 1, 1, 1) >= 0) {
        // The count is read again after the insertion: with 5 rows before, the row went in after
        // index 4 and now has index 5. Focus and selection both move there and keep their column.
        const int added = m_pTable->GetRowCount() - 1;
        m_pTable->m_FocusCell.y = added;
        m_pTable->m_SelectedRange = CRect(m_pTable->m_FocusCell.x, added, m_pTable->m_FocusCell.x, added);
    }
    m_bModified = true;
    if (m_pGrid->GetWindow())
        m_pGrid->GetWindow()->update();
}

void CDlgWsAndGb::OnBnClickedDelete()
{
    if (MessageBox("是否真的删除选中的条目?", "", MB_YESNO | MB_ICONQUESTION) != IDYES || !m_pTable)
        return;
    if (!m_pTable->IsFloatTable()) {
        MessageBox("非数据区不能删除", "", MB_OK);
        return;
    }
    const CRect area = m_pTable->m_SelectedRange;
    // Row 0 does not count as data, so a selection that reaches it is refused as a whole.
    if (area.top <= 0) {
        MessageBox("选择的行中有非数据区，请重新选择!", "", MB_OK);
        return;
    }
    // Both ends of the range are included: rows 3 to 5 make 5 - 3 + 1 = 3 rows.
    if (m_pTable->DeleteFloatRow(area.top, area.bottom - area.top + 1) >= 0) {
        const CPoint focus = m_pTable->m_FocusCell;
        // The old range may cover rows that are gone, so the selection shrinks to the focus cell.
        m_pTable->m_SelectedRange = CRect(focus.x, focus.y, focus.x, focus.y);
    }
    m_bModified = true;
    if (m_pGrid->GetWindow())
        m_pGrid->GetWindow()->update();
}

bool CDlgWsAndGb::SaveData()
{
    // Only a saving that succeeded clears the flag; the model has shown why
    // it failed.
    if (!m_pModel->Save(""))
        return false;
    MessageBox("保存成功!", "", MB_ICONINFORMATION);
    m_bModified = false;
    return true;
}

void CDlgWsAndGb::OnBnClickedSave()
{
    if (m_bModified)
        SaveData();
}

void CDlgWsAndGb::OnCancel()
{
    // Answering no closes and drops the changes; answering yes closes after a successful save,
    // while a failed one keeps the dialog open.
    if (m_bModified && MessageBox("数据已经更改，是否保存？", "", MB_YESNO | MB_ICONQUESTION) == IDYES &&
        !SaveData())
        return;
    // The base class is named on purpose: the override of reject calls OnCancel, and a plain call
    // would recurse without end.
    QDialog::reject();
}

// Qt calls this for Escape and for the window's close button too, so these also get the question
// about unsaved changes.
void CDlgWsAndGb::reject()
{
    OnCancel();
}

// The base accept is not called, so the dialog stays open.
void CDlgWsAndGb::accept()
{
    // Enter adds a row, as the dialog's OK command does.
    OnOK();
}

}  // namespace Tessilon
