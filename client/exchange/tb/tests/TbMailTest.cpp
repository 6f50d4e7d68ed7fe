/*
 * Drives the TB mail path from the converter up to the dialog. CollectMailFiles writes packed
 * table grids into the document's temp folder and returns their paths; the dialog lists and sends
 * them, and cancelling it empties the folder. The dialog tests queue their clicks with a zero
 * timer before DoModal, which blocks until the script closes the window. Widgets are found by
 * object names that are numbers: 1 sends, 2 cancels and 1466 collects the files.
 */
#include "client/exchange/tb/JQDlgMail.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "client/exchange/SMTPHelper.h"
#include "client/exchange/tb/RqAndTb.h"
#include "client/exchange/tb/tests/TbTestSupport.h"
#include "client/exchange/tests/SmtpSink.h"
#include "dbf/Database.h"
#include "platform/text/Base64.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "report/database/FhDBFDatabase.h"

namespace fs = std::filesystem;
using TbTest::TbDemo;

namespace {

// The packed form undone.
std::string Unpack(const std::string& packed)
{
    std::string out;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        // A zero byte is followed by the length of its run, so a zero, a 3 and a B give three
        // zeros and B. The unsigned cast keeps lengths of 128 to 255 from turning negative. A zero
        // at the very end has no length after it and is kept as it is.
        if (packed[i] == '\0' && i + 1 < packed.size())
            out.append(static_cast<unsigned char>(packed[++i]), '\0');
        else
            out.push_back(packed[i]);
    }
    return out;
}

std::vector<std::string> MailNames(const TbDemo& demo)
{
    std::vector<std::string> names;
    // The converter's list is compared in this order, by unit first and then by letter. In
    // November the first name is 11000.11A.
    for (const char* unit : {"11000", "12000", "13000"})
        for (const char* letter : {"A", "B"})
            names.push_back(std::string(unit) + "." + demo.Month() + letter);
    return names;
}

}  // namespace

TEST(TbMail, MailFilesHoldEachUnitsTableGridPacked)
{
    TbDemo demo;
    RqAndTb converter(&demo.doc);
    std::vector<std::string> files;
    ASSERT_TRUE(converter.CollectMailFiles(files));
    std::vector<std::string> paths;
    for (const std::string& name : MailNames(demo))
        paths.push_back(demo.doc.GetTempDir() + "/" + name);
    EXPECT_EQ(files, paths);
    const std::string bytes = Unpack(ZkTest::ReadFile(files[0]));
    ASSERT_GE(bytes.size(), 96u);
    // Only the low byte of each count is read, which is enough for counts below 256. The size must
    // then be the 96-byte header plus one 8-byte double for each cell.
    const int rows = static_cast<unsigned char>(bytes[13]), cols = static_cast<unsigned char>(bytes[84]);
    ASSERT_EQ(bytes.size(), 96u + rows * cols * 8);
    EXPECT_EQ(bytes.substr(2, 11), std::string("RSDDATALIB\0", 11));
    std::vector<double> values(static_cast<std::size_t>(rows * cols));
    std::memcpy(values.data(), bytes.data() + 96, values.size() * 8);
    // 资产负债表 of 110000: its logical grid holds the four figures of 期末数.
    std::vector<double> nonzero;
    // Cells without a figure hold 0, so dropping the zeros leaves the figures in grid order
    // without tying the test to their positions.
    for (double v : values)
        if (v != 0)
            nonzero.push_back(v);
    EXPECT_EQ(nonzero, (std::vector<double>{100, 50, 30, 180}));
    EXPECT_TRUE(demo.messages.Texts().empty());
}

