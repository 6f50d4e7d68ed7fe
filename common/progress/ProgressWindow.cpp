#include "common/progress/ProgressWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/progress/ProgressControls.h"

ProgressWindow::ProgressWindow(int* cancelFlag, QWidget* owner, int heightDlu)
    : QDialog(nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                  Qt::CustomizeWindowHint),
      m_owner(owner),
      m_pCancelFlag(cancelFlag)
{
    setObjectName(QStringLiteral("104"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Dialog units of the window's font: 4 per average character width,
    // 8 per character height.
    const QFontMetrics metrics(font());
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    auto box = [&](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(int(x * unitX), int(y * unitY), int(cx * unitX), int(cy * unitY));
    };
    // The texts change while an operation runs, up to a hundred times for
    // the percentage; a label of a fixed size asks its parent for no new
    // layout on each change (the window has none to give).
    auto fixedBox = [&](QLabel* label, int x, int y, int cx, int cy) {
        box(label, x, y, cx, cy);
        label->setFixedSize(label->size());
    };
    // Laid out for 105 units; a lower window takes the difference from
    // the status text, and the rest moves up with it.
    const int up = heightDlu - 105;
    m_pStatus = new ProgressTextControl(this);
    m_pStatus->setObjectName(QStringLiteral("1005"));
    m_pStatus->setWordWrap(true);
    m_pStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fixedBox(m_pStatus, 13, 7, 198, std::max(8, 38 + up));
    m_pPercent = new ProgressTextControl(QStringLiteral(" 0 %"), this);
    m_pPercent->setObjectName(QStringLiteral("1004"));
    // Only ever a number and a percent sign: no test for rich text.
    m_pPercent->setTextFormat(Qt::PlainText);
    fixedBox(m_pPercent, 107, 52 + up, 18, 8);
    m_pBar = new ProgressBarControl(this);
    m_pBar->setObjectName(QStringLiteral("1003"));
    m_pBar->setTextVisible(false);
    box(m_pBar, 16, 63 + up, 202, 14);
    m_pCancel = new QPushButton(QStringLiteral("取消"), this);
    m_pCancel->setObjectName(QStringLiteral("2"));
    // Neither default nor auto-default: a button that is either clicks
    // itself on Return while it has the focus, before the dialog sees the key.
    m_pCancel->setAutoDefault(false);
    m_pCancel->setDefault(false);
    box(m_pCancel, 91, 83 + up, 50, 14);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
    setFixedSize(int(233 * unitX), int(heightDlu * unitY));
    if (owner) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - rect().center());
    }
}

// Enter would click the default button: it does nothing here.
void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    if (m_bDestroying) {
        event->accept();
        return;
    }
    event->ignore();
    *m_pCancelFlag = 1;
}
