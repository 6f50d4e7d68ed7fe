// The task menus' unit commands and the work behind those that ask in a
// unit dialog first: a unit's parent changed singly or for chosen units,
// units deleted, a table's data cleared for the current or chosen units, the
// way the unit tree is formed, and the switches between task definition and
// data entry. The commands with a dialog are the unit room's
// (client/units/dialogs/UnitCommands.cpp).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/SelSumSchema.h"
#include "client/document/UnitTreeBuilerFactory.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"
#include "report/unit/ParentCodeCheck.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

constexpr const char* kParentIsChild = "父单位代码不能是本单位的下级单位!";

// Joins the keys with ",".
std::string JoinUnitKeys(const std::vector<std::string>& keys)
{
    std::string text;
    for (const std::string& key : keys)
        text += (text.empty() ? "" : ",") + key;
    return text;
}

}  // namespace

void CQuorbinDoc::ReloadCoverOfParentChange(const std::set<std::string>& changed)
{
    // The cover in the tables shows the old parent code: a later save of it
    // would write that back. Edits not yet saved stay as they are.
    CTable* cover = GetCoverTable();
    if (!cover || m_strCurUnitKey.empty() || !changed.count(m_strCurUnitKey) || cover->GetTableDataModified())
        return;
    if (ZelkorTable::TableModel* model = cover->GetTableModel()) {
        (void)model->Load(m_strCurUnitKey.c_str());
        cover->SetTableDataModified(false);
        UpdateAllViews(nullptr, 3);
    }
}

