#include "common/progress/ProgressDialogCore.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

int ProgressPercent(std::int64_t position, std::int64_t lower, std::int64_t upper)
{
    std::int64_t divisor = upper - lower;
    if (divisor == 0)
        divisor = 1;
    std::int64_t percent = (position - lower) * 100 / divisor;
    if (percent != 100)
        percent %= 100;
    return static_cast<int>(percent);
}

int StepProgressBar(QProgressBar* bar, int step)
{
    if (!bar)
        return 0;
    const int lower = bar->minimum();
    const int upper = bar->maximum();
    // A bar that was never set shows lower - 1 ("no progress").
    const int previous = bar->value() < lower ? lower : bar->value();
    std::int64_t next = std::int64_t(previous) + step;
    if (next > upper) {
        const std::int64_t span = std::int64_t(upper) - lower;
        next = span > 0 ? lower + (next - lower) % (span + 1) : lower;
    } else if (next < lower) {
        next = lower;
    }
    bar->setValue(static_cast<int>(next));
    return previous;
}

// The dialog itself: Enter does nothing, Cancel, Esc and the close box only
// raise the flag of its core.
class ProgressDialogCore::Window : public QDialog {
public:
    Window(int* cancelFlag, QWidget* owner, int heightDlu)
        : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
          m_pCancelFlag(cancelFlag), m_owner(owner)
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
        // Laid out for 105 units; a lower window takes the difference from
        // the status text, and the rest moves up with it.
        const int up = heightDlu - 105;
        m_pStatus = new QLabel(this);
        m_pStatus->setObjectName(QStringLiteral("1005"));
        m_pStatus->setWordWrap(true);
        m_pStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box(m_pStatus, 13, 7, 198, std::max(8, 38 + up));
        m_pPercent = new QLabel(QStringLiteral(" 0 %"), this);
        m_pPercent->setObjectName(QStringLiteral("1004"));
        box(m_pPercent, 107, 52 + up, 18, 8);
        m_pBar = new QProgressBar(this);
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
            // A window of its own placed over its owner: as a child of the
            // owner it would be disabled with it.
            const QRect area = owner->window()->frameGeometry();
            move(area.center() - rect().center());
        }
    }

    void accept() override {}
    void reject() override { *m_pCancelFlag = 1; }

    QLabel* m_pStatus;
    QLabel* m_pPercent;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    bool m_bDestroying = false;

protected:
    // Enter would click the default button: it does nothing here.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (m_bDestroying) {
            event->accept();
            return;
        }
        event->ignore();
        *m_pCancelFlag = 1;
    }

private:
    int* m_pCancelFlag;

public:
    QPointer<QWidget> m_owner;
};

ProgressDialogCore::ProgressDialogCore(int heightDlu) : m_nHeightDlu(heightDlu) {}

ProgressDialogCore::~ProgressDialogCore()
{
    if (m_pWindow)
        DestroyWindow();
}

bool ProgressDialogCore::Create(QWidget* parent, const std::string& title)
{
    if (m_pWindow || !QApplication::instance())
        return false;
    QWidget* owner = parent ? parent->window() : nullptr;
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        m_bParentDisabled = true;
    }
    m_pWindow = std::make_unique<Window>(&m_nCancel, owner, m_nHeightDlu);
    m_nShownPercent = INT32_MIN;
    m_pWindow->setWindowTitle(QString::fromStdString(title));
    // The bar starts from what the operation set before the window existed.
    m_pWindow->m_pBar->setRange(m_nLower, m_nUpper);
    m_pWindow->m_pBar->setValue(m_nLower);
    m_pWindow->show();
    // Kept above its owner by the window manager, without being its child.
    if (owner && owner->windowHandle() && m_pWindow->windowHandle())
        m_pWindow->windowHandle()->setTransientParent(owner->windowHandle());
    return true;
}

void ProgressDialogCore::ReEnableParent()
{
    if (m_bParentDisabled && m_pWindow && m_pWindow->m_owner)
        m_pWindow->m_owner->setEnabled(true);
    m_bParentDisabled = false;
}

