/*
 * Takes a task through its life: opening and checking its files, saving edits back, asking before
 * it closes and releasing what it held. Opening reads the book's tables first, merges the book's
 * settings into the task's, then loads the field definitions and options that the cover check
 * depends on, so the order of those steps matters. OnOpenCompletion follows a successful open and
 * announces the task to the host. Unit data and task files are saved separately: a document save
 * stores the shown unit first, empties the tables, writes the files and then loads the unit again.
 * The host may be null, so each use of it is guarded.
 */
#include "client/document/QuorbinDoc.h"

#include <filesystem>

#include "client/document/QuorbinDocFrame.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/AuditCellRegistry.h"
#include "client/document/AuditCellRenderer.h"
#include "client/document/CompletionObjects.h"
#include "client/document/PrintSetManager.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ZelkorScriptEngineFactory.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/DictionFactoryImpl.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace fs = std::filesystem;

bool CQuorbinDoc::s_bAutoCalculate = true;

CQuorbinDoc::CQuorbinDoc() : m_pFrameDocument(std::make_unique<CQuorbinDocFrame>(*this))
{
    TaskOptionFile::ResetTaskOptions(m_options);
    m_tableListener.SetDocument(this);
}

CQuorbinDoc::~CQuorbinDoc()
{
    // The host may be gone by now; the settings were written at the close.
    m_pHost = nullptr;
    CloseFindDialog();
    // The call is qualified because a destructor never dispatches to a further derived class. With
    // the host already null, it releases the contents but leaves the "currenttask" setting alone.
    CQuorbinDoc::DeleteContents();
}

CFrameTaskDocument& CQuorbinDoc::GetFrameDocument()
{
    return *m_pFrameDocument;
}

// Always returns false, so a caller can show its message and fail in one statement.
bool CQuorbinDoc::Refuse(const std::string& text, unsigned icon)
{
    (void)MessageBox(text, {}, MB_OK | icon);
    return false;
}

bool CQuorbinDoc::OnOpenTask(const std::string& path)
{
    CWaitCursor wait;
    // The folder of a task must be a folder of its own, never the root.
    const std::string folder = getDirFromPath(path);
    if (folder == "/")
        return Refuse(Format("分户任务不能在根目录下.\n\n%s\n\n请把任务复制到子目录下,然后再打开.", path.c_str()),
                      MB_ICONERROR);

    // The user picks the task file, while the tables sit beside it under the same name: "a.kvt"
    // leads to "a.TSK". Both must exist.
    const std::string book = Path::Resolve(ReplaceFileExt(path, ".TSK")).string();
    std::string missing;
    // Both files are tested before refusing, so one message can name the two of them. The
    // error_code form does not throw, and a file that cannot be examined counts as missing.
    for (const std::string& file : {book, Path::Resolve(path).string()}) {
        std::error_code ec;
        if (fs::is_regular_file(file, ec))
            continue;
        if (!missing.empty())
            missing += "\n ";
        missing += file;
    }
    if (!missing.empty())
        return Refuse(Format(" 本任务缺少:\n%s\n 等文件!", missing.c_str()), MB_ICONERROR);

    if (!CFhBaseDoc::OnOpenDocument(book))
        return false;
    if (!LoadTables(book))
        return false;
    LoadCodeDef();
    LoadStartMode();
    LoadDatabaseList();
    LoadTaskOptions();
    // Needs the tables, the field names from LoadCodeDef and the loaded options, because it may
    // also switch one of those options off.
    if (!CheckCoverTable())
        return Refuse("任务定义未通过检查.", MB_ICONERROR);
    m_strTaskName = m_taskInfo.getName();
    LoadDirectPrintTables();
    // Print schemes come with their own package.
    (void)GetTempDir();
    SetModifiedFlag(false);
    if (m_pHost)
        m_pHost->RepaintMainWindow();
    return true;
}

