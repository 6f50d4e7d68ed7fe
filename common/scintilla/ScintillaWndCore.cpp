/*
 * Runs a source editor on one QScintilla control: creates it, sets up its styles and margins,
 * moves text in and out as bytes, and turns keys and command numbers into bookmark and find
 * actions. Operations go to the control through SendEditor, which answers 0 while there is none.
 * Create must come before Init, and LoadProperties too if its print settings are to count. Signals
 * of the control pass through Notify to the owner's handler, while bound keys go from the event
 * filter through HandleKey to OnCommand. Lines are counted from 1 for the caret and bookmarks, but
 * from 0 in GetLineText and in Scintilla's messages.
 */
#include "common/scintilla/ScintillaWndCore.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <cstring>
#include <vector>

#include <Qsci/qsciscintilla.h>

#include "common/scintilla/FindReplaceDlg.h"
#include "common/scintilla/ScintillaPrintState.h"
#include "common/scintilla/StyleDefinition.h"
#include "platform/text/Text.h"

namespace ScintillaCore {

using Sci = QsciScintillaBase;

// Offers every key press to the accelerator table first, as the window's
// PreTranslateMessage did; a key the table binds is consumed.
class ScintillaKeyFilter : public QObject {
public:
    ScintillaKeyFilter(CScintillaWndCore* window, QObject* parent) : QObject(parent), m_pWindow(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Returning true ends the event here, so the control does not also act on a key such
            // as Ctrl+F.
            if (m_pWindow->HandleKey(key->key(), static_cast<int>(key->modifiers())))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned. The filter is a child of the control, and the window deletes the control in its
    // destructor, so the filter does not outlive the window.
    CScintillaWndCore* m_pWindow;
};

CScintillaWndCore::CScintillaWndCore(const ScintillaOptions& options) : m_options(options) {}

// Connections are cut before each delete, because their lambdas hold this object and would
// otherwise run while it is being torn down. If the parent widget has already deleted the control,
// ForgetControl has set the pointer to null and nothing is deleted twice.
CScintillaWndCore::~CScintillaWndCore()
{
    if (m_pFindDialog) {
        QObject::disconnect(m_pFindDialog, nullptr, nullptr, nullptr);
        m_pFindDialog->Detach();
        delete m_pFindDialog;
    }
    if (m_pControl) {
        QObject::disconnect(m_pControl, nullptr, nullptr, nullptr);
        delete m_pControl;
    }
}

void* CScintillaWndCore::LoadScintillaDll(const char*)
{
    // The address of a static gives the same non-null handle on every call, and there is nothing
    // to release.
    static int linked = 0;
    return &linked;
}

bool CScintillaWndCore::Create(const char* windowName, unsigned style, const CRect& rect, QWidget* parent, unsigned id)
{
    if (!parent || m_pControl)
        return false;
    m_pControl = new QsciScintilla(parent);
    m_pControl->setObjectName(QString::number(id));
    if (windowName)
        m_pControl->setWindowTitle(QString::fromUtf8(windowName));
    // From here on positions and lengths are UTF-8 bytes, which GetCurrentColumn relies on when it
    // converts to GBK.
    m_pControl->setUtf8(true);
    m_pControl->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    if (!(style & WND_STYLE_BORDER))
        m_pControl->setFrameShape(QFrame::NoFrame);
    // The parent may delete the control first. This clears the pointer, so later calls find no
    // control instead of a dead one.
    QObject::connect(m_pControl, &QObject::destroyed, [this] { ForgetControl(); });
    // The window updates its brace highlight before the owner hears of the change, so the handler
    // sees the finished state.
    QObject::connect(m_pControl, &Sci::SCN_UPDATEUI, m_pControl, [this](int) {
        OnUpdateUI();
        EditorNotification n;
        n.code = NOTIFY_UPDATEUI;
        Notify(n);
    });
    QObject::connect(m_pControl, &Sci::SCN_CHARADDED, m_pControl, [this](int ch) {
        EditorNotification n;
        n.code = NOTIFY_CHARADDED;
        n.ch = ch;
        Notify(n);
    });
    // The click is only handed on and no fold is toggled here; a handler can pass margin and
    // position to DoDefaultFolding.
    QObject::connect(m_pControl, &Sci::SCN_MARGINCLICK, m_pControl, [this](int position, int modifiers, int margin) {
        EditorNotification n;
        n.code = NOTIFY_MARGINCLICK;
        n.position = position;
        n.modifiers = modifiers;
        n.margin = margin;
        Notify(n);
    });
    // Only the position is passed on. The text pointer of the signal is valid just during the call
    // and is left out.
    QObject::connect(m_pControl, &Sci::SCN_MODIFIED, m_pControl,
                     [this](int position, int, const char*, int, int, int, int, int, int, int) {
                         EditorNotification n;
                         n.code = NOTIFY_MODIFIED;
                         n.position = position;
                         Notify(n);
                     });
    // The control is the filter's parent and deletes it with itself.
    if (m_options.bindAccelerators)
        m_pControl->installEventFilter(new ScintillaKeyFilter(this, m_pControl));
    if (style & WND_STYLE_VISIBLE)
        m_pControl->show();
    return true;
}

// Deletes nothing, since the control is already being destroyed. Afterwards SendEditor answers 0
// and Create can be called again.
void CScintillaWndCore::ForgetControl()
{
    m_pControl = nullptr;
}

void CScintillaWndCore::Notify(const EditorNotification& notification)
{
    // The handler is optional, and calling an empty std::function would throw.
    if (m_notify)
        m_notify(notification);
}

// Without a control the answer is 0, so queries then look like those of an empty document.
long CScintillaWndCore::SendEditor(unsigned message, unsigned long wParam, long lParam) const
{
    return m_pControl ? m_pControl->SendScintilla(message, wParam, lParam) : 0;
}

long CScintillaWndCore::SendEditor(unsigned message, unsigned long wParam, const char* lParam) const
{
    // The cast picks the SendScintilla overload that takes a const char* as its second parameter.
    return m_pControl ? m_pControl->SendScintilla(message, static_cast<uintptr_t>(wParam), lParam) : 0;
}

// Gives the control its house set-up and then applies the print settings from the properties. It
// needs an existing control, as the property loop calls it directly.
void CScintillaWndCore::Init()
{
    SendEditor(Sci::SCI_CLEARDOCUMENTSTYLE);
    SendEditor(2090, 7);  // SCI_SETSTYLEBITS: a no-op in current components
    SendEditor(Sci::SCI_SETINDENTATIONGUIDES, 1);
    SendEditor(Sci::SCI_SETTABWIDTH, 3);
    SendEditor(Sci::SCI_SETINDENT, 3);
    SendEditor(Sci::SCI_SETCARETPERIOD, 400);
    // Both parameters of this message are strings, which no form of SendEditor takes, so it goes
    // straight to the control.
    for (const char* key : {"fold", "fold.html", "fold.html.preprocessor", "fold.comment", "fold.at.else",
                            "fold.flags", "fold.preprocessor", "styling.within.preprocessor", "asp.default.language"})
        m_pControl->SendScintilla(Sci::SCI_SETPROPERTY, key, "1");
    SendEditor(Sci::SCI_SETFOLDFLAGS, 16);
    // Margin 2 shows the fold markers and no others. Made sensitive below, it reports clicks as
    // SCN_MARGINCLICK.
    SendEditor(Sci::SCI_SETMARGINMASKN, 2, static_cast<long>(Sci::SC_MASK_FOLDERS));
    // The mask 3 lets through inserted (1) and deleted (2) text, so changes of style or folding
    // raise no SCN_MODIFIED.
    SendEditor(Sci::SCI_SETMODEVENTMASK, 3);
    SendEditor(Sci::SCI_SETMARGINSENSITIVEN, 2, 1);
    SendEditor(Sci::SCI_MARKERDEFINE, Sci::SC_MARKNUM_FOLDEROPEN, Sci::SC_MARK_MINUS);
    SendEditor(Sci::SCI_MARKERDEFINE, Sci::SC_MARKNUM_FOLDER, Sci::SC_MARK_PLUS);
    // The remaining fold markers are drawn empty, leaving just the plus and minus signs.
    for (int marker : {Sci::SC_MARKNUM_FOLDERSUB, Sci::SC_MARKNUM_FOLDERTAIL, Sci::SC_MARKNUM_FOLDEREND,
                       Sci::SC_MARKNUM_FOLDEROPENMID, Sci::SC_MARKNUM_FOLDERMIDTAIL})
        SendEditor(Sci::SCI_MARKERDEFINE, marker, Sci::SC_MARK_EMPTY);
    SetForeground(0, RGB(0, 0, 0));
    SetForeground(2, RGB(0, 64, 0));
    SetForeground(5, RGB(0, 0, 255));
    SetForeground(6, RGB(200, 20, 0));
    SetForeground(9, RGB(0, 0, 255));
    SetForeground(10, RGB(255, 0, 64));
    SetForeground(11, RGB(0, 0, 0));
    SetBackground(Sci::STYLE_BRACELIGHT, RGB(0, 255, 0));
    SendEditor(Sci::SCI_SETEOLMODE, Sci::SC_EOL_CRLF);
    // Marker 0 is the bookmark. AddBookmark and DeleteBookmark use its number, and the bookmark
    // searches use its mask, 1 << 0 = 1.
    SendEditor(Sci::SCI_MARKERDEFINE, 0, Sci::SC_MARK_CIRCLE);
    SetDisplayLinenumbers(1);
    SetDisplayFolding(1);
    SetDisplaySelection(1);

    // Exactly four items or the margins stay; each item's leading whole
    // number, as atoi read it, clamped to the int range.
    const std::string margins = m_properties.GetString("print.margins", "");
    std::vector<int> values;
    std::size_t start = 0;
    // The test only keeps an empty setting from adding an item; otherwise the loop ends at the
    // break. "10,20,30,40" has commas at 2, 5 and 8, so items start at 0, 3, 6 and 9 and four
    // values result. A trailing comma adds a fifth, empty item, and the margins stay.
    while (!margins.empty()) {
        const std::size_t comma = margins.find(',', start);
        values.push_back(LeadingWholeNumber(
            std::string_view(margins).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() == 4)
        m_rcMargins = CRect(values[0], values[1], values[2], values[3]);
    const int colourMode = m_properties.GetInt("print.colormode", -1);
    // A missing setting reads as -1 and leaves the control's own print colour mode alone.
    if (colourMode != -1)
        SendEditor(2148, static_cast<unsigned long>(colourMode));  // SCI_SETPRINTCOLOURMODE
}

// Old settings are dropped first, so a null or empty path just clears them. Init reads them once;
// a later load does not change margins or colour mode by itself.
void CScintillaWndCore::LoadProperties(const char* path)
{
    m_properties.RemoveAll();
    if (path && *path)
        m_properties.Load(path);
}

void CScintillaWndCore::SetReadOnly(bool readOnly)
{
    // While this is on, Scintilla refuses changes from the program as well, so SetText and
    // AppendText have no effect.
    SendEditor(Sci::SCI_SETREADONLY, readOnly ? 1 : 0);
}

void CScintillaWndCore::SetLexer(int lexer)
{
    SendEditor(Sci::SCI_SETLEXER, static_cast<unsigned long>(lexer));
}

int CScintillaWndCore::GetFormatFromExtension(const char*)
{
    return 1;
}

void CScintillaWndCore::Refresh()
{
    // The range 0 to -1 means the whole document.
    SendEditor(Sci::SCI_COLOURISE, 0, -1);
}

// --- Text ------------------------------------------------------------------------------

void CScintillaWndCore::SetText(const char* text)
{
    // A null text keeps the content, yet the caret still goes to the top and the control takes the
    // focus.
    if (text)
        SendEditor(Sci::SCI_SETTEXT, 0, text);
    GotoPosition(0);
    if (m_pControl)
        m_pControl->setFocus();
}

void CScintillaWndCore::AppendText(const char* text)
{
    if (text)
        SendEditor(Sci::SCI_APPENDTEXT, std::strlen(text), text);
}

std::string CScintillaWndCore::GetText() const
{
    const long length = SendEditor(Sci::SCI_GETLENGTH);
    // A missing control also gives length 0 and returns here, before the pointer is used below.
    if (length <= 0 || length >= 0x7FFFFFFF)
        return {};
    // One byte more than the text, for the NUL that SCI_GETTEXT writes; the resize takes it off
    // again. A text of 5 bytes uses a buffer of 6.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    m_pControl->SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(length + 1), static_cast<void*>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Copies a zero-based line with its line end and returns the number of bytes. Scintilla adds no
// NUL, so the caller must provide at least SCI_LINELENGTH bytes and go by the returned count.
int CScintillaWndCore::GetLineText(int line, char* buffer) const
{
    if (!buffer || !m_pControl)
        return 0;
    return static_cast<int>(m_pControl->SendScintilla(Sci::SCI_GETLINE, static_cast<unsigned long>(line),
                                                      static_cast<void*>(buffer)));
}

// The text keeps its line end, as GetStartOfContinuation expects. A negative line, a line past the
// end or an empty last line gives an empty string.
std::string CScintillaWndCore::GetLineText(int line) const
{
    if (line < 0 || !m_pControl)
        return {};
    const long length = SendEditor(Sci::SCI_LINELENGTH, static_cast<unsigned long>(line));
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetLineText(line, text.data());
    if (copied <= 0)
        return {};
    text.resize(static_cast<std::size_t>(std::min<long>(copied, length)));
    return text;
}

std::string CScintillaWndCore::GetSelectedText() const
{
    const long start = SendEditor(Sci::SCI_GETSELECTIONSTART);
    const long end = SendEditor(Sci::SCI_GETSELECTIONEND);
    // Nothing selected, or no control, makes both ends equal and returns before the control is
    // used.
    if (end - start + 1 <= 0 || end == start)
        return {};
    std::string text(static_cast<std::size_t>(end - start) + 1, '\0');
    m_pControl->SendScintilla(Sci::SCI_GETSELTEXT, 0UL, static_cast<void*>(text.data()));
    text.resize(static_cast<std::size_t>(end - start));
    return text;
}

// --- Editing, position, state ------------------------------------------------------------

void CScintillaWndCore::Cut() { SendEditor(Sci::SCI_CUT); }
void CScintillaWndCore::Copy() { SendEditor(Sci::SCI_COPY); }
void CScintillaWndCore::Paste() { SendEditor(Sci::SCI_PASTE); }
void CScintillaWndCore::Clear() { SendEditor(Sci::SCI_CLEAR); }
void CScintillaWndCore::Undo() { SendEditor(Sci::SCI_UNDO); }
void CScintillaWndCore::Redo() { SendEditor(Sci::SCI_REDO); }
bool CScintillaWndCore::CanUndo() { return SendEditor(Sci::SCI_CANUNDO) != 0; }
bool CScintillaWndCore::CanRedo() { return SendEditor(Sci::SCI_CANREDO) != 0; }
bool CScintillaWndCore::CanPaste() { return SendEditor(Sci::SCI_CANPASTE) != 0; }
void CScintillaWndCore::SelectAll() { SendEditor(Sci::SCI_SELECTALL); }
long CScintillaWndCore::GetCurrentPosition() { return SendEditor(Sci::SCI_GETCURRENTPOS); }
int CScintillaWndCore::GetCurrentStyle() { return static_cast<int>(SendEditor(Sci::SCI_GETSTYLEAT, GetCurrentPosition())); }
long CScintillaWndCore::GetSelectionStart() { return SendEditor(Sci::SCI_GETSELECTIONSTART); }
long CScintillaWndCore::GetSelectionEnd() { return SendEditor(Sci::SCI_GETSELECTIONEND); }
void CScintillaWndCore::GotoPosition(long position) { SendEditor(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position)); }
// Takes a line counted from 1, while SCI_GOTOLINE counts from 0.
void CScintillaWndCore::GotoLine(long line) { SendEditor(Sci::SCI_GOTOLINE, static_cast<unsigned long>(line - 1)); }
int CScintillaWndCore::GetOverstrike() { return static_cast<int>(SendEditor(Sci::SCI_GETOVERTYPE)); }
void CScintillaWndCore::SetOverstrike(int overstrike) { SendEditor(Sci::SCI_SETOVERTYPE, overstrike ? 1 : 0); }

long CScintillaWndCore::GetCurrentLine()
{
    return SendEditor(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(GetCurrentPosition())) + 1;
}

// Takes the UTF-8 bytes between the line start and the caret and measures them as GBK. After one
// Chinese character that is 3 bytes in the control but 2 in GBK, so the column is 3.
long CScintillaWndCore::GetCurrentColumn()
{
    const long position = GetCurrentPosition();
    const long line = SendEditor(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const std::string text = GetLineText(static_cast<int>(line));
    // Keeps the count inside the line text, which is empty on an empty last line.
    const std::size_t before = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(0L, position - start)));
    return static_cast<long>(Text::GbkLength(std::string_view(text).substr(0, before))) + 1;
}

int CScintillaWndCore::GetCurrentFoldinglevel()
{
    const long line = GetCurrentLine() - 1;
    // The low 12 bits hold the level, counted from the base 0x400; the bits above are flags. A
    // value of 0x2402 gives 0x402 - 0x400 = 2.
    return static_cast<int>((SendEditor(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) & 0xFFF) - 0x400);
}

// --- Styles --------------------------------------------------------------------------------

void CScintillaWndCore::SetFontname(int style, const char* name)
{
    SendEditor(Sci::SCI_STYLESETFONT, static_cast<unsigned long>(style), name ? name : "");
}
void CScintillaWndCore::SetFontheight(int style, int points) { SendEditor(Sci::SCI_STYLESETSIZE, static_cast<unsigned long>(style), points); }
// Scintilla expects colours with red in the lowest byte, the layout of a COLORREF, so no
// conversion is needed.
void CScintillaWndCore::SetForeground(int style, COLORREF colour) { SendEditor(Sci::SCI_STYLESETFORE, static_cast<unsigned long>(style), static_cast<long>(colour)); }
void CScintillaWndCore::SetBackground(int style, COLORREF colour) { SendEditor(Sci::SCI_STYLESETBACK, static_cast<unsigned long>(style), static_cast<long>(colour)); }
void CScintillaWndCore::SetBold(int style, int bold) { SendEditor(Sci::SCI_STYLESETBOLD, static_cast<unsigned long>(style), bold ? 1 : 0); }
void CScintillaWndCore::SetItalic(int style, int italic) { SendEditor(Sci::SCI_STYLESETITALIC, static_cast<unsigned long>(style), italic ? 1 : 0); }
void CScintillaWndCore::SetUnderline(int style, int underline) { SendEditor(Sci::SCI_STYLESETUNDERLINE, static_cast<unsigned long>(style), underline ? 1 : 0); }

void CScintillaWndCore::SetStyle(int style, COLORREF fore, COLORREF back, const char* face, int flags, int size)
{
    // One rule for both lines: each colour below 0x1000000 is set on its
    // own, so a caller can set the background alone.
    if (fore < 0x1000000)
        SetForeground(style, fore);
    if (back < 0x1000000)
        SetBackground(style, back);
    // A null face sets an empty font name, while an empty face leaves the font as it is.
    if (!face)
        SendEditor(Sci::SCI_STYLESETFONT, static_cast<unsigned long>(style), "");
    else if (*face)
        SetFontname(style, face);
    // Bit 1 turns bold on and bit 2 italic, so 3 sets both. Neither is ever turned off here; that
    // takes SetBold or SetItalic with 0. The test for -1 is needed because that value has both
    // bits set.
    if (flags != 0 && flags != -1) {
        if (flags & 1)
            SetBold(style, 1);
        if (flags & 2)
            SetItalic(style, 1);
    }
    if (size > 0)
        SetFontheight(style, size);
}

// --- Margins, folding, braces, bookmarks --------------------------------------------------

int CScintillaWndCore::GetLinenumberChars()
{
    // Counts the decimal digits of the line count and adds one for room: 120 lines give 3 digits
    // and a result of 4.
    long count = SendEditor(Sci::SCI_GETLINECOUNT);
    int digits = 0;
    for (; count > 0; count /= 10)
        ++digits;
    return digits + 1;
}

int CScintillaWndCore::GetLinenumberWidth()
{
    // One more character is added as padding. With 120 lines and a digit 8 pixels wide this is (4
    // + 1) * 8 = 40, to which SetDisplayLinenumbers adds 4.
    return (GetLinenumberChars() + 1) * static_cast<int>(SendEditor(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, "9"));
}

void CScintillaWndCore::SetDisplayLinenumbers(int on)
{
    // Nothing is sent when the state stays the same, so the width is measured only on switching
    // on, from the line count and font of that moment.
    if ((on != 0) == (m_bLinenumbers != 0))
        return;
    SendEditor(Sci::SCI_SETMARGINWIDTHN, 0, on ? GetLinenumberWidth() + 4 : 0);
    m_bLinenumbers = on ? 1 : 0;
}

void CScintillaWndCore::SetDisplaySelection(int on)
{
    // There is no early return here, because the member starts at 1 before any width was sent, and
    // Init's call would then be skipped.
    m_bSelection = on ? 1 : 0;
    SendEditor(Sci::SCI_SETMARGINWIDTHN, 1, on ? 16 : 0);
}

void CScintillaWndCore::SetDisplayFolding(int on)
{
    m_bFolding = on ? 1 : 0;
    SendEditor(Sci::SCI_SETMARGINWIDTHN, 2, on ? 16 : 0);
}

// The caller sets the width through the sample: "99999" makes room for five digits. A null sample
// is measured as empty text.
void CScintillaWndCore::ShowLineNumbers(bool show, const char* sample)
{
    SendEditor(Sci::SCI_SETMARGINWIDTHN, 0,
               show ? SendEditor(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, sample ? sample : "") : 0);
}

void CScintillaWndCore::DoDefaultFolding(int margin, long position)
{
    // Only margin 2 holds fold markers; clicks in other margins are ignored.
    if (margin == 2)
        SendEditor(Sci::SCI_TOGGLEFOLD, static_cast<unsigned long>(SendEditor(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))));
}

// Looks at the character before the caret. In f(a) with the caret at 4 that is the bracket at 3,
// whose partner is at 1, and both are highlighted. With no brace or no partner the answer is -1,
// and the old highlight is cleared.
void CScintillaWndCore::UpdateUI()
{
    const long position = GetCurrentPosition();
    const long match = position > 0 ? SendEditor(Sci::SCI_BRACEMATCH, static_cast<unsigned long>(position - 1)) : -1;
    if (match >= 0)
        SendEditor(Sci::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(position - 1), match);
    else
        SendEditor(Sci::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(-1), -1);
}

void CScintillaWndCore::AddBookmark(long line) { SendEditor(Sci::SCI_MARKERADD, static_cast<unsigned long>(line - 1), 0); }

bool CScintillaWndCore::HasBookmark(long line)
{
    // The result is a bit mask of the line's markers, with marker 0 in the lowest bit. Lines below
    // 1 are turned down before the subtraction makes them negative.
    return line >= 1 && (SendEditor(Sci::SCI_MARKERGET, static_cast<unsigned long>(line - 1)) & 1) != 0;
}

void CScintillaWndCore::DeleteBookmark(long line)
{
    if (HasBookmark(line))
        SendEditor(Sci::SCI_MARKERDELETE, static_cast<unsigned long>(line - 1), 0);
}

void CScintillaWndCore::FindNextBookmark()
{
    const long line = SendEditor(Sci::SCI_MARKERNEXT, static_cast<unsigned long>(GetCurrentLine()), 1);
    if (line >= 0)
        SendEditor(Sci::SCI_GOTOLINE, static_cast<unsigned long>(line));
}

void CScintillaWndCore::FindPreviousBookmark()
{
    const long from = GetCurrentLine() - 2;
    if (from < 0)
        return;
    const long line = SendEditor(Sci::SCI_MARKERPREVIOUS, static_cast<unsigned long>(from), 1);
    if (line >= 0)
        SendEditor(Sci::SCI_GOTOLINE, static_cast<unsigned long>(line));
}

void CScintillaWndCore::OnSetBookMark()
{
    const long line = GetCurrentLine();
    if (HasBookmark(line))
        DeleteBookmark(line);
    else
        AddBookmark(line);
}

// --- Commands and keys ------------------------------------------------------------------

bool CScintillaWndCore::OnCommand(unsigned id)
{
    // True means the number is known, not that the action found anything, so a bound key is
    // consumed even when a search has no match.
    switch (id) {
    case ID_SET_BOOKMARK: OnSetBookMark(); return true;
    case ID_NEXT_BOOKMARK: OnNextBookMark(); return true;
    case ID_PREV_BOOKMARK: OnPrevBookMark(); return true;
    case ID_FIND_TEXT: OnFindText(); return true;
    case ID_REPLACE_TEXT: OnReplaceText(); return true;
    case ID_FIND_NEXT: OnFindNext(); return true;
    case ID_FIND_PREV: OnFindPrev(); return true;
    default: return false;
    }
}

bool CScintillaWndCore::HandleKey(int key, int modifiers)
{
    // Drops other bits such as the keypad modifier, which would make the exact comparison below
    // fail.
    const int mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    struct Accelerator {
        int key;
        int modifiers;
        unsigned command;
    };
    static const Accelerator table[] = {
        {Qt::Key_F2, Qt::ControlModifier, ID_SET_BOOKMARK}, {Qt::Key_F2, 0, ID_NEXT_BOOKMARK},
        {Qt::Key_F2, Qt::ShiftModifier, ID_PREV_BOOKMARK},  {Qt::Key_F, Qt::ControlModifier, ID_FIND_TEXT},
        {Qt::Key_F3, Qt::ControlModifier, ID_FIND_TEXT},     {Qt::Key_H, Qt::ControlModifier, ID_REPLACE_TEXT},
        {Qt::Key_F3, 0, ID_FIND_NEXT},                      {Qt::Key_F3, Qt::ShiftModifier, ID_FIND_PREV},
    };
    // Modifiers must match exactly: Shift+F3 runs ID_FIND_PREV, while Ctrl+Shift+F3 is not in the
    // table and goes on to the control.
    for (const Accelerator& entry : table)
        if (entry.key == key && entry.modifiers == mods)
            return OnCommand(entry.command);
    return false;
}

}  // namespace ScintillaCore
