/*
 * Edits the query templates of one task: a loader of its own opens the task, a tree is built over
 * the loader's template root, and each template read is kept as an entry with its tables, script
 * and settings, so showing it again needs no second read. Two keys steer this. m_strCurKey names
 * the current tree node, m_strShownKey the template that m_tables, m_script and m_config belong
 * to, and they differ while a group is current. Selecting a node therefore saves the shown
 * template first and only then swaps that state.
 */
#include "query/design/QueryDesignDoc.h"

#include <filesystem>

#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/CellModeGuard.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/QueryParam.h"
#include "query/QueryTemplateFormat.h"
#include "query/ReportCellRenderer.h"
#include "query/TaskLoading.h"
#include "query/design/DesignCommandBars.h"
#include "query/design/QueryTemplateEntry.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace Query {

namespace {

// "读取文件%s失败!\n%s": a template book that does not read.
void ShowDesignReadFailure(const std::string& path, const std::string& error)
{
    MessageBox(Format("读取文件%s失败!\n%s", path.c_str(), error.c_str()), "", MB_ICONSTOP);
}

}  // namespace

CQueryDesignDoc::CQueryDesignDoc()
    : m_nEntryKind(m_nQueryType), m_pDrawMode(std::make_unique<CellModeGuard>(CCell::m_nDispContent, 2))
{
    AddDesignCommands();
}

CQueryDesignDoc::~CQueryDesignDoc()
{
    // Closing may save the shown template, which needs the tree and the entries, so it comes
    // before either is freed.
    if (m_bOpen)
        OnCloseDocument();
    ClearTemplates();
    // By now the environment may describe another document's tree, which must stay; only this
    // document's own is withdrawn, before it is freed.
    if (Query::GetTemplateTree() == m_pTree.get())
        DescribeTemplateTree(nullptr);
    // The loader clears what the environment holds of its objects.
    m_pTaskLoading.reset();
    m_pTree.reset();
}

void CQueryDesignDoc::AddDesignCommands()
{
    const auto always = [](CommandState& state) { state.Enable(true); };
    const auto onTemplate = [this](CommandState& state) { state.Enable(IsCurTemplate()); };
    // The returned lambda copies "above", since the parameter is gone by the time an update runs
    // it. It reads the table and kind anew at each update: editable(1) enables only for a writable
    // table of a kind greater than 1.
    const auto editable = [this](int above) {
        return [this, above](CommandState& state) {
            const CTable* table = GetTable();
            state.Enable(table && !table->IsReadOnly() && GetKind() > above);
        };
    };

    AddCommand(40493, [this] { OnNewTemplate(); });
    AddUpdate(40493, always);
    AddCommand(40481, [this] { OnSaveTemplate(); });
    AddUpdate(40481, [this](CommandState& state) { state.Enable(IsTableModified() || IsModified()); });
    AddCommand(40507, [this] { OnDeleteTemplate(); });
    AddUpdate(40507, onTemplate);
    AddCommand(32806, [this] { OnNewGroup(); });
    AddCommand(32807, [this] { OnDeleteGroup(); });
    AddCommand(32808, [this] { OnRenameNode(); });
    AddCommand(40494, [this] { OnQuery(); });
    AddUpdate(40494, [this](CommandState& state) { state.Enable(GetTable() != nullptr && IsCurTemplate()); });
    // Taken here so that they do nothing unless a view handles them first;
    // then they are greyed, as a command that does nothing.
    for (unsigned id : {40486u, 40487u, 32791u, 32794u}) {
        AddCommand(id, [] {});
        AddUpdate(id, [](CommandState& state) { state.Enable(false); });
    }

    AddCommand(40478, [this] { OnNewTableByWizard(); });
    AddUpdate(40478, onTemplate);
    AddCommand(32792, [this] { OnReselectIndicators(); });
    AddCommand(32793, [this] { OnMoneyTransfer(); });
    AddUpdate(32793, onTemplate);
    AddCommand(32800, [this] { OnTotalLine(); });
    AddUpdate(32800, [this](CommandState& state) {
        const CTable* table = GetTable();
        state.Enable(table && !table->IsReadOnly() && GetKind() != QueryTemplateFormat::KIND_ANALYSIS);
        // The index is -1 without a total line, and 0 is a valid line, hence the comparison with
        // 0.
        state.SetCheck(m_nTotalIndex >= 0);
    });
    AddCommand(40490, [this] { OnRenameQueryTable(); });
    AddUpdate(40490, onTemplate);
    AddCommand(40489, [this] { OnDeleteTable(); });
    AddUpdate(40489, onTemplate);
    AddCommand(32809, [this] { OnQueryConditions(); });
    AddUpdate(32809, onTemplate);
    AddCommand(1156, [this] { OnQueryUnits(); });
    AddCommand(32810, [this] { OnQueryPeriod(); });
    AddCommand(32816, [this] { OnSerialCount(); });
    AddUpdate(32816, editable(1));
    // The views insert and delete the lines; a multi-dimensional table has
    // exactly one row.
    for (unsigned id : {33905u, 33907u})
        AddUpdate(id, [this](CommandState& state) {
            state.Enable(GetKind() != QueryTemplateFormat::KIND_MULTIDIMENSIONAL);
        });
}

