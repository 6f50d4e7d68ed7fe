/*
 * Puts Qt windows behind two dialog objects, CDlgRunScript and CDlgAuditResult, by way of their
 * static s_pRunner hooks. InstallRunScriptDialogs sets both hooks, so it has to run before either
 * dialog is to use these windows. Each runner receives the dialog object, builds a modal window
 * from its fields and returns an ID code. The first writes the ticked rows back into the object,
 * while the second only reads its results.
 */
#include "client/app/ui/RunScriptDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "client/app/doc/RunScriptStandIns.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "script/AuditResult.h"

namespace {

QListWidget* RunScriptTickedList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    return list;
}

void RunScriptAddItem(QListWidget* list, const std::string& text)
{
    // Giving the list as parent appends the item at once, so rows stand in the order of the calls.
    auto* item = new QListWidgetItem(QString::fromStdString(text), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The check state makes the box appear. Rows start ticked, so pressing OK straight away
    // selects everything.
    item->setCheckState(Qt::Checked);
}

// Row i of a list stands for element i of dialog.units or dialog.scripts. The lists must stay
// unsorted and unfiltered, since the row number alone leads back to the source element.
int RunScriptDialogRunner(CDlgRunScript& dialog)
{
    QDialog window;
    window.setWindowTitle(QString::fromUtf8(dialog.kind == KIND_AUDIT ? "批量审核" : "批量运算"));
    auto* lists = new QHBoxLayout;
    QListWidget* units = RunScriptTickedList(&window, "units");
    QListWidget* formulas = RunScriptTickedList(&window, "formulas");
    for (const std::string& key : dialog.units)
        RunScriptAddItem(units, key);
    // A formula of table T01 shows as "[T01] ..." and one with an empty tableID as "[表间] ...".
    for (const STFORMULA* formula : dialog.scripts)
        RunScriptAddItem(formulas, "[" + (formula->tableID.empty() ? std::string("表间") : formula->tableID) + "] " +
                                       formula->formula);
    lists->addWidget(units);
    lists->addWidget(formulas, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(lists);
    layout->addWidget(buttons);
    window.resize(700, 420);
    // Leaving here keeps the earlier selection, which is cleared only after OK.
    if (window.exec() != QDialog::Accepted)
        return IDCANCEL;
    dialog.selectedUnits.clear();
    dialog.selectedScripts.clear();
    for (int i = 0; i < units->count(); ++i)
        if (units->item(i)->checkState() == Qt::Checked)
            dialog.selectedUnits.push_back(dialog.units[static_cast<std::size_t>(i)]);
    for (int i = 0; i < formulas->count(); ++i)
        if (formulas->item(i)->checkState() == Qt::Checked)
            dialog.selectedScripts.push_back(dialog.scripts[static_cast<std::size_t>(i)]);
    return IDOK;
}

int AuditResultDialogRunner(CDlgAuditResult& dialog)
{
    std::string text;
    for (const CUnitAuditResult* unit : dialog.results) {
        // Collected apart from the text, so that a unit without messages gets no heading line
        // either.
        std::string lines;
        for (const CAuditResult* result : unit->m_results) {
            for (const CAuditResult::AuditInfo* info : result->getErrors())
                lines += "    [" + result->getTableID() + "] " + info->m_strMsg + "\n";
            for (const CAuditResult::AuditInfo* info : result->getWarnings())
                lines += "    [" + result->getTableID() + "] " + info->m_strMsg + "\n";
        }
        if (!lines.empty())
            text += unit->m_strUnitCode + " " + unit->m_strUnitName + "\n" + lines;
    }
    QDialog window;
    window.setWindowTitle(QString::fromUtf8("审核结果"));
    auto* view = new QTextEdit(&window);
    view->setReadOnly(true);
    // Plain text keeps characters such as "<" in a message from being read as markup.
    view->setPlainText(QString::fromStdString(text));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &window);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    layout->addWidget(buttons);
    window.resize(640, 420);
    (void)window.exec();
    // There is nothing to decide, so closing the window by other means also counts as OK.
    return IDOK;
}

}  // namespace

void InstallRunScriptDialogs()
{
    CDlgRunScript::s_pRunner = RunScriptDialogRunner;
    CDlgAuditResult::s_pRunner = AuditResultDialogRunner;
}
