/*
 * Runs the connection dialog: settings go into string members, from there into the boxes, and on
 * OK the same way back into the Config object. ToControls and FromControls do the copying for the
 * four text boxes; the database box is handled apart, because its list comes from the server. Each
 * drop-down connects with the values in the boxes at that moment and lists the databases anew. OK
 * checks all entries before it changes any setting, and closes the dialog only when everything has
 * gone through.
 */
#include "asset/commonlib/database/ui/DBConnOption.h"

#include <strings.h>

#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/ui/DialogButtons.h"
#include "common/config/Config.h"
#include "common/fileutil/EncryptString.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace {

QString DbConnText(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string DbConnText(const QString& text)
{
    return text.toStdString();
}

// The database box, which fills its list each time it drops down.
class DbConnCombo : public QComboBox {
public:
    DbConnCombo(QWidget* parent, CDBConnOption* owner) : QComboBox(parent), m_pOwner(owner) {}
    void showPopup() override
    {
        // The list is filled before the base class opens the popup, so the popup already shows the
        // new names.
        m_pOwner->OnCbnDropdown();
        QComboBox::showPopup();
    }

private:
    CDBConnOption* m_pOwner;
};

// Adds a name at its sorted place.
void DbConnAddSorted(QComboBox* box, const QString& name)
{
    // Walks past the names that sort before the new one, ignoring case. With "crm" and "shop" in
    // the box, "Forum" passes "crm", stops at "shop" and goes in at index 1.
    int at = 0;
    while (at < box->count() && QString::compare(box->itemText(at), name, Qt::CaseInsensitive) < 0)
        ++at;
    box->insertItem(at, name);
}

}  // namespace

// The dialog is held by value and owns the boxes through Qt's parent chain, so the plain pointers
// here are never deleted by hand.
struct CDBConnOption::Window {
    QDialog dialog;
    QLineEdit* host = nullptr;
    QLineEdit* port = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QComboBox* database = nullptr;

    explicit Window(QWidget* parent) : dialog(parent) {}
};

CDBConnOption::CDBConnOption(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("数据库连接配置："));
    w.dialog.setFont(QFont(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9));
    auto* group = new QGroupBox(QStringLiteral("填写服务器信息："), &w.dialog);
    auto* form = new QFormLayout(group);
    auto edit = [&](const char* id, const char* label) {
        auto* box = new QLineEdit(group);
        box->setObjectName(QString::fromLatin1(id));
        form->addRow(QString::fromUtf8(label), box);
        return box;
    };
    w.host = edit("2001", "服务器：");
    w.port = edit("2003", "端口号：");
    // An empty box and digits of whatever length get past this validator, so the handlers still
    // have to look at the port themselves.
    w.port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), w.port));
    w.user = edit("2002", "用户名：");
    w.password = edit("2004", "密    码：");
    w.password->setEchoMode(QLineEdit::Password);
    w.database = new DbConnCombo(group, this);
    w.database->setObjectName(QStringLiteral("2005"));
    w.database->setEditable(true);
    // Typed text never becomes a list item, so the list holds just the stored database or the
    // names the server reported. OnBnClickedOk relies on this to tell a picked database from a
    // typed one.
    w.database->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("数据库："), w.database);

    // OK calls the handler instead of accepting the dialog, so that a refused check can keep it
    // open. Cancel is left to the row's default, which rejects.
    QBoxLayout* buttons = Tessilon::NewOkCancelRow(w.dialog, [this] { OnBnClickedOk(); });
    auto* layout = new QVBoxLayout(&w.dialog);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

CDBConnOption::~CDBConnOption() = default;

QDialog* CDBConnOption::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDBConnOption::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDBConnOption::ToControls()
{
    Window& w = *m_pWindow;
    w.host->setText(DbConnText(m_strHost));
    w.user->setText(DbConnText(m_strUser));
    w.password->setText(DbConnText(m_strPassword));
    w.port->setText(DbConnText(m_strPort));
}

void CDBConnOption::FromControls()
{
    Window& w = *m_pWindow;
    m_strHost = DbConnText(w.host->text());
    m_strUser = DbConnText(w.user->text());
    m_strPassword = DbConnText(w.password->text());
    m_strPort = DbConnText(w.port->text());
}

bool CDBConnOption::OnInitDialog()
{
    Window& w = *m_pWindow;
    // Without a Config the boxes show what the members hold, at first just the port 3306.
    if (m_pConfig) {
        m_strHost = m_pConfig->GetString("host", "localhost");
        m_strUser = m_pConfig->GetString("user", "mysql");
        m_strPassword = MysqlppConnectionManager::PlainPassword(m_pConfig->GetString("password", "password"));
        m_strPort = std::to_string(m_pConfig->GetInt("port", 3306));
        const std::string database = m_pConfig->GetString("database", "");
        // The stored database becomes the only item and is selected, so OK can be pressed without
        // asking the server for its list first.
        w.database->clear();
        if (!database.empty())
            w.database->addItem(DbConnText(database));
        if (w.database->count() > 0)
            w.database->setCurrentIndex(0);
    }
    ToControls();
    return true;
}

