#pragma once

// The communications control of the transfer dialog over a serial line
// (termios). Its operations carry the control's names; OnComm is called on
// the dialog's thread whenever bytes have arrived (CommEvent 2) and, in text
// mode, once for every line "RING" before that (CommEvent 6), since a pty
// has no ring line.

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

class ILineStatus;
class QSocketNotifier;

class CMSComm {
public:
    static constexpr int kEventReceive = 2;
    static constexpr int kEventRing = 6;
    static constexpr int kInBufferSize = 1024;
    static constexpr int kOutBufferSize = 512;

    // status answers for a line without modem lines (not owned; null: the
    // program's own answers).
    explicit CMSComm(ILineStatus* status = nullptr);
    ~CMSComm();
    CMSComm(const CMSComm&) = delete;
    CMSComm& operator=(const CMSComm&) = delete;

    // The device behind each port number (1 to 4).
    void SetPortDevice(int port, std::string device);
    std::string GetPortDevice(int port) const;

    void SetCommPort(int port) { m_nPort = port; }
    int GetCommPort() const { return m_nPort; }

    // Opening may fail: false, with the text of the failure in error
    // ("打开端口%s失败：%s"). Closing drops DTR (HUPCL).
    bool SetPortOpen(bool open, std::string* error = nullptr);
    bool GetPortOpen() const { return m_fd >= 0; }

    // Queues the bytes and writes what the line takes at once; the rest goes
    // out as the line drains. False when no port is open or the line failed.
    bool Output(const QByteArray& bytes);
    // What has arrived, at most one input buffer; it is taken out.
    QByteArray Input();
    int GetInputMode() const { return m_nInputMode; }
    void SetInputMode(int mode) { m_nInputMode = mode; }
    int GetInBufferCount() const { return static_cast<int>(m_input.size()); }
    // 0 discards what has arrived and what the driver still holds.
    void SetInBufferCount(int count);
    int GetOutBufferSize() const { return kOutBufferSize; }
    int GetOutBufferCount();
    bool GetCTSHolding();
    bool GetCDHolding();
    int GetCommEvent() const { return m_nEvent; }

    std::function<void()> OnComm;

private:
    void ReadLine();
    void FlushOutput();
    void Raise(int event);
    bool HasModemLines() const;

    ILineStatus* m_pStatus;
    std::unique_ptr<ILineStatus> m_ownStatus;
    std::string m_devices[4];
    int m_nPort = 1;
    int m_fd = -1;
    int m_nInputMode = 0;
    int m_nEvent = 0;
    QByteArray m_input;
    QByteArray m_output;
    std::unique_ptr<QSocketNotifier> m_reader;
    std::unique_ptr<QSocketNotifier> m_writer;
};
