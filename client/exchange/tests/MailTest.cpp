/*
 * Sends mails through CSMTPHelper to an SmtpSink on the loopback address and checks the commands
 * and message text that arrive there. MailSettings points a helper at the sink, while HeaderOf and
 * DecodeWord take the received text apart. Other tests check the composed body, the settings
 * dialog with what it writes to disk, and an upload sheet that mails its package. A sink serves
 * one connection, so each mail that needs a server gets its own, and RecordingMessageSink collects
 * the messages for comparison.
 */
#include "client/exchange/MailConfigurationDlg.h"
#include "client/exchange/SMTPHelper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWizardPage>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include "client/document/settings/tests/AppHome.h"
#include "client/exchange/DownLoadPageGenerate.h"
#include "client/exchange/DownLoadSheet.h"
#include "client/exchange/tests/ExchangeTestApp.h"
#include "client/exchange/tests/PackageFixture.h"
#include "client/exchange/tests/SmtpSink.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/tls/TestPki.h"
#include "platform/testsupport/tls/TlsServer.h"
#include "platform/text/Base64.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"

namespace {

// A null authenticate leaves its key unset, and the helper then sends without a login; the tests
// that log in pass "2". The CA file has to be the sink's own, because the sink's certificate is
// issued by that test authority.
void MailSettings(CSMTPHelper& helper, const SmtpSink& sink, const char* authenticate)
{
    Config& c = helper.GetConfig();
    c.SetString("mail.host", "127.0.0.1");
    c.SetString("mail.port", std::to_string(sink.Port()).c_str());
    c.SetString("mail.address", "a@b.cn");
    c.SetString("mail.cafile", sink.CaFile().c_str());
    c.SetString("mail.username", "acct");
    c.SetString("mail.password", "pw");
    if (authenticate)
        c.SetString("mail.authenticate", authenticate);
}

std::string HeaderOf(const std::string& data, const std::string& name)
{
    const std::size_t at = data.find("\r\n" + name + ": ");
    const std::size_t start = data.rfind(name + ": ", 0) == 0 ? 0 : at + 2;
    if (at == std::string::npos && start != 0)
        return "<none>";
    const std::size_t value = start + name.size() + 2;
    return data.substr(value, data.find("\r\n", value) - value);
}

// "=?gb2312?B?...?=" decoded back to UTF-8.
std::string DecodeWord(const std::string& word)
{
    // Text without this prefix comes back unchanged, so plain ASCII headers can be compared too.
    // Otherwise the 11 characters of the prefix and the closing "?=" are cut off before decoding.
    const std::string prefix = "=?gb2312?B?";
    if (word.rfind(prefix, 0) != 0)
        return word;
    return Text::GbkToUtf8(Base64::DecodeLenient(word.substr(prefix.size(), word.size() - prefix.size() - 2)));
}

}  // namespace

TEST(MailTest, AMailGoesOverStartTlsWithItsLoginAndAttachment)
{
    AppHome home;
    SmtpSink sink(true);
    CSMTPHelper helper;
    MailSettings(helper, sink, "2");
    helper.GetConfig().SetString("mail.name", "单位");
    ZkTest::TempDir dir;
    const std::string file = dir.File("数据.fdt");
    // The length is given because the bytes contain a NUL, at which a plain C string would end
    // after four bytes.
    ZkTest::WriteFile(file, std::string("PK\x03\x04\0\x01", 6));
    RecordingMessageSink messages;
    const int sent = helper.SendMail("up@b.cn", "", "上报\r\nBcc: evil@x.cn", "正文", file, nullptr, 0);
    const auto commands = sink.Commands();
    std::string dialogue;
    for (const std::string& c : commands)
        dialogue += c + "|";
    ASSERT_EQ(sent, 1) << (messages.Texts().empty() ? "" : messages.Texts()[0]) << dialogue;
    ASSERT_TRUE(sink.SawCommand("STARTTLS"));
    // The login comes only after STARTTLS.
    std::size_t tls = 0, auth = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i] == "STARTTLS")
            tls = i;
        if (commands[i].rfind("AUTH", 0) == 0)
            auth = i;
    }
    // With no AUTH command at all auth stays 0, which is not greater than tls, so a missing login
    // fails here as well.
    EXPECT_GT(auth, tls);
    const std::string data = sink.Data();
    const std::string from = HeaderOf(data, "From");
    // Just the display name is an encoded word; the address after the first space must stay
    // readable. Base64 has no spaces, so that first space is the border between the two.
    EXPECT_EQ(DecodeWord(from.substr(0, from.find(' '))) + from.substr(from.find(' ')), "单位 <a@b.cn>");
    // The CR and the LF of the subject each arrive as a space. Sent as they were, they would end
    // the Subject line and make the rest a Bcc header of its own.
    EXPECT_EQ(DecodeWord(HeaderOf(data, "Subject")), "上报  Bcc: evil@x.cn");
    EXPECT_EQ(HeaderOf(data, "Bcc"), "<none>");
    EXPECT_NE(data.find("charset=gb2312"), std::string::npos);
    EXPECT_NE(data.find(Base64::Encode(Text::Utf8ToGbk("正文"))), std::string::npos);
    EXPECT_NE(data.find("Content-Disposition: attachment; filename=\"=?gb2312?B?" +
                        Base64::Encode(Text::Utf8ToGbk("数据.fdt")) + "?=\""),
              std::string::npos);
    EXPECT_NE(data.find(Base64::Encode(std::string("PK\x03\x04\0\x01", 6))), std::string::npos);
}

