#pragma once

// A date entry control that can stand where a date-time picker would: an
// edit (control ID 1) for typing the date, a button (ID 2) that drops down
// a month calendar (ID 3), the picker's get/set operations and its
// notifications to the owner: -759 the date changed, -754 the calendar
// dropped down, -753 it closed, -4 Enter or Escape. Up and Down in the edit
// step the part of the date under the caret, by the user's date separator
// and short date pattern.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/types/Color.h"
#include "platform/types/SystemTime.h"
#include "table/editor/GrivaneUiExport.h"

class QFont;
class QWidget;

// The record of the date-changed notification.
struct DateTimeChangeRecord {
    unsigned flags = 0;  // 0 a date, 1 none
    SYSTEMTIME st;
};

// The record of the return notification.
struct DateTimeKeyRecord {
    int key = 0;         // the Qt key
    unsigned flags = 0;  // 4 Shift, 8 Ctrl
};

// The user's date settings the control reads.
struct DateLocaleInfo {
    std::string separator;     // the first character counts
    std::string shortPattern;  // e.g. "yyyy-M-d"
};

class GRIVANE_UI_API CDateTimeEditCtrl {
public:
    static constexpr unsigned ID_EDIT = 1;
    static constexpr unsigned ID_BUTTON = 2;
    static constexpr unsigned ID_CALENDAR = 3;
    static constexpr int NOTIFY_DATETIMECHANGE = -759;
    static constexpr int NOTIFY_DROPDOWN = -754;
    static constexpr int NOTIFY_CLOSEUP = -753;
    static constexpr int NOTIFY_RETURN = -4;
    static constexpr unsigned STYLE_RIGHTALIGN = 0x20;
    static constexpr unsigned STYLE_NOBUTTON = 0x800;
    static constexpr unsigned GDT_VALID = 0;
    static constexpr unsigned GDT_NONE = 1;
    static constexpr unsigned GDTR_MIN = 1;
    static constexpr unsigned GDTR_MAX = 2;
    static constexpr COLORREF NO_COLOR = 0xFFFFFFFF;
    // The edit's commands, passed on with the control's ID.
    static constexpr int EN_SETFOCUS = 0x100;
    static constexpr int EN_KILLFOCUS = 0x200;
    static constexpr int EN_CHANGE = 0x300;
    static constexpr int CALENDAR_COLORS = 6;

    CDateTimeEditCtrl();
    virtual ~CDateTimeEditCtrl();
    CDateTimeEditCtrl(const CDateTimeEditCtrl&) = delete;
    CDateTimeEditCtrl& operator=(const CDateTimeEditCtrl&) = delete;

    // Creates the control, hidden, as a child of the parent with the control
    // ID; of the style only the right-align and no-button bits count.
    [[nodiscard]] bool Create(QWidget* parent, unsigned id, unsigned style = 0);
    QWidget* GetWindow() const;

    // 0 with the date read from the edit's text, 1 when it is no date.
    int GetSystemTime(SYSTEMTIME* date) const;
    // GDT_VALID shows the date (nothing for year 0), GDT_NONE empties the
    // edit; 1 when done, 0 for a null date or another flag.
    int SetSystemTime(unsigned flag, const SYSTEMTIME* date);
    // Bit 1 when a minimum is set, bit 2 a maximum.
    unsigned GetRange(SYSTEMTIME range[2]) const;
    void SetRange(unsigned flags, const SYSTEMTIME range[2]);
    // Display formats are not supported: throws std::logic_error.
    [[noreturn]] void SetFormat(const char* format);
    COLORREF SetMonthCalColor(int index, COLORREF color);
    COLORREF GetMonthCalColor(int index) const;
    // The calendar while it is dropped down, else null.
    QWidget* GetMonthCal() const;
    void SetMonthCalFont(const QFont& font);
    QFont GetMonthCalFont() const;
    void SetText(const std::string& text);
    std::string GetText() const;
    void SetFont(const QFont& font);
    // Closes the calendar, putting the text back when `restore`; true when
    // it was open.
    bool CloseCalendar(bool restore);
    void DropDownCalendar();

    // Where the date settings come from; QLocale's by default. Read when an
    // edit is created.
    using LocaleSource = std::function<DateLocaleInfo()>;
    static void SetLocaleSource(LocaleSource source);

protected:
    // The keyboard focus has left the control, its parts and the calendar.
    virtual void OnFocusLeft() {}
    // A key that reached the control itself (Enter and Escape from the edit):
    // sends the return notification for those two.
    virtual void OnKeyDown(int key, int modifiers, bool autoRepeat, int count);

private:
    friend class DateTimeEditWidget;
    friend class DateTimeEditLine;
    friend class DateTimeEditButton;
    friend class DateTimeCalendarPopup;
    void Spin(int step);
    void NotifyChange(bool restoring = false);
    bool ReadByLocale(const std::string& text, SYSTEMTIME* date) const;
    std::string WriteByLocale(const SYSTEMTIME& date) const;
    void ToggleCalendar();
    void FocusLeftCheck(QWidget* losing);
    void PassEditCommand(int code);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
