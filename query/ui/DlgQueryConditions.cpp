/*
 * Lets the user tick, add and delete query conditions and stores the result as two strings in the
 * caller's properties. DoModal calls OnInitDialog, which rebuilds the list from the properties
 * each time, and then runs the dialog. Adding and deleting change the list alone; the properties
 * are written in OnOK and keep their old content until then. The list is thus the working copy,
 * and its order is the order in which the conditions are stored.
 */
#include "query/ui/DlgQueryConditions.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "query/QueryParam.h"
#include "query/QueryTemplateFormat.h"
#include "query/ui/QueryDialog.h"
#include "report/ui/DlgFormulaGenerator.h"
#include "table/IProperties.h"

namespace Query {

struct CDlgQueryConditions::Window {
    QueryDialog dialog;
    QListWidget* list;

    // The button handlers keep owner and call it on clicks, so it must outlive this window; it
    // does, because it owns the window.
    Window(QWidget* parent, std::function<void()> onOk, CDlgQueryConditions* owner)
        : dialog(parent, "136", QStringLiteral("请选择查询条件(多个条件之间是与的关系)"), std::move(onOk)),
          list(new QListWidget(&dialog))
    {
        list->setObjectName(QStringLiteral("1006"));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        auto* column = new QVBoxLayout;
        const std::pair<const char*, const char*> buttons[] = {{"1", "确定"}, {"2", "取消"}, {"3", "增加"}, {"4", "删除"}};
        for (const auto& [id, text] : buttons) {
            auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
            button->setObjectName(QString::fromLatin1(id));
            column->addWidget(button);
            const std::string which = id;
            QObject::connect(button, &QPushButton::clicked, &dialog, [this, owner, which] {
                if (which == "1")
                    dialog.accept();
                else if (which == "2")
                    dialog.reject();
                else if (which == "3")
                    owner->OnBnClickedAddCondition();
                else
                    owner->OnBnClickedDeleteCondition();
            });
            // Makes Enter confirm, unless another button has the focus.
            if (which == "1")
                button->setDefault(true);
        }
        column->addStretch();
        auto* layout = new QHBoxLayout(&dialog);
        layout->addWidget(list, 1);
        layout->addLayout(column);
        dialog.resize(410, 370);
    }

    void Append(const std::string& text, bool ticked)
    {
        auto* item = new QListWidgetItem(QString::fromStdString(text), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
};

CDlgQueryConditions::CDlgQueryConditions(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }, this))
{
}

CDlgQueryConditions::~CDlgQueryConditions() = default;

QDialog* CDlgQueryConditions::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgQueryConditions::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

bool CDlgQueryConditions::OnInitDialog()
{
    Window& w = *m_pWindow;
    w.list->clear();
    // Without properties both strings are empty, and the dialog opens with an empty list.
    const std::string conditions =
        m_pProperties ? m_pProperties->GetString(QueryTemplateFormat::KEY_CONDITIONS, "") : std::string();
    m_strCondition = m_pProperties ? m_pProperties->GetString(QueryTemplateFormat::KEY_CONDITION, "") : std::string();
    // Empty pieces ("||" twice, at either end) give no entry.
    for (const std::string& entry : QueryTemplateFormat::SplitConditions(conditions))
        if (!entry.empty())
            w.Append(entry, m_strCondition.find(entry) != std::string::npos);
    return true;
}

void CDlgQueryConditions::OnOK()
{
    Window& w = *m_pWindow;
    std::vector<std::string> all;
    std::string condition;
    for (int i = 0; i < w.list->count(); ++i) {
        const std::string text = w.list->item(i)->text().toStdString();
        all.push_back(text);
        // With a>1, b=2 and c<3 listed and the first and last ticked, condition becomes (a>1)and
        // (c<3), while all keeps the three.
        if (w.list->item(i)->checkState() == Qt::Checked)
            condition += (condition.empty() ? "(" : "and (") + text + ")";
    }
    // With nothing ticked, an empty list included, the dialog stays open and the properties are
    // untouched.
    if (condition.empty()) {
        MessageBox("没有选中条件!");
        return;
    }
    if (m_pProperties) {
        m_pProperties->SetString(QueryTemplateFormat::KEY_CONDITIONS, QueryTemplateFormat::JoinConditions(all).c_str());
        m_pProperties->SetString(QueryTemplateFormat::KEY_CONDITION, condition.c_str());
    }
    w.dialog.Close(QDialog::Accepted);
}

void CDlgQueryConditions::OnBnClickedAddCondition()
{
    // Tables set by the caller win; otherwise they are fetched on each click and m_tables stays
    // empty. The factory, once fetched, is kept in the member for later clicks.
    std::vector<CTable*> tables = m_tables;
    if (tables.empty() && g_pQueryParam)
        tables = g_pQueryParam->GetTables();
    if (!m_pDictFactory && g_pQueryParam)
        m_pDictFactory = g_pQueryParam->GetDictFactory();
    Report::CDlgFormulaGenerator generator(m_pDictFactory, &m_pWindow->dialog);
    generator.Init(tables);
    if (generator.DoModal() == IDOK)
        m_pWindow->Append(generator.m_strFormula, true);
}

void CDlgQueryConditions::OnBnClickedDeleteCondition()
{
    QListWidget* list = m_pWindow->list;
    // The current item can exist without being selected, hence both tests. takeItem hands the item
    // over to the caller, so it has to be deleted here.
    if (QListWidgetItem* item = list->currentItem(); item && item->isSelected())
        delete list->takeItem(list->row(item));
}

}  // namespace Query
