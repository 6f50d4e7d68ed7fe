/*
 * Builds a date entry control from a line edit, a square button and a calendar made anew for each
 * drop. Typing, spinning and picking a day all end in the edit's text, which is the one place the
 * current date is held; there is no separate date field to keep in step. GetSystemTime reads that
 * text by the cell date rules, while change notices try the locale's short pattern first. Create
 * must come before the calls that touch the text, which do nothing without an edit. The owner
 * hears of changes, keys, focus moves and the calendar through SendNotifyToOwner and
 * SendCommandToOwner.
 */
#include "table/editor/DateTimeEditCtrl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>

#include "platform/ui/qt/CommandHook.h"
#include "table/editor/DateText.h"

namespace {

DateLocaleInfo DateEditQtLocale()
{
    DateLocaleInfo info;
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    info.shortPattern = pattern.toStdString();
    // The separator is the first character that is neither a letter nor a quote: "dd.MM.yyyy"
    // gives "." and "M/d/yy" gives "/". A pattern without one falls back to "/".
    for (const QChar ch : pattern) {
        if (!ch.isLetter() && ch != QLatin1Char('\'')) {
            info.separator = QString(ch).toStdString();
            break;
        }
    }
    if (info.separator.empty())
        info.separator = "/";
    return info;
}

CDateTimeEditCtrl::LocaleSource& DateEditLocaleSource()
{
    static CDateTimeEditCtrl::LocaleSource source = DateEditQtLocale;
    return source;
}

// Shared by every date edit: the settings read when the last one was made.
DateLocaleInfo& DateEditLocale()
{
    static DateLocaleInfo info;
    return info;
}

// Only the first character of the separator splits a date. Blanks that follow it stay with the
// parts, and the readers trim them off or stop at them.
QChar DateEditSeparator()
{
    const QString separator = QString::fromStdString(DateEditLocale().separator);
    return separator.isEmpty() ? QLatin1Char('/') : separator.at(0);
}

QDate DateEditQDate(const SYSTEMTIME& st) { return QDate(st.wYear, st.wMonth, st.wDay); }

SYSTEMTIME DateEditSystemTime(const QDate& date)
{
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(date.year());
    st.wMonth = static_cast<std::uint16_t>(date.month());
    st.wDay = static_cast<std::uint16_t>(date.day());
    // Qt counts Monday as 1 up to Sunday as 7, SYSTEMTIME counts Sunday as 0: 7 % 7 gives 0, and
    // the other days keep their number.
    st.wDayOfWeek = static_cast<std::uint16_t>(date.dayOfWeek() % 7);
    return st;
}

// The leading digits of a part of the date, as the C library reads them.
int DateEditPartNumber(const QString& part)
{
    // "05x" gives 5 and a part without leading digits gives 0. The cap of 1000000 keeps a long run
    // of digits from overflowing; Spin then brings the number back into its range.
    qint64 value = 0;
    for (const QChar ch : part) {
        // isDigit also accepts the digits of other scripts, which the second test turns away.
        if (!ch.isDigit() || ch.unicode() > '9')
            break;
        value = std::min<qint64>(value * 10 + (ch.unicode() - '0'), 1000000);
    }
    return static_cast<int>(value);
}

} // namespace

class DateTimeEditWidget;
class DateTimeEditLine;
class DateTimeEditButton;
class DateTimeCalendarPopup;

// What the control keeps between calls. Qt's parent windows own the widgets and may destroy them
// at any time, so the pointers here only watch them and turn null by themselves.
struct CDateTimeEditCtrl::Impl {
    QPointer<DateTimeEditWidget> window;
    QPointer<DateTimeEditLine> edit;
    QPointer<DateTimeEditButton> button;
    QPointer<DateTimeCalendarPopup> calendar;
    bool rightAligned = false;
    // The edit's text at the moment the calendar dropped, put back when the calendar is closed
    // with restore.
    QString savedText;
    // The limits bind the calendar and Spin; typed text is not held to them.
    std::optional<SYSTEMTIME> minimum;
    std::optional<SYSTEMTIME> maximum;
    // Font and colours are kept here because each drop makes a new calendar that has to be given
    // them again.
    std::optional<QFont> calendarFont;
    std::array<COLORREF, CALENDAR_COLORS> colors{};
};