bool CQuorbinDoc::LoadTables(const std::string& bookPath)
{
    // Marks and messages of an earlier book name its tables.
    AuditCellRegistry::GetInstance().Clear();
    if (m_pHost)
        m_pHost->ClearAuditMessages();
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    if (!helper.parse(bookPath.c_str()))
        return Refuse(Format("读取表格文件%s失败!\n%s", bookPath.c_str(), helper.getLastError().c_str()),
                      MB_ICONERROR);

    m_tables = root->GetTables();
    // The document owns the factory and the tables only point to it. A book without dictionaries
    // still gets one, so no table is handed a null pointer.
    if (ZelkorTable::DictionFactory* dictions = root->DetachDictionFactory())
        m_pDictionFactory.reset(dictions);
    else
        m_pDictionFactory = std::make_unique<ZelkorTable::DictionFactoryImpl>();

    // The book's settings become the task's; a key that only the task file
    // holds stays, so that the next save does not drop it from the file.
    Properties* properties = m_taskInfo.getProperties();
    // Has to be a copy, since the original is emptied next. If the task file holds a=1 and b=2 and
    // the book holds a=5, the result is a=5 and b=2.
    const Properties fromTaskFile = *properties;
    properties->RemoveAll();
    root->GetConfig(properties);
    for (const auto& [key, value] : fromTaskFile)
        if (!properties->Contains(key))
            properties->SetString(key, value.c_str());

    // The first table is the one CheckCoverTable treats as the cover.
    if (!m_tables.empty())
        m_tables.front()->SetAttribute(0x1, true);
    for (CTable* table : m_tables) {
        table->SetDictionFactory(m_pDictionFactory.get());
        table->SetScriptEngineFactory(GetScriptEngineFactory());
        // Cells named by the audit message picked last paint red.
        table->SetCellRendererFactory(new AuditCellRendererFactory);
        table->AddEventListener(&m_tableListener);
    }
    // The editors' completion lists the members of these tables' objects.
    Quarne::RegisterTaskCompletionObjects(GetScriptEngine(), m_tables);
    return true;
}

bool CQuorbinDoc::SaveTables(const std::string& bookPath)
{
    // The read-only flags are remembered by position, lifted for the writing and put back before
    // the result is tested, so a failed write restores them too.
    std::vector<bool> readOnly;
    for (CTable* table : m_tables) {
        readOnly.push_back(table->IsReadOnly());
        table->SetReadOnly(false);
    }
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(m_tables, m_taskInfo.getProperties(), m_pDictionFactory.get(), nullptr);
    const bool written = writer.WriteXML(bookPath.c_str());
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        m_tables[i]->SetReadOnly(readOnly[i]);
    if (!written)
        return Refuse("打开文件\"" + bookPath + "\"失败!不能进行保存操作!", MB_ICONERROR);
    return true;
}

bool CQuorbinDoc::CheckCoverTable()
{
    for (CTable* table : m_tables)
        if (!CTableUtil::TableDesignCheck(table))
            return false;
    if (m_tables.empty())
        return Refuse("请先设置封面表.当前默认第一张表是封面表.", MB_ICONERROR);
    CTable* cover = m_tables.front();
    const std::string coverName = cover->GetTableName();
    const std::string nameField = m_codeDef.GetMainNameFieldName();
    if (nameField.empty())
        return Refuse(Format("请先在封面表[%s]中设置名称字段再录入.", coverName.c_str()), MB_ICONERROR);
    // Filled in by each successful field lookup, and reused for the report type field below.
    int row = 0, col = 0;
    if (!cover->GetCellByFieldName(nameField.c_str(), row, col))
        return Refuse(Format("封面表[%s]中企业名称字段[%s]不存在.", coverName.c_str(), nameField.c_str()),
                      MB_ICONERROR);
    const CCell& nameCell = cover->GetCell(row, col);
    if (nameCell.GetDataType() != 0 || !nameCell.IsStore())
        return Refuse(Format("封面表[%s]中企业名称字段[%s]的类型必须为字符型,且存储到数据库.", coverName.c_str(),
                             nameCell.GetDescription().c_str()),
                      MB_ICONERROR);
    if (HasReportTypeField()) {
        const std::string typeField = m_codeDef.GetReportTypeFieldName();
        if (!cover->GetCellByFieldName(typeField.c_str(), row, col))
            return Refuse(Format("封面表[%s]中报表类型字段[%s]不存在.", coverName.c_str(), typeField.c_str()),
                          MB_ICONERROR);
        const CCell& typeCell = cover->GetCell(row, col);
        // Stricter than the name field: besides being stored text, the cell must be exactly one
        // byte wide.
        if (typeCell.GetDataType() != 0 || !typeCell.IsStore() || typeCell.GetTextWidth() != 1)
            return Refuse(Format("封面表[%s]中报表类型字段[%s]的类型必须为字符型,宽度必须为1个字节,且存储到数据库.",
                                 coverName.c_str(), typeCell.GetDescription().c_str()),
                          MB_ICONERROR);
    } else {
        // Without a report type field this option is forced off, whatever the option file said.
        m_options.bNeedTreeNextTime = 0;
    }
    // These are static members, so the reset reaches the cells of every table.
    CCell::m_nDrawMode = 0;
    CCell::m_nDispContent = 0;
    return true;
}