void CQuorbinDoc::ChangeParentUnit(const std::string& key, const std::string& parent)
{
    if (!m_pUnitManager)
        return;
    if (parent == key) {
        (void)MessageBox("父单位代码和本单位主码不能相同!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // A descendant as parent would close a cycle, and the units in it would
    // vanish from the tree.
    if (IsParentCycle(*m_pUnitManager, key, parent)) {
        (void)MessageBox(kParentIsChild, {}, MB_OK | MB_ICONERROR);
        return;
    }
    (void)m_pUnitManager->SetParentUnit(key.c_str(), parent.c_str());
    ReloadCoverOfParentChange({key});
    if (IUnitTreeBuilder* builder = GetUnitTreeBuilder()) {
        builder->OnUnitChanged({}, {key});
        (void)SendToUnitPanes(1124, 0, 1);
    }
}

void CQuorbinDoc::BatchChangeParentUnit(const std::string& parent, const std::set<std::string>& units)
{
    if (!m_pUnitManager)
        return;
    std::vector<std::string> skipped;
    // Each unit is checked against the parents as already changed, so that
    // two changes together cannot make a cycle either.
    for (const std::string& key : units) {
        if (key == parent)
            continue;
        if (IsParentCycle(*m_pUnitManager, key, parent)) {
            skipped.push_back(key);
            continue;
        }
        (void)m_pUnitManager->SetParentUnit(key.c_str(), parent.c_str());
    }
    ReloadCoverOfParentChange(units);
    if (GetUnitTreeBuilder()) {
        (void)SendToUnitPanes(1129, 1, 0);
        ResetUnitTree();
        (void)SendToUnitPanes(1128, 1, 1);
    }
    if (!skipped.empty())
        (void)MessageBox(Format("下列单位的新父单位是其下级单位,没有修改:\n%s", JoinUnitKeys(skipped).c_str()), {},
                         MB_OK | MB_ICONERROR);
}

IUnitTreeBuilder* CQuorbinDoc::GetBuilderOfEveryUnit(std::unique_ptr<IUnitTreeBuilder>& own)
{
    if (m_selUnits.empty())
        return GetUnitTreeBuilder();
    // A display selection hides units: a tree of its own shows all of them.
    CUnitTreeBuilerFactory factory(this);
    own.reset(factory.CreateBuilder(m_nUnitTreeType));
    if (!own)
        own.reset(factory.CreateBuilder(0));
    if (own)
        own->Build();
    return own.get();
}

void CQuorbinDoc::OnClearTableData()
{
    CTable* table = m_pCurTable;
    const std::string key = m_strCurUnitKey;
    if (!table || !m_pUnitManager)
        return;
    if (table->IsFaceTable()) {
        if (m_pUnitManager->GetUnitReportType(key.c_str()) == "7") {
            (void)MessageBox(Format("%s : 完全汇总记录不允许删除封面表数据", key.c_str()));
            return;
        }
        (void)DeleteCurrentUnit();
    } else {
        if (MessageBox(" 您真的要删除当前表吗? ", {}, MB_YESNO) != IDYES)
            return;
        const int index = GetTableIndex(table);
        if (index < 0)
            return;
        (void)DeleteTableData(index, key);
        if (ZelkorTable::TableModel* model = table->GetTableModel())
            (void)model->Load(key.c_str());
        table->SetTableDataModified(false);
    }
    UpdateAllViews(nullptr, 3);
}

void CQuorbinDoc::ClearTableDataOfUnits(const std::set<std::string>& chosen)
{
    CTable* table = m_pCurTable;
    if (!table)
        return;
    if (table->IsFaceTable()) {
        DeleteUnits({chosen.begin(), chosen.end()});
        (void)SendToUnitPanes(1124, 0, 1);
    } else {
        const int index = GetTableIndex(table);
        if (index < 0)
            return;
        for (const std::string& key : chosen)
            (void)DeleteTableData(index, key);
        if (ZelkorTable::TableModel* model = table->GetTableModel())
            (void)model->Load(m_strCurUnitKey.c_str());
        table->SetTableDataModified(false);
    }
    UpdateAllViews(nullptr, 3);
    (void)MessageBox("批量删除表数据完毕");
}

void CQuorbinDoc::ClearUnitsData(const std::list<std::string>& keys)
{
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.HideCancelBtn();
    progress.SetRange(0, static_cast<int>(keys.size()));
    progress.SetStep(1);
    progress.SetStatus("正在清除单位数据... ");
    bool currentCleared = false;
    for (const std::string& key : keys) {
        for (std::size_t i = 0; i < m_tables.size(); ++i)
            if (!m_tables[i]->IsFaceTable())
                (void)DeleteTableData(static_cast<int>(i), key);
        currentCleared = currentCleared || (!key.empty() && key == m_strCurUnitKey);
        (void)progress.StepIt();
    }
    (void)progress.DestroyWindow();
    // The tables still held the cleared figures: the next save would bring
    // them back. They are read again, as the batch clear of a table does.
    if (!currentCleared)
        return;
    for (CTable* table : m_tables) {
        if (table->IsFaceTable())
            continue;
        if (ZelkorTable::TableModel* model = table->GetTableModel())
            (void)model->Load(m_strCurUnitKey.c_str());
        table->SetTableDataModified(false);
    }
    UpdateAllViews(nullptr, 3);
}

void CQuorbinDoc::GetSelectedUnitKeys(std::list<std::string>& keys)
{
    if (m_pHost)
        for (int pane : {216, 217})
            if (m_pHost->IsPaneVisible(pane)) {
                (void)m_pHost->SendPaneMessage(pane, 1126, reinterpret_cast<unsigned long>(&keys), 0);
                return;
            }
    if (!m_strCurUnitKey.empty())
        keys.push_back(m_strCurUnitKey);
}

int CQuorbinDoc::AddRootUnit(const std::string& key, const std::string& name)
{
    if (!m_pUnitManager || !m_pUnitManager->AddUnit(key.c_str()))
        return 0;
    AppendUnitOrder(key);
    (void)m_pUnitManager->SetUnitName(key.c_str(), name.c_str());
    std::vector<std::pair<std::string, std::string>> moved;
    const bool listed = m_pUnitManager->ModifyParentUnitListing("", key.c_str(), moved);
    SetCurrentUnitKey(key);
    // The top-level units went under the new one: the tree takes that in
    // rather than being built again, which over a large task was most of
    // the first complete sum.
    if (!listed || !MoveUnitsInTree(key, moved))
        ResetUnitTree();
    (void)SendToUnitPanes(1124, 0, 1);
    return 1;
}

void CQuorbinDoc::OnDefaultUnitTree()
{
    if ((m_nUnitTreeType & 7) == 0)
        return;
    RebuildUnitTree(0);
}

void CQuorbinDoc::ShowUnitTreeBySchema(const std::string& path)
{
    // The tree keeps a schema of its own, read again from its file.
    auto schema = std::make_shared<CSelSumSchema>();
    schema->SetFilePath(path);
    if (!schema->Load())
        return;
    m_strSumSchemaPath = schema->GetFilePath();
    SetSumSchema(std::move(schema));
    RebuildUnitTree(1);
}

void CQuorbinDoc::ShowUnitTreeByDictionary(int number)
{
    if ((m_nUnitTreeType & 7) == 2 && (m_nUnitTreeType >> 3) == number)
        return;
    RebuildUnitTree(number * 8 + 2);
}

void CQuorbinDoc::RebuildUnitTree(int type)
{
    m_nUnitTreeType = type;
    (void)SendToUnitPanes(1129, 1, 0);
    ResetUnitTree();
    (void)SendToUnitPanes(1128, 1, 1);
    if (m_pHost)
        m_pHost->ShowPane(217);
}

void CQuorbinDoc::OnUnitCodeTool()
{
    if (m_pHost)
        m_pHost->ShowCodeCheckDialog();
}

void CQuorbinDoc::OnEnterDefinition()
{
    if (m_nMode == 0 || !m_pHost || !SaveModified())
        return;
    SetModifiedFlag(false);
    m_pHost->CloseActiveFrame();
    // Nothing in the program handles 40439 yet: definition mode has no
    // window of its own.
    m_pHost->SendFrameCommand(40439);
}

void CQuorbinDoc::OnEnterInput()
{
    if (m_nMode == 1 || !m_pHost || !SaveModified())
        return;
    SetModifiedFlag(false);
    m_pHost->CloseActiveFrame();
    m_pHost->SendFrameCommand(40438);
}
