/*
 * Lets the user pick the current time of a task from a list that at first holds only times whose
 * database folder exists. ShowTime rebuilds the list from m_taskTimes, both at the start and when
 * the check box is clicked. OK is routed through the owner's OnOK, which either stores the choice
 * and closes the dialog or keeps it open with a message.
 */
#include "report/ui/DlgSetTaskTime.h"

#include <filesystem>
#include <functional>
#include <string>

#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include "platform/fs/Path.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/ui/OkDialog.h"

namespace {

void SetTaskTimeFont(QWidget* dialog)
{
    Report::SetChoiceDialogFont(dialog, 9);
}

}  // namespace

struct CDlgSetTaskTime::Window {
    // OK goes through the owner, which may keep the dialog open.
    class Dialog : public QDialog {
    public:
        Dialog(QWidget* parent, std::function<void()> onOk) : QDialog(parent), m_onOk(std::move(onOk)) {}
        // Does not close the dialog by itself; that is left to the callback, which calls Close
        // when the choice is acceptable.
        void accept() override { m_onOk(); }
        // Goes straight to done, since accept would call the callback again and recurse.
        void Close(int result) { QDialog::done(result); }

    private:
        std::function<void()> m_onOk;
    };

    Dialog dialog;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QListWidget* list = nullptr;
    QCheckBox* showAll = nullptr;

    Window(QWidget* parent, std::function<void()> onOk) : dialog(parent, std::move(onOk)) {}
};

CDlgSetTaskTime::CDlgSetTaskTime(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
    Window& w = *m_pWindow;
    QDialog& d = w.dialog;
    d.setObjectName(QStringLiteral("352"));
    d.setWindowTitle(QStringLiteral("设置任务当前时间"));
    SetTaskTimeFont(&d);
    // Dialog units of the dialog's font: 4 per average width of the Latin
    // letters (a CJK font's own average is a full-width glyph), 8 per
    // character height.
    const QFontMetrics metrics(d.font());
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Integer steps round the average width: 364 pixels for the 52 letters give 14 per pair, (14 +
    // 1) / 2 = 7 per letter and 1.75 pixels per unit. A button 50 units wide then becomes 87
    // pixels.
    const double unitX = ((letters / 26 + 1) / 2) / 4.0;
    const double unitY = metrics.height() / 8.0;
    auto place = [&](QWidget* widget, const char* id, int x, int y, int cx, int cy) {
        widget->setObjectName(QString::fromLatin1(id));
        widget->setGeometry(int(x * unitX), int(y * unitY), int(cx * unitX), int(cy * unitY));
    };
    // Created in the template's order, which is the tab order.
    w.ok = new QPushButton(QStringLiteral("确定"), &d);
    w.ok->setDefault(true);
    place(w.ok, "1", 184, 12, 50, 14);
    w.cancel = new QPushButton(QStringLiteral("取消"), &d);
    place(w.cancel, "2", 184, 32, 50, 14);
    w.list = new QListWidget(&d);
    w.list->setSelectionMode(QAbstractItemView::SingleSelection);
    w.list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(w.list, "1280", 7, 7, 167, 199);
    w.showAll = new QCheckBox(QStringLiteral("显示所有"), &d);
    place(w.showAll, "1533", 184, 159, 48, 10);
    d.setFixedSize(int(241 * unitX), int(213 * unitY));

    QObject::connect(w.ok, &QPushButton::clicked, &d, [&d] { d.accept(); });
    QObject::connect(w.cancel, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(w.showAll, &QCheckBox::clicked, &d, [this] { OnShowAll(); });
}

CDlgSetTaskTime::~CDlgSetTaskTime() = default;

QDialog* CDlgSetTaskTime::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSetTaskTime::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgSetTaskTime::HasData(const CTaskTime* time) const
{
    // Without a database no time counts as having data, so OnInitDialog falls back to the full
    // list.
    if (!m_database)
        return false;
    const std::string folder = m_database->GetDBPathWithTime(time);
    // With the error code, is_directory returns false for a missing or unreadable path instead of
    // throwing.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(Path::Resolve(folder), ec);
}

bool CDlgSetTaskTime::ShowTime(bool showAll)
{
    QListWidget* list = m_pWindow->list;
    // Painting is held back while the rows are replaced and must be switched on again before
    // returning.
    list->setUpdatesEnabled(false);
    list->clear();
    for (CTaskTime* time : m_taskTimes) {
        if (!time || (!showAll && !HasData(time)))
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(time->getDesription()), list);
        // The item carries the bare address of the time, which OnOK casts back; the CTaskTime
        // objects must live as long as the rows.
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(time)));
        // Clearing the list dropped the selection, so it is restored from m_selTaskTime. If the
        // filter hides that time, no row is selected here.
        if (time == m_selTaskTime)
            list->setCurrentItem(item);
    }
    list->setUpdatesEnabled(true);
    return list->count() > 0;
}

bool CDlgSetTaskTime::OnInitDialog()
{
    m_pWindow->showAll->setChecked(m_showAll);
    // If no time has a folder, the full list is shown instead of an empty one. setChecked does not
    // emit clicked, so ShowTime has to be called explicitly.
    if (!ShowTime(false)) {
        m_showAll = true;
        m_pWindow->showAll->setChecked(true);
        ShowTime(true);
    }
    return true;
}

void CDlgSetTaskTime::OnShowAll()
{
    m_showAll = m_pWindow->showAll->isChecked();
    ShowTime(m_showAll);
}

void CDlgSetTaskTime::OnOK()
{
    Window& w = *m_pWindow;
    m_showAll = w.showAll->isChecked();
    // Three outcomes: a selected row is stored and accepted; rows without a selection bring the
    // message and leave the dialog open; an empty list is accepted with a null time. A caller must
    // therefore expect IDOK with no time chosen.
    const QList<QListWidgetItem*> selected = w.list->selectedItems();
    if (!selected.isEmpty()) {
        m_selTaskTime = reinterpret_cast<CTaskTime*>(selected.front()->data(Qt::UserRole).value<quintptr>());
        w.dialog.Close(QDialog::Accepted);
        return;
    }
    if (w.list->count() > 0) {
        MessageBox("请选择时间");
        return;
    }
    m_selTaskTime = nullptr;
    w.dialog.Close(QDialog::Accepted);
}
