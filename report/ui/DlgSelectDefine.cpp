/*
 * Lists saved plans in one shared window that two dialogs use for picking and deleting. Fill
 * writes one row per name in "defined", in that order, and the row number is later used to find
 * the plan again, so the list has to be refilled after each removal. DoModal fills the list and
 * runs the window; OK ends in OnOK, which gives its result and calls Close. CDlgSelectDefine works
 * on its own Config and saves it in OnOK, whereas CDlgSelectFormulaDefine works on the caller's
 * and saves on each deletion.
 */
#include "report/ui/DlgSelectDefine.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/OkDialog.h"
#include "report/ui/SavedSelection.h"

namespace Report {

// The plan list both dialogs share: list 1049 with the name and the count,
// OK, Cancel and "删除" (1575).
struct PlanListWindow {
    OkDialog dialog;
    QTreeWidget* list = nullptr;
    QPushButton* del = nullptr;

    PlanListWindow(QWidget* parent, const char* id, const QString& title, const QString& countCaption,
                   std::function<void()> onOk)
        : dialog(parent, std::move(onOk))
    {
        dialog.setObjectName(QString::fromLatin1(id));
        dialog.setWindowTitle(title);
        SetChoiceDialogFont(&dialog, 9);
        list = NewChoiceList(&dialog, "1049", {QStringLiteral("方案名称"), countCaption});
        list->setColumnWidth(0, 150);
        list->setColumnWidth(1, 80);
        QBoxLayout* buttons = NewChoiceButtonColumn(&dialog, QStringLiteral("确定"));
        del = AddChoiceButton(&dialog, buttons, "1575", QStringLiteral("删除"));
        LayOutChoiceDialog(&dialog, list, buttons);
    }

    // The selected row, or -1.
    int Selected() const
    {
        // The current item may be one that is not selected, so both are tested; otherwise a row
        // the user does not see marked could be deleted or picked.
        QTreeWidgetItem* item = list->currentItem();
        return item && item->isSelected() ? list->indexOfTopLevelItem(item) : -1;
    }

    void Fill(Config& config)
    {
        list->clear();
        for (const std::string& name : SplitPlanList(config["defined"])) {
            std::string count;
            config.Lookup(name + "_count", count);
            // The item adds itself to the list given as its parent, which then owns it.
            new QTreeWidgetItem(list, {QString::fromStdString(name), QString::fromStdString(count)});
        }
    }

