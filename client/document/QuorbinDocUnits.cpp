// The client document's units in data entry: adding a unit through its
// cover table, the key checks, saving, deleting, and the questions asked
// before the current unit is left.

#include <list>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/ProgressDlg.h"
#include "report/tables/TableUtil.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace {

constexpr const char* kSaveQuestion = "\n 当前单位的数据已经作了修改 . \n\n 要保存吗?";  // 42005

// Every key this file takes from the cover passes through here, so the keys that are compared,
// added and made current are in the same trimmed form.
std::string CoverKey(const CTable* cover)
{
    return std::string(Text::Trim(CTableUtil::GetKeyValue(cover)));
}

// The cell of a cover-table field; false when the name is empty or absent.
bool FieldCell(CTable* cover, const std::string& field, int& row, int& col)
{
    return !field.empty() && cover->GetCellByFieldName(field.c_str(), row, col);
}

int ShowUnitMessage(const std::string& text)
{
    return MessageBox(text, {}, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

// True guarantees the callers three things: a cover table, a unit manager, and a nonempty key of
// the required width. AddNewUnitFromCover and CheckCoverKeys rely on it and use both pointers
// without testing them again. A missing cover or manager fails silently, a bad key with a message.
bool CQuorbinDoc::ReadCoverKey(std::string& key)
{
    CTable* cover = GetCoverTable();
    if (!cover || !m_pUnitManager)
        return false;
    key = CoverKey(cover);
    if (key.empty()) {
        (void)ShowUnitMessage("主关键字不能为空");
        return false;
    }
    const int width = CTableUtil::GetKeyWidth(cover);
    // Measured with Text::GbkLength rather than key.size(), because the two can differ as soon as
    // the key holds non-ASCII text.
    if (static_cast<int>(Text::GbkLength(key)) != width) {
        (void)ShowUnitMessage(Format("主关键字宽度必须为 %d 位.", width));
        return false;
    }
    return true;
}

// Returns 0 when there is no unit to save as well as when the cover is refused, so a caller can't
// tell the two apart by the result.
int CQuorbinDoc::SaveCurrentUnit()
{
    CTable* cover = GetCoverTable();
    // Without a current unit the tables hold no unit's data to save.
    if (!cover || m_strCurUnitKey.empty())
        return 0;
    // The key check comes before the other tables are saved because it may move the unit to a new
    // key. It also writes the cover, and a result of 0 from that stops the save here. An
    // unmodified cover skips the check.
    if (cover->GetTableDataModified() && !CheckCoverKeys())
        return 0;
    return SaveAllTables();
}

// Returns 1 as soon as the unit named by the cover has been added. If the companion unit of an
// aggregate can't be added, a message says so and the result is still 1.
int CQuorbinDoc::AddNewUnitFromCover()
{
    std::string key;
    if (!ReadCoverKey(key))
        return 0;
    CTable* cover = GetCoverTable();
    if (m_pUnitManager->IsUnitExisted(key.c_str())) {
        (void)ShowUnitMessage("单位 " + key + " 已经存在。");
        return 0;
    }

    const std::string typeField = m_codeDef.GetReportTypeFieldName();
    int typeRow = 0, typeCol = 0, codeRow = 0, codeCol = 0, parentRow = 0, parentCol = 0, topRow = 0, topCol = 0;
    const bool hasType = FieldCell(cover, typeField, typeRow, typeCol);
    const bool hasCode = FieldCell(cover, m_codeDef.GetMainCodeFieldName(), codeRow, codeCol);
    const bool hasParent = FieldCell(cover, m_codeDef.GetSuperiorCodeFieldName(), parentRow, parentCol);
    const bool hasTop = FieldCell(cover, m_codeDef.GetTopCodeFieldName(), topRow, topCol);
    const std::string reportType = hasType ? cover->GetCellValue(typeRow, typeCol) : std::string();
    // Type and code are copied out before any cell is changed: the type cell is overwritten
    // further down, and this code then becomes the second unit's parent. A field the cover lacks
    // gives an empty string, which fails the test for "9".
    const std::string mainCode = hasCode ? cover->GetCellValue(codeRow, codeCol) : std::string();
    // The top unit of a group has no parent.
    if (hasTop && cover->GetCellValue(topRow, topCol) == mainCode && hasParent && reportType == "9")
        (void)cover->SetCellValue(parentRow, parentCol, "");

    if (!m_pUnitManager->AddUnit(key.c_str())) {
        (void)ShowUnitMessage(Format("增加单位%s失败!", key.c_str()));
        return 0;
    }
    // The new unit becomes current before its cover is saved. The second unit below and a renamed
    // unit in CheckCoverKeys follow the same order.
    SetCurrentUnitKey(key);
    (void)SaveTable(0);
    AppendUnitOrder(key);
    if (IUnitTreeBuilder* builder = GetUnitTreeBuilder())
        builder->OnUnitChanged({}, {key});

    // An aggregate unit "…9" brings its unit "…1", whose parent it is.
    if (reportType == "9" && !typeField.empty() && hasType) {
        (void)cover->SetCellValue(typeRow, typeCol, "1");
        if (hasParent)
            (void)cover->SetCellValue(parentRow, parentCol, mainCode.c_str());
        // Read again because the type cell has just gone from 9 to 1. Where that field is part of
        // the key, 1234567899 gives 1234567891 here.
        const std::string second = CoverKey(cover);
        if (m_pUnitManager->AddUnit(second.c_str())) {
            SetCurrentUnitKey(second);
            (void)SaveTable(0);
            AppendUnitOrder(second);
            if (IUnitTreeBuilder* builder = GetUnitTreeBuilder())
                builder->OnUnitChanged({}, {second});
            (void)SendToUnitPanes(1124, 0, 1);
        } else {
            (void)ShowUnitMessage(Format("增加单位%s失败!", second.c_str()));
        }
        // The tables hold the second unit's cover: the first unit's own
        // data come back with it.
        SetCurrentUnitKey(key);
        (void)LoadUnitData();
    } else {
        SetCurrentUnitKey(key);
    }
    (void)SendToUnitPanes(1124, 0, 1);
    return 1;
}

// Renames the current unit if the cover's key was edited, saves the cover, then refreshes the tree
// only as far as the change requires. SaveCurrentUnit calls it only with a nonempty current key,
// which the rename needs as the old key.
int CQuorbinDoc::CheckCoverKeys()
{
    std::string key;
    if (!ReadCoverKey(key))
        return 0;
    bool keyChanged = false;
    // An unchanged key must skip this block: the existence test would find the unit itself and
    // refuse the save.
    if (key != m_strCurUnitKey) {
        if (m_pUnitManager->IsUnitExisted(key.c_str())) {
            (void)ShowUnitMessage(Format("关键字为%s的单位已经存在!", key.c_str()));
            return 0;
        }
        // Needs the old key, so the current key is replaced only after the manager has accepted
        // the change. On failure the document still points at the old unit.
        if (!m_pUnitManager->UpdateUnit(m_strCurUnitKey.c_str(), key.c_str())) {
            (void)ShowUnitMessage(Format("主键[%s]重复.", key.c_str()));
            return 0;
        }
        SetCurrentUnitKey(key);
        keyChanged = true;
    }
    // Taken after the rename, since the unit is now looked up by its new key, and before the save,
    // so that comparing with the values read afterwards shows what the saved cover changed.
    const std::string nameBefore = m_pUnitManager->GetUnitName(key.c_str());
    const std::string parentBefore = m_pUnitManager->GetParentUnit(key.c_str());
    // A cover that could not be written stays modified for the next save.
    const int coverSaved = SaveTable(0);
    const std::string name = m_pUnitManager->GetUnitName(key.c_str());
    const std::string parent = m_pUnitManager->GetParentUnit(key.c_str());
    const bool parentChanged = parent != parentBefore;
    if (!keyChanged && !parentChanged && name == nameBefore)
        return coverSaved;
    IUnitTreeBuilder* builder = GetUnitTreeBuilder();
    // A new key or parent can change the node's place, so the whole tree is reset. If only the
    // name differs, one node is relabelled and the tree is kept.
    if (keyChanged || parentChanged) {
        ResetUnitTree();
        (void)SendToUnitPanes(1128, 0, 0);
    } else {
        if (builder)
            builder->OnUnitNameChanged(key.c_str(), name.c_str());
        (void)SendToUnitPanes(1125, 0, 0);
    }
    return coverSaved;
}

// Adds the unit only while adding is on and the table is the cover. Any other table returns 1 with
// nothing added. The lock on switching tables set by OnAddUnit is lifted only after the unit has
// been added, so a refused cover keeps the user on it.
int CQuorbinDoc::SaveNewUnit(CTable* table)
{
    if (!m_bAddingUnit)
        return 0;
    if (!table || !table->IsFaceTable())
        return 1;
    if (!AddNewUnitFromCover())
        return 0;
    if (m_pHost) {
        m_pHost->SetTableSwitchAllowed(1, "");
        m_pHost->SelectInputTable(GetCoverTable());
    }
    return 1;
}

void CQuorbinDoc::OnSaveUnitData()
{
    // The status bar says what a save did: nothing else shows it.
    const auto status = [this](const char* text) {
        if (m_pHost != nullptr)
            m_pHost->SetStatusPaneText(0, text);
    };
    // In mode 0 the command saves the task document itself, and unit data is not touched.
    if (m_nMode == 0) {
        if (OnSaveDocument(GetPathName()))
            status("任务已保存");
        return;
    }
    // An empty key normally means there is nothing to save, but OnAddUnit also leaves the key
    // empty, so the adding flag has to let that case through.
    if (!IsAnyTableModified() || (m_strCurUnitKey.empty() && !m_bAddingUnit)) {
        status("数据没有修改");
        return;
    }
    // A unit being added says itself why its cover was refused.
    const bool adding = m_bAddingUnit != 0;
    // The adding flag was copied before this call so that the test below judges the state in which
    // the save began, even if the call changes the flag.
    const bool saved = SaveUnitData();
    if (!saved && !adding)
        (void)MessageBox("保存数据失败!", {}, MB_OK | MB_ICONERROR);
    if (saved)
        status("数据已保存");
    UpdateAllViews(nullptr, 3);
}

// Tells the caller whether it may go on. The option bNeedSaveModifiedWhenShiftItem saves without
// asking; otherwise Cancel stops the caller, and No lets it go on with the edits unsaved.
bool CQuorbinDoc::SaveBeforeLeaving(const char* failedQuestion, unsigned failedType)
{
    bool save = m_options.bNeedSaveModifiedWhenShiftItem != 0;
    if (!save) {
        const int answer = MessageBox("数据已经修改.需要保存吗?\n", {}, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        save = answer == IDYES;
    }
    // Evaluated left to right: the last question appears only after a save was tried and returned
    // 0. failedType must therefore offer a Yes button, the only answer that continues.
    return !save || SaveCurrentUnit() || MessageBox(failedQuestion, {}, failedType) == IDYES;
}

// Prepares an empty cover for typing; no unit is created yet. That happens in AddNewUnitFromCover
// once the cover is saved.
void CQuorbinDoc::OnAddUnit()
{
    if (IsAnyTableModified() &&
        !SaveBeforeLeaving(" 当前单位封面表据没有通过审核,不能保存。\n\n 真的要增加新单位吗?",
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2))
        return;
    CTable* cover = GetCoverTable();
    m_bAddingUnit = 1;
    UpdateAllViews(nullptr, 1135);
    if (m_pHost)
        m_pHost->SelectInputTable(cover);
    m_pCurTable = cover;
    // Emptied before the tables are cleared, so the blank tables are not taken for the data of the
    // unit just left: SaveCurrentUnit does nothing without a key.
    SetCurrentUnitKey("");
    ClearAllTables();
    // Marked after the clearing, which resets the flag: the new cover is
    // there to be saved.
    if (cover)
        cover->SetTableDataModified(true);
    UpdateAllViews(nullptr, 3);
    if (m_pHost)
        m_pHost->SetTableSwitchAllowed(0, " 封面数据通过审核并存盘后才能录入其他表. \n\n 继续编辑封面数据吗?");
    (void)SendToUnitPanes(1134, 0, 0);
    UpdateAllViews(nullptr, 4);
}

void CQuorbinDoc::RefreshNewUnitState()
{
    if (!m_bAddingUnit)
        return;
    if (m_pHost)
        m_pHost->SetTableSwitchAllowed(1, "");
    (void)SendToUnitPanes(1127, 0, 0);
    UpdateAllViews(nullptr, 1);
}

int CQuorbinDoc::DeleteCurrentUnit()
{
    if (m_strCurUnitKey.empty()) {
        (void)ShowUnitMessage("请选中单位后再删除.");
        return 0;
    }
    if (MessageBox(Format("您确定要删除代码为\"%s\"的单位吗?", m_strCurUnitKey.c_str()), {},
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
        return 0;
    DeleteUnits({m_strCurUnitKey});
    (void)SendToUnitPanes(1124, 0, 1);
    return 1;
}

void CQuorbinDoc::OnDeleteUnit()
{
    if (m_nMode == 1)
        (void)DeleteCurrentUnit();
}

// Only keys whose record was really deleted are reported to the tree, so a unit that could not be
// deleted keeps its node.
void CQuorbinDoc::DeleteUnits(const std::vector<std::string>& keys)
{
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.HideCancelBtn();
    progress.SetRange(0, static_cast<int>(keys.size()));
    progress.SetStep(1);
    progress.SetStatus("正在删除单位数据... ");
    std::list<std::string> deleted;
    bool currentDeleted = false;
    for (const std::string& key : keys) {
        if (DeleteUnitRecord(key)) {
            deleted.push_back(key);
            currentDeleted = currentDeleted || key == m_strCurUnitKey;
        }
        (void)progress.StepIt();
    }
    (void)progress.DestroyWindow();
    if (IUnitTreeBuilder* builder = GetUnitTreeBuilder())
        builder->OnUnitChanged(deleted, {});
    // The tables showed a unit that is gone: a later save would bring its
    // records back without a cover record.
    if (currentDeleted) {
        SetCurrentUnitKey("");
        ClearAllTables();
        UpdateAllViews(nullptr, 3);
    }
}

// Returns 1 when the current unit may be left and 0 when the user has to stay. An existing unit is
// judged by all its tables, a unit being added by its cover alone.
int CQuorbinDoc::SaveModifiedUnit()
{
    if (m_strCurUnitKey.empty() && !m_bAddingUnit)
        return 1;
    if (!m_bAddingUnit) {
        if (!IsAnyTableModified())
            return 1;
        if (!m_options.bNeedSaveModifiedWhenShiftItem) {
            const int answer = MessageBox(kSaveQuestion, {}, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return 0;
            if (answer == IDNO)
                return 1;
        }
        if (!SaveCurrentUnit())
            return MessageBox("\n 当前单位数据没有通过审核, 不能保存. \n\n 继续切换单位吗?", {},
                              MB_YESNO | MB_ICONQUESTION) == IDYES
                       ? 1
                       : 0;
        return 1;
    }
    CTable* cover = GetCoverTable();
    if (!cover || !cover->GetTableDataModified())
        return 1;
    const int answer = MessageBox(kSaveQuestion, {}, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return 0;
    if (answer == IDNO)
        return 1;
    // Yes saves the new cover but still answers 0, because OnSaveUnitData returns no result to
    // decide by. The user stays on the unit in either case.
    OnSaveUnitData();
    return 0;
}

void CQuorbinDoc::NotifyUnitPanesReset()
{
    (void)SendToUnitPanes(1129, 0, 1);
}

// Clearing needs an existing unit as the current one, so it is refused while a unit is being
// added, when no unit is chosen, in browse status and in mode 3.
bool CQuorbinDoc::CanClearTableData() const
{
    return !m_options.bBrowseStatus && m_nMode != 3 && !m_bAddingUnit && !m_strCurUnitKey.empty();
}
