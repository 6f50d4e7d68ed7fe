// The receiving program killed part-way through a file leaves nothing under
// the file's name, and the next transfer of the name goes through. The
// receiver is a child process (this test program run for its child test);
// the test plays the sending modem on a pty pair and kills the child at
// points of the file.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "ZandrelCallFixture.h"

using namespace ZandrelTest;

namespace {

const char kHomeVariable[] = "ZANDREL_KILL_HOME";

// A pty pair whose master the test writes as the other side's modem. The
// slave stays open here, so the receiver's end never reads a hang-up.
class KillLine {
public:
    KillLine()
    {
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) == 0)
            m_device = name;
    }
    ~KillLine()
    {
        ::close(m_master);
        ::close(m_slave);
    }
    const std::string& Device() const { return m_device; }
    bool Write(const QByteArray& bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
            if (n < 0 && errno != EINTR)
                return false;
            at += std::max<ssize_t>(n, 0);
        }
        return true;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_device;
};

// The receiving program in a child process, connected over the line.
class KillReceiver {
public:
    KillReceiver(const std::string& home, KillLine& line)
    {
        WriteFile(home + "/config.properties", "port.COM1=" + QByteArray::fromStdString(line.Device()) + "\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kHomeVariable, QString::fromStdString(home));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({"--gtest_also_run_disabled_tests", "--gtest_filter=ZandrelKill.DISABLED_ReceivingChild"});
        m_process.start();
        // The modem's report, until the child has its port open and hears it.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_connected = QTest::qWaitFor(
            [&] {
                line.Write("\r\nCONNECT 9600\r\n");
                // Events may have read the output into the buffer already.
                (void)m_process.waitForReadyRead(50);
                m_output += m_process.readAll().toStdString();
                return m_output.find("connected\n") != std::string::npos;
            },
            10000);
    }
    ~KillReceiver() { Kill(); }
    bool Connected() const { return m_connected; }
    // What the child wrote, for a failure's message.
    const std::string& Output() const { return m_output; }
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    bool m_connected = false;
    std::string m_output;
};

// The largest file in the folder, hidden ones included (-1: none).
std::int64_t LargestFileIn(const std::string& folder)
{
    std::int64_t largest = -1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            largest = std::max<std::int64_t>(largest, static_cast<std::int64_t>(entry.file_size(error)));
    return largest;
}

// The receiving side: a dialog on COM1 of the settings folder, waiting for
// the call and then for its end.
TEST(ZandrelKill, DISABLED_ReceivingChild)
{
    const char* home = std::getenv(kHomeVariable);
    ASSERT_NE(home, nullptr);
    CallApp();
    RecordingMessageSink messages;
    ZandrelOptions options;
    options.settingsFolder = home;
    CZandrelDlg dialog(options);
    auto* port = dialog.findChild<QComboBox*>("1008");
    emit port->activated(0);
    ASSERT_TRUE(dialog.Comm().GetPortOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.IsConnected(); }, 10000));
    std::fputs("connected\n", stdout);
    std::fflush(stdout);
    (void)QTest::qWaitFor([] { return false; }, 60000);
}

TEST(ZandrelKill, AKilledReceiveLeavesNoFileUnderTheName)
{
    CallApp();
    QTemporaryDir home;
    const std::string folder = home.path().toStdString() + "/传输文件目录";
    const std::string target = folder + "/killed.bin";
    const QByteArray content = Pattern(1500);
    for (int point : {0, 1, 512, 1499}) {
        KillLine line;
        KillReceiver receiver(home.path().toStdString(), line);
        ASSERT_TRUE(receiver.Connected()) << point << receiver.Output();
        ASSERT_TRUE(line.Write(Header("killed.bin", "1500") + content.left(point)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return LargestFileIn(folder) >= point; }, 10000)) << point;
        receiver.Kill();
        const QByteArray left = ReadAll(target);
        EXPECT_EQ(left, "<missing>") << point << ": " << left.size() << " bytes under the name";
        std::filesystem::remove(target);
    }

    const auto names = [&] {
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    ASSERT_FALSE(names().isEmpty()) << "the last killed transfer left its part";
    KillLine line;
    KillReceiver receiver(home.path().toStdString(), line);
    ASSERT_TRUE(receiver.Connected()) << receiver.Output();
    EXPECT_EQ(names(), QStringList{}) << "the program's start removes the parts of killed transfers";
    ASSERT_TRUE(line.Write(Header("killed.bin", "1500") + content));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadAll(target) == content; }, 10000));
    EXPECT_EQ(names(), QStringList{"killed.bin"});
}

}  // namespace
