/*
 * Runs two modal dialogs over print scheme names: one takes a typed name, the other a choice from
 * the caller's set. In both, a nested Window builds the widgets and is handed a callback to OnOK,
 * so the checks sit in the outer class. DoModal loads the public members into the widgets and runs
 * the dialog; OnOK writes the result back and closes the dialog only when the input passes its
 * check.
 */
#include "client/tableviews/DlgPrintSet.h"

#include <algorithm>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

struct CDlgAddPrintSet::Window {
    TableDialog dialog;
    QLineEdit* name;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "7261", QStringLiteral("打印方案"), std::move(onOk)), name(NewTableDialogEdit(&dialog, "1047"))
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("输入打印方案名称："), &dialog));
        layout->addWidget(name);
        layout->addLayout(NewTableDialogButtons(&dialog));
    }
};

CDlgAddPrintSet::CDlgAddPrintSet(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgAddPrintSet::~CDlgAddPrintSet() = default;

QDialog* CDlgAddPrintSet::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgAddPrintSet::DoModal()
{
    m_pWindow->name->setText(QString::fromStdString(m_strName));
    return m_pWindow->dialog.Run();
}

void CDlgAddPrintSet::OnOK()
{
    m_strName = std::string(Text::Trim(TableDialogText(m_pWindow->name)));
    if (m_strName.empty()) {
        // Returning without Close leaves the dialog up for another try. m_strName has already been
        // overwritten at this point, so it counts only once DoModal reports acceptance.
        MessageBox("打印方案不能为空", "", MB_ICONERROR);
        return;
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

struct CDlgSelPrintSet::Window {
    TableDialog dialog;
    QListWidget* list;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "175", QStringLiteral("请选择一个打印方案"), std::move(onOk)), list(new QListWidget(&dialog))
    {
        list->setObjectName(QStringLiteral("1088"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(list);
        layout->addLayout(NewTableDialogButtons(&dialog));
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [this] { dialog.accept(); });
    }
};

CDlgSelPrintSet::CDlgSelPrintSet(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgSelPrintSet::~CDlgSelPrintSet() = default;

QDialog* CDlgSelPrintSet::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSelPrintSet::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

bool CDlgSelPrintSet::OnInitDialog()
{
    QListWidget* list = m_pWindow->list;
    list->clear();
    // Without a set the list stays empty and OnOK finds nothing to accept; DoModal ignores this
    // result and still runs the dialog.
    if (!m_pPrintSets)
        return false;
    // A sorted list box: names in the order of their bytes as the task keeps
    // them (GBK).
    std::vector<std::string> names(m_pPrintSets->begin(), m_pPrintSets->end());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Text::Utf8ToGbk(a) < Text::Utf8ToGbk(b);
    });
    for (const std::string& name : names)
        list->addItem(QString::fromStdString(name));
    if (!m_strPrintSet.empty()) {
        const QString preset = QString::fromStdString(m_strPrintSet);
        for (int i = 0; i < list->count(); ++i) {
            // The first hit in sorted order wins. With preset "ab" and the names "ab" and "abc",
            // "ab" is selected, since a string sorts before a longer one that begins with it.
            if (list->item(i)->text().startsWith(preset, Qt::CaseInsensitive)) {
                list->setCurrentRow(i);
                break;
            }
        }
    }
    return true;
}

void CDlgSelPrintSet::OnOK()
{
    QListWidgetItem* chosen = m_pWindow->list->currentItem();
    // The current item may be unselected: Ctrl+click takes the selection away but leaves the item
    // current.
    if (!chosen || !chosen->isSelected()) {
        MessageBox("请您选择一个打印方案", "", MB_OK);
        return;
    }
    m_strPrintSet = chosen->text().toStdString();
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne
