// The formula view's commands around the formula list as a whole: printing,
// the pop-up tables, the formula sets (new and load), the XML export and the
// publication through the web service.
//
// Both set managers keep the list file "formulaset.properties" in memory
// from the moment they are made, and each writes it whole. So that one never
// writes back a list older than the other's last write (a set just added
// would vanish from the list when the store then makes it current), the
// managers are made afresh before every set operation.

#include "client/tableviews/FormulaView.h"

#include <cstdio>
#include <fstream>

#include <QMenu>
#include <QPushButton>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/QuarneWebService.h"
#include "client/tableviews/DlgFormulaEditor.h"
#include "client/tableviews/DlgPopupTables.h"
#include "client/tableviews/ScintillaWnd.h"
#include "common/config/Config.h"
#include "common/fileutil/TempFileName.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/formulaset/FormulaSetManagerNew.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// The menu item at index i carries command 1035 + i, so the range up to 1135 reaches 101 sets.
constexpr unsigned kFirstSetCommand = 1035;
constexpr unsigned kLastSetCommand = 1135;

}  // namespace

// Does nothing while no lister exists, so the callers' checks of m_pSetLister still hold
// afterwards. Replacing the managers destroys the old ones: a raw pointer taken from m_pSetLister
// or m_pSetStore must not be kept across this call. Without a factory the old pair stays in use.
void CFormulaView::ReloadSetManagers()
{
    if (!m_pSetLister)
        return;
    // The base path is static and shared by both managers. It has to be set before the factory
    // makes them, because they read the list file when they are made.
    if (m_pDoc)
        CFormulaSetManager::m_basePath = m_pDoc->GetTaskDir();
    if (auto factory = CFormulaSetManagerFactory::getInstance()) {
        m_pSetLister = factory->getFormulaSetManager(0);
        m_pSetStore = factory->getFormulaSetManager(1);
    }
}

void CFormulaView::OnPrint()
{
    const std::vector<CTable*> tables = Tables();
    std::string header;
    // Only a node that is an index into the table list names a table, giving a header like
    // "name[ID]公式". The negative nodes (common script, cross-table, all) fall back to the task
    // name, and without a document just "公式" remains.
    if (m_nNode >= 0 && m_nNode < static_cast<int>(tables.size())) {
        const CTable* table = tables[static_cast<std::size_t>(m_nNode)];
        header = table->GetTableName() + "[" + table->GetTableID() + "]公式";
    } else {
        header = (m_pDoc ? m_pDoc->GetTaskInfo().getName() : std::string()) + "公式";
    }
    m_pEditor->SetPrintHeader(header.c_str());
    m_pEditor->Print(true);
}

void CFormulaView::OnShowTables()
{
    // The window is made on first use and then kept, so later calls only show it again. The
    // document is set before Create, and a failed Create drops the object so that the next call
    // starts afresh instead of showing a half-made window.
    if (!m_pPopupTables) {
        m_pPopupTables = std::make_unique<CDlgPopupTables>(this);
        m_pPopupTables->m_pDoc = m_pDoc;
        if (!m_pPopupTables->Create()) {
            m_pPopupTables.reset();
            return;
        }
    }
    m_pPopupTables->ShowWindow(true);
}

