// The template and group commands of the design document: new, save and
// delete template, new and delete group, rename a node.
#include "query/design/QueryDesignDoc.h"

#include <filesystem>
#include <list>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/IndicatorTable.h"
#include "query/QueryParam.h"
#include "query/QueryTemplateFormat.h"
#include "query/ReportCellRenderer.h"
#include "query/TaskLoading.h"
#include "query/TemplateName.h"
#include "query/design/QueryTemplateEntry.h"
#include "query/ui/QueryNameDialogs.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/ui/DefaultUnitTreeBuilder.h"
#include "report/ui/DlgUnitSelect.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace Query {

namespace {

namespace fs = std::filesystem;

// The kind a node's display name presets in the new-template dialog.
int PresetKind(const ITreeNodeBuilder::Node* node)
{
    if (!node)
        return -1;
    if (Text::EqualsNoCase(node->name, "分析表"))
        return QueryTemplateFormat::KIND_ANALYSIS;
    if (Text::EqualsNoCase(node->name, "纵向过录表"))
        return QueryTemplateFormat::KIND_VERTICAL;
    if (Text::EqualsNoCase(node->name, "横向过录表"))
        return QueryTemplateFormat::KIND_HORIZONTAL;
    // -1 means that the name presets nothing, which lets the caller fall back on the kind the
    // window was opened with.
    return -1;
}

bool TemplatePathExists(const std::string& path)
{
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    return fs::exists(path, ec);
}

// Copies of the task tables for the indicator dialog, which clears the data
// of what it is given; the loader's tables keep their unit.
struct ScalarTableCopies {
    explicit ScalarTableCopies(const std::vector<CTable*>& sources)
    {
        for (const CTable* source : sources) {
            // Each copy gets a style manager of its own instead of sharing the source's.
            auto* copy = new CTable(new ZelkorTable::StyleManager(), source->GetTableID().c_str(),
                                    source->GetTableName().c_str());
            copy->Copy(source);
            copy->SetTableModel(nullptr);
            tables.push_back(copy);
        }
    }
    // The copies are owned here, so the struct has to live as long as whatever uses its tables.
    ~ScalarTableCopies()
    {
        for (CTable* table : tables)
            delete table;
    }
    // A copied struct would delete the same tables twice.
    ScalarTableCopies(const ScalarTableCopies&) = delete;
    ScalarTableCopies& operator=(const ScalarTableCopies&) = delete;
    std::vector<CTable*> tables;
};

}  // namespace

bool CQueryDesignDoc::SelectScalars(STSCALARS& scalars)
{
    CQueryParam* env = g_pQueryParam;
    if (!env)
        return false;
    // Declared before the dialog and therefore destroyed after it, so the dialog never outlives
    // the tables it was given.
    ScalarTableCopies copies(env->GetTables());
    Report::CDlgSelectScalars dialog(m_pDialogParent);
    // The dialog gets the address of the caller's list. Callers pass a local one and drop it when
    // this returns false.
    dialog.Init(copies.tables, env->GetDictFactory(), &scalars);
    return dialog.DoModal() == IDOK;
}

bool CQueryDesignDoc::SelectUnits(std::set<std::string>& units)
{
    CQueryParam* env = g_pQueryParam;
    if (!env || !m_pTaskLoading || !env->GetUnitManager())
        return false;
    const std::vector<CTable*> tables = env->GetTables();
    if (tables.empty())
        return false;
    // A tree of its own, so that the dialog's ticks never touch a tree shown
    // elsewhere; the loader reads the units' data for the conditions.
    CDefaultUnitTreeBuilder builder(env->GetUnitManager(), "");
    Report::CDlgUnitSelect dialog(m_pDialogParent);
    const DfFhTaskInfo* info = env->GetTaskInfo();
    dialog.Init(info ? info->getPath() : std::string(), tables, &builder, env->GetDictFactory(), m_pTaskLoading.get(),
                m_pTaskLoading->GetScriptEngine(), env->GetUnitManager());
    // The dialog starts from the units passed in, and the caller's set is written only after OK.
    dialog.m_setSelUnits = units;
    if (dialog.DoModal() != IDOK)
        return false;
    units = dialog.m_setSelUnits;
    return true;
}

