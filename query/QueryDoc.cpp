/*
 * Holds the table pointers, the selected index, the script suite and the settings behind a query
 * window, and passes changes to the registered views as hints. SetTables and SwitchTable send
 * hints; SetSelTable and Read do not, so their callers have to refresh the views. Replacing the
 * list frees no table: a derived document that owns its tables does that itself.
 */
#include "query/QueryDoc.h"

#include <algorithm>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/CellModeGuard.h"
#include "query/QueryParam.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace Query {

int CQueryDoc::m_nQueryType = 1;

std::string SaveFailedMessage(const std::string& path)
{
    return Format("打开文件\"%s\"失败!不能进行保存操作!", path.c_str());
}

CQueryDoc::CQueryDoc() : m_pModes(std::make_unique<CellModeGuard>(0, -1)) {}

// Defaulted here because the header only declares CellModeGuard, and unique_ptr needs the full
// type to delete it.
CQueryDoc::~CQueryDoc() = default;

CTable* CQueryDoc::GetTable(int index) const
{
    // The range check also covers selection -1 (no tables) and selection 0 after reading a book
    // without tables: both give null.
    return index >= 0 && index < static_cast<int>(m_tables.size()) ? m_tables[index] : nullptr;
}

CTable* CQueryDoc::GetTable() const
{
    return GetTable(m_nSelTable);
}

void CQueryDoc::SetSelTable(int index)
{
    if (index >= 0 && index < static_cast<int>(m_tables.size()))
        m_nSelTable = index;
}

int CQueryDoc::GetSelTable() const
{
    return m_nSelTable;
}

void CQueryDoc::SetTables(const std::vector<CTable*>& tables)
{
    m_tables = tables;
    m_nSelTable = m_tables.empty() ? -1 : 0;
    ZelkorTable::DictionFactory* dictions = g_pQueryParam ? g_pQueryParam->GetDictFactory() : nullptr;
    for (CTable* table : m_tables)
        table->SetDictionFactory(dictions);
    // List, selection and dictionaries are in place before the first hint, as a view may ask for
    // them in OnUpdate.
    UpdateAllViews(HINT_TABLES);
    UpdateAllViews(HINT_SELECTION);
}

int CQueryDoc::GetTableCount() const
{
    return static_cast<int>(m_tables.size());
}

bool CQueryDoc::SwitchTable(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tables.size()))
        return false;
    if (index == m_nSelTable)
        return true;
    m_nSelTable = index;
    UpdateAllViews(HINT_SELECTION);
    return true;
}

bool CQueryDoc::Save(const char* path)
{
    if (m_tables.empty())
        return true;
    const std::string target = path ? path : "";
    CWaitCursor wait;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(m_tables, &m_config, nullptr, &m_script);
    if (target.empty() || !writer.WriteXML(target.c_str())) {
        MessageBox(SaveFailedMessage(target), "", MB_ICONSTOP);
        return false;
    }
    // Reached only after a successful write. The tables carry flags of their own, which
    // IsTableModified reads, so both kinds are reset.
    SetModifiedFlag(false);
    for (CTable* table : m_tables)
        table->SetTableDataModified(false);
    return true;
}

bool CQueryDoc::Read(const char* path)
{
    CWaitCursor wait;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    // The parse fills root, not the members, which is why a failure leaves the document's content
    // as it was.
    if (!helper.parse(path ? path : "")) {
        m_strLastError = helper.getLastError();
        return false;
    }
    m_tables = root->GetTables();
    m_script = CTaskScript();
    root->GetScript(&m_script);
    root->GetConfig(&m_config);
    m_nSelTable = 0;
    return true;
}

bool CQueryDoc::IsTableModified() const
{
    return std::any_of(m_tables.begin(), m_tables.end(), [](const CTable* t) { return t->GetTableDataModified(); });
}

void CQueryDoc::AddView(IQueryView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CQueryDoc::RemoveView(IQueryView* view)
{
    // Views are not owned, so one has to be removed before it is destroyed; an unknown one changes
    // nothing.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CQueryDoc::UpdateAllViews(int hint)
{
    // A view may leave while it is told; tell those registered at the start
    // that are still registered.
    const std::vector<IQueryView*> views = m_views;
    for (IQueryView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(hint);
}

}  // namespace Query
