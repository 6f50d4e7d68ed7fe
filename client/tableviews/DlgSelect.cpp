/*
 * Lets the user pick one text from a list in a modal dialog. DoModal refills the drop-down from
 * m_items on each run, and OnOK refuses to close until something is chosen. It then stores the
 * text and its index in the caller's order.
 */
#include "client/tableviews/DlgSelect.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

struct CDlgSelect::Window {
    TableDialog dialog;
    QComboBox* items;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "142", QStringLiteral("请选择"), std::move(onOk)), items(new QComboBox(&dialog))
    {
        items->setObjectName(QStringLiteral("1553"));
        auto* group = new QGroupBox(QStringLiteral("请选择"), &dialog);
        auto* inner = new QVBoxLayout(group);
        inner->addWidget(items);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(group);
        layout->addLayout(NewTableDialogButtons(&dialog, QStringLiteral("确认")));
        dialog.resize(320, 120);
    }
};

CDlgSelect::CDlgSelect(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })) {}

CDlgSelect::~CDlgSelect() = default;

QDialog* CDlgSelect::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSelect::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

bool CDlgSelect::OnInitDialog()
{
    Window& w = *m_pWindow;
    if (!m_strCaption.empty())
        w.dialog.setWindowTitle(QString::fromStdString(m_strCaption));
    // A sorted drop-down list, in the byte order of the texts as the task
    // keeps them (GBK), with nothing chosen yet.
    std::vector<std::string> sorted = m_items;
    // Only the copy is sorted; m_items must keep the caller's order, because m_nSelection is an
    // index into it.
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return Text::Utf8ToGbk(a) < Text::Utf8ToGbk(b);
    });
    w.items->clear();
    for (const std::string& item : sorted)
        w.items->addItem(QString::fromStdString(item));
    // Filling an empty combo makes its first item current, so this reset is what lets OnOK tell
    // that nothing was chosen.
    w.items->setCurrentIndex(-1);
    return true;
}

void CDlgSelect::OnOK()
{
    Window& w = *m_pWindow;
    if (w.items->currentIndex() < 0) {
        MessageBox("你没有选择，请选择!", "", MB_ICONERROR);
        return;
    }
    m_strSelection = w.items->currentText().toStdString();
    // The box index is of no use to the caller, so the text is looked up again. With items "b",
    // "a", "b" the box shows "a", "b", "b", and either "b" gives index 0.
    const auto found = std::find(m_items.begin(), m_items.end(), m_strSelection);
    m_nSelection = found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
    w.dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne
