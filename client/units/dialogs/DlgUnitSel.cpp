/*
 * Runs the unit selection window and carries out the commands it offers on the units. The core
 * holds the selection, the panel shows it, and both exist only while DoModal runs, so the handlers
 * and Rebuild must not be called outside it. Delete and clear act on the ticked units in
 * m_setSelUnits, whereas the parent code command acts on the tree's current item. Commands that
 * alter the tree end in Rebuild, which makes a new sorter for the document.
 */
#include "client/units/dialogs/DlgUnitSel.h"

#include <list>
#include <vector>

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/UnitDataGuard.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "client/units/dialogs/DocUnitQuery.h"
#include "client/units/dialogs/UnitCommands.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/UnitSelectCore.h"
#include "report/ui/UnitSelectPanel.h"
#include "report/ui/UnitTree.h"
#include "report/unit/IUnitManager.h"
#include "script/JSScriptRuntime.h"

namespace {

QPushButton* UnitSelButton(QDialog& dialog, QHBoxLayout* row, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(QString::fromLatin1(id));
    // A QDialog makes a focused auto-default button the default one. Switching this off keeps
    // Enter on the OK button and away from commands such as delete.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

}  // namespace

CDlgUnitSel::CDlgUnitSel(QWidget* parent) : m_pParent(parent) {}

CDlgUnitSel::~CDlgUnitSel() = default;

// An explicitly set document wins over the open task. The result can be null, so callers have to
// test it.
CQuorbinDoc* CDlgUnitSel::Document() const
{
    if (m_pDocument)
        return m_pDocument;
    return s_pOpenTask ? s_pOpenTask() : nullptr;
}

int CDlgUnitSel::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);
    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("424"));
    dialog.setWindowTitle(QStringLiteral("选择单位"));
    m_pDialog = &dialog;
    // The core is given the member set itself. Nothing is copied back after exec(), and the button
    // handlers read m_setSelUnits as the current selection.
    m_pCore = std::make_unique<Report::CUnitSelectCore>(m_setSelUnits);
    m_pPanel = std::make_unique<Report::CUnitSelectPanel>(dialog, *m_pCore, Report::UnitSelectIds{});
    QHBoxLayout* row = m_pPanel->ExtraRow();
    QPushButton* del = UnitSelButton(dialog, row, "1018", "删除选择单位");
    QPushButton* clear = UnitSelButton(dialog, row, "1019", "清空单位数据");
    QPushButton* parent = UnitSelButton(dialog, row, "1520", "修改父单位代码");
    row->addStretch(1);
    QPushButton* ok = UnitSelButton(dialog, row, "1", "确认");
    ok->setDefault(true);
    QPushButton* cancel = UnitSelButton(dialog, row, "2", "取消");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(m_pPanel->Layout());
    dialog.resize(600, 460);

    QObject::connect(del, &QPushButton::clicked, &dialog, [this] { OnBtnDelete(); });
    QObject::connect(clear, &QPushButton::clicked, &dialog, [this] { OnBtnClearData(); });
    QObject::connect(parent, &QPushButton::clicked, &dialog, [this] { OnChangeParentcode(); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this, &dialog] {
        // The parent is read while the panel still exists; the tree is gone once DoModal has reset
        // it.
        m_strParentCode = CurrentTreeParent();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The callbacks are in place before OnInitDialog starts to fill the panel.
    m_pPanel->onCondition = [this] { OnBtnCondition(); };
    m_pPanel->onQuery = [this] { OnBtnQuery(); };
    OnInitDialog();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted)
        m_strParentCode.clear();
    // The panel was built on a reference to the core, so it has to go first. Both go while the
    // dialog they belong to is still alive, and m_pDialog is cleared because it points to a local.
    m_pPanel.reset();
    m_pCore.reset();
    m_pDialog = nullptr;
    return accepted ? IDOK : IDCANCEL;
}

void CDlgUnitSel::OnInitDialog()
{
    CQuorbinDoc* document = Document();
    m_pCore->SetBuilder(m_pUnitTreeBuilder);
    // Kept as a factory so that each build of the tree gets a fresh sorter. It must be set before
    // the Build call below, which calls it directly, and a missing document gives a null sorter.
    m_pPanel->makeSorter = [document]() -> CallBackUnitSorter* {
        return document ? new FhCallBackUnitSorter(document) : nullptr;
    };
    m_pPanel->Build(m_pPanel->makeSorter());
    const std::string taskDir = document ? document->GetTaskDir() : std::string();
    m_pPanel->SetTaskDir(taskDir);
    m_pCore->LoadConditions(taskDir);
    m_pPanel->FillConditions(1);
    JSScriptRuntime::GetInstance();
    m_pPanel->RefreshCount();
}

