/*
 * Builds one name window and runs two dialogs on it. DoModal calls OnInitDialog to propose a name,
 * then exec shows the window; OK leads through the callback given to OkDialog into OnOK, which
 * checks the name and either returns, leaving the window open, or ends it with Close.
 * CDlgSaveDefine owns its Config and writes the plan there itself, while CDlgSaveFormulaDefine
 * reads the caller's Config and hands back just the name. In both, the plan names are a list under
 * the key "defined", read with SplitPlanList.
 */
#include "report/ui/DlgSaveDefine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/OkDialog.h"
#include "report/ui/SavedSelection.h"

namespace Report {

// The name dialog both savers share: "方案名称：", edit 1047, OK and Cancel.
struct PlanNameWindow {
    // Parent of the controls made in the constructor; Qt deletes them with it, so edit is a plain
    // pointer and must not be deleted here.
    OkDialog dialog;
    QLineEdit* edit = nullptr;

    PlanNameWindow(QWidget* parent, const char* id, const QString& title, std::function<void()> onOk)
        : dialog(parent, std::move(onOk))
    {
        dialog.setObjectName(QString::fromLatin1(id));
        dialog.setWindowTitle(title);
        SetChoiceDialogFont(&dialog, 9);
        auto* label = new QLabel(QStringLiteral("方案名称："), &dialog);
        edit = new QLineEdit(&dialog);
        edit->setObjectName(QStringLiteral("1047"));
        auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        cancel->setObjectName(QStringLiteral("2"));
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(edit, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(row);
        layout->addLayout(buttons);
        // The lambda keeps this, so the struct must stay at one address; the owners hold it by
        // unique_ptr and never move it.
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { dialog.accept(); });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }

    // Counts the defined plans and does not look at their names: with two plans it proposes "方案3".
    // The text is selected so that typing replaces it, and OnOK still has to check whatever is
    // left in the edit.
    void Propose(Config& config)
    {
        const std::size_t count = SplitPlanList(config["defined"]).size();
        edit->setText(QString::fromStdString(Format("方案%d", static_cast<int>(count + 1))));
        edit->selectAll();
        edit->setFocus();
    }

    std::string Name() const { return edit->text().toStdString(); }
};

struct CDlgSaveDefine::Window : PlanNameWindow {
    using PlanNameWindow::PlanNameWindow;
};

CDlgSaveDefine::CDlgSaveDefine(QWidget* parent)
    : m_config(std::make_unique<Config>()),
      m_pWindow(std::make_unique<Window>(parent, "558", QStringLiteral("保存选择方案"), [this] { OnOK(); }))
{
}

// Defaulted here because unique_ptr needs the complete Window and Config to delete them, and the
// header only declares both.
CDlgSaveDefine::~CDlgSaveDefine() = default;

QDialog* CDlgSaveDefine::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSaveDefine::DoModal()
{
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

// Runs on each DoModal, after the caller has set m_units and m_strDocPath, since the title shows
// the unit count and the path decides which file is attached. DoModal does not use the result.
bool CDlgSaveDefine::OnInitDialog()
{
    if (m_strDocPath.empty())
        m_strDocPath = "c:\\";
    m_config->Attach(PlanFilePath(m_strDocPath, "unitselect.properties").c_str());
    m_pWindow->dialog.setWindowTitle(
        QString::fromStdString(Format("保存方案-已选择%d个单位", static_cast<int>(m_units.size()))));
    m_pWindow->Propose(*m_config);
    return false;
}

// A plan takes two keys and a place in the list: name "A" with units u1 and u2 sets "A" to the
// joined units, "A_count" to "2", and adds "A" to the end of "defined". The window closes only
// after SavePlanFile succeeds.
void CDlgSaveDefine::OnOK()
{
    const std::string name = m_pWindow->Name();
    if (!CheckNewPlanName(name, *m_config))
        return;
    std::vector<std::string> names = SplitPlanList((*m_config)["defined"]);
    names.push_back(name);
    m_config->SetString(name, JoinPlanList(m_units).c_str());
    m_config->SetString(name + "_count", Format("%d", static_cast<int>(m_units.size())).c_str());
    m_config->SetString("defined", JoinPlanList(names).c_str());
    if (!SavePlanFile(*m_config))
        return;
    m_pWindow->dialog.Close(QDialog::Accepted);
}

struct CDlgSaveFormulaDefine::Window : PlanNameWindow {
    using PlanNameWindow::PlanNameWindow;
};

CDlgSaveFormulaDefine::CDlgSaveFormulaDefine(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, "2005", QStringLiteral("保存新的公式选择方案"), [this] { OnOK(); }))
{
}

CDlgSaveFormulaDefine::~CDlgSaveFormulaDefine() = default;

QDialog* CDlgSaveFormulaDefine::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSaveFormulaDefine::DoModal()
{
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

bool CDlgSaveFormulaDefine::OnInitDialog()
{
    // Stands in when the caller gave no m_pConfig, because Propose needs a Config to read.
    Config empty;
    m_pWindow->Propose(m_pConfig ? *m_pConfig : empty);
    return false;
}

void CDlgSaveFormulaDefine::OnOK()
{
    Config empty;
    const std::string name = m_pWindow->Name();
    if (!CheckNewPlanName(name, m_pConfig ? *m_pConfig : empty))
        return;
    // Set only once the name has passed the check, so a refused name never reaches the caller.
    m_strName = name;
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Report
