/*
 * Moves the task's settings between memory and their stores, and puts them into effect in the
 * data-entry window and the table code. The options proper live in m_options and are read from and
 * written to the option file, while the start mode, current database name and a few switches go to
 * config objects. A new set of options is stored first, then pushed into the drawing and
 * calculation switches, then into the input window and views. Failed writes are reported to the
 * user, and the state in memory is kept. The commands for the XML book and for style clean-up work
 * on the loaded tables instead.
 */
#include "client/document/QuorbinDoc.h"

#include "client/document/InputModesManager.h"
#include "client/document/TaskDocumentHost.h"

#include "common/config/Config.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/database/FhDBFDatabase.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

// A failed read only shows a message; the caller gets no result and carries on with what m_options
// then holds.
void CQuorbinDoc::LoadTaskOptions()
{
    const std::string path = GetOptionFileName();
    if (!TaskOptionFile::LoadTaskOptions(path, m_options))
        (void)MessageBox(Format("读取文件%s失败!", path.c_str()), {}, MB_OK | MB_ICONERROR);
}

bool CQuorbinDoc::SaveTaskOptions()
{
    const std::string path = GetOptionFileName();
    if (TaskOptionFile::SaveTaskOptions(path, m_options))
        return true;
    ReportSaveFailure(path);
    return false;
}

// Passes only the flag, not m_options, so option changes held in memory are not handed over for
// writing here.
bool CQuorbinDoc::WriteCloseFlag(bool closed)
{
    const std::string path = GetOptionFileName();
    if (TaskOptionFile::WriteCloseFlag(path, closed))
        return true;
    ReportSaveFailure(path);
    return false;
}

// Without a temporary config m_nMode keeps its value; a config without the key gives mode 0.
void CQuorbinDoc::LoadStartMode()
{
    if (m_pTempConfig)
        m_nMode = m_pTempConfig->GetInt("task.startMode", 0);
}

// Having no temporary config counts as success, since there is nothing to store. With no current
// database an empty name is written, which replaces the earlier one.
bool CQuorbinDoc::SaveStartSettings()
{
    if (!m_pTempConfig)
        return true;
    m_pTempConfig->SetInt("task.startMode", m_nMode);
    m_pTempConfig->SetString("task.curdb", m_pCurDatabase ? m_pCurDatabase->GetDBName().c_str() : "");
    if (m_pTempConfig->Save())
        return true;
    ReportSaveFailure(m_pTempConfig->GetFileName());
    return false;
}

// hzEditable is stored inverted, as bHzReadOnly. The result of saving is ignored, so the new
// options take effect in this session even when the file could not be written.
void CQuorbinDoc::TakeTaskOptions(const TaskOptions& options, int hzEditable, bool calcWhenTableSelected)
{
    const int browse = m_options.bBrowseStatus;
    m_options = options;
    m_options.bBrowseStatus = browse;  // shown, never taken back
    m_options.bHzReadOnly = hzEditable ? 0 : 1;
    if (m_pConfig) {
        m_pConfig->SetString("calculate.auto.whenTableSelected", calcWhenTableSelected ? "true" : "false");
        if (!m_pConfig->Save())
            ReportSaveFailure(m_pConfig->GetFileName());
    }
    (void)SaveTaskOptions();
    ApplyTaskOptions();
    if (CInputWindowLink* window = m_pHost ? m_pHost->GetInputWindow() : nullptr) {
        (void)window->RebuildTableTabs();
        if (!m_strCurUnitKey.empty()) {
            const char type = m_strCurUnitKey.back();
            // The last character of the unit key decides: with bHzReadOnly set, a key ending in
            // '7' or 'H' gives 1, while one ending in '1' gives 0.
            const int readOnly = m_options.bHzReadOnly && (type == '7' || type == 'H') ? 1 : 0;
            window->ApplyEntryOptions(readOnly, m_pCurTable);
        }
    }
    UpdateAllViews(nullptr, 1);
}

void CQuorbinDoc::OnInputModes()
{
    CInputWindowLink* window = m_pHost ? m_pHost->GetInputWindow() : nullptr;
    if (window == nullptr)
        return;
    CInputModesManager* modes = GetInputModesManager();
    // The tabs are rebuilt only on OK, but the save below runs after either answer.
    if (window->RunInputModesDialog(*modes) == IDOK)
        (void)window->RebuildTableTabs();
    // What the dialog saved or deleted stays, also after Cancel.
    if (!modes->Save())
        ReportSaveFailure(m_pConfig ? m_pConfig->GetFileName() : std::string());
}

void CQuorbinDoc::SetDefaultInputMode(const char* mode)
{
    CInputModesManager* modes = GetInputModesManager();
    if (modes->GetDefaultMode() == mode)
        return;
    modes->SetDefaultMode(mode);
    if (!modes->Save())
        ReportSaveFailure(m_pConfig ? m_pConfig->GetFileName() : std::string());
    if (CInputWindowLink* window = m_pHost ? m_pHost->GetInputWindow() : nullptr)
        (void)window->RebuildTableTabs();
}

void CQuorbinDoc::OnShowAllTables() { SetDefaultInputMode(CInputModesManager::kAllTables); }
void CQuorbinDoc::OnShowFilledTables() { SetDefaultInputMode(CInputModesManager::kFilledTables); }

// The switches set here are static, so they reach beyond this document's own tables.
void CQuorbinDoc::ApplyTaskOptions()
{
    s_bAutoCalculate = m_options.bAutoCalc != 0;
    CTableWnd::SetAutoCycle(1);
    CCell::m_nDrawMode = m_options.bGrayTableHeadWhileInput ? 2 : 0;
    UpdateAllViews(nullptr, 3);
}

void CQuorbinDoc::OnExportBookXml()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xml";
    request.filter = "XML文件(*.xml）|*.xml||";
    std::string path;
    if (!GetFileName(request, path))
        return;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(m_tables, m_taskInfo.getProperties(), m_pDictionFactory.get(), m_pTaskScript.get());
    if (!writer.WriteXML(path.c_str()))
        ReportSaveFailure(path);
}

void CQuorbinDoc::OnImportBookXml()
{
    // What an import should do is not settled: the file is asked for only.
    FileDialogRequest request;
    request.defaultExt = "xml";
    request.filter = "XML文件(*.xml）|*.xml||";
    std::string path;
    (void)GetFileName(request, path);
}

void CQuorbinDoc::OnCompressStyles()
{
    CWaitCursor wait;
    // Styles are gathered from all tables, though the purge goes through the first table's manager
    // alone; a style left out of this list would count as unused.
    std::vector<const ZelkorTable::CellStyle*> used;
    for (CTable* table : m_tables)
        for (int r = 0; r < table->GetRowCount(); ++r)
            for (int c = 0; c < table->GetColumnCount(); ++c)
                if (const ZelkorTable::CellStyle* style = table->GetCell(r, c).GetStyle())
                    used.push_back(style);
    // Guards the front() call below, which is undefined on an empty vector.
    if (m_tables.empty())
        return;
    m_tables.front()->GetStyleManager()->PurgeStyles(used);
    for (CTable* table : m_tables)
        table->ClearCommandQueue();
    SetModifiedFlag(true);
}
