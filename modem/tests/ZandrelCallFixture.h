#pragma once

// Two transfer dialogs in one process, joined by the fake modem, driven by
// their controls' names; and the files and wire texts the tests send.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "FakeModem.h"
#include "modem/ZandrelDlg.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

class QApplication;
class QPushButton;

namespace ZandrelTest {

QApplication& CallApp();
// The file's bytes, "<missing>" when it cannot be read.
QByteArray ReadAll(const std::string& path);
void WriteFile(const std::string& path, const QByteArray& bytes);
// Bytes of every value, in no short period.
QByteArray Pattern(int size);
// The header a sender writes for the file.
QByteArray Header(const std::string& utf8Name, const QByteArray& length);

class ZandrelCall : public ::testing::Test {
protected:
    void SetUp() override;

    std::unique_ptr<CZandrelDlg> MakeDialog(QTemporaryDir& home, const std::string& device, ILineStatus* status,
                                            const QByteArray& extra = {});
    static void OpenPort(CZandrelDlg& dialog);
    static QPushButton* Button(CZandrelDlg& dialog, const char* name);
    static std::string Status(CZandrelDlg& dialog);
    CZandrelDlg& A() { return *m_dialogs[0]; }
    CZandrelDlg& B() { return *m_dialogs[1]; }

    // Dials from one side and waits until both report the connection.
    void Call(int from, const char* number);
    // Chooses the file through the file dialog and presses 传输.
    void Send(int from, const std::string& path);
    // Waits until no file goes either way.
    bool Settled();
    std::string Saved(int peer, const std::string& name) const;
    // A file of the bytes in the source folder.
    std::string Source(const std::string& name, const QByteArray& bytes);

    RecordingMessageSink m_messages;
    RecordingFileDialog m_files;
    std::unique_ptr<FakeModem> m_modemOwned = (CallApp(), std::make_unique<FakeModem>());
    FakeModem& m_modem = *m_modemOwned;
    QTemporaryDir m_homes[2];
    QTemporaryDir m_source;
    std::unique_ptr<CZandrelDlg> m_dialogs[2];
};

}  // namespace ZandrelTest
