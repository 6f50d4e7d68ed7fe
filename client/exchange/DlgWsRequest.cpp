/*
 * Runs one web-service command behind a dialog. The first show starts a thread that works on a
 * clone of the command, while m_command stays the dialog's handle for asking whether it is done
 * and for abandoning it. Lines and the end of the request arrive through OnStatusText and
 * OnRequestDone, which touch widgets and so belong on the GUI thread. The enabled state of the
 * close button is the gate for leaving: Start shuts it, the end or a stop opens it. A thread still
 * running when the dialog goes is handed to a process-wide list.
 */
#include "client/exchange/DlgWsRequest.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimerEvent>

#include <mutex>
#include <vector>

namespace {

constexpr int kAnimationMs = 200;

// Workers left running by "停止": joined when the program ends.
struct AbandonedWorkers {
    std::mutex lock;
    std::vector<std::thread> threads;

    // Destroying a std::thread that is still joinable terminates the program, so the list is
    // joined first. Program exit therefore waits for the workers left in it.
    ~AbandonedWorkers() { JoinAll(); }

    void Adopt(std::thread thread)
    {
        std::lock_guard<std::mutex> hold(lock);
        threads.push_back(std::move(thread));
    }

    void JoinAll()
    {
        // The list is swapped out under the lock and joined outside it, so Adopt need not wait for
        // a slow worker. A thread adopted meanwhile stays for the next call.
        std::vector<std::thread> waiting;
        {
            std::lock_guard<std::mutex> hold(lock);
            waiting.swap(threads);
        }
        for (std::thread& t : waiting)
            if (t.joinable())
                t.join();
    }
};

AbandonedWorkers& Abandoned()
{
    static AbandonedWorkers workers;
    return workers;
}

// Bitmaps 597 (the two ends of the line) and 598 (the traveller).
QPixmap RequestBitmap(int id)
{
    const int size = id == 597 ? 32 : 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (id == 597) {
        painter.setBrush(QColor(70, 110, 170));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(2, 4, 28, 20, 3, 3);
        painter.setBrush(QColor(200, 220, 245));
        painter.drawRect(5, 7, 22, 14);
        painter.setBrush(QColor(70, 110, 170));
        painter.drawRect(12, 25, 8, 4);
    } else {
        painter.setBrush(QColor(40, 160, 60));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(2, 2, 12, 12);
    }
    return pixmap;
}

}  // namespace

void QuarneWebService::JoinAbandonedWorkers()
{
    Abandoned().JoinAll();
}

CDlgWsRequest::CDlgWsRequest(const std::string& caption, QWidget* parent) : QDialog(parent), m_caption(caption)
{
    setObjectName("454");
    setWindowTitle("消息");
    setFixedSize(380, 250);
    auto* left = new QLabel(this);
    left->setObjectName("1608");
    left->setPixmap(RequestBitmap(597));
    left->setGeometry(12, 10, 32, 32);
    auto* right = new QLabel(this);
    right->setObjectName("1609");
    right->setPixmap(RequestBitmap(597));
    right->setGeometry(336, 10, 32, 32);
    m_moving = new QLabel(this);
    m_moving->setObjectName("1610");
    m_moving->setPixmap(RequestBitmap(598));
    m_moving->setGeometry(44, 18, 16, 16);
    // The track of the travelling bitmap; the dialog's size is fixed.
    m_leftEdge = left->geometry().right() + 1;
    m_rightEdge = right->geometry().left();
    m_width = m_moving->width();
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName("1400");
    m_log->setReadOnly(true);
    m_log->setGeometry(12, 50, 356, 150);
    m_stop = new QPushButton("停止", this);
    m_stop->setObjectName("1598");
    m_stop->setGeometry(196, 212, 80, 26);
    m_close = new QPushButton("关闭(&C)", this);
    m_close->setObjectName("2");
    m_close->setGeometry(288, 212, 80, 26);
    // This calls the base class directly; the override's check is not needed, as a disabled button
    // sends no click.
    connect(m_close, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
}

CDlgWsRequest::~CDlgWsRequest()
{
    if (m_command && m_started && !m_command->IsDone())
        m_command->Abandon();
    if (m_command)
        m_command->SetParentWnd(nullptr);
    if (!m_worker.joinable())
        return;
    // Only a finished worker is joined here, so closing the window does not wait for a running
    // request. Either way m_worker is no longer joinable when it is destroyed.
    if (m_command && m_command->IsDone())
        m_worker.join();
    else
        Abandoned().Adopt(std::move(m_worker));
}

void CDlgWsRequest::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once. A second Start would assign to a thread that may still
    // be joinable, which terminates the program.
    if (!m_started)
        Start();
}

void CDlgWsRequest::Start()
{
    m_started = true;
    setWindowTitle(QString::fromStdString(m_caption));
    m_close->setEnabled(false);
    if (!m_command) {
        m_close->setEnabled(true);
        return;
    }
    m_command->SetParentWnd(this);
    // The worker owns a copy, so the command may go before the worker ends.
    std::shared_ptr<QuarneWebService::DoService> work(m_command->Clone());
    m_worker = std::thread([work] { work->Run(); });
    m_timer = startTimer(kAnimationMs);
}

void CDlgWsRequest::OnStatusText(const std::string& line)
{
    // The break goes before a line, so the log does not end with one. An empty first line leaves
    // no trace, since the log is still empty when the next arrives.
    if (!m_logText.empty())
        m_logText += "\r\n";
    m_logText += line;
    m_log->setPlainText(QString::fromStdString(m_logText));
}

void CDlgWsRequest::OnRequestDone()
{
    m_close->setEnabled(true);
    StopTimer();
}

void CDlgWsRequest::OnStop()
{
    if (m_command && !m_command->IsDone())
        m_command->Abandon();
    m_close->setEnabled(true);
    StopTimer();
}

void CDlgWsRequest::StopTimer()
{
    // Stopping and finishing can both come here for one request; zero marks the timer as already
    // killed.
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void CDlgWsRequest::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        QDialog::timerEvent(event);
        return;
    }
    OnTimer();
}

void CDlgWsRequest::OnTimer()
{
    QRect place = m_moving->geometry();
    place.translate(2, 0);
    // right() is the last column inside, hence the + 1. The bitmap is 16 wide and starts at 44; a
    // step to 320 would touch 336, so after 318 it returns to 44.
    if (place.right() + 1 >= m_rightEdge)
        place = QRect(m_leftEdge, place.top(), m_width, place.height());
    m_moving->setGeometry(place);
}

void CDlgWsRequest::reject()
{
    // Escape and the window's close box only work when 2 would.
    if (m_close->isEnabled())
        QDialog::reject();
}
