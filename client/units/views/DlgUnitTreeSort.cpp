/*
 * Shows a modal dialog in which the user picks one table cell and a direction, and hands back that
 * cell's field name. DoModal puts the caller's table in the grid and runs the dialog; the OK
 * button and a double click in the grid both end in OnOK. OnOK either complains and leaves the
 * dialog open, or stores the results and closes it. The caller sets m_pTable before DoModal and
 * reads m_strFieldName and m_nAscend after IDOK.
 */
#include "client/units/views/DlgUnitTreeSort.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandHook.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndNotify.h"

// The window's parts, named apart: the window record holds them.
namespace UnitTreeSortParts {

// OK goes through the owner, which may keep the dialog open.
class UnitTreeSortDialog : public QDialog {
public:
    UnitTreeSortDialog(QWidget* parent, CDlgUnitTreeSort& owner) : QDialog(parent), m_owner(owner) {}
    // QDialog::accept would close at once; here closing is left to OnOK, which calls Close once
    // the cell has passed its checks.
    void accept() override { m_owner.OnOK(); }
    // Calls the base's done directly, so it ends exec without coming back through accept and OnOK.
    void Close(int result) { QDialog::done(result); }

private:
    CDlgUnitTreeSort& m_owner;
};

// A double click in the grid is OK.
class UnitTreeSortGridHook : public CommandHook {
public:
    explicit UnitTreeSortGridHook(CDlgUnitTreeSort& owner) : m_owner(owner) {}
    long OnChildNotify(const NotifyHeader& header, void*) override
    {
        if (header.code == NM_DBLCLK)
            m_owner.OnOK();
        return 0;
    }

private:
    CDlgUnitTreeSort& m_owner;
};

}  // namespace UnitTreeSortParts

// Member order matters: dialog comes first because the widgets take it as parent, and it is
// destroyed last, after the grid and the hook.
struct CDlgUnitTreeSort::Window {
    UnitTreeSortParts::UnitTreeSortDialog dialog;
    UnitTreeSortParts::UnitTreeSortGridHook hook;
    QGroupBox* box;
    QRadioButton* ascending;
    QRadioButton* descending;
    CTableWnd grid;

    Window(QWidget* parent, CDlgUnitTreeSort& owner)
        : dialog(parent, owner),
          hook(owner),
          box(new QGroupBox(&dialog)),
          ascending(new QRadioButton(QStringLiteral("升序"), &dialog)),
          descending(new QRadioButton(QStringLiteral("降序"), &dialog))
    {
        dialog.setObjectName(QStringLiteral("495"));
        dialog.setWindowTitle(QStringLiteral("挑选排序指标"));
        box->setObjectName(QStringLiteral("1425"));
        ascending->setObjectName(QStringLiteral("1498"));
        descending->setObjectName(QStringLiteral("1499"));
        auto* ok = new QPushButton(QStringLiteral("确认"), &dialog);
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        cancel->setObjectName(QStringLiteral("2"));
        // accept is virtual, so this connection reaches the override and thus OnOK; reject is not
        // overridden and closes straight away.
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

        auto* boxLayout = new QVBoxLayout(box);
        if (grid.Create(box, 1026)) {
            SetCommandHook(grid.GetWindow(), &hook);
            boxLayout->addWidget(grid.GetWindow());
        }
        auto* direction = new QGroupBox(QStringLiteral("排序方式："), &dialog);
        auto* radios = new QHBoxLayout(direction);
        radios->addWidget(ascending);
        radios->addWidget(descending);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(direction, 1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("请选择排序指标："), &dialog));
        layout->addWidget(box, 1);
        layout->addLayout(buttons);
        dialog.resize(600, 420);
    }
    ~Window()
    {
        // Unhooked while both are alive, since hook is a plain member that goes away with this
        // record.
        if (grid.GetWindow())
            SetCommandHook(grid.GetWindow(), nullptr);
    }
};

CDlgUnitTreeSort::CDlgUnitTreeSort(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, *this)) {}

CDlgUnitTreeSort::~CDlgUnitTreeSort() = default;

QDialog* CDlgUnitTreeSort::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgUnitTreeSort::DoModal()
{
    Window& w = *m_pWindow;
    // Button and value are reset on every call because OnOK only ever writes 0: after a run that
    // ended with descending, the next one would otherwise return 0 even with ascending chosen.
    w.ascending->setChecked(true);
    m_nAscend = 1;
    if (m_pTable && w.grid.GetWindow()) {
        w.grid.SetTable(m_pTable);
        w.grid.Init();
        w.grid.GetWindow()->update();
    }
    return w.dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgUnitTreeSort::OnOK()
{
    const CCell* cell = nullptr;
    CPoint focus;
    if (m_pTable) {
        focus = m_pTable->m_FocusCell;
        // x is the column and y the row. In a table of 5 rows and 3 columns the focus (x 2, y 4)
        // is in range, while (x 3, y 4) leaves cell null and gets the message below.
        if (focus.y >= 0 && focus.x >= 0 && focus.y < m_pTable->GetRowCount() && focus.x < m_pTable->GetColumnCount())
            cell = m_pTable->GetCellPtr(focus.y, focus.x);
    }
    if (!cell || !cell->IsEffective() || !cell->IsStore()) {
        (void)MessageBox("该单元格无效，请重新选取!", "提示", MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_pWindow->descending->isChecked())
        m_nAscend = 0;
    // Reached only with a valid cell, which also proves that m_pTable is not null.
    m_strFieldName = m_pTable->GetCellDBFieldName(focus.y, focus.x);
    m_pWindow->dialog.Close(QDialog::Accepted);
}
