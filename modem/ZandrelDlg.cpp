#include "modem/ZandrelDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "modem/AboutZandrel.h"
#include "modem/SendJob.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

namespace {

const char kNoPort[] = "没有打开端口";
const char kReady[] = "就绪";
const char kConnected[] = "已经与远程主机建立连接";
const QByteArray kHangUpCommand("ATH\r\n");

// Dialog units of the dialog's font: a quarter of the average character
// width across, an eighth of the line height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font)
    {
        const QFontMetrics metrics(font);
        m_x = metrics.averageCharWidth();
        m_y = metrics.height();
    }
    QRect Rect(int x, int y, int w, int h) const
    {
        return QRect(x * m_x / 4, y * m_y / 8, w * m_x / 4, h * m_y / 8);
    }

private:
    int m_x;
    int m_y;
};

}  // namespace

CZandrelDlg::CZandrelDlg(ZandrelOptions options, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_options(std::move(options)),
      m_comm(m_options.lineStatus)
{
    setObjectName("102");
    setWindowTitle("点对点传输");
    m_comm.OnComm = [this] { OnComm(); };
    m_carrier.setInterval(m_options.lineInterval);
    QObject::connect(&m_carrier, &QTimer::timeout, this, [this] { WatchCarrier(); });
    m_sendTimer.setSingleShot(true);
    QObject::connect(&m_sendTimer, &QTimer::timeout, this, [this] { SendStep(); });
    BuildControls();
    OnInitDialog();
}

CZandrelDlg::~CZandrelDlg()
{
    m_sendTimer.stop();
    m_carrier.stop();
    m_send.reset();
    if (m_receiveFd >= 0)
        FailReceive({});
}

void CZandrelDlg::BuildControls()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    const DialogUnits du(font);
    setFixedSize(du.Rect(0, 0, 304, 119).size());

    auto label = [this, &du](const char* text, QRect rect) {
        auto* widget = new QLabel(QString::fromUtf8(text), this);
        widget->setGeometry(rect);
    };
    auto group = [this, &du](const char* text, QRect rect) {
        auto* widget = new QGroupBox(QString::fromUtf8(text), this);
        widget->setGeometry(rect);
        widget->lower();
    };
    auto button = [this](const char* name, const char* text, QRect rect) {
        auto* widget = new QPushButton(QString::fromUtf8(text), this);
        widget->setObjectName(name);
        widget->setGeometry(rect);
        widget->setAutoDefault(false);
        return widget;
    };

    group("连接", du.Rect(7, 2, 290, 32));
    group("传输", du.Rect(7, 42, 290, 51));
    label("COM口:", du.Rect(9, 14, 25, 8));
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName("1008");
    m_pPort->setGeometry(du.Rect(35, 11, 41, 14));
    label("输入对方号码：", du.Rect(81, 14, 56, 12));
    m_pNumber = new QLineEdit(this);
    m_pNumber->setObjectName("1000");
    m_pNumber->setGeometry(du.Rect(138, 11, 43, 14));
    m_pConnect = button("1001", "连接", du.Rect(188, 11, 49, 14));
    m_pHangUp = button("1005", "挂断", du.Rect(242, 11, 49, 14));
    label("选择要传输的文件：", du.Rect(11, 54, 72, 9));
    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName("1002");
    m_pPath->setGeometry(du.Rect(85, 51, 96, 14));
    m_pChoose = button("1003", "选择", du.Rect(188, 51, 49, 14));
    m_pTransfer = button("1006", "传输", du.Rect(242, 51, 49, 14));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("1004");
    m_pProgress->setGeometry(du.Rect(11, 72, 280, 15));
    m_pProgress->setTextVisible(false);
    // A new bar stands at its start, not in Qt's "reset" state below it.
    m_pProgress->setValue(0);
    m_pStatus = new QLabel(QStringLiteral("状态"), this);
    m_pStatus->setObjectName("1010");
    m_pStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pStatus->setGeometry(du.Rect(7, 98, 233, 15));
    m_pExit = button("1", "退出", du.Rect(247, 98, 50, 15));
    m_pExit->setDefault(true);

    QObject::connect(m_pPort, &QComboBox::activated, this, [this](int index) { OnSelchangePort(index); });
    QObject::connect(m_pConnect, &QPushButton::clicked, this, [this] { OnConnect(); });
    QObject::connect(m_pHangUp, &QPushButton::clicked, this, [this] { OnHangUp(); });
    QObject::connect(m_pChoose, &QPushButton::clicked, this, [this] { OnChooseFile(); });
    QObject::connect(m_pTransfer, &QPushButton::clicked, this, [this] { OnTransfer(); });
    QObject::connect(m_pExit, &QPushButton::clicked, this, [this] { accept(); });

    // The about entry of the window's menu.
    auto* about = new QAction(QStringLiteral("关于 Zandrel(&A)..."), this);
    about->setObjectName("16");
    QObject::connect(about, &QAction::triggered, this, [this] { ShowAboutZandrel(this); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setWindowIcon(ZandrelIcon());
}

void CZandrelDlg::OnInitDialog()
{
    m_settings = LoadZandrelSettings(m_options.settingsFolder);
    // A folder that cannot be made shows when the first file arrives.
    MakeSaveFolder(m_settings.saveFolder);
    for (int port = 1; port <= 4; ++port)
        m_comm.SetPortDevice(port, m_settings.devices[port - 1]);
    SetState(false, false, false);
    SetStatus(kNoPort);
    for (int port = 1; port <= 4; ++port)
        m_pPort->addItem(QStringLiteral("COM%1").arg(port));
    m_pPort->setCurrentIndex(0);
}

void CZandrelDlg::SetState(bool connect, bool hangUp, bool transfer)
{
    m_pConnect->setEnabled(connect);
    m_pHangUp->setEnabled(hangUp);
    m_pTransfer->setEnabled(transfer);
}

void CZandrelDlg::SetStatus(const std::string& text)
{
    m_pStatus->setText(QString::fromStdString(text));
}

void CZandrelDlg::OnSelchangePort(int index)
{
    if (m_comm.GetPortOpen()) {
        EndCall();
        m_comm.SetPortOpen(false);
        SetState(false, false, false);
        SetStatus(kNoPort);
    }
    m_comm.SetCommPort(index + 1);
    std::string error;
    if (!m_comm.SetPortOpen(true, &error)) {
        MessageBox(error, {}, MB_OK | MB_ICONERROR);
        return;
    }
    SetState(true, false, false);
    SetStatus(kReady);
}

void CZandrelDlg::OnConnect()
{
    m_strNumber = m_pNumber->text().toStdString();
    m_strPath = m_pPath->text().toStdString();
    m_comm.Output("ATSO=3E1Q0M0\r\n");
    m_comm.SetInBufferCount(0);
    SetStatus("正在连接远程主机:" + m_strNumber);
    // The number goes out as typed; a modem takes only its own characters.
    m_comm.Output("ATDT" + QByteArray::fromStdString(m_strNumber) + "\r\n");
}

void CZandrelDlg::OnHangUp()
{
    if (!m_comm.GetPortOpen())
        return;
    m_comm.Output(kHangUpCommand);
    EndCall();
}

void CZandrelDlg::OnChooseFile()
{
    FileDialogRequest request;
    request.open = true;
    request.filter = "所有文件(*.*)|*.*||";
    std::string path;
    if (!GetFileName(request, path))
        return;
    m_pPath->setText(QString::fromStdString(path));
    m_strPath = path;
}

void CZandrelDlg::OnTransfer()
{
    if (m_send || m_bReceiving) {
        if (MessageBox("正在传输文件，真的要中止?", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_bAbort = true;
        // The send looks at the request before its next block; a receive
        // has nothing to wait for.
        if (m_bReceiving)
            FailReceive("文件传输失败");
        return;
    }
    StartSend();
}

void CZandrelDlg::OnComm()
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

void CZandrelDlg::OnReceive()
{
    if (m_comm.GetInputMode() == 1) {
        ReceiveChunk(m_comm.Input());
        return;
    }
    const QByteArray text = m_comm.Input();
    if (!m_bConnected && text.indexOf("CONNECT") > 0) {
        SetStatus(kConnected);
        m_bConnected = true;
        m_comm.SetInputMode(1);
        SetState(false, true, true);
        m_pTransfer->setText(QStringLiteral("传输"));
        m_carrier.start();
        return;
    }
    // A dial that found no answer, or a call the other side ended.
    if (text.contains("NO CARRIER"))
        EndCall();
}

void CZandrelDlg::OnRing()
{
    SetStatus("收到远程连接请求");
    if (++m_nRingCount == m_nRingThreshold) {
        SetStatus("正在建立连接");
        m_comm.Output("ATA\r\n");
    }
}

void CZandrelDlg::WatchCarrier()
{
    if (m_bConnected && !m_comm.GetCDHolding())
        EndCall();
}

void CZandrelDlg::EndCall()
{
    m_carrier.stop();
    if (m_send)
        EndSend("文件传输失败");
    if (m_bReceiving)
        FailReceive("文件传输失败");
    m_bConnected = false;
    m_bAbort = false;
    m_nRingCount = 0;
    m_header.clear();
    m_nDrop = 0;
    m_comm.SetInputMode(0);
    m_comm.SetInBufferCount(0);
    m_pTransfer->setText(QStringLiteral("传输"));
    if (m_comm.GetPortOpen()) {
        SetState(true, false, false);
        SetStatus(kReady);
    } else {
        SetState(false, false, false);
        SetStatus(kNoPort);
    }
}

void CZandrelDlg::done(int result)
{
    if (m_comm.GetPortOpen()) {
        m_comm.Output(kHangUpCommand);
        EndCall();
        m_comm.SetPortOpen(false);
    }
    QDialog::done(result);
}
