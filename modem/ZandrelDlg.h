#pragma once

// The transfer dialog "点对点传输": it dials or answers a call through the
// modem on the chosen port and, once the modems report the connection,
// sends one file at a time to the peer or stores the peer's file in its save
// folder. Everything runs on the dialog's thread: a send is a sequence of
// steps driven by a timer, so the window keeps taking input while the line
// is waited for. Every control is named by its number ("1000" to "1010",
// "1").

#include <QByteArray>
#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modem/CMSComm.h"
#include "modem/ZandrelSettings.h"

class ILineStatus;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

struct ZandrelOptions {
    std::string settingsFolder;      // where config.properties lives
    ILineStatus* lineStatus = nullptr;  // for lines without modem lines (tests: the fake modem)
    int lineInterval = 500;          // ms between polls of CTS and CD
    int drainInterval = 10;          // ms between polls of the output count
};

class CZandrelDlg : public QDialog {
public:
    explicit CZandrelDlg(ZandrelOptions options, QWidget* parent = nullptr);
    ~CZandrelDlg() override;

    const std::string& SaveFolder() const { return m_settings.saveFolder; }
    CMSComm& Comm() { return m_comm; }
    bool IsConnected() const { return m_bConnected; }
    bool IsSending() const { return m_send != nullptr; }
    bool IsReceiving() const { return m_bReceiving; }

    // Every way of closing hangs up first while a port is open.
    void done(int result) override;

private:
    struct SendJob;

    void BuildControls();
    void OnInitDialog();
    void OnSelchangePort(int index);
    void OnConnect();
    void OnHangUp();
    void OnChooseFile();
    void OnTransfer();
    void OnComm();
    void OnReceive();
    void OnRing();
    void WatchCarrier();
    void EndCall();
    void SetState(bool connect, bool hangUp, bool transfer);
    void SetStatus(const std::string& text);

    // Sending (ZandrelDlgSend.cpp).
    void StartSend();
    void SendStep();
    bool LineReady();
    void LineMissed();
    void NextBlock();
    void EndSend(const std::string& failure);

    // Receiving (ZandrelDlgReceive.cpp).
    void ReceiveChunk(QByteArray chunk);
    QByteArray TakeHeader();
    QByteArray StartFile(const std::string& gbkName, std::int32_t length, QByteArray rest);
    void FailReceive(const std::string& message);
    void CompleteIfDone();

    ZandrelOptions m_options;
    ZandrelSettings m_settings;
    CMSComm m_comm;

    QComboBox* m_pPort = nullptr;
    QLineEdit* m_pNumber = nullptr;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pConnect = nullptr;
    QPushButton* m_pHangUp = nullptr;
    QPushButton* m_pChoose = nullptr;
    QPushButton* m_pTransfer = nullptr;
    QPushButton* m_pExit = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pStatus = nullptr;

    // The fields as last taken from the controls (by 连接 or 选择).
    std::string m_strNumber;
    std::string m_strPath;

    int m_nRingThreshold = 2;
    int m_nRingCount = 0;
    bool m_bConnected = false;
    bool m_bReceiving = false;
    bool m_bAbort = false;
    QTimer m_carrier;

    // Receiving: the header gathered so far, the file being written, and
    // the content of a file that cannot be kept, still to be dropped.
    QByteArray m_header;
    int m_receiveFd = -1;
    std::string m_strReceivePath;
    std::string m_strReceiveName;
    std::int32_t m_nExpected = 0;
    std::int32_t m_nReceived = 0;
    std::int64_t m_nDrop = 0;

    std::unique_ptr<SendJob> m_send;
    QTimer m_sendTimer;
};