// The control's own window: lays out the edit and the square button.
class DateTimeEditWidget : public QWidget {
public:
    DateTimeEditWidget(CDateTimeEditCtrl* ctrl, QWidget* parent) : QWidget(parent), m_pCtrl(ctrl) {}
    // Its parts lose the focus as they go: the control must not take that
    // for the user leaving it.
    ~DateTimeEditWidget() override { m_pCtrl->m_pImpl->window = nullptr; }
    // Defined further down, where the edit and button classes are complete.
    void Layout();

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Layout();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Receives the keys that the edit or the button left unaccepted. The base handler is not
        // called, so the key goes no further up from here.
        m_pCtrl->OnKeyDown(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(), event->count());
    }
    void hideEvent(QHideEvent* event) override
    {
        // The calendar is a top-level window, which Qt does not hide together with its parent
        // widget.
        m_pCtrl->CloseCalendar(false);
        QWidget::hideEvent(event);
    }

private:
    CDateTimeEditCtrl* m_pCtrl;
};

class DateTimeEditLine : public QLineEdit {
public:
    DateTimeEditLine(CDateTimeEditCtrl* ctrl, QWidget* parent) : QLineEdit(parent), m_pCtrl(ctrl) {}

protected:
    bool event(QEvent* event) override
    {
        // Tab stays in the edit, as in a plain edit control.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                key->accept();
                return true;
            }
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up: m_pCtrl->Spin(1); break;
        case Qt::Key_Down: m_pCtrl->Spin(-1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // An open calendar closes first and takes the key.
            if (m_pCtrl->CloseCalendar(event->key() == Qt::Key_Escape))
                break;
            m_pCtrl->OnKeyDown(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                               event->count());
            break;
        // Returns early, so that the base class alone decides whether the key is accepted or goes
        // on to the parent.
        default: QLineEdit::keyPressEvent(event); return;
        }
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // A click places the caret itself; any other way in selects the whole text, so that typing
        // replaces it.
        if (event->reason() != Qt::MouseFocusReason)
            selectAll();
        m_pCtrl->PassEditCommand(CDateTimeEditCtrl::EN_SETFOCUS);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // The owner is told even when the focus only moves to the button; FocusLeftCheck is what
        // tells that apart from leaving the control.
        m_pCtrl->PassEditCommand(CDateTimeEditCtrl::EN_KILLFOCUS);
        // A popup such as the edit's context menu borrows the focus and gives it back, which does
        // not count as leaving.
        if (event->reason() != Qt::PopupFocusReason)
            m_pCtrl->FocusLeftCheck(this);
    }

private:
    CDateTimeEditCtrl* m_pCtrl;
};

class DateTimeEditButton : public QToolButton {
public:
    DateTimeEditButton(CDateTimeEditCtrl* ctrl, QWidget* parent) : QToolButton(parent), m_pCtrl(ctrl) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_F4: m_pCtrl->ToggleCalendar(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            if (m_pCtrl->CloseCalendar(event->key() == Qt::Key_Escape))
                break;
            m_pCtrl->OnKeyDown(event->key(), static_cast<int>(event->modifiers()), event->isAutoRepeat(),
                               event->count());
            break;
        default: QToolButton::keyPressEvent(event); return;
        }
        event->accept();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QToolButton::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason)
            m_pCtrl->FocusLeftCheck(this);
    }

private:
    CDateTimeEditCtrl* m_pCtrl;
};