// Builds the panel's tree again after units or their parents have changed. Item and node pointers
// taken from the tree earlier should not be used after this call.
void CDlgUnitSel::Rebuild()
{
    m_pPanel->Build(m_pPanel->makeSorter ? m_pPanel->makeSorter() : nullptr);
}

// Looks up the parent of the tree's current item in the unit manager. The result is empty when a
// link in the chain is missing: panel, item, node, code, document or manager.
std::string CDlgUnitSel::CurrentTreeParent() const
{
    CQuorbinDoc* document = Document();
    QTreeWidgetItem* item = m_pPanel ? m_pPanel->Tree().GetSafeHwnd()->currentItem() : nullptr;
    const Report::CNodeTreeCtrl::Node* node = item ? Report::CNodeTreeCtrl::ItemNode(item) : nullptr;
    if (!node || node->code.empty() || !document || !document->GetUnitManager())
        return {};
    return document->GetUnitManager()->GetParentUnit(node->code.c_str());
}

void CDlgUnitSel::OnBtnCondition()
{
    BuildDocUnitCondition(Document(), *m_pPanel);
}

void CDlgUnitSel::OnBtnQuery()
{
    (void)RunDocUnitQuery(Document(), *m_pCore, *m_pPanel);
}

void CDlgUnitSel::OnBtnDelete()
{
    CQuorbinDoc* document = Document();
    if (m_setSelUnits.empty()) {
        (void)MessageBox("你没有选取单位!", {}, MB_OK);
        return;
    }
    if (MessageBox(Format("数据删除后将不能恢复!!\n\n你确实要删除选择的%d个单位的数据吗?",
                          static_cast<int>(m_setSelUnits.size())),
                   {}, MB_YESNO | MB_ICONINFORMATION) != IDYES ||
        !document)
        return;
    // The keys are copied into the argument, so clearing the set afterwards does not affect the
    // call.
    document->DeleteUnits({m_setSelUnits.begin(), m_setSelUnits.end()});
    if (CTaskDocumentHost* host = document->GetHost())
        (void)host->SendToUnitPanes(1124, 0, 1);
    // The deleted keys must leave the selection before the rebuild, or it would still name units
    // that are gone.
    m_setSelUnits.clear();
    Rebuild();
}

void CDlgUnitSel::OnBtnClearData()
{
    CQuorbinDoc* document = Document();
    if (m_setSelUnits.empty()) {
        (void)MessageBox("你没有选取单位!", {}, MB_OK);
        return;
    }
    if (MessageBox(Format("数据清除后将不能恢复!!\n\n你确实要清除选择的%d个单位的数据吗?",
                          static_cast<int>(m_setSelUnits.size())),
                   {}, MB_YESNO | MB_ICONINFORMATION) != IDYES ||
        !document)
        return;
    // The units themselves remain, so unlike after a delete the selection is kept and the tree is
    // not rebuilt.
    document->ClearUnitsData({m_setSelUnits.begin(), m_setSelUnits.end()});
    document->UpdateAllViews(nullptr, 1, nullptr);
    (void)MessageBox("数据清除成功!", {}, MB_OK | MB_ICONINFORMATION);
}

void CDlgUnitSel::OnChangeParentcode()
{
    // The command needs the tree's current item, so it is refused while the tree view is not the
    // one shown.
    if (!m_pPanel->IsTreeShown()) {
        (void)MessageBox("请切换到桉树选择视图修改父单位代码!", {}, MB_OK | MB_ICONWARNING);
        return;
    }
    QTreeWidgetItem* item = m_pPanel->Tree().GetSafeHwnd()->currentItem();
    const Report::CNodeTreeCtrl::Node* node = item ? Report::CNodeTreeCtrl::ItemNode(item) : nullptr;
    if (!node) {
        (void)MessageBox("请选中一个单位!", {}, MB_OK | MB_ICONWARNING);
        return;
    }
    CQuorbinDoc* document = Document();
    // A node without a code has no key that could be made the current unit.
    if (node->code.empty() || !document)
        return;
    {
        // The command works on the document's current unit: the tree's unit
        // is made current for it, and the former unit is current again
        // afterwards with its own figures (its edits saved or dropped first).
        CUnitDataGuard guard(document);
        // When the guard refuses, the return comes before the switch, so the current unit has not
        // been touched.
        if (!guard.IsAllowed())
            return;
        document->SetCurrentUnitKey(node->code);
        document->ClearAllTables();
        // Command 40382 of the document: it asks for the code, refuses
        // cycles and stores it.
        UnitCommands::OnChangeParentUnit(*document);
    }
    // Placed after the block on purpose: the guard's destructor has run by then, so the tree is
    // rebuilt with the former unit current again.
    Rebuild();
}