bool CQueryDesignDoc::OnOpenDocument(const char* taskPath, const char* dbName)
{
    CQueryParam* env = g_pQueryParam;
    // A null or empty argument falls back on the environment's value; without an environment the
    // path stays empty and fails the check below.
    m_strTaskPath = taskPath && *taskPath ? taskPath : (env ? env->GetTaskPath() : std::string());
    m_strDBName = dbName && *dbName ? dbName : (env ? env->GetDBName() : std::string());
    std::error_code ec;
    // Checked before anything is cleared, so a missing task file leaves the templates already
    // loaded in place.
    if (m_strTaskPath.empty() || !std::filesystem::is_regular_file(Path::Resolve(m_strTaskPath), ec))
        return false;
    ClearTemplates();
    m_strCurKey.clear();
    if (env) {
        env->SetTaskPath(m_strTaskPath.c_str());
        env->SetDBName(m_strDBName.c_str());
    }
    // The assignment frees any earlier loader, which clears its objects from the environment; this
    // has to happen before LoadTask fills the environment again.
    m_pTaskLoading = std::make_unique<CTaskLoading>();
    if (!m_pTaskLoading->LoadTask(m_strTaskPath.c_str(), m_strDBName.c_str()))
        return false;
    (void)m_pTaskLoading->OpenDatabase();
    // The tree is built even if the database did not open, as for a task without a period: it
    // needs only the template root that LoadTask made.
    m_pTree = std::make_unique<CDirectoryTreeBuilder>(m_pTaskLoading->GetRootDir().c_str());
    m_pTree->Build();
    DescribeTemplateTree(m_pTree.get());
    m_bOpen = true;
    return true;
}

void CQueryDesignDoc::OnCloseDocument()
{
    if (!m_bOpen)
        return;
    if (IsTableModified() || IsModified())
        (void)SaveShownTemplate();
    if (m_pTaskLoading)
        (void)m_pTaskLoading->CloseDatabase();
    // The views are notified after the list is emptied, so they find no tables. The entries, the
    // tree and the loader stay until the next open or the destructor.
    m_tables.clear();
    m_nSelTable = -1;
    m_strShownKey.clear();
    UpdateAllViews(HINT_TABLES);
    UpdateAllViews(HINT_SELECTION);
    m_bOpen = false;
}

// Design documents share one environment, so the path, the database name, the loader's objects and
// the tree are put back together; restoring only some would mix two tasks.
void CQueryDesignDoc::Activate()
{
    CQueryParam* env = g_pQueryParam;
    if (!m_pTaskLoading || !env)
        return;
    env->SetTaskPath(m_strTaskPath.c_str());
    env->SetDBName(m_strDBName.c_str());
    m_pTaskLoading->StoreInEnvironment();
    DescribeTemplateTree(m_pTree.get());
}

// Looks the node up by key on each call, so a node that has left the tree gives null instead of a
// stale pointer.
CQueryDesignDoc::Node* CQueryDesignDoc::GetCurNode() const
{
    return m_pTree && !m_strCurKey.empty() ? m_pTree->GetNode(m_strCurKey.c_str()) : nullptr;
}

bool CQueryDesignDoc::IsCurTemplate() const
{
    const Node* node = GetCurNode();
    return node && node->properties.GetBool("file", true);
}

CQueryTemplateEntry* CQueryDesignDoc::GetEntry(const std::string& key) const
{
    const auto it = m_mapEntries.find(key);
    return it == m_mapEntries.end() ? nullptr : it->second.get();
}