// The dropped-down calendar: a topmost window that does not take the
// activation. A press anywhere outside it closes it, keeping the text; the
// application losing the activation closes it and puts the text back.
class DateTimeCalendarPopup : public QWidget {
public:
    DateTimeCalendarPopup(CDateTimeEditCtrl* ctrl, QWidget* owner) : QWidget(owner), m_pCtrl(ctrl)
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_pCalendar = new QCalendarWidget(this);
        m_pCalendar->setObjectName(QString::number(CDateTimeEditCtrl::ID_CALENDAR));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_pCalendar);
        // Presses outside go to other widgets, so only a filter on the whole application sees
        // them. It is in place just as long as the popup exists.
        qApp->installEventFilter(this);
    }
    ~DateTimeCalendarPopup() override { qApp->removeEventFilter(this); }

    QCalendarWidget* Calendar() const { return m_pCalendar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // The button toggles the calendar itself.
            if (widget != this && !isAncestorOf(widget) && widget != m_pCtrl->m_pImpl->button.data()) {
                // isAncestorOf stops at window borders, so a menu opened by the calendar is not
                // found as its child. A press within the popup's rectangle therefore counts as
                // inside, whichever widget gets it.
                const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                if (!geometry().contains(global) && isVisible())
                    m_pCtrl->CloseCalendar(false);
            }
        } else if (event->type() == QEvent::ApplicationStateChange && watched == qApp
                   && QGuiApplication::applicationState() != Qt::ApplicationActive) {
            m_pCtrl->CloseCalendar(true);
        }
        // The event is only watched: the press that closes the calendar still reaches the widget
        // it was meant for.
        return false;
    }

private:
    CDateTimeEditCtrl* m_pCtrl;
    QCalendarWidget* m_pCalendar;
};

// The button is as wide as the window is high, and the edit gets the rest: a window of 100 by 20
// gives an edit 80 wide and a button from 80 to 100. A window narrower than it is high leaves the
// edit a width of 0.
void DateTimeEditWidget::Layout()
{
    CDateTimeEditCtrl::Impl& impl = *m_pCtrl->m_pImpl;
    const int side = height();
    if (impl.edit)
        impl.edit->setGeometry(0, 0, std::max(0, width() - side), side);
    if (impl.button)
        impl.button->setGeometry(std::max(0, width() - side), 0, side, side);
}

CDateTimeEditCtrl::CDateTimeEditCtrl() : m_pImpl(std::make_unique<Impl>())
{
    const QPalette palette = QApplication::palette();
    auto colour = [](const QColor& c) { return RGB(c.red(), c.green(), c.blue()); };
    // The order is that of the roles in DateEditApplyColor. NO_COLOR leaves the calendar's own
    // colour in place.
    m_pImpl->colors = {NO_COLOR, colour(palette.color(QPalette::ButtonText)), colour(palette.color(QPalette::Highlight)),
                       NO_COLOR, NO_COLOR, colour(palette.color(QPalette::Dark))};
}

CDateTimeEditCtrl::~CDateTimeEditCtrl()
{
    // The calendar is a child of the window, so it goes first. Deleting it directly sends the
    // owner no closing notice.
    delete m_pImpl->calendar.data();
    if (DateTimeEditWidget* window = m_pImpl->window.data()) {
        // Cleared before the delete: the dying edit and button may still report a lost focus, and
        // FocusLeftCheck and PassEditCommand return at once when there is no window.
        m_pImpl->window = nullptr;
        delete window;
    }
}

// An empty source brings back Qt's own locale settings. The source is asked in Create, so a new
// one has no effect until the next control is made.
void CDateTimeEditCtrl::SetLocaleSource(LocaleSource source)
{
    DateEditLocaleSource() = source ? std::move(source) : LocaleSource(DateEditQtLocale);
}

QWidget* CDateTimeEditCtrl::GetWindow() const { return m_pImpl->window.data(); }

bool CDateTimeEditCtrl::Create(QWidget* parent, unsigned id, unsigned style)
{
    // Refused only while the window lives; once a parent has destroyed it, the control can be
    // created again.
    if (m_pImpl->window)
        return false;
    DateEditLocale() = DateEditLocaleSource()();
    m_pImpl->rightAligned = (style & STYLE_RIGHTALIGN) != 0;
    auto* window = new DateTimeEditWidget(this, parent);
    // PassEditCommand reads the id back from this name.
    window->setObjectName(QString::number(id));
    auto* edit = new DateTimeEditLine(this, window);
    edit->setObjectName(QString::number(ID_EDIT));
    auto* button = new DateTimeEditButton(this, window);
    button->setObjectName(QString::number(ID_BUTTON));
    button->setArrowType(Qt::DownArrow);
    // A click leaves the focus in the edit; the button takes it only by Tab.
    button->setFocusPolicy(Qt::TabFocus);
    button->setEnabled((style & STYLE_NOBUTTON) == 0);
    // Focus given to the window, as DateCellEditor does, lands in the edit.
    window->setFocusProxy(edit);
    m_pImpl->window = window;
    m_pImpl->edit = edit;
    m_pImpl->button = button;
    if (parent)
        window->setFont(parent->font());
    // textEdited comes only from the user's own editing, textChanged from setText as well. Code
    // that sets the text therefore calls NotifyChange itself where the owner should get a date
    // notice.
    QObject::connect(edit, &QLineEdit::textEdited, window, [this] { NotifyChange(); });
    // The edit's own change reaches the owner as the control's.
    QObject::connect(edit, &QLineEdit::textChanged, window, [this] { PassEditCommand(EN_CHANGE); });
    QObject::connect(button, &QToolButton::clicked, window, [this] {
        ToggleCalendar();
        if (m_pImpl->edit)
            m_pImpl->edit->setFocus(Qt::OtherFocusReason);
    });
    window->setGeometry(0, 0, 0, 0);
    window->hide();
    return true;
}