bool ProgressDialogCore::DestroyWindow()
{
    if (!m_pWindow)
        return false;
    ReEnableParent();
    m_pWindow->m_bDestroying = true;
    m_pWindow->hide();
    m_pWindow.reset();
    return true;
}

bool ProgressDialogCore::HasWindow() const
{
    return m_pWindow != nullptr;
}

QWidget* ProgressDialogCore::GetWindow() const
{
    return m_pWindow.get();
}

QWidget* ProgressDialogCore::GetOwner() const
{
    return m_pWindow ? m_pWindow->m_owner.data() : nullptr;
}

QProgressBar* ProgressDialogCore::GetProgressBar() const
{
    return m_pWindow ? m_pWindow->m_pBar : nullptr;
}

void ProgressDialogCore::SetWindowText(const std::string& title)
{
    if (m_pWindow)
        m_pWindow->setWindowTitle(QString::fromStdString(title));
}

void ProgressDialogCore::SetStatus(const char* text)
{
    if (m_pWindow)
        m_pWindow->m_pStatus->setText(QString::fromUtf8(text ? text : ""));
}

void ProgressDialogCore::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    if (m_pWindow)
        m_pWindow->m_pBar->setRange(lower, upper);
}

int ProgressDialogCore::SetStep(int step)
{
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

int ProgressDialogCore::SetPos(int position)
{
    if (!m_pWindow)
        return 0;
    PumpIfDue();
    if (!m_pWindow)
        return 0;
    QProgressBar* bar = m_pWindow->m_pBar;
    const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    UpdatePercent(position);
    return previous;
}

int ProgressDialogCore::OffsetPos(int delta)
{
    if (!m_pWindow)
        return 0;
    PumpIfDue();
    if (!m_pWindow)
        return 0;
    QProgressBar* bar = m_pWindow->m_pBar;
    const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    const std::int64_t next = std::int64_t(previous) + delta;
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(next, bar->minimum(), bar->maximum())));
    UpdatePercent(static_cast<int>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)));
    return previous;
}

int ProgressDialogCore::StepIt()
{
    if (!m_pWindow)
        return 0;
    PumpIfDue();
    if (!m_pWindow)
        return 0;
    const int previous = StepProgressBar(m_pWindow->m_pBar, m_nStep);
    const std::int64_t next = std::int64_t(previous) + m_nStep;
    UpdatePercent(static_cast<int>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)));
    return previous;
}

void ProgressDialogCore::UpdatePercent(int position)
{
    if (!m_pWindow)
        return;
    const int value = ProgressPercent(position, m_nLower, m_nUpper);
    if (value == m_nShownPercent)
        return;
    m_nShownPercent = value;
    char text[32];
    std::snprintf(text, sizeof text, "%d%c", value, '%');
    const QString percent = QString::fromLatin1(text);
    if (m_pWindow->m_pPercent->text() != percent)
        m_pWindow->m_pPercent->setText(percent);
}

void ProgressDialogCore::PumpMessages()
{
    if (m_pWindow) {
        m_lastPump = std::chrono::steady_clock::now();
        QApplication::processEvents();
    }
}

void ProgressDialogCore::PumpIfDue()
{
    // A few milliseconds keep the window live and Cancel prompt to the
    // user; dispatching on every one of 100,000 quick steps would cost more
    // than the steps themselves.
    constexpr auto kPumpInterval = std::chrono::milliseconds(4);
    if (std::chrono::steady_clock::now() - m_lastPump >= kPumpInterval)
        PumpMessages();
}

int ProgressDialogCore::CheckCancelButton()
{
    PumpIfDue();
    const int cancel = m_nCancel;
    m_nCancel = 0;
    return cancel;
}

void ProgressDialogCore::HideCancelBtn()
{
    if (m_pWindow)
        m_pWindow->m_pCancel->hide();
}

void ProgressDialogCore::HideStepBar()
{
    if (m_pWindow) {
        m_pWindow->m_pBar->hide();
        m_pWindow->m_pPercent->hide();
    }
}

QWidget* ProgressDialogCore::FindMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QMainWindow"))
            return widget;
    return nullptr;
}
