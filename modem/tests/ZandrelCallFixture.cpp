/*
 * Sets up two dialogs, each with its own home folder and one end of the fake modem, and gives the
 * tests the steps of a call: dial, send, wait, look at the saved file. SetUp writes each dialog's
 * settings, builds it and opens its port; only then can Call connect them, and Send needs that
 * connection. The waits run the event loop that serves both dialogs and the modem.
 */
#include "ZandrelCallFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/text/Text.h"

namespace ZandrelTest {

QApplication& CallApp()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "zandrel_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    return *static_cast<QApplication*>(QApplication::instance());
}

QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void WriteFile(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Pattern(int size)
{
    QByteArray bytes(size, 0);
    // Seven is odd, so each run of 256 bytes takes every value, and i / 256 moves the next run on
    // by one: bytes 0, 256 and 512 are 0, 1 and 2. Blocks that are lost, repeated or swapped
    // therefore show.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

QByteArray Header(const std::string& utf8Name, const QByteArray& length)
{
    return "FILENAME\x05\x13\x10" + QByteArray::fromStdString(Text::Utf8ToGbk(utf8Name)) +
           "\r\nFILELEN\x05\x13\x10" + length + "\r\nFILESTAR\x05\x13\x10";
}

void ZandrelCall::SetUp()
{
    CallApp();
    for (int i = 0; i < 2; ++i) {
        m_dialogs[i] = MakeDialog(m_homes[i], m_modem.Device(i), m_modem.Status(i));
        OpenPort(*m_dialogs[i]);
    }
}

std::unique_ptr<CZandrelDlg> ZandrelCall::MakeDialog(QTemporaryDir& home, const std::string& device,
                                                     ILineStatus* status, const QByteArray& extra)
{
    const std::string folder = home.path().toStdString();
    WriteFile(folder + "/config.properties", "port.COM1=" + QByteArray::fromStdString(device) + "\n" + extra);
    ZandrelOptions options;
    options.settingsFolder = folder;
    options.lineStatus = status;
    options.lineInterval = 1;
    options.drainInterval = 1;
    auto dialog = std::make_unique<CZandrelDlg>(options);
    dialog->show();
    return dialog;
}

void ZandrelCall::OpenPort(CZandrelDlg& dialog)
{
    auto* port = dialog.findChild<QComboBox*>("1008");
    // Setting the index in code does not emit activated, so the user's choice is played by
    // emitting it.
    emit port->activated(port->currentIndex());
}

QPushButton* ZandrelCall::Button(CZandrelDlg& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(name);
}

std::string ZandrelCall::Status(CZandrelDlg& dialog)
{
    return dialog.findChild<QLabel*>("1010")->text().toStdString();
}

void ZandrelCall::Call(int from, const char* number)
{
    CZandrelDlg& caller = *m_dialogs[from];
    caller.findChild<QLineEdit*>("1000")->setText(number);
    Button(caller, "1001")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return A().IsConnected() && B().IsConnected(); }, 5000));
}

void ZandrelCall::Send(int from, const std::string& path)
{
    // The answer has to be in place before the click that asks for the file.
    m_files.Answer(path);
    Button(*m_dialogs[from], "1003")->click();
    Button(*m_dialogs[from], "1006")->click();
}

bool ZandrelCall::Settled()
{
    // A header still on its way does not count as receiving, so after Inject a test first waits
    // for IsReceiving or for the file itself.
    return QTest::qWaitFor([&] { return !A().IsSending() && !B().IsSending() && !B().IsReceiving() &&
                                        !A().IsReceiving(); }, 5000);
}

std::string ZandrelCall::Saved(int peer, const std::string& name) const
{
    return m_dialogs[peer]->SaveFolder() + "/" + name;
}

std::string ZandrelCall::Source(const std::string& name, const QByteArray& bytes)
{
    const std::string path = m_source.path().toStdString() + "/" + name;
    WriteFile(path, bytes);
    return path;
}

}  // namespace ZandrelTest