// Returns 0 for a date and 1 otherwise. The result decides, not the fields: "2004-13-45" returns 1
// but still writes 2004, 13 and 45.
int CDateTimeEditCtrl::GetSystemTime(SYSTEMTIME* date) const
{
    if (!date)
        return 1;
    return ZelkorTable::ZkReadDateText(GetText(), date) ? 0 : 1;
}

// Returns 1 when the text was set and 0 when it was left alone, as with GDT_VALID and no date. The
// text takes the cell form, not the locale's pattern, and the owner gets the edit's change command
// but no date notice.
int CDateTimeEditCtrl::SetSystemTime(unsigned flag, const SYSTEMTIME* date)
{
    if (flag == GDT_VALID && date) {
        SetText(date->wYear == 0 ? std::string() : ZelkorTable::ZkFormatCellDate(*date));
        return 1;
    }
    if (flag == GDT_NONE) {
        SetText(std::string());
        return 1;
    }
    return 0;
}

// Only the entries whose flag is returned are written; the other keeps what the caller had in it.
// A null range just asks for the flags.
unsigned CDateTimeEditCtrl::GetRange(SYSTEMTIME range[2]) const
{
    unsigned flags = 0;
    if (m_pImpl->minimum) {
        flags |= GDTR_MIN;
        if (range)
            range[0] = *m_pImpl->minimum;
    }
    if (m_pImpl->maximum) {
        flags |= GDTR_MAX;
        if (range)
            range[1] = *m_pImpl->maximum;
    }
    return flags;
}

// Replaces both limits at once, so a limit without its flag is dropped. An open calendar follows
// immediately, while the present text stays even if it lies outside.
void CDateTimeEditCtrl::SetRange(unsigned flags, const SYSTEMTIME range[2])
{
    m_pImpl->minimum.reset();
    m_pImpl->maximum.reset();
    if (range && (flags & GDTR_MIN))
        m_pImpl->minimum = range[0];
    if (range && (flags & GDTR_MAX))
        m_pImpl->maximum = range[1];
    if (DateTimeCalendarPopup* popup = m_pImpl->calendar.data()) {
        QCalendarWidget* calendar = popup->Calendar();
        // Without a limit the calendar spans the years 100 to 9999, the same that ZkIsCalendarDate
        // accepts.
        calendar->setMinimumDate(m_pImpl->minimum ? DateEditQDate(*m_pImpl->minimum) : QDate(100, 1, 1));
        calendar->setMaximumDate(m_pImpl->maximum ? DateEditQDate(*m_pImpl->maximum) : QDate(9999, 12, 31));
    }
}

void CDateTimeEditCtrl::SetFormat(const char*)
{
    throw std::logic_error("display formats are not supported by the date entry control");
}

