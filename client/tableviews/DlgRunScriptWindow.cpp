// Dialog 578 over the batch-run state of the task document: two read-only
// counts, "选择单位" (the unit selection dialog that the unit dialogs
// install) and "选择公式" (the formula selection dialog over the task
// folder's plans); the action button ends it with IDOK.

#include "client/tableviews/DlgRunScriptWindow.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/document/DlgAuditResult.h"
#include "client/document/DlgRunScript.h"
#include "client/tableviews/AuditResultDlg.h"
#include "client/tableviews/KeepOpenDialog.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/ui/DlgSelectScript.h"

namespace Quarne {

namespace {

QString RunScriptText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Makes a field that only displays a count: it is read-only and disabled, and its text comes
// solely from the refresh step in RunScriptWindow.
QLineEdit* RunScriptCount(QWidget* parent, const char* id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

void OnSelectUnits(CDlgRunScript& dialog)
{
    // The unit selection is a function pointer installed from elsewhere; while it is null the
    // button does nothing.
    if (!CDlgRunScript::s_pSelectUnits)
        return;
    // The selector works on a copy in a set, which also drops duplicates, so cancelling leaves the
    // dialog's own units untouched.
    std::set<std::string> selection(dialog.selectedUnits.begin(), dialog.selectedUnits.end());
    if (CDlgRunScript::s_pSelectUnits(dialog.builder, selection) == IDOK)
        dialog.ApplyUnitSelection(selection);
}

void OnSelectScripts(CDlgRunScript& dialog, QWidget* parent)
{
    Report::CDlgSelectScript select(parent);
    // Kinds other than KIND_AUDIT are offered as KIND_CALC. Formulas, tables and the present flags
    // are all handed over before DoModal shows them.
    select.SetAllFormulas(dialog.scripts, dialog.taskFolder, dialog.kind == KIND_AUDIT ? KIND_AUDIT : KIND_CALC);
    select.SetAllTables(dialog.tables);
    select.SetSelectFlag(dialog.flags);
    if (select.DoModal() == IDOK)
        dialog.flags = select.GetSelectFlag();
    // Runs after a cancel too, so the count texts always match the flags held by the dialog
    // object.
    dialog.UpdateCounts();
}

// Builds the window on the stack and blocks in exec until it closes. This is why the handlers may
// capture the local widgets and the dialog object by reference; showing it modeless would leave
// those references dangling.
int RunScriptWindow(CDlgRunScript& dialog)
{
    QDialog window;
    window.setObjectName(QStringLiteral("578"));
    window.setWindowTitle(QString::fromUtf8(dialog.GetCaption()));
    QLineEdit* units = RunScriptCount(&window, "1589");
    QLineEdit* formulas = RunScriptCount(&window, "1590");
    QPushButton* chooseUnits = NamedDialogButton(&window, "1424", "选择单位");
    QPushButton* chooseFormulas = NamedDialogButton(&window, "1034", "选择公式");
    QPushButton* run = NamedDialogButton(&window, "1", dialog.GetActionText());
    run->setDefault(true);
    QPushButton* close = NamedDialogButton(&window, "2", "关闭");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("选择单位:"), &window), 0, 0);
    grid->addWidget(units, 0, 1);
    grid->addWidget(chooseUnits, 0, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("选择表公式："), &window), 1, 0);
    grid->addWidget(formulas, 1, 1);
    grid->addWidget(chooseFormulas, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The selection handlers change only the dialog object, so each click is followed by this copy
    // of its two count texts into the fields.
    const auto refresh = [&] {
        units->setText(RunScriptText(dialog.unitCount));
        formulas->setText(RunScriptText(dialog.formulaCount));
    };
    refresh();
    QObject::connect(chooseUnits, &QPushButton::clicked, &window, [&] {
        OnSelectUnits(dialog);
        refresh();
    });
    QObject::connect(chooseFormulas, &QPushButton::clicked, &window, [&] {
        OnSelectScripts(dialog, &window);
        refresh();
    });
    // The action button starts no run here: it ends the window, and the caller learns from IDOK
    // that the run was confirmed.
    QObject::connect(run, &QPushButton::clicked, &window, &QDialog::accept);
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::reject);
    return window.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace

// Hooks the windows into the two dialog classes through their static runner pointers, so those
// classes need not know the widgets. Calling it again just sets the same pointers.
void InstallBatchRunDialogs()
{
    CDlgRunScript::s_pRunner = RunScriptWindow;
    CDlgAuditResult::s_pRunner = RunAuditResultDialog;
}

}  // namespace Quarne
