/*
 * Runs a call from choosing the port to hanging up. Modem events enter through OnComm, and the two
 * timers drive the carrier check and the steps of a send. Input mode 0 holds while the modem's
 * replies are read as text; OnReceive switches to mode 1 on connection, and from then on bytes go
 * to ReceiveChunk. EndCall is the common way back: it ends running jobs, resets the state of the
 * call and shows the state of the port.
 */
#include "modem/ZandrelTransfer.h"

#include "modem/SendJob.h"
#include "modem/TransferView.h"
#include "platform/ui/MessageSink.h"

namespace {

const char kNoPort[] = "没有打开端口";
const char kReady[] = "就绪";
const char kConnected[] = "已经与远程主机建立连接";
const QByteArray kHangUpCommand("ATH\r\n");

}  // namespace

CZandrelTransfer::CZandrelTransfer(ZandrelOptions options, ITransferView& view)
    : m_options(std::move(options)),
      m_view(view),
      m_comm(m_options.lineStatus)
{
    m_comm.OnComm = [this] { OnComm(); };
    m_carrier.setInterval(m_options.lineInterval);
    QObject::connect(&m_carrier, &QTimer::timeout, &m_carrier, [this] { WatchCarrier(); });
    m_sendTimer.setSingleShot(true);
    QObject::connect(&m_sendTimer, &QTimer::timeout, &m_sendTimer, [this] { SendStep(); });
}

// Timers and the port's callback are silenced here, so none of them can call into the object while
// its members are being destroyed.
CZandrelTransfer::~CZandrelTransfer()
{
    m_sendTimer.stop();
    m_carrier.stop();
    m_send.reset();
    m_comm.OnComm = nullptr;
}

void CZandrelTransfer::Start()
{
    // The settings come first, since the folder and the devices used below are taken from them.
    m_settings = LoadZandrelSettings(m_options.settingsFolder);
    // A folder that cannot be made shows when the first file arrives.
    MakeSaveFolder(m_settings.saveFolder);
    ReceiveJob::RemoveLeftovers(m_settings.saveFolder);
    for (int port = 1; port <= 4; ++port)
        m_comm.SetPortDevice(port, m_settings.devices[port - 1]);
    m_view.ShowButtons(false, false, false);
    m_view.ShowStatus(kNoPort);
}

void CZandrelTransfer::ShowReady()
{
    m_view.ShowTransferring(false);
    if (m_comm.GetPortOpen()) {
        m_view.ShowButtons(true, false, false);
        m_view.ShowStatus(kReady);
    } else {
        m_view.ShowButtons(false, false, false);
        m_view.ShowStatus(kNoPort);
    }
}

void CZandrelTransfer::SelectPort(int port)
{
    if (m_comm.GetPortOpen()) {
        EndCall();
        m_comm.SetPortOpen(false);
        // The port is closed by now, so this shows the no-port state, which stays on view if
        // opening the new port fails.
        ShowReady();
    }
    m_comm.SetCommPort(port);
    std::string error;
    if (!m_comm.SetPortOpen(true, &error)) {
        MessageBox(error, {}, MB_OK | MB_ICONERROR);
        return;
    }
    ShowReady();
}

void CZandrelTransfer::Dial(const std::string& number)
{
    m_comm.Output("ATSO=3E1Q0M0\r\n");
    m_comm.SetInBufferCount(0);
    m_view.ShowStatus("正在连接远程主机:" + number);
    // The number goes out as typed; a modem takes only its own characters.
    m_comm.Output("ATDT" + QByteArray::fromStdString(number) + "\r\n");
}

// Leaves the port open, so EndCall returns the view to the ready state and another number can be
// dialled; Close goes on to close the port.
void CZandrelTransfer::HangUp()
{
    if (!m_comm.GetPortOpen())
        return;
    m_comm.Output(kHangUpCommand);
    EndCall();
}

void CZandrelTransfer::Transfer(const std::string& path)
{
    if (m_send || IsReceiving()) {
        if (MessageBox("正在传输文件，真的要中止?", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_bAbort = true;
        // The send looks at the request before its next block; a receive
        // has nothing to wait for.
        if (IsReceiving())
            FailReceive(kTransferFailed);
        return;
    }
    StartSend(path);
}

void CZandrelTransfer::Close()
{
    if (!m_comm.GetPortOpen())
        return;
    m_comm.Output(kHangUpCommand);
    EndCall();
    m_comm.SetPortOpen(false);
}

void CZandrelTransfer::OnComm()
{
    switch (m_comm.GetCommEvent()) {
    case CMSComm::kEventReceive:
        OnReceive();
        break;
    case CMSComm::kEventRing:
        OnRing();
        break;
    default:
        break;
    }
}

void CZandrelTransfer::OnReceive()
{
    // Returning here keeps the content of a file from being searched for modem replies such as "NO
    // CARRIER".
    if (m_comm.GetInputMode() == 1) {
        ReceiveChunk(m_comm.Input());
        return;
    }
    const QByteArray text = m_comm.Input();
    if (!m_bConnected && text.indexOf("CONNECT") > 0) {
        m_view.ShowStatus(kConnected);
        m_bConnected = true;
        m_comm.SetInputMode(1);
        m_view.ShowButtons(false, true, true);
        m_view.ShowTransferring(false);
        m_carrier.start();
        return;
    }
    // A dial that found no answer, or a call the other side ended.
    if (text.contains("NO CARRIER"))
        EndCall();
}

void CZandrelTransfer::OnRing()
{
    m_view.ShowStatus("收到远程连接请求");
    // Compares for equality so that ATA goes out once: with a threshold of 2 the second ring
    // answers and a third does not. EndCall sets the count back to 0.
    if (++m_nRingCount == m_nRingThreshold) {
        m_view.ShowStatus("正在建立连接");
        m_comm.Output("ATA\r\n");
    }
}

// During a connection the modem's replies are not read as text, so the end of the call is noticed
// here, by polling the carrier signal.
void CZandrelTransfer::WatchCarrier()
{
    if (m_bConnected && !m_comm.GetCDHolding())
        EndCall();
}

// Running jobs are failed before the state they belong to is reset. Header text and drop count are
// cleared after that, so nothing of this call is taken for the start of the next one.
void CZandrelTransfer::EndCall()
{
    m_carrier.stop();
    if (m_send)
        EndSend(kTransferFailed);
    if (IsReceiving())
        FailReceive(kTransferFailed);
    m_bConnected = false;
    m_bAbort = false;
    m_nRingCount = 0;
    m_receive.header.clear();
    m_receive.drop = 0;
    // Back to text, so that the replies to the next dial are recognised.
    m_comm.SetInputMode(0);
    m_comm.SetInBufferCount(0);
    // Comes last, so the port's state replaces what the ended jobs have shown.
    ShowReady();
}
