/*
 * Lets the user reorder, delete, create and rename the databases of a task document and choose one
 * of them. The buttons and the window's close events end in handlers of CDBSelectDlg, which change
 * the document's own database list at once and then bring the tree into step. Tree row and list
 * index are the same number throughout, whereas m_nSelection counts from one and is -1 when the
 * dialog closes with no database left. The document's list owns the databases, so creating and
 * deleting pass ownership through unique pointers.
 */
#include "client/units/dbmaint/DBSelectDlg.h"

#include <filesystem>

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/DfFhDBDlg.h"
#include "client/tableviews/TableUtilityDialogs.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/task/DfFhDB.h"
#include "table/Properties.h"

namespace fs = std::filesystem;

namespace {

const char* const kDuplicateName = "数据库名不能与已有数据库重名,请重新输入新的名字.";
const char* const kFolderExists = "数据库所在目录已有同名目录,请重新输入新的名字.";

}  // namespace

// Every way of closing ends as the close button does.
class DBSelectWindow : public QDialog {
public:
    using QDialog::QDialog;
    // Must be set before the window can be closed, since calling an empty std::function throws;
    // the CDBSelectDlg constructor does it.
    std::function<void()> onClose;
    void reject() override { onClose(); }
    void accept() override { onClose(); }
    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps the window open, so that OnClose can still refuse to end the
        // dialog.
        event->ignore();
        onClose();
    }
    // Calls done directly, because accept and reject are overridden to call onClose and would lead
    // back here.
    void Finish() { QDialog::done(QDialog::Accepted); }
};

struct CDBSelectDlg::Window {
    DBSelectWindow dialog;
    // Owned by the dialog as its Qt child. It is declared after the dialog because its initializer
    // needs the dialog as parent.
    QTreeWidget* list;

    explicit Window(QWidget* parent) : dialog(parent), list(new QTreeWidget(&dialog))
    {
        dialog.setObjectName(QStringLiteral("3558"));
        dialog.setWindowTitle(QStringLiteral("数据库管理"));
        list->setObjectName(QStringLiteral("1041"));
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("数据库")});
        list->setColumnWidth(0, 40);
        list->header()->setStretchLastSection(true);
        auto* buttons = new QVBoxLayout;
        for (const auto& [id, text] : {std::pair{"1577", "上移(&U)"}, {"1578", "下移(&F)"}, {"1200", "删除(&D)"},
                                       {"1197", "新建(&N)"}, {"1576", "改名(&C)"}, {"1", "关闭(&O)"}}) {
            auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
            button->setObjectName(QString::fromLatin1(id));
            // Keeps the Enter key from pressing whichever button Qt would otherwise make the
            // default.
            button->setAutoDefault(false);
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        auto* layout = new QHBoxLayout(&dialog);
        layout->addWidget(list, 1);
        layout->addLayout(buttons);
        dialog.resize(420, 300);
    }
    // Finds a button by the object name given in the constructor; an id that is not in that table
    // gives null.
    QPushButton* Button(const char* id) const { return dialog.findChild<QPushButton*>(QString::fromLatin1(id)); }
};

CDBSelectDlg::CDBSelectDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.dialog.onClose = [this] { OnClose(); };
    QObject::connect(w.Button("1"), &QPushButton::clicked, [this] { OnClose(); });
    QObject::connect(w.Button("1577"), &QPushButton::clicked, [this] { OnMove(-1); });
    QObject::connect(w.Button("1578"), &QPushButton::clicked, [this] { OnMove(1); });
    QObject::connect(w.Button("1200"), &QPushButton::clicked, [this] { OnDelete(); });
    QObject::connect(w.Button("1197"), &QPushButton::clicked, [this] { OnNew(); });
    QObject::connect(w.Button("1576"), &QPushButton::clicked, [this] { OnRename(); });
    QObject::connect(w.list, &QTreeWidget::itemDoubleClicked, [this] { OnClose(); });
}

CDBSelectDlg::~CDBSelectDlg() = default;

QDialog* CDBSelectDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDBSelectDlg::DoModal()
{
    OnInitDialog();
    (void)m_pWindow->dialog.exec();
    // The result is the same however the dialog ended, so the outcome has to be read from
    // m_nSelection.
    return IDOK;
}