namespace {

// The index picks the palette role and is not checked here; the callers keep it below
// CALENDAR_COLORS.
void DateEditApplyColor(QCalendarWidget* calendar, int index, COLORREF color)
{
    if (color == CDateTimeEditCtrl::NO_COLOR)
        return;
    static const QPalette::ColorRole roles[] = {QPalette::Base, QPalette::Text, QPalette::Highlight,
                                               QPalette::HighlightedText, QPalette::Window, QPalette::PlaceholderText};
    QPalette palette = calendar->palette();
    palette.setColor(roles[index], QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    calendar->setPalette(palette);
}

} // namespace

// Gives the former colour. NO_COLOR can mean either a bad index, which changes nothing, or a
// colour that was not set.
COLORREF CDateTimeEditCtrl::SetMonthCalColor(int index, COLORREF color)
{
    if (index < 0 || index >= CALENDAR_COLORS)
        return NO_COLOR;
    const COLORREF previous = m_pImpl->colors[static_cast<std::size_t>(index)];
    m_pImpl->colors[static_cast<std::size_t>(index)] = color;
    if (DateTimeCalendarPopup* popup = m_pImpl->calendar.data())
        DateEditApplyColor(popup->Calendar(), index, color);
    return previous;
}

COLORREF CDateTimeEditCtrl::GetMonthCalColor(int index) const
{
    if (index < 0 || index >= CALENDAR_COLORS)
        return NO_COLOR;
    return m_pImpl->colors[static_cast<std::size_t>(index)];
}

// Null while the calendar is closed. The pointer must not be kept, since the next drop makes
// another calendar.
QWidget* CDateTimeEditCtrl::GetMonthCal() const
{
    DateTimeCalendarPopup* popup = m_pImpl->calendar.data();
    return popup ? popup->Calendar() : nullptr;
}

void CDateTimeEditCtrl::SetMonthCalFont(const QFont& font)
{
    m_pImpl->calendarFont = font;
    if (DateTimeCalendarPopup* popup = m_pImpl->calendar.data())
        popup->Calendar()->setFont(font);
}

QFont CDateTimeEditCtrl::GetMonthCalFont() const
{
    if (DateTimeCalendarPopup* popup = m_pImpl->calendar.data())
        return popup->Calendar()->font();
    // Without an open calendar or a font set earlier, this is the default QFont.
    return m_pImpl->calendarFont.value_or(QFont());
}

void CDateTimeEditCtrl::SetText(const std::string& text)
{
    // Setting a different text raises textChanged, so the owner gets EN_CHANGE from here too.
    if (m_pImpl->edit)
        m_pImpl->edit->setText(QString::fromStdString(text));
}

std::string CDateTimeEditCtrl::GetText() const
{
    return m_pImpl->edit ? m_pImpl->edit->text().toStdString() : std::string();
}

void CDateTimeEditCtrl::SetFont(const QFont& font)
{
    if (m_pImpl->edit)
        m_pImpl->edit->setFont(font);
}

// With the pattern "M/d/yyyy", "5/1/04" is read as 1 May 2004, while "2004-5-1" has no "/" and
// goes to the cell date rules. The date is written only on success, and may be null when just the
// answer is wanted.
bool CDateTimeEditCtrl::ReadByLocale(const std::string& text, SYSTEMTIME* date) const
{
    // The parts in the order of the short pattern; other forms by the cell
    // date rules.
    const QChar separator = DateEditSeparator();
    const QStringList parts = QString::fromStdString(text).split(separator);
    const QStringList pattern = QString::fromStdString(DateEditLocale().shortPattern).split(separator);
    if (parts.size() == 3 && pattern.size() == 3) {
        int year = -1;
        int month = -1;
        int day = -1;
        bool digits = true;
        for (int i = 0; i < 3; ++i) {
            const QString part = parts[i].trimmed();
            // toInt accepts a sign, so "-5" passes here and is turned away by the tests for 0 and
            // above that follow the loop.
            bool ok = !part.isEmpty() && part.size() <= 4;
            const int value = ok ? part.toInt(&ok) : 0;
            digits = digits && ok;
            const QString p = pattern[i].trimmed();
            // The pattern's letter, not the position, says what a part is. A year of one or two
            // digits is completed: 49 becomes 2049 and 50 becomes 1950, while "0100" stays 100.
            const QChar letter = p.isEmpty() ? QChar() : p.at(0).toLower();
            if (letter == QLatin1Char('y'))
                year = part.size() <= 2 ? (value < 50 ? 2000 + value : value < 100 ? 1900 + value : value) : value;
            else if (letter == QLatin1Char('m'))
                month = value;
            else if (letter == QLatin1Char('d'))
                day = value;
        }
        if (digits && year >= 0 && month >= 0 && day >= 0) {
            // Three proper numbers settle the matter: an impossible "2/30/2004" is refused here
            // and not tried again by the looser rules.
            if (!ZelkorTable::ZkIsCalendarDate(year, month, day))
                return false;
            if (date)
                *date = DateEditSystemTime(QDate(year, month, day));
            return true;
        }
    }
    SYSTEMTIME st;
    if (!ZelkorTable::ZkReadDateText(text, &st))
        return false;
    if (date)
        *date = st;
    return true;
}

std::string CDateTimeEditCtrl::WriteByLocale(const SYSTEMTIME& date) const
{
    // Fields that form no date make an invalid QDate, for which Qt writes an empty text.
    return DateEditQDate(date).toString(QString::fromStdString(DateEditLocale().shortPattern)).toStdString();
}

// Sends the owner the date now in the text. GDT_NONE is sent only when a restored text is no date;
// during editing the flag is GDT_VALID even for an unreadable text, with an empty st, so a
// receiver has to look at st as well.
void CDateTimeEditCtrl::NotifyChange(bool restoring)
{
    QWidget* window = m_pImpl->window.data();
    if (!window)
        return;
    DateTimeChangeRecord record;
    const bool date = ReadByLocale(GetText(), &record.st);
    if (!date)
        record.st = SYSTEMTIME();
    record.flags = restoring && !date ? GDT_NONE : GDT_VALID;
    SendNotifyToOwner(window, NOTIFY_DATETIMECHANGE, &record);
}

// Only Enter and Escape are reported, both under NOTIFY_RETURN with the key in the record; other
// keys end here.
void CDateTimeEditCtrl::OnKeyDown(int key, int modifiers, bool, int)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return;
    QWidget* window = m_pImpl->window.data();
    if (!window)
        return;
    DateTimeKeyRecord record;
    record.key = key;
    // Shift adds 4 and Ctrl adds 8, so both together add 12.
    if (modifiers & Qt::ShiftModifier)
        record.flags |= 4;
    if (modifiers & Qt::ControlModifier)
        record.flags |= 8;
    SendNotifyToOwner(window, NOTIFY_RETURN, &record);
}