TEST(TbMail, TwoUnitsOfOneCodeWriteNoMailFile)
{
    TbDemo demo;
    MnDatabase* cover =
        demo.doc.GetCurrentDatabase()->GetCoverTableDatabase()->GetMainDatabase();
    // Find makes 120000 the current record, which the next two calls change and save. Its code
    // then equals that of unit 110000, and since file names start with the code, both units would
    // need the same names.
    ASSERT_TRUE(cover->Find("120000"));
    ASSERT_TRUE(cover->SetFieldValue(cover->GetFieldOrderFromName("DWDM"), "11000"));
    ASSERT_TRUE(cover->Update());
    RqAndTb converter(&demo.doc);
    std::vector<std::string> files;
    EXPECT_FALSE(converter.CollectMailFiles(files));
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"单位代码11000重复，不能生成TB邮件文件"});
    EXPECT_TRUE(fs::is_empty(demo.doc.GetTempDir()));
}

TEST(TbMail, TheDialogSendsOneMailWithEveryFileAndCancelEmptiesTheTempFolder)
{
    TbDemo demo;
    SmtpSink sink(true);
    demo.Set("tbmail.properties", "mail.host", "127.0.0.1");
    demo.Set("tbmail.properties", "mail.port", std::to_string(sink.Port()));
    demo.Set("tbmail.properties", "mail.address", "a@b.cn");
    demo.Set("tbmail.properties", "mail.cafile", sink.CaFile());
    demo.Set("tbmail.properties", "mail.authenticate", "0");
    demo.Set("tbmail.properties", "server.mail", "tb@up.cn");
    // Filled while the dialog is open, because the files are gone once it has closed.
    std::vector<std::string> packed;
    CJQDlgMail dialog;
    dialog.m_pDocument = &demo.doc;
    // The window is there only once DoModal runs, so the script waits for its event loop.
    QTimer::singleShot(0, [&] {
        QDialog* window = dialog.GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), "邮件传输");
        // Nothing to send yet.
        QTest::mouseClick(window->findChild<QPushButton*>("1"), Qt::LeftButton);
        EXPECT_EQ(demo.messages.Texts(), std::vector<std::string>{"邮件内容未空"});
        demo.messages.Clear();
        QTest::mouseClick(window->findChild<QPushButton*>("1466"), Qt::LeftButton);
        std::string expected;
        for (const std::string& name : MailNames(demo))
            expected += (expected.empty() ? "" : "  ") + name;
        EXPECT_EQ(window->findChild<QPlainTextEdit*>("1471")->toPlainText().toStdString(), expected);
        for (const std::string& name : MailNames(demo))
            packed.push_back(ZkTest::ReadFile(demo.doc.GetTempDir() + "/" + name));
        window->findChild<QLineEdit*>("1465")->setText("TB数据");
        QTest::mouseClick(window->findChild<QPushButton*>("1"), Qt::LeftButton);
        // Sending leaves the dialog open; the click on cancel below is what ends DoModal.
        EXPECT_TRUE(window->isVisible());
        QTest::mouseClick(window->findChild<QPushButton*>("2"), Qt::LeftButton);
    });
    dialog.DoModal();
    EXPECT_EQ(demo.messages.Texts().size(), 1u);  // the confirmation of the settings
    const std::string data = sink.Data();
    ASSERT_FALSE(data.empty());
    // The body, Base64 as a whole, holds its sections in short lines.
    const std::string body = Base64::DecodeLenient(data.substr(data.find("\r\n\r\n") + 4));
    // The line breaks are taken out because the sections are wrapped, while the strings searched
    // for below are encoded in one piece.
    std::string joined;
    for (const char ch : body)
        if (ch != '\r' && ch != '\n')
            joined += ch;
    const std::string task = Base64::Encode(Text::Utf8ToGbk("演示报表\r\n" +
                                                            demo.doc.GetCurTaskTime()->getDesription()));
    EXPECT_NE(body.find("TaskInfo"), std::string::npos);
    EXPECT_NE(body.find("HZData"), std::string::npos);
    EXPECT_NE(joined.find(task), std::string::npos);
    // Names and contents are encoded separately, and both lists run in the same order, so index i
    // means the same file in each. The contents must match the packed bytes read from disk before
    // sending.
    for (std::size_t i = 0; i < packed.size(); ++i) {
        EXPECT_NE(joined.find(Base64::Encode(MailNames(demo)[i])), std::string::npos) << i;
        EXPECT_NE(joined.find(Base64::Encode(packed[i])), std::string::npos) << i;
    }
    EXPECT_TRUE(fs::is_empty(demo.doc.GetTempDir()));
}

