/*
 * Lays out the window in dialog units and connects it to the transfer object in both directions.
 * Button presses go through the connected lambdas to m_transfer, and its reports come back through
 * the Show methods, which only set the state of controls. The controls must therefore exist before
 * the transfer is started and must outlive it. The number and path handed to the transfer are the
 * copies in m_strNumber and m_strPath, not the live text of the fields.
 */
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
#include "platform/ui/FileDialog.h"

namespace {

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
        // Multiplies before dividing, so that only the final result is rounded down. With an
        // average width of 6 and a height of 12, Rect(188, 11, 49, 14) becomes x 282, y 16, width
        // 73 and height 21.
        return QRect(x * m_x / 4, y * m_y / 8, w * m_x / 4, h * m_y / 8);
    }

private:
    int m_x;
    int m_y;
};

}  // namespace

// The transfer is made first but only stores the reference to this view. Start is what calls
// ShowButtons and ShowStatus, so it has to come after BuildControls, while the control pointers
// are still null before that.
CZandrelDlg::CZandrelDlg(ZandrelOptions options, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_transfer(std::make_unique<CZandrelTransfer>(std::move(options), static_cast<ITransferView&>(*this)))
{
    setObjectName("102");
    setWindowTitle("点对点传输");
    BuildControls();
    m_transfer->Start();
    // Filling the list and setting its index do not emit activated, which Qt sends only for a
    // choice by the user. No port is opened until then.
    for (int port = 1; port <= 4; ++port)
        m_pPort->addItem(QStringLiteral("COM%1").arg(port));
    m_pPort->setCurrentIndex(0);
}

// The transfer ends while the controls it reports to are still there; a
// file half received goes with it.
CZandrelDlg::~CZandrelDlg()
{
    m_transfer.reset();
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
        // Keeps the frame beneath its sibling widgets, so it cannot cover the controls that lie
        // inside its area.
        widget->lower();
    };
    auto button = [this](const char* name, const char* text, QRect rect) {
        auto* widget = new QPushButton(QString::fromUtf8(text), this);
        widget->setObjectName(name);
        widget->setGeometry(rect);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. With this off, Enter goes to the one default button,
        // m_pExit.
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

    // The list counts from 0 and the ports from 1, so index 0 selects port 1.
    QObject::connect(m_pPort, &QComboBox::activated, this, [this](int index) { m_transfer->SelectPort(index + 1); });
    QObject::connect(m_pConnect, &QPushButton::clicked, this, [this] { OnConnect(); });
    QObject::connect(m_pHangUp, &QPushButton::clicked, this, [this] { m_transfer->HangUp(); });
    QObject::connect(m_pChoose, &QPushButton::clicked, this, [this] { OnChooseFile(); });
    // Sends the path last stored by OnConnect or OnChooseFile.
    QObject::connect(m_pTransfer, &QPushButton::clicked, this, [this] { m_transfer->Transfer(m_strPath); });
    // accept() ends in done(), so this button closes the port in the same way as the window's
    // close button.
    QObject::connect(m_pExit, &QPushButton::clicked, this, [this] { accept(); });

    // The about entry of the window's menu.
    auto* about = new QAction(QStringLiteral("关于 Zandrel(&A)..."), this);
    about->setObjectName("16");
    QObject::connect(about, &QAction::triggered, this, [this] { ShowAboutZandrel(this); });
    addAction(about);
    // With this policy Qt builds the context menu from the widget's actions, so the action added
    // above appears on a right click.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setWindowIcon(ZandrelIcon());
}

void CZandrelDlg::ShowButtons(bool connect, bool hangUp, bool transfer)
{
    m_pConnect->setEnabled(connect);
    m_pHangUp->setEnabled(hangUp);
    m_pTransfer->setEnabled(transfer);
}

void CZandrelDlg::ShowTransferring(bool transferring)
{
    m_pTransfer->setText(transferring ? QStringLiteral("中止") : QStringLiteral("传输"));
}

void CZandrelDlg::ShowStatus(const std::string& text)
{
    m_pStatus->setText(QString::fromStdString(text));
}

void CZandrelDlg::ShowProgressRange(int length)
{
    m_pProgress->setRange(0, length);
}

void CZandrelDlg::ShowProgress(int done)
{
    m_pProgress->setValue(done);
}

// Takes the path along with the number, so a path typed before dialling is the one that a later
// transfer uses.
void CZandrelDlg::OnConnect()
{
    m_strNumber = m_pNumber->text().toStdString();
    m_strPath = m_pPath->text().toStdString();
    m_transfer->Dial(m_strNumber);
}

void CZandrelDlg::OnChooseFile()
{
    FileDialogRequest request;
    request.open = true;
    request.filter = "所有文件(*.*)|*.*||";
    std::string path;
    // A cancelled choice leaves both the field and the stored path as they were.
    if (!GetFileName(request, path))
        return;
    m_pPath->setText(QString::fromStdString(path));
    m_strPath = path;
}

// QDialog leads accept() and reject() here, and Escape and the close button arrive through
// reject(). The transfer is closed first, while the controls can still show its last reports;
// Close returns at once when no port is open.
void CZandrelDlg::done(int result)
{
    m_transfer->Close();
    QDialog::done(result);
}