// Steps the part of the date at the caret, without carrying into its neighbours. With the pattern
// "yyyy-MM-dd", the text "2004-12-31" and the caret right after "12", selEnd is 7, start 5 and end
// 7; 12 + 1 exceeds 12 and wraps to 1, which gives "2004-01-31" with "01" selected.
void CDateTimeEditCtrl::Spin(int step)
{
    DateTimeEditLine* edit = m_pImpl->edit.data();
    if (!edit)
        return;
    const QString text = edit->text();
    const QChar separator = DateEditSeparator();
    const int oldStart = edit->selectionStart();
    const int oldLength = edit->selectionLength();
    const int caret = edit->cursorPosition();
    // The end of a selection decides the part, so the number selected by the last step is the one
    // stepped next.
    const int selEnd = oldStart >= 0 ? std::max(caret, oldStart + oldLength) : caret;

    // The search starts one before the caret, so a caret just in front of a separator belongs to
    // the part on its left. Position 0 is set apart because Qt takes a start of -1 as the last
    // character.
    const int start = selEnd > 0 ? text.lastIndexOf(separator, selEnd - 1) + 1 : 0;
    int end = text.indexOf(separator, selEnd);
    if (end < 0)
        end = static_cast<int>(text.size());
    const int partIndex = static_cast<int>(text.left(start).count(separator));
    const int partCount = static_cast<int>(text.count(separator)) + 1;

    const QStringList pattern = QString::fromStdString(DateEditLocale().shortPattern).split(separator);
    QString patternPart;
    // The part is matched to the pattern by place: first to first, last to last, anything between
    // to the second.
    if (!DateEditLocale().shortPattern.empty()) {
        if (partIndex == 0)
            patternPart = pattern.first();
        else if (partIndex == partCount - 1)
            patternPart = pattern.last();
        else if (pattern.size() > 1)
            patternPart = pattern.at(1);
    }
    patternPart = patternPart.trimmed();
    // These hold when the pattern gives no part: 1 to 12, written with two digits.
    int low = 1;
    int high = 12;
    int width = 2;  // digits written, zero-padded; 1 plain
    const QChar letter = patternPart.isEmpty() ? QChar() : patternPart.at(0);
    const int letters = static_cast<int>(patternPart.size());
    if (letter == QLatin1Char('d') || letter == QLatin1Char('D')) {
        // The range is 31 whatever the month, so a step can pass through a text that is no date.
        high = 31;
        width = letters == 2 ? 2 : 1;
    } else if (letter == QLatin1Char('M') || letter == QLatin1Char('m')) {
        width = letters == 2 ? 2 : 1;
    } else if (letter == QLatin1Char('y') || letter == QLatin1Char('Y')) {
        // Years may be 0: "yy" runs from 0 to 99 and "yyyy" from 0 to 9999, so a step up from 9999
        // gives "0000".
        low = 0;
        switch (letters) {
        case 1: high = 9; width = 1; break;
        case 2: high = 99; width = 2; break;
        case 4: high = 9999; width = 4; break;
        default: high = 12; width = 1; break;
        }
    } else if (!patternPart.isEmpty()) {
        width = letters == 2 ? 2 : 1;
    }

    int value = DateEditPartNumber(text.mid(start, end - start)) + step;
    if (value < low)
        value = high;
    else if (value > high)
        value = low;
    const QString number = width > 1 ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')) : QString::number(value);
    const QString spun = text.left(start) + number + text.mid(end);
    edit->setText(spun);
    // setText drops the selection, so it has to be set afterwards.
    edit->setSelection(start, static_cast<int>(number.size()));

    SYSTEMTIME date;
    // Only a text that reads as a date can be compared with the limits; any other is left as
    // stepped.
    if ((m_pImpl->minimum || m_pImpl->maximum) && ReadByLocale(spun.toStdString(), &date)) {
        const QDate d = DateEditQDate(date);
        const SYSTEMTIME* limit = nullptr;
        if (m_pImpl->minimum && d < DateEditQDate(*m_pImpl->minimum))
            limit = &*m_pImpl->minimum;
        else if (m_pImpl->maximum && d > DateEditQDate(*m_pImpl->maximum))
            limit = &*m_pImpl->maximum;
        if (limit) {
            // Beyond a limit the limit itself is written, and the old selection or caret comes
            // back in place of the stepped part's.
            edit->setText(QString::fromStdString(WriteByLocale(*limit)));
            if (oldStart >= 0 && oldLength > 0)
                edit->setSelection(oldStart, oldLength);
            else
                edit->setCursorPosition(caret);
        }
    }
    // Sent once, after the limits have been applied, so the date in the notice is the final one.
    NotifyChange();
}

