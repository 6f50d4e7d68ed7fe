// The query document's file commands: a table book read as the result
// tables, the result tables written as a book, the current table saved in
// a format the user chooses.

#include <memory>
#include <sstream>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/commonlib/grid/TableToSave.h"
#include "asset/query/QueryDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"

namespace Kestrune {

namespace {

const char* const kSaveAsFilter =
    "Excel 文件(*.xlsx)|*.xlsx|文本文件(制表符分割)(*.txt)|*.txt|CSV (逗号分割)(*.csv)|*.csv||";

FileDialogRequest QueryBookDialog(bool open, const std::string& name)
{
    FileDialogRequest request;
    request.open = open;
    request.defaultExt = "xml";
    request.fileName = name;
    request.filter = "XML文件(*.xml)|*.xml|所有文件(*.*)|*.*||";
    return request;
}

}  // namespace

void CQueryDoc::OnFileOpenXml()
{
    std::string path;
    if (!GetFileName(QueryBookDialog(true, m_strCondTable), path))
        return;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    // A book that does not read leaves the document as it was.
    if (!helper.parse(path.c_str())) {
        MessageBox(Format("读取文件%s失败!\n%s", path.c_str(), helper.getLastError().c_str()), {},
                   MB_OK | MB_ICONERROR);
        return;
    }
    const std::vector<CTable*> tables = root->GetTables();
    m_nCurrent = -1;
    UpdateAllViews(1);
    ClearResults();
    m_vecTemplates.clear();
    m_strCondition.clear();
    m_strCondTable.clear();
    for (CTable* table : tables)
        m_vecResults.emplace_back(table);
    SetTitleFromPath(path);
    // The suite is the book's alone: a book without one leaves none.
    m_script = CTaskScript();
    root->GetScript(&m_script);
    if (!tables.empty()) {
        std::vector<CTable*> results = tables;
        ScriptEngineHelper scripts(&m_factory);
        scripts.Init(results, m_script);
        scripts.RunAllCalcScripts();
        m_nCurrent = 0;
    }
    UpdateAllViews(2);
    UpdateAllViews(1);
}

void CQueryDoc::OnFileSaveXml()
{
    // Slots not run hold no table; the book gets the tables there are.
    std::vector<CTable*> tables = FilledResults();
    if (tables.empty())
        return;
    std::string path;
    if (!GetFileName(QueryBookDialog(false, m_strCondTable), path))
        return;
    // Written whole beside the target and renamed over it: a file that
    // cannot be written keeps what it held, and the user is told so.
    Tessilon::TableToSave saver;
    if (saver.SaveXMLFile(path, tables, nullptr, nullptr, &m_script))
        SetTitleFromPath(path);
}

void CQueryDoc::OnFileSaveAs()
{
    CTable* current = GetCurrentTableSlot();
    if (!current)
        return;
    // Only tables go to the writers: the current one keeps its place among
    // the slots that hold one.
    std::vector<CTable*> tables = FilledResults();
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xlsx";
    request.filter = kSaveAsFilter;
    std::string path;
    if (!GetFileName(request, path))
        return;
    // The writer by the extension as typed, as the save of the result
    // windows chooses it; the document is titled only by a book it wrote.
    const std::size_t dot = path.find_last_of("./");
    const std::string extension = dot != std::string::npos && path[dot] == '.' ? path.substr(dot + 1) : "";
    Tessilon::TableToSave saver;
    if (extension == "xlsx" || extension == "xls")
        (void)saver.SaveExcel(path, tables);
    else if (extension == "txt" || extension == "csv")
        (void)saver.SaveText(path, current, extension == "txt" ? '\t' : ',');
    else if (saver.SaveXMLFile(path, tables, nullptr, nullptr, nullptr))
        SetTitleFromPath(path);
}

}  // namespace Kestrune
