#pragma once

// The work of the transfer program without its window: it dials or answers
// a call through the modem on the chosen port and, once the modems report
// the connection, sends one file at a time to the peer (SendJob) or stores
// the peer's file in its save folder (ReceiveJob). Everything runs on the
// caller's thread: a send is a sequence of steps driven by a timer, so the
// window that shows the transfer keeps taking input while the line is
// waited for.

#include <QByteArray>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

#include "modem/CMSComm.h"
#include "modem/ReceiveJob.h"
#include "modem/ZandrelSettings.h"

class ILineStatus;
class ITransferView;
struct SendJob;

struct ZandrelOptions {
    std::string settingsFolder;      // where config.properties lives
    ILineStatus* lineStatus = nullptr;  // for lines without modem lines (tests: the fake modem)
    int lineInterval = 500;          // ms between polls of CTS and CD
    int drainInterval = 10;          // ms between polls of the output count
};

inline constexpr const char kTransferFailed[] = "文件传输失败";

class CZandrelTransfer {
public:
    CZandrelTransfer(ZandrelOptions options, ITransferView& view);
    ~CZandrelTransfer();
    CZandrelTransfer(const CZandrelTransfer&) = delete;
    CZandrelTransfer& operator=(const CZandrelTransfer&) = delete;

    // Reads the settings, makes the save folder, shows the no-port state.
    void Start();
    // Opens port 1 to 4, closing (and hanging up on) the one open before.
    void SelectPort(int port);
    void Dial(const std::string& number);
    void HangUp();
    // Sends the file, or, while a file goes either way, asks whether to
    // abort it.
    void Transfer(const std::string& path);
    // Hangs up and closes the port, as every way of closing does.
    void Close();

    const std::string& SaveFolder() const { return m_settings.saveFolder; }
    CMSComm& Comm() { return m_comm; }
    bool IsConnected() const { return m_bConnected; }
    bool IsSending() const { return m_send != nullptr; }
    bool IsReceiving() const { return m_receive.Receiving(); }

private:
    void OnComm();
    void OnReceive();
    void OnRing();
    void WatchCarrier();
    void EndCall();
    void ShowReady();

    // Sending (ZandrelTransferSend.cpp).
    void StartSend(const std::string& path);
    void SendStep();
    bool LineReady();
    void LineMissed();
    void NextBlock();
    void EndSend(const std::string& failure);

    // Receiving (ZandrelTransferReceive.cpp).
    void ReceiveChunk(QByteArray chunk);
    QByteArray TakeHeader();
    QByteArray StartFile(const std::string& gbkName, std::int32_t length, QByteArray rest);
    void FailReceive(const std::string& message);
    void CompleteIfDone();

    ZandrelOptions m_options;
    ITransferView& m_view;
    ZandrelSettings m_settings;
    CMSComm m_comm;

    int m_nRingThreshold = 2;
    int m_nRingCount = 0;
    bool m_bConnected = false;
    bool m_bAbort = false;
    QTimer m_carrier;

    ReceiveJob m_receive;
    std::unique_ptr<SendJob> m_send;
    QTimer m_sendTimer;
};
