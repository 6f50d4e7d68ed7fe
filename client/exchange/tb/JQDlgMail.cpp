/*
 * Runs the mail dialog: it collects TB files, takes a description and sends both in one mail.
 * OnSelectData puts full paths into m_strFileList and bare names into the window; OnOK tests the
 * visible names but passes the paths on for the mail body. Sending leaves the window open, while
 * the close box, Escape and the cancel button lead to OnCancel, which empties the temp folder
 * before closing. m_pDocument has to be set before DoModal.
 */
#include "client/exchange/tb/JQDlgMail.h"

#include <filesystem>

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "client/exchange/SMTPHelper.h"
#include "client/exchange/tb/RqAndTb.h"
#include "client/exchange/tb/TbTaskData.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/ProgressCallbackDialog.h"

namespace {

// Enter does not send; Escape and the close box run the dialog's cancel.
class TbMailWindow : public QDialog {
public:
    TbMailWindow(QWidget* parent, CJQDlgMail& owner) : QDialog(parent), m_owner(owner) {}
    void reject() override { m_owner.OnCancel(); }
    // Goes past the override above: closing through reject() would run OnCancel, which calls this
    // again, without end.
    void CloseNow() { QDialog::reject(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QDialog would click a default button on Enter. The subject line passes the key on to the
        // window, where it ends here; the description box uses Enter itself for a new line.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    CJQDlgMail& m_owner;
};

const char kTbTextFilter[] = "文本文件 (*.txt)|*.txt||";

}  // namespace

// Children of the window on DoModal's stack, so valid only until DoModal returns.
struct CJQDlgMail::Controls {
    QLineEdit* subject = nullptr;
    QPlainTextEdit* names = nullptr;
    QPlainTextEdit* description = nullptr;
};

// The helper exists from construction on, so GetSMTPHelper can be used before the window opens.
CJQDlgMail::CJQDlgMail(QWidget* parent)
    : m_pParent(parent), m_pHelper(std::make_unique<CSMTPHelper>()), m_p(std::make_unique<Controls>())
{
}

// Defined where CSMTPHelper and Controls are complete types, which their unique_ptr members need
// for deletion.
CJQDlgMail::~CJQDlgMail() = default;

int CJQDlgMail::DoModal()
{
    TbMailWindow dialog(m_pParent, *this);
    m_pDialog = &dialog;
    dialog.setObjectName("479");
    dialog.setWindowTitle("邮件传输");
    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("主题[T]：", &dialog));
    m_p->subject = new QLineEdit(&dialog);
    m_p->subject->setObjectName("1465");
    top->addWidget(m_p->subject, 1);
    auto button = [&](const char* id, const char* text) {
        auto* b = new QPushButton(text, &dialog);
        b->setObjectName(id);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* select = button("1466", "选择传输数据(&D)...");
    top->addWidget(select);
    layout->addLayout(top);
    auto* files = new QGroupBox("传输数据列表", &dialog);
    auto* filesLayout = new QVBoxLayout(files);
    m_p->names = new QPlainTextEdit(files);
    m_p->names->setObjectName("1471");
    m_p->names->setReadOnly(true);
    filesLayout->addWidget(m_p->names);
    layout->addWidget(files);
    auto* note = new QGroupBox("邮件内容详细说明", &dialog);
    auto* noteLayout = new QVBoxLayout(note);
    m_p->description = new QPlainTextEdit(note);
    m_p->description->setObjectName("1470");
    noteLayout->addWidget(m_p->description);
    layout->addWidget(note, 1);
    auto* bottom = new QHBoxLayout;
    QPushButton* import = button("1467", "从文件引入说明(&I)");
    QPushButton* save = button("1024", "保存到文件中(&S)");
    QPushButton* settings = button("1464", "邮件配置(&F)");
    QPushButton* send = button("1", "发送(&O)");
    QPushButton* cancel = button("2", "取消(&C)");
    for (QPushButton* b : {import, save, settings})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(send);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    QObject::connect(select, &QPushButton::clicked, &dialog, [this] { OnSelectData(); });
    QObject::connect(import, &QPushButton::clicked, &dialog, [this] { OnImportDescription(); });
    QObject::connect(save, &QPushButton::clicked, &dialog, [this] { OnSaveDescription(); });
    QObject::connect(settings, &QPushButton::clicked, &dialog, [this] { OnMailSettings(); });
    QObject::connect(send, &QPushButton::clicked, &dialog, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [this] { OnCancel(); });
    dialog.resize(560, 420);
    OnInitDialog();
    dialog.exec();
    m_pDialog = nullptr;
    // The result says nothing about sending: it is IDCANCEL whether or not a mail went out.
    return IDCANCEL;
}

void CJQDlgMail::OnInitDialog()
{
    m_pHelper->SetConfigFile(TbTaskFile(*m_pDocument, "tbmail.properties"), 0);
}

namespace {

// Whether every file of a '|'-joined list is there.
bool TbMailFilesExist(const std::string& list)
{
    // Walks "a|b" as "a", then "b"; the last entry runs to the end of the text. An empty list
    // counts as complete, so a failed first choice has nothing to clear.
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('|', start);
        if (end == std::string::npos)
            end = list.size();
        std::error_code ec;
        if (!std::filesystem::exists(list.substr(start, end - start), ec))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void CJQDlgMail::OnSelectData()
{
    std::vector<std::string> paths;
    RqAndTb converter(m_pDocument);
    if (!converter.CollectMailFiles(paths)) {
        // A choice that failed after the temp folder was emptied took the
        // files of the last one with it: their list goes too.
        if (!TbMailFilesExist(m_strFileList)) {
            m_strFileList.clear();
            m_p->names->clear();
        }
        return;
    }
    // No return here: the loop then adds nothing, and the list and names of an earlier choice are
    // cleared.
    if (paths.empty())
        MessageBox("没有可上报的数据", {}, MB_OK);
    std::string names;
    m_strFileList.clear();
    // For /t/a.24d and /t/b.24d the window shows "a.24d  b.24d" and m_strFileList becomes
    // "/t/a.24d|/t/b.24d", once the trailing separators are cut.
    for (const std::string& path : paths) {
        names += Path::FileName(path) + "  ";
        m_strFileList += path + "|";
    }
    if (!m_strFileList.empty())
        m_strFileList.pop_back();
    while (!names.empty() && names.back() == ' ')
        names.pop_back();
    m_p->names->setPlainText(QString::fromStdString(names));
}

void CJQDlgMail::OnImportDescription()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "txt";
    request.filter = kTbTextFilter;
    std::string path, bytes;
    if (!GetFileName(request, path))
        return;
    // Read as bytes because the file is taken as GBK and the editor gets UTF-8. A failed read
    // leaves the description as it was; a good one replaces it whole.
    if (!AtomicFile::ReadBytes(path, bytes)) {
        MessageBox("文件" + path + "不能打开!!!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    m_p->description->setPlainText(QString::fromStdString(Text::GbkToUtf8(bytes)));
}

void CJQDlgMail::OnSaveDescription()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "txt";
    request.filter = kTbTextFilter;
    std::string path;
    if (!GetFileName(request, path))
        return;
    // Written in GBK, the encoding OnImportDescription expects, so a saved description can be read
    // back.
    if (!AtomicFile::SaveBytes(path, Text::Utf8ToGbk(m_p->description->toPlainText().toStdString())))
        MessageBox("不能创建文件:" + path, {}, MB_OK | MB_ICONERROR);
}

void CJQDlgMail::OnMailSettings()
{
    (void)m_pHelper->Configure(m_pDialog);
}

void CJQDlgMail::OnOK()
{
    const std::string names = m_p->names->toPlainText().toStdString();
    // A copy, so the editor keeps the plain description and a second send starts from that text
    // alone.
    std::string body = m_p->description->toPlainText().toStdString();
    // A file or a description is enough for a mail; an empty subject is let through.
    if (names.empty() && body.empty()) {
        MessageBox("邮件内容未空", {}, MB_OK);
        return;
    }
    if (!m_pHelper->ConfirmSend(m_pDialog))
        return;
    const std::string recipients = m_pHelper->GetRecipientConfig().GetString("server.mail", "");
    Config tb;
    // Attached anew at each send, so changes made to the file while the window is open count.
    tb.Attach(TbTaskFile(*m_pDocument, "tbconfig.properties").c_str());
    const std::string taskInfo = tb.GetString("zvtbtask", "");
    if (!m_pHelper->ComposeTBMailBody(body, taskInfo, m_strFileList)) {
        MessageBox("转换附件出错，请重试", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // The window stays open whatever SendMail returns, with subject, files and description kept
    // for another send.
    Report::ProgressCallbackDialog progress("");
    (void)m_pHelper->SendMail(recipients, "", m_p->subject->text().toStdString(), body, "", &progress, 1);
}

void CJQDlgMail::OnCancel()
{
    (void)dfDeleteFiles(m_pDocument->GetTempDir());
    // DoModal sets m_pDialog to nothing but its TbMailWindow, so the cast holds. Without a window
    // only the temp folder is emptied.
    if (m_pDialog)
        static_cast<TbMailWindow*>(m_pDialog)->CloseNow();
}