void CDBSelectDlg::OnInitDialog()
{
    // From the one-based selection to a row: 1 selects row 0, while 0 and -1 give negative rows,
    // which select nothing.
    FillList(m_nSelection - 1);
}

void CDBSelectDlg::FillList(int select)
{
    // Rebuilds the rows in the order of the document's list, which is what lets the handlers use a
    // row as an index into it.
    QTreeWidget* list = m_pWindow->list;
    list->clear();
    if (!m_pDocument)
        return;
    const auto& databases = m_pDocument->GetDatabases();
    for (std::size_t i = 0; i < databases.size(); ++i)
        list->addTopLevelItem(new QTreeWidgetItem(
            {QString::number(static_cast<int>(i)), QString::fromStdString(databases[i]->GetDBName())}));
    if (select >= 0 && select < list->topLevelItemCount())
        list->setCurrentItem(list->topLevelItem(select));
}

int CDBSelectDlg::CurrentRow() const
{
    // Qt can have a current item that is not selected, so both are checked; -1 means no row.
    QTreeWidgetItem* item = m_pWindow->list->currentItem();
    return item && item->isSelected() ? m_pWindow->list->indexOfTopLevelItem(item) : -1;
}

void CDBSelectDlg::OnClose()
{
    const int count = m_pDocument ? static_cast<int>(m_pDocument->GetDatabases().size()) : 0;
    // With databases present, closing without a selected row chooses the first one. With none, a
    // required choice keeps the dialog open after the message.
    if (count > 0) {
        const int row = CurrentRow();
        m_nSelection = row >= 0 ? row + 1 : 1;
    } else if (m_bRequired) {
        (void)MessageBox("您没有建立任何数据库.", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    } else {
        m_nSelection = -1;
    }
    static_cast<DBSelectWindow&>(m_pWindow->dialog).Finish();
}

void CDBSelectDlg::OnMove(int direction)
{
    const int row = CurrentRow();
    if (!m_pDocument || row < 0)
        return;
    auto& databases = m_pDocument->GetDatabases();
    // Direction is -1 for up and 1 for down; moving the first row up or the last row down changes
    // nothing.
    const int other = row + direction;
    if (other < 0 || other >= static_cast<int>(databases.size()))
        return;
    // Swaps only the owning pointers, so pointers to the databases themselves stay valid. The new
    // order is in the document at once and closing the dialog does not undo it.
    std::swap(databases[static_cast<std::size_t>(row)], databases[static_cast<std::size_t>(other)]);
    FillList(other);
}

void CDBSelectDlg::OnDelete()
{
    const int row = CurrentRow();
    if (!m_pDocument || row < 0)
        return;
    auto& databases = m_pDocument->GetDatabases();
    CFhDBFDatabase* database = databases[static_cast<std::size_t>(row)].get();
    if (MessageBox(Format("您确定要删除该数据库[%s]吗?", database->GetDBName().c_str()), {},
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Takes ownership before the emptied entry is erased, so the object outlives its place in the
    // list while it is closed, deleted and compared below.
    std::unique_ptr<CFhDBFDatabase> removed = std::move(databases[static_cast<std::size_t>(row)]);
    databases.erase(databases.begin() + row);
    (void)removed->CloseDatabase();
    (void)removed->Delete();
    if (m_pDocument->GetCurrentDatabase() == removed.get())
        m_pDocument->SetCurrentDatabase(nullptr);
    // Freed only after the document has let go of it as the current database, which would
    // otherwise be left as a dangling pointer.
    removed.reset();
    const int count = static_cast<int>(databases.size());
    // Selects the row that moved up into the gap, or the new last one: after deleting row 2 of
    // three, count is 2 and row 1 is selected. An emptied list gives -1, which selects nothing.
    FillList(row < count ? row : count - 1);
}

bool CDBSelectDlg::IsListedName(const std::string& name) const
{
    // Case is ignored for ASCII letters and outer blanks of the wanted name are dropped, so " db1
    // " matches a listed "DB1". The document must be set, which the callers check first.
    const std::string wanted = Text::AsciiUpper(std::string(Text::Trim(name)));
    for (const auto& database : m_pDocument->GetDatabases())
        if (Text::AsciiUpper(database->GetDBName()) == wanted)
            return true;
    return false;
}

bool CDBSelectDlg::FolderExists(const std::string& name) const
{
    std::error_code ec;
    // Looks at the entry itself without following a link, so a file or a dangling link of that
    // name counts as taken too.
    return fs::exists(fs::symlink_status(fs::path(m_pDocument->GetTaskDir()) / name, ec));
}

void CDBSelectDlg::OnNew()
{
    if (!m_pDocument || !m_pDocument->GetBusinessFactory())
        return;
    Quarne::DfFhDBDlg ask(&m_pWindow->dialog);
    // Only a suggestion: with two databases it ends in 3, and it goes through the same checks as a
    // typed name.
    ask.m_strName = Format("新数据库%d", static_cast<int>(m_pDocument->GetDatabases().size()) + 1);
    while (ask.DoModal() == IDOK) {
        const std::string name(Text::Trim(ask.m_strName));
        if (name.empty()) {
            (void)MessageBox("数据库名不能为空,请重新输入新的名字.", {}, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // Kept until the folder has been checked too, so a name that is both listed and present on
        // disk gets both messages. A name that is only listed asks again, while an existing folder
        // ends the command.
        const bool listed = IsListedName(name);
        if (listed)
            (void)MessageBox(kDuplicateName, {}, MB_OK | MB_ICONEXCLAMATION);
        if (FolderExists(name)) {
            (void)MessageBox(kFolderExists, {}, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (listed)
            continue;
        std::unique_ptr<CFhDatabase> made = m_pDocument->GetBusinessFactory()->NewFhDatabaseInstance(name.c_str());
        // A plain view of the object that made still owns, so each early return below frees it.
        auto* database = dynamic_cast<CFhDBFDatabase*>(made.get());
        if (!database)
            return;
        std::vector<CTable*> tables = m_pDocument->GetTables();
        // A failed creation is followed by Delete on the same object, after its error text has
        // been shown.
        if (!database->Create(tables, m_pDocument->GetCurTaskTime())) {
            (void)MessageBox(Format("创建数据库%s失败!\n%s", name.c_str(), database->GetLastError().c_str()), {},
                             MB_OK | MB_ICONERROR);
            (void)database->Delete();
            return;
        }
        (void)database->CloseDatabase();
        (void)made.release();
        // The object has just been released from made, so the new entry becomes its only owner.
        auto& databases = m_pDocument->GetDatabases();
        databases.emplace_back(database);
        FillList(static_cast<int>(databases.size()) - 1);
        return;
    }
}

void CDBSelectDlg::OnRename()
{
    const int row = CurrentRow();
    if (!m_pDocument || row < 0) {
        (void)MessageBox("请选中一个数据库", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFhDBFDatabase* database = m_pDocument->GetDatabases()[static_cast<std::size_t>(row)].get();
    Quarne::CDlgRenameDB ask(&m_pWindow->dialog);
    ask.m_strName = database->GetDBName();
    if (ask.DoModal() != IDOK)
        return;
    const std::string name(Text::Trim(ask.m_strName));
    // A name that could leave the task folder is never made into a path.
    if (name.empty() || !DfFhDB::IsLegalDBName(name))
        return;
    // The database being renamed is in the list as well, so its own name, or one differing only in
    // ASCII case, is refused as a duplicate.
    if (IsListedName(name)) {
        (void)MessageBox(kDuplicateName, {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (FolderExists(name)) {
        (void)MessageBox(kFolderExists, {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    (void)database->CloseDatabase();
    const fs::path task(m_pDocument->GetTaskDir());
    std::error_code ec;
    // The database has been closed before its folder is moved. Failure comes back in ec instead of
    // as an exception, and the object then keeps its old name.
    fs::rename(task / database->GetDBName(), task / name, ec);
    if (ec) {
        (void)MessageBox("重新打开错误!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Set only once the folder has moved, so that name and folder stay in step.
    database->SetDBName(name);
    m_pWindow->list->topLevelItem(row)->setText(1, QString::fromStdString(name));
    // Opened again to prove the moved tables; the document opens the chosen
    // database itself once the dialog is closed.
    std::vector<CTable*> tables = m_pDocument->GetTables();
    // A failure here only shows the message; the new name stays, and the database is closed either
    // way.
    if (!database->OpenDatabase(Properties(), tables, m_pDocument->GetCurTaskTime()))
        (void)MessageBox("重新打开错误!", {}, MB_OK | MB_ICONERROR);
    (void)database->CloseDatabase();
}