// Builds an unnamed table owned by the caller, who sets the ID and name. Without an environment it
// works on an empty list of task tables and sets no dictionary factory.
std::unique_ptr<CTable> CQueryDesignDoc::BuildTemplateTable(const STSCALARS& scalars, int kind, bool withTotal) const
{
    const std::vector<CTable*> tasks = g_pQueryParam ? g_pQueryParam->GetTables() : std::vector<CTable*>();
    std::unique_ptr<CTable> table;
    if (kind == QueryTemplateFormat::KIND_MULTIDIMENSIONAL) {
        // The multi-dimensional form takes no total line, so withTotal has no effect for this
        // kind.
        table = BuildIndicatorRowTable(scalars, tasks, nullptr);
        table->SetDesignMode(true);
    } else {
        // The fourth argument is false only for vertical templates; analysis tables are built with
        // the same value as horizontal ones.
        table = BuildIndicatorTable(scalars, tasks, withTotal, kind != QueryTemplateFormat::KIND_VERTICAL, nullptr);
    }
    table->SetDictionFactory(g_pQueryParam ? g_pQueryParam->GetDictFactory() : nullptr);
    table->SetCellRendererFactory(new ZelkorTable::ReportCellRendererFactory());
    return table;
}

// Runs in stages: ask for name and kind, save the template on display, choose the indicators,
// write the file, add the tree node, then store the entry and select it. The stages depend on this
// order, because m_config serves the old template up to the save and the new one afterwards.
void CQueryDesignDoc::OnNewTemplate()
{
    CQueryParam* env = g_pQueryParam;
    if (!env || env->GetTables().empty()) {
        MessageBox("基本表不能为空", "", MB_ICONSTOP);
        return;
    }
    Node* current = GetCurNode();
    CDlgInputNewQueryTemplate dialog(m_pDialogParent);
    int preset = PresetKind(current);
    // 横向过滤表查询 and 纵向过滤表查询 preset their kind; 查询分析 presets none.
    if (preset < 0 && (m_nEntryKind == QueryTemplateFormat::KIND_HORIZONTAL ||
                       m_nEntryKind == QueryTemplateFormat::KIND_VERTICAL))
        preset = m_nEntryKind;
    std::string folder = env->GetRootDir();
    // A new template lands beside the current template or inside the current group; without a
    // current node it goes to the root directory.
    if (current)
        folder = CDirectoryTreeBuilder::IsTemplate(current) ? current->properties.GetString("rootpath", "")
                                                            : current->properties.GetString("path", "");
    // The file name is appended directly, so "a/b" has to become "a/b/" first. An empty folder
    // stays empty, which leaves a relative name.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string file;
    for (;;) {
        // The kind chosen before a refused name stays open to change.
        dialog.m_nKind = preset;
        if (dialog.DoModal() != IDOK)
            return;
        file = folder + dialog.m_strTemplateName + QueryTemplateFormat::TEMPLATE_EXT;
        if (!TemplatePathExists(file))
            break;
        MessageBox("该模板已存在，请重新输入", "", MB_ICONSTOP);
    }
    // Has to come before m_config is cleared, because the save writes the document's settings into
    // the old template's file.
    SaveIfModified();

    const int kind = dialog.m_nKind;
    // A cancelled indicator dialog leaves the shown template as it was.
    const Properties kept = m_config;
    m_config.RemoveAll();
    // The kind is the only setting a new template starts with, and the file written below gets it
    // from here.
    m_config.SetInt(QueryTemplateFormat::KEY_QUERY_KIND, kind);
    STSCALARS scalars;
    if (!SelectScalars(scalars)) {
        m_config = kept;
        return;
    }
    std::unique_ptr<CTable> table = BuildTemplateTable(scalars, kind, false);
    table->SetTableID(dialog.m_strQueryTableID.c_str());
    table->SetTableName(dialog.m_strQueryTableName.c_str());
    // A file that could not be written leaves the template in memory; its
    // next save writes it.
    (void)WriteTemplateFile(file.c_str(), {table.get()}, &m_config, nullptr, nullptr);

    Node* node = m_pTree ? m_pTree->NewTemplateNode(dialog.m_strTemplateName.c_str(),
                                                    current ? current->code.c_str() : "")
                         : nullptr;
    // Without a node the old settings come back, and the new table is freed by its unique_ptr.
    if (!node) {
        m_config = kept;
        return;
    }
    auto entry = std::make_unique<CQueryTemplateEntry>();
    // Ownership moves from the unique_ptr to the entry, so the table must not be reached through
    // the unique_ptr any more.
    entry->tables.push_back(table.release());
    m_config.CopyTo(&entry->settings);
    // Stored before the node is selected, so that the table is already in memory under the node's
    // key when the selection happens.
    m_mapEntries[node->code] = std::move(entry);
    m_pTree->SetCurrentNode(node);
    UpdateAllViews(HINT_TREE);
    // Without a folder view nothing selected the new node.
    if (m_strCurKey != node->code)
        SelectTemplate(node);

    // Selecting the node may have exchanged m_config, so the kind is set again before the settings
    // are copied into the entry.
    m_config.SetInt(QueryTemplateFormat::KEY_QUERY_KIND, kind);
    CountSerialAndTotal();
    // The table was built without a total line, so the index is -1 whatever the count above made
    // of it.
    m_nTotalIndex = -1;
    // The local pointer was moved into the map, so the entry is looked up again by its key.
    if (CQueryTemplateEntry* made = GetEntry(node->code)) {
        made->settings.RemoveAll();
        m_config.CopyTo(&made->settings);
    }
    ShowSerialCount();
}