void CDateTimeEditCtrl::ToggleCalendar()
{
    // CloseCalendar returns false when nothing was open, and only then is a calendar dropped.
    if (!CloseCalendar(false))
        DropDownCalendar();
}

void CDateTimeEditCtrl::DropDownCalendar()
{
    DateTimeEditWidget* window = m_pImpl->window.data();
    DateTimeEditLine* edit = m_pImpl->edit.data();
    if (!window || !edit || m_pImpl->calendar)
        return;
    auto* popup = new DateTimeCalendarPopup(this, window);
    // Stored before the popup is shown, because FocusLeftCheck takes an open calendar as a sign
    // that the control has not been left.
    m_pImpl->calendar = popup;
    QCalendarWidget* calendar = popup->Calendar();
    popup->adjustSize();
    const QSize size = popup->sizeHint();

    const QPoint below = window->mapToGlobal(QPoint(0, window->height()));
    const QPoint editLeft = edit->mapToGlobal(QPoint(0, 0));
    const QPoint editRight = edit->mapToGlobal(QPoint(edit->width(), 0));
    // The popup lines up with the edit, not with the button: its right edge with the edit's right
    // edge, or left with left.
    QPoint pos(m_pImpl->rightAligned ? editRight.x() - size.width() : editLeft.x(), below.y());
    const QScreen* screen = window->screen();
    if (screen) {
        const QRect work = screen->availableGeometry();
        // bottom() is the last row inside the area, hence the 1. With a bottom of 1039, a popup
        // 140 high at 900 ends at 1040 and just fits; one pixel more and it moves above the
        // window.
        if (pos.y() + size.height() > work.bottom() + 1)
            pos.setY(window->mapToGlobal(QPoint(0, 0)).y() - size.height());
        if (pos.x() < work.left())
            pos.setX(work.left());
    }
    popup->setGeometry(QRect(pos, size));

    calendar->setMinimumDate(m_pImpl->minimum ? DateEditQDate(*m_pImpl->minimum) : QDate(100, 1, 1));
    calendar->setMaximumDate(m_pImpl->maximum ? DateEditQDate(*m_pImpl->maximum) : QDate(9999, 12, 31));
    m_pImpl->savedText = edit->text();
    SYSTEMTIME st;
    // A text that is no date starts the calendar at today, and either day is then moved inside the
    // limits.
    QDate day = ReadByLocale(GetText(), &st) ? DateEditQDate(st) : QDate::currentDate();
    if (m_pImpl->minimum && day < DateEditQDate(*m_pImpl->minimum))
        day = DateEditQDate(*m_pImpl->minimum);
    if (m_pImpl->maximum && day > DateEditQDate(*m_pImpl->maximum))
        day = DateEditQDate(*m_pImpl->maximum);
    // Selected before the signals are connected, so that opening the calendar does not rewrite the
    // text.
    calendar->setSelectedDate(day);
    if (m_pImpl->calendarFont)
        calendar->setFont(*m_pImpl->calendarFont);
    for (int i = 0; i < CALENDAR_COLORS; ++i)
        DateEditApplyColor(calendar, i, m_pImpl->colors[static_cast<std::size_t>(i)]);

    auto write = [this](QCalendarWidget* from) {
        SetText(WriteByLocale(DateEditSystemTime(from->selectedDate())));
        NotifyChange();
    };
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, popup, [write, calendar] { write(calendar); });
    // Clicking the day already selected raises no selectionChanged, so the click writes the date
    // itself before closing. Moving the selection by keyboard writes too, but leaves the calendar
    // open.
    QObject::connect(calendar, &QCalendarWidget::clicked, popup, [this, write, calendar] {
        write(calendar);
        CloseCalendar(false);
    });
    popup->show();
    SendNotifyToOwner(window, NOTIFY_DROPDOWN);
}

