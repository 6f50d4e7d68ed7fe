#pragma once

// Dialog 454: the modal window of one web-service request. It starts the
// command on a worker thread when it opens, shows the lines the worker
// posts, moves a small bitmap along its top line while the request runs,
// and lets the user close it (2) once the request has finished or was
// stopped (1598 "停止").

#include <QDialog>

#include <memory>
#include <string>
#include <thread>

#include "client/exchange/QuarneWebService.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CDlgWsRequest : public QDialog {
public:
    CDlgWsRequest(const std::string& caption, QWidget* parent);
    ~CDlgWsRequest() override;

    // The command to run; not owned. Set before the dialog opens.
    void SetService(QuarneWebService::DoService* command) { m_command = command; }

    void OnStatusText(const std::string& line);
    // The log as the lines make it, CR LF between them (the edit shows it).
    const std::string& LogText() const { return m_logText; }
    void OnRequestDone();
    void OnStop();
    // One step of the animation: 1610 two pixels right, back to the start
    // when it reaches 1609.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override;

private:
    void Start();
    void StopTimer();

    std::string m_caption;
    std::string m_logText;
    QuarneWebService::DoService* m_command = nullptr;
    std::thread m_worker;
    bool m_started = false;
    int m_timer = 0;
    int m_leftEdge = 0;   // right edge of 1608
    int m_rightEdge = 0;  // left edge of 1609
    int m_width = 0;      // of 1610
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_moving = nullptr;
};