    // Removes the plan of a row: the name at the row's place in "defined"
    // and the plan's two keys.
    static void RemovePlan(Config& config, int row)
    {
        // The row counts in "defined", not in the widget. With names A, B, C, row 1 removes the
        // keys "B" and "B_count" and leaves A, C in "defined"; a row outside the list changes
        // nothing.
        std::vector<std::string> names = SplitPlanList(config["defined"]);
        if (row < 0 || static_cast<std::size_t>(row) >= names.size())
            return;
        const std::string name = names[static_cast<std::size_t>(row)];
        names.erase(names.begin() + row);
        config.RemoveKey(name);
        config.RemoveKey(name + "_count");
        config.SetString("defined", JoinPlanList(names).c_str());
    }
};

struct CDlgSelectDefine::Window : PlanListWindow {
    using PlanListWindow::PlanListWindow;
};

CDlgSelectDefine::CDlgSelectDefine(QWidget* parent)
    : m_config(std::make_unique<Config>()),
      m_pWindow(std::make_unique<Window>(parent, "559", QStringLiteral("选择方案"), QStringLiteral("选中单位数"),
                                         [this] { OnOK(); }))
{
    Window& w = *m_pWindow;
    QObject::connect(w.del, &QPushButton::clicked, &w.dialog, [this] { OnBnClickedButtonDel(); });
    QObject::connect(w.list, &QTreeWidget::itemDoubleClicked, &w.dialog, [this] { OnNMDblclkList1(); });
}

CDlgSelectDefine::~CDlgSelectDefine() = default;

QDialog* CDlgSelectDefine::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSelectDefine::DoModal()
{
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

bool CDlgSelectDefine::OnInitDialog()
{
    if (m_strDocPath.empty())
        m_strDocPath = "c:\\";
    m_config->Attach(PlanFilePath(m_strDocPath, "unitselect.properties").c_str());
    m_pWindow->Fill(*m_config);
    return true;
}

void CDlgSelectDefine::OnBnClickedButtonDel()
{
    const int row = m_pWindow->Selected();
    if (row < 0)
        return;
    PlanListWindow::RemovePlan(*m_config, row);
    // Refilling brings the rows back in step with "defined", as the plans after the removed one
    // have moved up by one.
    m_pWindow->Fill(*m_config);
}

void CDlgSelectDefine::OnNMDblclkList1()
{
    // The signal alone is not enough: without a selected row OnOK would close with no units.
    if (m_pWindow->Selected() >= 0)
        m_pWindow->dialog.accept();
}

// m_units is cleared first, so OK without a selection returns it empty and still saves and closes.
// The units are read from the key named like the plan at the selected row. If saving fails, the
// dialog stays open.
void CDlgSelectDefine::OnOK()
{
    m_units.clear();
    const int row = m_pWindow->Selected();
    if (row >= 0) {
        const std::vector<std::string> names = SplitPlanList((*m_config)["defined"]);
        if (static_cast<std::size_t>(row) < names.size())
            m_units = SplitPlanList((*m_config)[names[static_cast<std::size_t>(row)]]);
    }
    if (!SavePlanFile(*m_config))
        return;
    m_pWindow->dialog.Close(QDialog::Accepted);
}

struct CDlgSelectFormulaDefine::Window : PlanListWindow {
    using PlanListWindow::PlanListWindow;
};

CDlgSelectFormulaDefine::CDlgSelectFormulaDefine(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, "2006", QStringLiteral("选择公式方案"), QStringLiteral("选中公式数"),
                                         [this] { OnOK(); }))
{
    Window& w = *m_pWindow;
    QObject::connect(w.del, &QPushButton::clicked, &w.dialog, [this] { OnBnClickedButtonDel(); });
    QObject::connect(w.list, &QTreeWidget::itemDoubleClicked, &w.dialog, [this] { OnNMDblclkList1(); });
}

CDlgSelectFormulaDefine::~CDlgSelectFormulaDefine() = default;

QDialog* CDlgSelectFormulaDefine::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSelectFormulaDefine::DoModal()
{
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

bool CDlgSelectFormulaDefine::OnInitDialog()
{
    // Without a Config nothing is listed, and the delete button then does nothing either.
    if (m_pConfig)
        m_pWindow->Fill(*m_pConfig);
    return true;
}

void CDlgSelectFormulaDefine::OnBnClickedButtonDel()
{
    const int row = m_pWindow->Selected();
    if (row < 0 || !m_pConfig)
        return;
    // Remove, save, refill: the file is written from the Config after the plan has left it, and
    // the list is then rebuilt from the same Config.
    PlanListWindow::RemovePlan(*m_pConfig, row);
    SavePlanFile(*m_pConfig);
    m_pWindow->Fill(*m_pConfig);
}

void CDlgSelectFormulaDefine::OnNMDblclkList1()
{
    if (m_pWindow->Selected() >= 0)
        m_pWindow->dialog.accept();
}

void CDlgSelectFormulaDefine::OnOK()
{
    const int row = m_pWindow->Selected();
    if (row < 0) {
        MessageBox("请选中一个方案", {}, MB_OK);
        return;
    }
    // The name comes from the first column of the row, so no Config is needed here, unlike in the
    // unit plan dialog.
    m_strName = m_pWindow->list->topLevelItem(row)->text(0).toStdString();
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Report