int CQueryDesignDoc::GetKind() const
{
    return QueryTemplateFormat::GetQueryKind(m_config, QueryTemplateFormat::KIND_ANALYSIS);
}

void CQueryDesignDoc::ClearTemplates()
{
    // The shown list holds the same table pointers as an entry, so it is emptied before the
    // entries go.
    m_tables.clear();
    m_nSelTable = -1;
    m_strShownKey.clear();
    m_mapEntries.clear();
}

bool CQueryDesignDoc::Read(const char* path)
{
    if (!CQueryDoc::Read(path))
        return false;
    // Only freshly read tables are set up here; tables shown again from an entry keep the mode and
    // factory they got when first read.
    for (CTable* table : m_tables) {
        table->SetDesignMode(true);
        table->SetCellRendererFactory(new ZelkorTable::ReportCellRendererFactory());
    }
    return true;
}

bool CQueryDesignDoc::SwitchTable(int index)
{
    if (!CQueryDoc::SwitchTable(index))
        return false;
    ShowSerialCount();
    return true;
}

void CQueryDesignDoc::ShowTables(const std::vector<CTable*>& tables, const std::string& key)
{
    // Set first, so that anything SetTables runs already sees the key of the new tables.
    m_strShownKey = key;
    SetTables(tables);
}

// Derives both values from the first table's lines: rows for a horizontal query, columns for a
// vertical one. The serial count is the number of empty lines, the total index the last line with
// RC_FLAG1. With five rows where 1 and 2 are empty and 4 is flagged, the count is 2 and the index
// 4. Other kinds, or no table, leave 0 and -1.
void CQueryDesignDoc::CountSerialAndTotal()
{
    m_nSerialCount = 0;
    m_nTotalIndex = -1;
    const CTable* first = GetTable(0);
    const int kind = QueryTemplateFormat::GetQueryKind(m_config, -1);
    if (!first || (kind != QueryTemplateFormat::KIND_HORIZONTAL && kind != QueryTemplateFormat::KIND_VERTICAL))
        return;
    const ZmRCArray& lines = kind == QueryTemplateFormat::KIND_HORIZONTAL ? first->GetRowArray() : first->GetColArray();
    for (int i = 0; i < lines.GetSize(); ++i) {
        if (lines.GetAt(i).IsEmpty())
            ++m_nSerialCount;
        if (lines.GetAt(i).GetAttribute(ZmRC::RC_FLAG1))
            m_nTotalIndex = i;
    }
}

void CQueryDesignDoc::SelectTemplate(Node* node)
{
    // Must come before the swap: the live tables, script and settings still belong to the shown
    // template and would otherwise be lost or saved under the wrong one.
    if (IsTableModified() || IsModified())
        (void)SaveShownTemplate();
    // Only nodes of this document's own tree are followed.
    if (!node || !m_pTree || m_pTree->GetNode(node->code.c_str()) != node)
        return;
    const bool isTemplate = CDirectoryTreeBuilder::IsTemplate(node);
    CQueryTemplateEntry* entry = GetEntry(node->code);
    if (entry) {
        m_script = entry->script;
        // Emptied first so that no setting of the previous template survives the copy.
        m_config.RemoveAll();
        entry->settings.CopyTo(&m_config);
    } else if (isTemplate) {
        const std::string path = node->properties.GetString("path", "");
        m_config.RemoveAll();
        if (Read(path.c_str())) {
            auto made = std::make_unique<CQueryTemplateEntry>();
            // Read has left its results in the document's live members; the entry takes them over
            // as the state to return to.
            made->tables = m_tables;
            made->script = m_script;
            m_config.CopyTo(&made->settings);
            // The raw pointer is taken before the move, which empties "made"; the entry itself
            // stays at its address.
            entry = made.get();
            m_mapEntries[node->code] = std::move(made);
        } else {
            // A damaged template is current with no tables and no entry.
            ShowDesignReadFailure(path, GetLastError());
            m_script = CTaskScript();
            ShowTables({}, node->code);
        }
    }
    // A group skips this block, so the last template's tables stay shown under their own key while
    // the group becomes current.
    if (isTemplate) {
        m_nSerialCount = 0;
        m_nTotalIndex = -1;
        if (entry)
            ShowTables(entry->tables, node->code);
        CountSerialAndTotal();
    }
    MakeCurrent(node);
    ShowSerialCount();
}