void CDBConnOption::OnCbnDropdown()
{
    Window& w = *m_pWindow;
    // The list comes from what the boxes show now, not from the last OK.
    FromControls();
    // Override cursors stack in Qt, so this call needs exactly one restore. The handlers below
    // catch every exception, which lets all paths reach it at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Emptying the list also drops the selection, so after a failed listing OK asks for a database
    // again.
    w.database->clear();
    try {
        // With the host, user or port blank no connection is tried and the list just stays empty,
        // without a message. An empty password is allowed, since an account may have none.
        if (!m_strHost.empty() && !m_strUser.empty() && !m_strPort.empty()) {
            const long port = std::strtol(m_strPort.c_str(), nullptr, 10);
            // 70000 is refused here, and so is a number too long for a long, because strtol then
            // returns the largest long. The throw leads to the same message box as a server error.
            if (port < 1 || port > 65535)
                throw mysqlpp::BadQuery("Invalid port number " + m_strPort);
            // True switches exceptions on, so a failed connection or query ends up in the handlers
            // below and needs no check of return values.
            mysqlpp::Connection connection(true);
            connection.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
            connection.set_option(new mysqlpp::ConnectTimeoutOption(60));
            try {
                connection.connect(nullptr, m_strHost.c_str(), m_strUser.c_str(), m_strPassword.c_str(),
                                   static_cast<unsigned>(port));
            } catch (const mysqlpp::ConnectionFailed& e) {
                // ConnectionFailed is not a BadQuery. Without this conversion it would fall
                // through to the last handler, and the user would lose the server's own error
                // text.
                throw mysqlpp::BadQuery(e.what(), e.errnum());
            }
            mysqlpp::StoreQueryResult rows = connection.query("show databases").store();
            for (const mysqlpp::Row& row : rows) {
                const std::string name(row[0].data(), row[0].length());
                if (::strcasecmp(name.c_str(), "test") == 0 || ::strcasecmp(name.c_str(), "mysql") == 0)
                    continue;
                DbConnAddSorted(w.database, DbConnText(name));
            }
            connection.disconnect();
        }
    } catch (const mysqlpp::BadQuery& e) {
        MessageBox(e.what());
    } catch (const mysqlpp::BadConversion& e) {
        MessageBox(e.what());
    } catch (...) {
        MessageBox("未知错误.");
    }
    QApplication::restoreOverrideCursor();
}

void CDBConnOption::OnBnClickedOk()
{
    Window& w = *m_pWindow;
    FromControls();
    auto refuse = [](const char* text, QWidget* focus) {
        MessageBox(text, {}, MB_OK | MB_ICONINFORMATION);
        focus->setFocus();
    };
    const int selected = w.database->currentIndex();
    // The box is editable, so an index alone proves nothing: with "shop" selected and the text
    // changed to "shop2" the index may still point to "shop". Requiring both to agree refuses such
    // a name.
    const bool picked = selected >= 0 && w.database->currentText() == w.database->itemText(selected);
    if (m_strHost.empty())
        return refuse("请填写主机名称或者其相应ＩＰ地址!", w.host);
    if (m_strUser.empty())
        return refuse("请填写登陆的用户名称!", w.user);
    if (m_strPort.empty())
        return refuse("请填写端口号!", w.port);
    if (!picked)
        return refuse("请选择数据库!", w.database);

    if (m_pConfig) {
        std::string stored;
        if (!m_strPassword.empty()) {
            // The length is counted in GBK bytes, not characters: four Chinese characters make 8
            // bytes and pass without the question, five make 10 and bring it up.
            if (Text::Utf8ToGbk(m_strPassword).size() > 8 &&
                MessageBox("密码超过8个字节，第9个字节起将以明文保存，继续吗?", {}, MB_YESNO | MB_ICONQUESTION) !=
                    IDYES)
                return;
            stored = CEncryptString::EncryptBlock(m_strPassword);
            // An empty result means that the password could not be encoded. An empty password
            // skips this block and is stored as empty text.
            if (stored.empty())
                return refuse("该密码不能保存到配置文件，请换一个密码!", w.password);
        }
        // Settings change only from here on, so answering No or failing a check above leaves the
        // Config as it was.
        m_pConfig->SetString("host", m_strHost.c_str());
        m_pConfig->SetString("user", m_strUser.c_str());
        m_pConfig->SetString("password", stored.c_str());
        m_pConfig->SetString("port", m_strPort.c_str());
        m_pConfig->SetString("database", DbConnText(w.database->itemText(selected)).c_str());
        // A Config without a file name is updated in memory only. When saving fails, the dialog
        // stays open and names the file.
        if (!m_pConfig->GetFileName().empty() && !m_pConfig->SavePrivate())
            return refuse(("无法保存配置文件 " + m_pConfig->GetFileName()).c_str(), w.host);
    }
    w.dialog.accept();
}