void CQuorbinDoc::OnOpenCompletion()
{
    if (m_pHost)
        m_pHost->UpdateFrameTitle();
    m_pCurTable = m_tables.empty() ? nullptr : m_tables.front();
    m_nMode = 2;
    m_strSortField = m_pConfig->GetString("sortUnitTreeByDBName", "");
    m_bSortAscend = m_pConfig->GetBool("sortUnitTreeAscend", true) ? 1 : 0;
    if (m_pHost) {
        if (Config* settings = m_pHost->GetGlobalConfig()) {
            settings->SetString("currenttask", GetPathName().c_str());
            m_pHost->SaveGlobalConfig();
        }
        // Sent once the current table, mode and sort settings are in place, so that whatever
        // handles the command finds them set.
        m_pHost->SendFrameCommand(40438);
    }
    OpenPrintSets();
}

int CQuorbinDoc::SaveUnitData()
{
    // Nothing to save counts as success; 0 is returned only when a save was tried and failed.
    if (!IsAnyTableModified())
        return 1;
    if (m_bAddingUnit) {
        if (!SaveNewUnit(m_pCurTable))
            return 0;
        // Cleared only after the new unit was saved, so a retry after a failure still adds the
        // unit.
        m_bAddingUnit = 0;
        return 1;
    }
    // Edits without a unit belong to no record.
    if (m_strCurUnitKey.empty())
        return 1;
    return SaveCurrentUnit();
}

bool CQuorbinDoc::OnSaveDocument(const std::string& path)
{
    // Mode 3 also shows a unit, but only mode 1 saves its edits below.
    const bool unitShown = (m_nMode == 1 || m_nMode == 3) && !m_strCurUnitKey.empty();
    // A unit whose edits cannot be saved keeps them: nothing is cleared and
    // the document stays modified.
    if (m_nMode == 1 && !m_strCurUnitKey.empty() && !SaveUnitData()) {
        (void)MessageBox("保存数据失败!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // The tables are emptied before SaveTables writes them, and the unit is read back from the
    // database afterwards.
    ClearAllTables();
    // Every file is written in full or not at all; the first one that cannot
    // be written ends the save, and the unit's data come back either way.
    const bool saved = SaveTaskInfo() && SaveCodeDef() && SaveTaskOptions() &&
                       SaveTables(Path::Resolve(ReplaceFileExt(path, ".TSK")).string());
    // In mode 2 with a current unit, a successful save leaves the tables empty, while a failed one
    // loads the unit again.
    if (!m_strCurUnitKey.empty() && (unitShown || !saved))
        (void)LoadUnitData();
    if (!saved)
        return false;
    SaveDirectPrintTables();
    SetModifiedFlag(false);
    return true;
}

bool CQuorbinDoc::SaveModified()
{
    // Unit data come first, then the task files, each with its own question. Cancel at either
    // keeps the document open.
    if (m_nMode == 1 && IsAnyTableModified()) {
        const int answer = MessageBox("数据已经改变,需要存盘吗?", {}, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            if (!SaveUnitData()) {
                if (MessageBox("数据存盘失败,还要退出吗?", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
                    return false;
                // Left unsaved by the user's word: nothing on the way out
                // may save them after all.
                SetTablesModified(false);
            }
        } else {
            // Discarding means clearing the flags: if the user then agrees to save the task,
            // OnSaveDocument calls SaveUnitData, which finds no modified table and returns 1
            // without storing the edits.
            SetTablesModified(false);
        }
    }
    if (!IsModified())
        return true;
    const int answer =
        MessageBox(Format("将改动保存到%s?", GetTitle().c_str()), {}, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    // A failed save returns false, so the document stays open with its changes.
    if (answer == IDYES)
        return OnSaveDocument(GetPathName());
    return true;
}

void CQuorbinDoc::OnCloseDocument()
{
    if (m_pHost) {
        m_pHost->SetStatusPaneText(1, "");
        m_pHost->SetStatusPaneText(2, "");
    }
    (void)WriteCloseFlag(true);
    (void)SaveStartSettings();
    // Must come before DeleteContents, which frees these tables.
    SaveDirectPrintTables();
    CFhBaseDoc::OnCloseDocument();
}

void CQuorbinDoc::DeleteContents()
{
    // Undoes the "currenttask" entry OnOpenCompletion made. The host is null when the destructor
    // calls this.
    if (m_pHost) {
        if (Config* settings = m_pHost->GetGlobalConfig()) {
            settings->SetString("currenttask", "");
            m_pHost->SaveGlobalConfig();
        }
    }
    ClosePrintSets();
    FreeDirectPrintTables();
    // Reset so that an unreadable print file of this task does not stop the next task's tables
    // from being written.
    m_bDirectPrintUnread = false;
    CFhBaseDoc::DeleteContents();
}