void CQueryDesignDoc::MakeCurrent(Node* node)
{
    m_strCurKey = node ? node->code : std::string();
    if (m_pTree)
        m_pTree->SetCurrentNode(node);
}

// Drops the shown tables once their node has left the tree, so that a later save cannot write to a
// template that is gone.
void CQueryDesignDoc::ForgetShownWhenGone()
{
    if (m_strShownKey.empty() || (m_pTree && m_pTree->GetNode(m_strShownKey.c_str())))
        return;
    // The views let go of the selected table while the list still holds it; the clearing below
    // comes after.
    ReleaseSelection();
    m_strShownKey.clear();
    m_tables.clear();
    m_nSelTable = -1;
    m_nSerialCount = 0;
    m_nTotalIndex = -1;
    UpdateAllViews(HINT_TABLES);
    UpdateAllViews(HINT_SELECTION);
}

// Saves by the shown key, not the current one, which may be a group. The live script and settings
// go into the entry first, then the book is written to the node's path. With nothing to save it
// clears the modified flag and returns true.
bool CQueryDesignDoc::SaveShownTemplate()
{
    ForgetShownWhenGone();
    Node* node = m_pTree && !m_strShownKey.empty() ? m_pTree->GetNode(m_strShownKey.c_str()) : nullptr;
    if (!node || !node->properties.GetBool("file", false)) {
        SetModifiedFlag(false);
        return true;
    }
    if (CQueryTemplateEntry* entry = GetEntry(m_strShownKey)) {
        entry->script = m_script;
        entry->settings.RemoveAll();
        m_config.CopyTo(&entry->settings);
    }
    const std::string path = node->properties.GetString("path", "");
    // A template that failed to read has no tables; leaving here keeps its file from being
    // overwritten with an empty book.
    if (m_tables.empty()) {
        SetModifiedFlag(false);
        return true;
    }
    return Save(path.c_str());
}

void CQueryDesignDoc::SaveIfModified()
{
    if (IsTableModified() || IsModified())
        (void)SaveShownTemplate();
}

void CQueryDesignDoc::OnSaveTemplate()
{
    (void)SaveShownTemplate();
}

CQueryTemplateEntry* CQueryDesignDoc::CurrentEntry(bool create)
{
    if (!IsCurTemplate())
        return nullptr;
    if (CQueryTemplateEntry* entry = GetEntry(m_strCurKey))
        return entry;
    // SelectTemplate makes no entry for a template that failed to read. With "create" such a
    // template gets one here, built from the live script, settings and tables.
    if (!create)
        return nullptr;
    auto made = std::make_unique<CQueryTemplateEntry>();
    made->script = m_script;
    m_config.CopyTo(&made->settings);
    made->tables = m_tables;
    CQueryTemplateEntry* entry = made.get();
    m_mapEntries[m_strCurKey] = std::move(made);
    m_strShownKey = m_strCurKey;
    return entry;
}

// Sets the index to -1 just long enough for the views to drop the selected table, then restores it
// without notifying them. The caller has to change the tables or the selection afterwards.
void CQueryDesignDoc::ReleaseSelection()
{
    const int selected = m_nSelTable;
    m_nSelTable = -1;
    UpdateAllViews(HINT_SELECTION);
    m_nSelTable = selected;
}

void CQueryDesignDoc::ShowSerialCount()
{
    const int kind = GetKind();
    const CTable* table = GetTable();
    // For other kinds, no table or a read-only one, the combo keeps the text it had.
    if ((kind != QueryTemplateFormat::KIND_HORIZONTAL && kind != QueryTemplateFormat::KIND_VERTICAL) || !table ||
        table->IsReadOnly())
        return;
    SetSerialComboText(g_pQueryParam ? g_pQueryParam->GetCommandBars() : nullptr, std::to_string(m_nSerialCount));
}

void CQueryDesignDoc::OnSerialCount()
{
    const std::optional<std::string> text =
        GetSerialComboText(g_pQueryParam ? g_pQueryParam->GetCommandBars() : nullptr);
    // Only a missing combo is passed over; an empty text still reaches SetSerialCount.
    if (text)
        SetSerialCount(*text);
}

void CQueryDesignDoc::SetPeriodCaption()
{
    CQueryParam* env = g_pQueryParam;
    if (env)
        SetPeriodButtonCaption(env->GetCommandBars(), env->GetCurTaskTime());
}

}  // namespace Query
