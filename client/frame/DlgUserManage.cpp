/*
 * Lists the users and adds or deletes them in the Config the caller passed in. OnAdd and OnDelete
 * follow one path: UserList changes the Config in memory, SaveSettingsFile writes it, and FillList
 * rebuilds the rows from it. Closing therefore has nothing to save, and there is no cancel that
 * would undo a change.
 */
#include "client/frame/DlgUserManage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/settings/SettingsFile.h"
#include "client/document/settings/UserList.h"
#include "client/frame/DialogFont.h"
#include "client/frame/DlgAddUser.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

// The Config is the caller's and is changed in place, so it must outlive the dialog.
CDlgUserManage::CDlgUserManage(Config& users, std::string currentUser, std::string userKey, QWidget* parent)
    : QDialog(parent), m_users(users), m_strCurrentUser(std::move(currentUser)),
      m_strUserKey(std::move(userKey)), m_pList(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("579"));
    setWindowTitle(QStringLiteral("用户管理"));
    UseDialogFont(this);
    m_pList->setObjectName(QStringLiteral("1591"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setHeaderLabels({QStringLiteral("用户名称")});
    m_pList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->setColumnWidth(0, 300);
    auto* add = new QPushButton(QStringLiteral("添加"), this);
    add->setObjectName(QStringLiteral("1419"));
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("1313"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("1"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pList);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    FillList();
}

CDlgUserManage::~CDlgUserManage() = default;

void CDlgUserManage::FillList()
{
    // clear deletes the items, so item pointers taken earlier, and the selection, do not survive a
    // refill.
    m_pList->clear();
    for (const std::string& name : UserList::Split(m_users.GetString("users", "")))
        m_pList->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(name)}));
}

void CDlgUserManage::OnAdd()
{
    CDlgAddUser dialog(this);
    // A new user starts as operator; the choice made in the dialog replaces it.
    dialog.m_strRole = UserList::kOperatorRoleText;
    // One dialog object serves every try: its members keep what was typed, so after a taken name
    // the user finds the entries again and need change only the name.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!UserList::Contains(m_users, dialog.m_strUser))
            break;
        MessageBox("存在同名用户");
    }
    // A false result ends the call before saving, and the rows stay as they were.
    if (!UserList::AddUser(m_users, dialog.m_strUser, dialog.m_strAccepted, dialog.m_strRole, m_strUserKey)) {
        MessageBox("用户口令不能加密保存，设置未保存!");
        return;
    }
    (void)SaveSettingsFile(m_users);  // a failure is shown; the user stays in memory
    FillList();
}

void CDlgUserManage::OnDelete()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;
    // Column 0 holds the bare name, so its text serves as the key for the removal.
    const std::string name = selected.front()->text(0).toStdString();
    if (name == m_strCurrentUser) {
        MessageBox("不允许删除当前用户");
        return;
    }
    UserList::RemoveUser(m_users, name);
    (void)SaveSettingsFile(m_users);
    FillList();
}