// Returns whether a calendar was open, by which the key handlers know that Enter or Escape has
// been used up. With restore, the text from before the drop comes back.
bool CDateTimeEditCtrl::CloseCalendar(bool restore)
{
    DateTimeCalendarPopup* popup = m_pImpl->calendar.data();
    if (!popup)
        return false;
    // Cleared first, so that a call coming back here while the popup hides finds nothing left to
    // close.
    m_pImpl->calendar = nullptr;
    popup->hide();
    // The call may come from the popup's own event filter or from a signal of its calendar, so it
    // must outlive the present event.
    popup->deleteLater();
    DateTimeEditLine* edit = m_pImpl->edit.data();
    // A hidden window gets no focus back, as when the calendar closes because the window was
    // hidden.
    if (edit && m_pImpl->window && m_pImpl->window->isVisible())
        edit->setFocus(Qt::OtherFocusReason);
    if (restore && edit) {
        edit->setText(m_pImpl->savedText);
        NotifyChange(true);
    }
    // Looked up again, since the notices above ran the owner's code.
    if (QWidget* window = m_pImpl->window.data())
        SendNotifyToOwner(window, NOTIFY_CLOSEUP);
    return true;
}

void CDateTimeEditCtrl::PassEditCommand(int code)
{
    QWidget* window = m_pImpl->window.data();
    if (!window)
        return;
    bool ok = false;
    // An object name that is not a number is reported as id 0.
    const unsigned id = window->objectName().toUInt(&ok);
    SendCommandToOwner(window, ok ? id : 0, code);
}

// Calls OnFocusLeft only when the focus has really gone from the control. Moves between the edit
// and the button, or an open calendar, do not count; no focus widget at all does.
void CDateTimeEditCtrl::FocusLeftCheck(QWidget*)
{
    QWidget* window = m_pImpl->window.data();
    if (!window || m_pImpl->calendar)
        return;
    QWidget* to = QApplication::focusWidget();
    if (to && (to == window || window->isAncestorOf(to)))
        return;
    OnFocusLeft();
}