// The sink here offers no STARTTLS, and the mail still goes out because no login is asked for. An
// empty subject leaves the header out altogether instead of sending it blank.
TEST(MailTest, WithoutANameTheSenderIsTheBareAddressAndNoLoginWithoutAuthentication)
{
    AppHome home;
    SmtpSink sink(false);
    CSMTPHelper helper;
    MailSettings(helper, sink, nullptr);
    RecordingMessageSink messages;
    ASSERT_EQ(helper.SendMail("up@b.cn", "", "", "", "", nullptr, 1), 1);
    EXPECT_FALSE(sink.SawCommand("AUTH"));
    EXPECT_EQ(HeaderOf(sink.Data(), "From"), "a@b.cn");
    EXPECT_EQ(HeaderOf(sink.Data(), "Subject"), "<none>");
}

TEST(MailTest, FailuresShowTheirMessages)
{
    AppHome home;
    {
        SCOPED_TRACE("a login without STARTTLS on offer");
        // The sink advertises AUTH even without TLS, so the missing AUTH command shows that the
        // helper itself gave up before sending the login in the clear.
        SmtpSink sink(false);
        CSMTPHelper helper;
        MailSettings(helper, sink, "2");
        RecordingMessageSink messages;
        EXPECT_EQ(helper.SendMail("up@b.cn", "", "s", "b", "", nullptr, 0), 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能连接服务器，错误代码:64"});
        EXPECT_FALSE(sink.SawCommand("AUTH"));
    }
    {
        SCOPED_TRACE("a refused recipient");
        SmtpSink sink(true, true);
        CSMTPHelper helper;
        MailSettings(helper, sink, "2");
        RecordingMessageSink messages;
        EXPECT_EQ(helper.SendMail("up@b.cn", "", "s", "b", "", nullptr, 0), 0);
        ASSERT_EQ(messages.Texts().size(), 1u);
        // The text after the prefix is left open; what counts is that the server's own reply code,
        // 550, reaches the user.
        EXPECT_EQ(messages.Texts()[0].rfind("不能发送邮件！\n回应:550", 0), 0u) << messages.Texts()[0];
    }
    {
        SCOPED_TRACE("no mail host");
        // No settings are made, so the helper must stop with its message before it looks for a
        // server.
        CSMTPHelper helper;
        RecordingMessageSink messages;
        EXPECT_EQ(helper.SendMail("up@b.cn", "", "s", "b", "", nullptr, 0), 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请先配置邮件。"});
    }
}

// The body parameter works both ways: the description goes in and the composed mail body comes
// out. With nothing to send, the result is the note and the closing marks alone.
TEST(MailTest, TheTbBodyHoldsItsSectionsInShortLines)
{
    AppHome home;
    CSMTPHelper helper;
    std::string body;
    ASSERT_EQ(helper.ComposeTBMailBody(body, "", ""), 1);
    EXPECT_EQ(body, "\r\n\r\nNOTE: If this message is not retrieved by \"JQEMAIL\",please save this message as a text "
                    "file,and pass it to \"JQEMAIL\" to decode.\r\n\r\n_\r\n_--");

    ZkTest::TempDir dir;
    const std::string file = dir.File("tb.dat");
    // The 200 bytes are enough to need wrapping: as Base64 they would make 268 characters, more
    // than three lines of 76. The file is made read-only next, so composing must manage with read
    // access.
    ZkTest::WriteFile(file, std::string(200, 'x'));
    ::chmod(file.c_str(), 0444);
    body = "说明";
    // The task info holds a backslash followed by a letter, not real control characters. The
    // expected section encodes "a", CR, LF, "b", so the helper has to turn the escapes into a line
    // break before encoding.
    ASSERT_EQ(helper.ComposeTBMailBody(body, "a\\r\\nb", file), 1);
    EXPECT_NE(body.find("\r\n\r\nDescription\r\n\r\n" + Base64::Encode(Text::Utf8ToGbk("说明")) + "\r\n_"),
              std::string::npos);
    EXPECT_NE(body.find("\r\n\r\nTaskInfo\r\n\r\n" + Base64::Encode("a\r\nb") + "\r\n_"), std::string::npos);
    EXPECT_NE(body.find("\r\n\r\nHZData\r\n" + Base64::Encode("tb.dat") + "\r\n"), std::string::npos);
    // The Base64 sections after the note come in short lines.
    std::size_t start = body.find("\r\n_") + 2;
    // Measures each stretch between two line breaks. The search starts behind the note because the
    // note itself is longer than 76 characters.
    for (std::size_t end = body.find("\r\n", start); end != std::string::npos; end = body.find("\r\n", start)) {
        EXPECT_LE(end - start, 76u);
        start = end + 2;
    }
    // Emptied first, since the result of the last call would otherwise go in as the description.
    // Files are separated by "|", and one that is missing fails the whole call although the other
    // can be read.
    body.clear();
    EXPECT_EQ(helper.ComposeTBMailBody(body, "", file + "|" + dir.File("missing")), 0);
}

TEST(MailTest, TheDialogRequiresItsFieldsAndThePasswordIsSavedEncrypted)
{
    ExchangeTestApp();
    AppHome home;
    Config application;
    application.Attach(home.File("global.properties").c_str());
    CSMTPHelper helper(&application);
    helper.GetConfig().SetString("mail.password", "plain");
    RecordingMessageSink messages;
    // Configure() blocks in the dialog's own event loop, so the clicks are queued beforehand and
    // run once that loop turns. The dialog is found as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CMailConfigurationDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->findChild<QCheckBox*>("1412")->isChecked());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("1015")->text(), "plain");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("1015")->echoMode(), QLineEdit::Password);
        auto* ok = dialog->findChild<QPushButton*>("1");
        // The first click comes with the recipient still empty: it must produce the one expected
        // message and leave the dialog open. The second click, with the fields filled, lets
        // Configure() return.
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        dialog->findChild<QLineEdit*>("1403")->setText("up@b.cn");
        dialog->findChild<QLineEdit*>("1010")->setText("a@b.cn");
        dialog->findChild<QLineEdit*>("1011")->setText("smtp.b.cn");
        dialog->findChild<QLineEdit*>("1014")->setText("acct");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_TRUE(helper.Configure());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请指定上级接收邮件地址。"});
    // A new Config reads the file, so the checks see what reached the disk and not the helper's
    // values in memory.
    Config saved;
    saved.Attach(CSMTPHelper::GetProgramFolderFile("mail.properties").c_str());
    EXPECT_NE(saved.GetString("mail.password", ""), "plain");
    EXPECT_FALSE(saved.GetString("mail.password.crypto", "").empty());
    EXPECT_EQ(saved.GetString("mail.authenticate", ""), "2");
    // Encryption must be reversible: the stored value differs from "plain", yet the helper still
    // returns it for the login.
    EXPECT_EQ(helper.GetMailPassword(), "plain");
    struct stat info {};
    ASSERT_EQ(::stat(saved.GetFileName().c_str(), &info), 0);
    // Owner read and write alone, as the file holds the login data.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Config global;
    global.Attach(home.File("global.properties").c_str());
    // The superior's address goes to the application's settings, not to mail.properties with the
    // rest; the upload reads it from there.
    EXPECT_EQ(global.GetString("server.mail", ""), "up@b.cn");
}

// The mail mode of the upload's last page: one ".fap" named after the
// period, holding the data member and the description, sent to
// "server.mail" under the period's subject; nothing of it stays on disk.
TEST(MailTest, TheUploadMailsItsPackageAndKeepsNoFile)
{
    AppHome home;
    SmtpSink sink(true);
    PackageTest::PackageTask task;
    {
        // Saved to disk because the upload page is never handed this helper, which is gone before
        // the mail is sent.
        CSMTPHelper helper;
        MailSettings(helper, sink, "2");
        ASSERT_TRUE(helper.GetConfig().Save());
    }
    Config settings;
    settings.SetString("server.mail", "up@b.cn");
    CDownLoadSheet sheet;
    sheet.m_pDoc = &task.doc;
    sheet.m_pGlobalConfig = &settings;
    sheet.m_units = {"110000"};
    std::vector<std::string> ids;
    for (CTable* table : task.doc.GetTables())
        ids.push_back(table->GetTableID());
    sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [ids] { return ids; });
    sheet.AddPages();
    sheet.m_nMode = 2;
    RecordingMessageSink messages;
    sheet.m_pGenerate->initializePage();
    // The page returns false even after a successful upload, so success is read from the progress
    // text.
    EXPECT_FALSE(sheet.m_pGenerate->validatePage());
    ASSERT_EQ(sheet.m_pGenerate->m_pProgressText->text().toStdString(), "上报文件完成。")
        << (messages.Texts().empty() ? "" : messages.Texts()[0]);
    const std::string data = sink.Data();
    EXPECT_EQ(DecodeWord(HeaderOf(data, "Subject")),
              task.doc.GetCurTaskTime()->getDesription() + "上报数据[" + task.doc.GetTaskInfo().getName() + "]");
    const std::string name = task.Period() + ".fap";
    // The attachment name may travel as plain text or as an encoded word, and either form is
    // accepted.
    EXPECT_TRUE(data.find(name) != std::string::npos ||
                data.find(Base64::Encode(Text::Utf8ToGbk(name))) != std::string::npos);
    bool recipient = false;
    for (const std::string& command : sink.Commands())
        recipient = recipient || (command.rfind("RCPT", 0) == 0 && command.find("up@b.cn") != std::string::npos);
    EXPECT_TRUE(recipient);
    // The task has set TMPDIR to its own folder, so a package found in it can only come from this
    // upload.
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_NE(tmp, nullptr);
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
        EXPECT_EQ(entry.path().filename().string().find("fap"), std::string::npos) << entry.path();
}