// A second choice that fails after the temp folder was emptied leaves no
// list of the files it removed, so 发送 cannot name them.
TEST(TbMail, AFailedChoiceClearsTheListOfTheFilesItRemoved)
{
    TbDemo demo;
    CJQDlgMail dialog;
    dialog.m_pDocument = &demo.doc;
    QTimer::singleShot(0, [&] {
        QDialog* window = dialog.GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->findChild<QPushButton*>("1466"), Qt::LeftButton);
        ASSERT_FALSE(dialog.m_strFileList.empty());
        // Gives 120000 the code of 110000 while the dialog is open, so the second click fails on
        // the duplicate after the first one succeeded.
        MnDatabase* cover = demo.doc.GetCurrentDatabase()->GetCoverTableDatabase()->GetMainDatabase();
        ASSERT_TRUE(cover->Find("120000"));
        ASSERT_TRUE(cover->SetFieldValue(cover->GetFieldOrderFromName("DWDM"), "11000"));
        ASSERT_TRUE(cover->Update());
        QTest::mouseClick(window->findChild<QPushButton*>("1466"), Qt::LeftButton);
        EXPECT_TRUE(dialog.m_strFileList.empty());
        EXPECT_TRUE(window->findChild<QPlainTextEdit*>("1471")->toPlainText().isEmpty());
        QTest::mouseClick(window->findChild<QPushButton*>("2"), Qt::LeftButton);
    });
    dialog.DoModal();
}

TEST(TbMail, TheDescriptionIsImportedAndSavedAsGbkText)
{
    TbDemo demo;
    ZkTest::WriteFile(demo.out.File("in.txt"), Text::Utf8ToGbk("本月说明"));
    RecordingFileDialog files;
    // The answers are used in the order given: the first path is for the import, the second for
    // saving, where the bare name out gains the ending .txt.
    files.Answer(demo.out.File("in.txt"));
    files.Answer(demo.out.File("out"));
    CJQDlgMail dialog;
    dialog.m_pDocument = &demo.doc;
    QTimer::singleShot(0, [&] {
        QDialog* window = dialog.GetSafeHwnd();
        QTest::mouseClick(window->findChild<QPushButton*>("1467"), Qt::LeftButton);
        EXPECT_EQ(window->findChild<QPlainTextEdit*>("1470")->toPlainText().toStdString(), "本月说明");
        QTest::mouseClick(window->findChild<QPushButton*>("1024"), Qt::LeftButton);
        window->reject();
    });
    dialog.DoModal();
    EXPECT_EQ(ZkTest::ReadFile(demo.out.File("out.txt")), Text::Utf8ToGbk("本月说明"));
}

TEST(TbMail, WithoutAMailServerSendingOpensTheMailSettings)
{
    TbDemo demo;
    CJQDlgMail dialog;
    dialog.m_pDocument = &demo.doc;
    bool settings = false;
    QTimer::singleShot(0, [&] {
        QDialog* window = dialog.GetSafeHwnd();
        // The mail needs some content, as sending an empty one only brings up a message.
        window->findChild<QPlainTextEdit*>("1470")->setPlainText("说明");
        // The click on send opens the settings dialog and returns only when that dialog closes.
        // This timer must therefore be queued before the click, or nothing would close the
        // settings.
        QTimer::singleShot(0, [&] {
            auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(open, nullptr);
            settings = open->windowTitle() == QStringLiteral("邮件配置");
            open->reject();
        });
        QTest::mouseClick(window->findChild<QPushButton*>("1"), Qt::LeftButton);
        window->reject();
    });
    dialog.DoModal();
    EXPECT_TRUE(settings);
    EXPECT_FALSE(fs::exists(demo.folder.File("tbmail.properties")));
}
