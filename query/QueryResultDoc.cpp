#include "query/QueryResultDoc.h"

#include <algorithm>

#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/CellModeGuard.h"
#include "query/QueryParam.h"
#include "query/QueryTemplateFormat.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/xml/XMLZelkorBook.h"

namespace Query {

CQueryResultDoc::CQueryResultDoc() : m_pModes(std::make_unique<CellModeGuard>(0, 0)) {}

namespace {

// The tables of `tables` that `kept` does not hold are freed.
void FreeTablesNotIn(const std::vector<CTable*>& tables, const std::vector<CTable*>& kept)
{
    for (CTable* table : tables)
        if (std::find(kept.begin(), kept.end(), table) == kept.end())
            delete table;
}

}  // namespace

CQueryResultDoc::~CQueryResultDoc()
{
    FreeTablesNotIn(m_tables, {});
    m_tables.clear();
}

void CQueryResultDoc::SetTables(const std::vector<CTable*>& tables)
{
    // The views let go of the old tables (they are told of the new ones)
    // before the old ones are freed: a grid still listens to the table it
    // shows. What a view did with the new list (it may take it over) stands.
    const std::vector<CTable*> old = m_tables;
    CQueryDoc::SetTables(tables);
    FreeTablesNotIn(old, tables);
}

bool CQueryResultDoc::Read(const char* path)
{
    const std::vector<CTable*> old = m_tables;
    if (!CQueryDoc::Read(path))
        return false;
    const std::vector<CTable*> read = m_tables;
    m_tables = old;
    ZelkorTable::DictionFactory* dictions = g_pQueryParam ? g_pQueryParam->GetDictFactory() : nullptr;
    for (CTable* table : read) {
        table->SetDesignMode(false);
        table->SetDictionFactory(dictions);
        table->SetShowHiddenRowCol(false);
    }
    // As a new list from a run: the views are told of the read tables
    // before the old ones are freed.
    SetTables(read);
    return true;
}

void CQueryResultDoc::OnFileOpen()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "table";
    request.filter = "查询结果 Files (*.table)|*.table|";
    std::string path;
    if (!::GetFileName(request, path))
        return;
    if (!Read(path.c_str())) {
        MessageBox(Format("读取文件%s失败!\n%s", path.c_str(), GetLastError().c_str()), "", MB_ICONSTOP);
        return;
    }
}

bool CQueryResultDoc::OnFileSave()
{
    if (!m_strFileName.empty())
        return WriteResult(m_strFileName);
    return OnFileSaveAs();
}

bool CQueryResultDoc::OnFileSaveAs()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "table";
    request.filter = "查询模板 Files (*.table)|*.table|";
    const std::string taskPath = g_pQueryParam ? g_pQueryParam->GetTaskPath() : std::string();
    request.initialDir = QueryTemplateFormat::ResultFolder(taskPath);
    std::string path;
    if (!::GetFileName(request, path))
        return false;
    if (!WriteResult(path))
        return false;
    m_strFileName = path;
    return true;
}

bool CQueryResultDoc::WriteResult(const std::string& path)
{
    CWaitCursor wait;
    Properties noParameters;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(m_tables, &noParameters, nullptr, nullptr);
    if (path.empty() || !writer.WriteXML(path.c_str())) {
        MessageBox(SaveFailedMessage(path), "", MB_ICONSTOP);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

}  // namespace Query