void CQueryDesignDoc::SelectFirstAfterDelete(const std::string& parentKey)
{
    Node* next = nullptr;
    if (m_pTree) {
        // An empty parent key marks a node without a parent, and the search goes straight to the
        // root nodes. An emptied group does the same, since it has no first child to offer.
        if (Node* parent = parentKey.empty() ? nullptr : m_pTree->GetNode(parentKey.c_str())) {
            if (!parent->children.empty())
                next = parent->children.front();
        }
        if (!next) {
            std::list<Node*> roots;
            m_pTree->GetRootNodes(roots);
            if (!roots.empty())
                next = roots.front();
        }
    }
    // With no node left in the tree, next is null and there is no current node.
    MakeCurrent(next);
    UpdateAllViews(HINT_TREE);
}

void CQueryDesignDoc::OnDeleteTemplate()
{
    Node* node = GetCurNode();
    if (!node || MessageBox("请问您确定删除所选择的模板", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Both keys are copied because the node may be freed by DeleteNode; after that call the
    // pointer is only compared, never followed.
    const std::string key = node->code;
    const std::string parentKey = node->parentCode;
    m_pTree->DeleteNode(key.c_str());
    if (m_pTree->GetNode(key.c_str()) == node)
        return;  // refused: the message is shown, nothing else changes
    // The shown list holds the same pointers as the entry, so it is emptied and the views are told
    // before the entry is erased.
    m_tables.clear();
    m_nSelTable = -1;
    m_strShownKey.clear();
    m_strCurKey.clear();
    m_nSerialCount = 0;
    m_nTotalIndex = -1;
    UpdateAllViews(HINT_SELECTION);
    m_mapEntries.erase(key);
    // Nothing of the deleted template is left to save, so the change of node that follows must not
    // find the document modified.
    SetModifiedFlag(false);
    SelectFirstAfterDelete(parentKey);
}

void CQueryDesignDoc::OnNewGroup()
{
    CQueryParam* env = g_pQueryParam;
    // The tree's root folder comes first, then the environment's; with neither, the group name
    // becomes a relative path.
    const std::string root = m_pTree ? m_pTree->GetRootFolder() : (env ? env->GetRootDir() : std::string());
    CDlgInputName dialog(m_pDialogParent);
    dialog.m_strName = QueryTemplateFormat::NewGroupName(root);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string folder = root + dialog.m_strName;
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        MessageBox("该组已经存在", "", MB_ICONSTOP);
        return;
    }
    // Returns false both for a folder that appeared since the test above and for a failed
    // creation; either way no node is made.
    if (!fs::create_directory(folder, ec)) {
        MessageBox("该组已经存在", "", MB_ICONSTOP);
        return;
    }
    Node* node = m_pTree ? m_pTree->NewGroupNode(dialog.m_strName.c_str(), "") : nullptr;
    if (!node)
        return;
    MakeCurrent(node);
    SetModifiedFlag(true);
    UpdateAllViews(HINT_TREE);
}

void CQueryDesignDoc::OnDeleteGroup()
{
    Node* node = GetCurNode();
    if (!node ||
        MessageBox("请问您确定删除所选择的组以及组所包含的模板", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Copied for the same reason as in OnDeleteTemplate: the node may not survive the call.
    const std::string key = node->code;
    const std::string parentKey = node->parentCode;
    m_pTree->DeleteNode(key.c_str());
    if (m_pTree->GetNode(key.c_str()) == node)
        return;
    SetModifiedFlag(false);
    // The shown template may have gone with the group.
    ForgetShownWhenGone();
    SelectFirstAfterDelete(parentKey);
}

void CQueryDesignDoc::OnRenameNode()
{
    Node* node = GetCurNode();
    if (!node)
        return;
    CDlgChangeName dialog(m_pDialogParent);
    dialog.m_strOldName = node->name;
    dialog.m_strNewName = node->name;
    if (dialog.DoModal() != IDOK)
        return;
    // The comparison ignores case, so a name differing only in its letters' case is not passed on
    // to the tree.
    if (!Text::EqualsNoCase(dialog.m_strNewName, node->name))
        m_pTree->RenameNode(node->code.c_str(), dialog.m_strNewName.c_str());
    UpdateAllViews(HINT_TREE);
}

}  // namespace Query
