/*
 * Holds a query template: its tables, their scripts, the properties and the chosen units.
 * ReadBookFile replaces the design from one XML file and WriteBookFile writes it out, while the
 * constructor ties command numbers to the methods. The formula and condition of a table are found
 * by the ID of the current table, so a change or removal of an ID has to be carried into the
 * script as well. After tables are added, edited or deleted the views are told, and m_nCurTable is
 * either an index into m_tables or -1.
 */
#include "client/analysis/results/DesignQueryDoc.h"

#include <memory>

#include "client/analysis/results/CreateQueryOption.h"
#include "client/analysis/results/QueryTableInfo.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "query/ReportCellRenderer.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace Quarne {

namespace {

// Puts commas between the keys: {"01", "02"} gives "01,02", and an empty list gives an empty
// string.
std::string JoinUnitKeys(const std::vector<std::string>& keys)
{
    std::string joined;
    for (std::size_t i = 0; i < keys.size(); ++i)
        joined += (i ? "," : "") + keys[i];
    return joined;
}

}  // namespace

// Builds a second script without the table's entries and assigns it over the first. Whatever is
// not copied here is lost, so a new part of CTaskScript needs its line here too. The texts under
// the empty key are copied on their own, as they belong to no single table.
void EraseTableScripts(CTaskScript& script, const std::string& tableId)
{
    const std::string key = CTaskScript::TableKey(tableId.c_str());
    CTaskScript kept;
    kept.setName(script.getName().c_str());
    kept.setTimeModified(script.getTimeModified());
    kept.setCommonScript(script.getCommonScript().c_str());
    kept.setCalcScript("", script.getCalcScript("").c_str());
    kept.setAuditScript("", script.getAuditScript("").c_str());
    kept.setCalcSequence(script.getCalcSequence());
    for (const auto& [table, text] : script.getCalcScripts())
        if (table != key)
            kept.setCalcScript(table.c_str(), text.c_str());
    for (const auto& [table, text] : script.getAuditScripts())
        if (table != key)
            kept.setAuditScript(table.c_str(), text.c_str());
    script = kept;
}

CDesignQueryDoc::CDesignQueryDoc(CQuorbinDoc* task) : m_pTask(task)
{
    ResetUnitsToAll();
    // Shared by delete and run, which both need a current table and are disabled without one.
    const auto hasTable = [this](CommandState& state) { state.Enable(GetCurrentTable() != nullptr); };
    AddCommand(40481, [this] { (void)OnSave(); });
    AddCommand(57603, [this] { (void)OnSave(); });
    AddCommand(40491, [this] { (void)SaveTemplateAs(); });
    AddCommand(40485, [this] { OnOpen(); });
    AddCommand(40493, [this] { OnNewTemplate(); });
    AddCommand(40484, [this] { NewQueryTable(); });
    AddCommand(40478, [this] { NewQueryTableByWizard(); });
    AddCommand(40495, [this] { DeleteCurrentTable(); });
    AddUpdate(40495, hasTable);
    AddCommand(40517, [this] { OnSetCondition(); });
    AddCommand(1156, [this] { OnSelectUnits(); });
    AddCommand(40494, [this] { OnRunQuery(); });
    AddUpdate(40494, hasTable);
}

// The base deletes the tables, without telling views that may be gone.
CDesignQueryDoc::~CDesignQueryDoc() = default;

void CDesignQueryDoc::ResetUnitsToAll()
{
    m_units.clear();
    // Without a task or a tree builder the list of units stays empty.
    IUnitTreeBuilder* builder = m_pTask != nullptr ? m_pTask->GetUnitTreeBuilder() : nullptr;
    if (builder == nullptr)
        return;
    std::vector<ITreeNodeBuilder::Node*> nodes;
    builder->GetAllNodes(nodes);
    for (const ITreeNodeBuilder::Node* node : nodes)
        m_units.push_back(node->code);
}

std::string CDesignQueryDoc::GetTemplateFolder() const
{
    if (m_pTask == nullptr || m_pTask->GetPathName().empty())
        return {};
    // The closing slash is needed: AddToTemplateTree compares this text with a path cut just after
    // its last slash.
    return m_pTask->GetTaskDir() + "/查询/模板/";
}

void CDesignQueryDoc::PrepareDesignTable(CTable* table)
{
    table->SetCellRendererFactory(new ZelkorTable::ReportCellRendererFactory);
    table->SetDesignMode(true);
}