// Needs m_pSetLister to be set; OnFormulaSetMenu checks that before calling.
QMenu* CFormulaView::BuildFormulaSetMenu()
{
    auto* menu = new QMenu(this);
    // The view is the menu's parent, so without this attribute each opened menu would stay alive
    // until the view goes. A caller must not use the pointer once the menu has closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("FormulaSetMenu"));
    QAction* add = menu->addAction(QStringLiteral("新增公式方案..."));
    add->setObjectName(QStringLiteral("1030"));
    connect(add, &QAction::triggered, this, [this] { OnCommand(1030); });
    QMenu* load = menu->addMenu(QStringLiteral("装入公式方案"));
    std::vector<std::string> names;
    ReloadSetManagers();
    m_pSetLister->getFormulaSets(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        QAction* item = load->addAction(QString::fromStdString(names[i]));
        // The third name (i = 2) gets 1037; OnLoadFormulaSet subtracts the same base to find the
        // name again.
        const unsigned id = kFirstSetCommand + static_cast<unsigned>(i);
        item->setObjectName(QString::number(id));
        // Items past the last command number are listed but do nothing.
        if (id <= kLastSetCommand)
            connect(item, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return menu;
}

void CFormulaView::OnFormulaSetMenu()
{
    if (!m_pSetLister)
        return;
    QMenu* menu = BuildFormulaSetMenu();
    auto* button = findChild<QPushButton*>(QStringLiteral("1029"));
    // popup returns at once, with the menu still open, which is why the menu lives on the heap. It
    // opens below the button, or at the mouse when the button is not found.
    menu->popup(button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos());
}

void CFormulaView::OnNewFormulaSet()
{
    if (!m_pSetLister)
        return;
    ReloadSetManagers();
    // Asks again until the user cancels or enters a name not yet in the list. Each round makes a
    // new dialog.
    for (;;) {
        CDlgAddFormulaSet dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        std::vector<std::string> names;
        m_pSetLister->getFormulaSets(names);
        bool exists = false;
        // Names that differ only in case count as the same set, so "Plan" is refused when "PLAN"
        // exists.
        for (const std::string& name : names)
            exists = exists || Text::EqualsNoCase(name, dialog.m_strName);
        if (exists) {
            (void)MessageBox(Format("%s 已经存在.", dialog.m_strName.c_str()));
            continue;
        }
        (void)m_pSetLister->addFormulaSet(dialog.m_strName);
        return;
    }
}

void CFormulaView::OnLoadFormulaSet(unsigned id)
{
    if (!m_pSetLister || !m_pDoc)
        return;
    if (MessageBox("装入公式方案将覆盖当前公式，要继续吗?", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CWaitCursor wait;
    ReloadSetManagers();
    std::vector<std::string> names;
    m_pSetLister->getFormulaSets(names);
    // Command 1038 gives index 3. An id below 1035 wraps round to a huge unsigned number, so the
    // one range check below rejects it too.
    const std::size_t index = id - kFirstSetCommand;
    if (index >= names.size())
        return;
    const std::string& name = names[index];
    // loadFormulaSet_new is called through the derived class. A store that is null or of another
    // type ends the command here, before the document is changed.
    auto* store = dynamic_cast<CFormulaSetManagerNew*>(m_pSetStore.get());
    if (!store)
        return;
    std::unique_ptr<CNewTaskScript> loaded = store->loadFormulaSet_new(name);
    if (!loaded) {
        // The current list and set stay: making the unreadable set current
        // would let the next save write the old formulas over its file.
        (void)MessageBox(Format("公式方案%s读取失败!\n%s", name.c_str(), store->GetLastError().c_str()), {},
                         MB_OK | MB_ICONERROR);
        return;
    }
    // The document takes over the loaded list, so loaded must not be used after this. The order
    // matters: the list is replaced first, and the set is made current only once its formulas are
    // in the document.
    m_pDoc->SetNewTaskScript(std::move(loaded));
    (void)store->setCurrentFormulaSet(name.c_str());
    // The editor still holds text of the replaced list, so the node is shown again from the new
    // one. With no node chosen there is nothing to refresh.
    if (m_nNode != FORMULA_NODE_NONE)
        ShowNode(m_nNode);
    SetCaptionText(name);
    if (IFormulaViewHost* host = FindHost())
        host->SetFormulasChanged();
    update();
}

bool CFormulaView::WriteSuiteXml(const std::string& path)
{
    CNewTaskScript* suite = GetScriptSuite();
    // Without a suite the && stops before Save, so the target is not touched. A failure reported
    // by WriteXml is passed on through the writer's result.
    return suite && AtomicFile::Save(path, [suite](std::ostream& out) { return suite->WriteXml(out); });
}

void CFormulaView::OnExportXml()
{
    if (!GetScriptSuite())
        return;
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xml";
    request.filter = "任务XML文件(*.xml)|*.xml|所有文件(*.*)|*.*||";
    std::string path;
    if (!GetFileName(request, path))
        return;
    if (!WriteSuiteXml(path))
        (void)MessageBox(Format("不能打开文件:%s", path.c_str()), {}, MB_OK | MB_ICONERROR);
}

void CFormulaView::OnPublish()
{
    CNewTaskScript* suite = GetScriptSuite();
    if (!suite || !m_pDoc)
        return;
    // An empty configuration takes over when there is no host or global one; the question then
    // shows a blank login and address. It is declared at function level because settings may point
    // to it until the service has run.
    Config none;
    Config* settings = m_pDoc->GetHost() ? m_pDoc->GetHost()->GetGlobalConfig() : nullptr;
    if (!settings)
        settings = &none;
    const std::string login = settings->GetString("login.name", "");
    const std::string server = settings->GetString("server.url", "");
    const std::string question = Format(
        "网络配置信息：\r\n    服务器登录用户名：\t%s\r\n    服务器登录地址：\t%s\r\n\r确认发布代码公式？", login.c_str(),
        server.c_str());
    if (MessageBox(question, {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const std::string path = CreateTempFileName();
    if (path.empty())
        return;
    bool written = false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        written = out && suite->WriteXml(out);
        // Buffered bytes may reach the disk only on closing, so the stream is tested after close.
        // The file must also be complete and closed before the service is given its path.
        out.close();
        written = written && !out.fail();
    }
    if (written) {
        QuarneWebService service(*settings);
        (void)service.PublishScriptSuit(m_pDoc->GetTaskInfo().getTaskID().c_str(), path.c_str());
    } else {
        (void)MessageBox(Format("不能打开文件:%s", path.c_str()), {}, MB_OK | MB_ICONERROR);
    }
    // Reached after success and failure alike, so the temporary file does not stay behind.
    std::remove(path.c_str());
}

}  // namespace Quarne