int CDesignQueryDoc::ReadBookFile(const std::string& path)
{
    // The file already loaded counts as read and is not touched, so edits in memory survive. A
    // caller that wants it read again has to clear m_strFilePath first, as OnRunQuery does.
    if (path == m_strFilePath)
        return 1;
    CWaitCursor wait;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    if (!helper.parse(path.c_str())) {
        // The design shown stays as it was.
        m_strLastError = helper.getLastError();
        return 0;
    }
    // Nothing of the old design is dropped until the parse has succeeded. This has to come before
    // the assignment, which overwrites the old table pointers, and before GetConfig, because it
    // empties the properties too.
    ClearTables();
    m_tables = root->GetTables();
    m_strFilePath = path;
    // Starts from an empty script, so no formula or condition of the previous template is left
    // under an ID that both use.
    m_script = CTaskScript();
    root->GetScript(&m_script);
    root->GetConfig(&m_properties);
    ResetUnitsToAll();
    // This document's flag only: the task's own edits are not saved here.
    SetModifiedFlag(false);
    // The first table becomes current; -1 stands for no table.
    m_nCurTable = m_tables.empty() ? -1 : 0;
    for (CTable* table : m_tables)
        PrepareDesignTable(table);
    UpdateAllViews(HINT_TABLES);
    return 1;
}

bool CDesignQueryDoc::ReadTemplate(const std::string& path, std::string& error)
{
    if (ReadBookFile(path))
        return true;
    error = m_strLastError;
    return false;
}

int CDesignQueryDoc::WriteBookFile(const std::string& path)
{
    CWaitCursor wait;
    // m_units is the list in use while the document is open; the property is brought up to date
    // only here, just before the write.
    m_properties.SetString("QueryUnit", JoinUnitKeys(m_units).c_str());
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(m_tables, &m_properties, nullptr, &m_script);
    if (path.empty() || !writer.WriteXML(path.c_str())) {
        m_strLastError = writer.GetLastError();
        return 0;
    }
    // Kept only after a successful write, so a failed save under another name leaves the document
    // with its former file and flags.
    m_strFilePath = path;
    SetModifiedFlag(false);
    SetTableDataModified(false);
    return 1;
}

void CDesignQueryDoc::ClearTables()
{
    CQueryDoc::ClearTables();
    m_properties.RemoveAll();
}

std::string CDesignQueryDoc::CurrentTableID()
{
    CTable* table = GetCurrentTable();
    return table != nullptr ? table->GetTableID() : std::string();
}

std::string CDesignQueryDoc::GetCommonQueryScript()
{
    return m_script.getCommonScript();
}

void CDesignQueryDoc::SetCommonQueryScript(const std::string& text)
{
    m_script.setCommonScript(text.c_str());
}

std::string CDesignQueryDoc::GetCommonCalcScript()
{
    return m_script.getCalcScript("");
}

void CDesignQueryDoc::SetCommonCalcScript(const std::string& text)
{
    m_script.setCalcScript("", text.c_str());
}

// A table without an ID has no entries: the empty key names the suite's
// cross-table texts.
std::string CDesignQueryDoc::GetTableCalcFormula()
{
    const std::string id = CurrentTableID();
    return id.empty() ? std::string() : m_script.getCalcScript(id.c_str());
}

void CDesignQueryDoc::SetTableCalcFormula(const std::string& text)
{
    const std::string id = CurrentTableID();
    if (!id.empty())
        m_script.setCalcScript(id.c_str(), text.c_str());
}

// The condition lives in the script's audit text under the table's ID, the formula in its calc
// text. Both are empty when there is no current table.
std::string CDesignQueryDoc::GetTableCondition()
{
    const std::string id = CurrentTableID();
    return id.empty() ? std::string() : m_script.getAuditScript(id.c_str());
}

void CDesignQueryDoc::SetTableCondition(const std::string& text)
{
    const std::string id = CurrentTableID();
    if (!id.empty())
        m_script.setAuditScript(id.c_str(), text.c_str());
}

std::string CDesignQueryDoc::GetCommonCondition()
{
    return " true ";
}

int CDesignQueryDoc::RunCreateQueryOption(CCreateQueryOption& dialog)
{
    return dialog.DoModal();
}

int CDesignQueryDoc::RunTableInfo(CQueryTableInfo& dialog)
{
    return dialog.DoModal();
}

void CDesignQueryDoc::NewQueryTable()
{
    CCreateQueryOption dialog;
    dialog.SetDocument(this);
    const int n = NextFreeTableNumber();
    dialog.m_strTableID = Format("Table%d", n);
    dialog.m_strTableName = Format("表%d", n);
    if (RunCreateQueryOption(dialog) == IDOK) {
        // A further table shares the style manager of the first one; only a design without tables
        // gets a new one.
        ZelkorTable::StyleManager* styles =
            m_tables.empty() ? new ZelkorTable::StyleManager() : m_tables.front()->GetStyleManager();
        auto* table = new CTable(styles, dialog.m_strTableID.c_str(), dialog.m_strTableName.c_str());
        table->OnNewTable(dialog.m_nRows, dialog.m_nCols, 2, 1);
        table->CreateRefTable();
        PrepareDesignTable(table);
        m_tables.push_back(table);
        m_nCurTable = static_cast<int>(m_tables.size()) - 1;
        UpdateAllViews(HINT_TABLES);
    }
    SetModifiedFlag(true);
}

void CDesignQueryDoc::DeleteCurrentTable()
{
    CTable* table = GetCurrentTable();
    if (table == nullptr)
        return;
    const int index = m_nCurTable;
    // The views are told of no current table while the question is open, as the table may be
    // deleted after it. The index is put back right after, since the code below counts from it and
    // a "no" must leave the selection as it was.
    m_nCurTable = -1;
    UpdateAllViews(HINT_CURRENT);
    m_nCurTable = index;
    const std::string question = Format("你是否真的要删除\"%s\"表吗?", table->GetTableName().c_str());
    if (MessageBox(question, "", MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        m_tables.erase(m_tables.begin() + index);
        EraseTableScripts(m_script, table->GetTableID());
        delete table;
        // The table before the deleted one becomes current: deleting index 2 selects 1. Deleting
        // index 0 gives -1, which is raised to 0 while tables remain and stays -1 when none is
        // left.
        m_nCurTable = index - 1;
        if (m_nCurTable < 0 && !m_tables.empty())
            m_nCurTable = 0;
        SetModifiedFlag(true);
    }
    UpdateAllViews(HINT_TABLES);
}

void CDesignQueryDoc::EditTableInfo()
{
    CTable* table = GetCurrentTable();
    if (table == nullptr)
        return;
    CQueryTableInfo dialog;
    dialog.SetDocument(this);
    dialog.m_strTableID = table->GetTableID();
    dialog.m_strTableName = table->GetTableName();
    if (RunTableInfo(dialog) == IDOK) {
        const std::string oldId = table->GetTableID();
        const std::string newId = dialog.m_strTableID;
        table->SetTableName(dialog.m_strTableName.c_str());
        // The table's own index is skipped, so its unchanged ID, or one that differs in letter
        // case alone, is no clash with itself.
        if (IsTableIDTaken(*this, newId, m_nCurTable)) {
            MessageBox("有相同的表ID，请重新填写!", "", MB_ICONERROR);
        } else if (newId != oldId) {
            // The formula and the condition go with the table.
            const std::string oldKey = CTaskScript::TableKey(oldId.c_str());
            const auto& calc = m_script.getCalcScripts();
            const auto& audit = m_script.getAuditScripts();
            const auto formula = calc.find(oldKey);
            const auto condition = audit.find(oldKey);
            const bool hasFormula = formula != calc.end(), hasCondition = condition != audit.end();
            // The texts are copied out now, because EraseTableScripts replaces the whole script
            // and the old entries are gone after it.
            const std::string formulaText = hasFormula ? formula->second : std::string();
            const std::string conditionText = hasCondition ? condition->second : std::string();
            if (!oldId.empty())
                EraseTableScripts(m_script, oldId);
            table->SetTableID(newId.c_str());
            // Stored after the erase, not before: "Table1" and "TABLE1" share one key, so with a
            // change of case alone a later erase would drop the texts just moved. An entry is made
            // only where the old ID had one.
            if (hasFormula)
                m_script.setCalcScript(newId.c_str(), formulaText.c_str());
            if (hasCondition)
                m_script.setAuditScript(newId.c_str(), conditionText.c_str());
        }
    }
    UpdateAllViews(HINT_TABLES);
    SetModifiedFlag(true);
}

}  // namespace Quarne
