#pragma once

// The source editor window that both lines' script and formula editors are
// built on: one QScintilla control with the house set-up, files in GBK,
// margins, bookmarks, folding, brace highlighting, find and replace through a
// dialog of our own, and printing with a header and a footer. The client and
// the asset line each wrap it in a front-end class of their own namespace
// (CScintillaWnd); the front-ends differ only in the options below.
//
// Messages keep Scintilla's numbers and go to the control with SendEditor.
// The control holds UTF-8 (setUtf8): positions are byte offsets of that
// text, files are GBK on disk. Text goes in and out as bytes, never through
// QString, so bytes of a file that are no GBK survive a load and a save.
//
// The window object owns nothing of its parent; the control it creates is a
// child of the parent widget and is deleted with it or with this object,
// whichever comes first.

#include <functional>
#include <memory>
#include <string>

#include "platform/types/Color.h"
#include "platform/types/Geometry.h"
#include "table/Properties.h"

class QWidget;
class QsciScintilla;

namespace ScintillaCore {

class CFindReplaceDlg;
struct ScintillaPrintState;

// Window styles Create honours.
constexpr unsigned WND_STYLE_VISIBLE = 0x10000000;
constexpr unsigned WND_STYLE_BORDER = 0x00800000;

// Search flags (Scintilla's).
constexpr int SEARCH_WHOLEWORD = 2;
constexpr int SEARCH_MATCHCASE = 4;
constexpr int SEARCH_REGEXP = 0x00200000;

// Flags of the find dialog's notifications (the common dialog's numbers).
constexpr unsigned FIND_DOWN = 0x1;
constexpr unsigned FIND_WHOLEWORD = 0x2;
constexpr unsigned FIND_MATCHCASE = 0x4;
constexpr unsigned FIND_FINDNEXT = 0x8;
constexpr unsigned FIND_REPLACE = 0x10;
constexpr unsigned FIND_REPLACEALL = 0x20;
constexpr unsigned FIND_DIALOGTERM = 0x40;

// Command numbers of the editor's accelerator table.
constexpr unsigned ID_SET_BOOKMARK = 40500;
constexpr unsigned ID_NEXT_BOOKMARK = 40501;
constexpr unsigned ID_PREV_BOOKMARK = 40502;
constexpr unsigned ID_FIND_TEXT = 40503;
constexpr unsigned ID_REPLACE_TEXT = 40504;
constexpr unsigned ID_FIND_NEXT = 1305;
constexpr unsigned ID_FIND_PREV = 40505;

// Notification codes (Scintilla's; the control's signals of the same names
// hide its enumerators).
constexpr unsigned NOTIFY_CHARADDED = 2001;
constexpr unsigned NOTIFY_UPDATEUI = 2007;
constexpr unsigned NOTIFY_MODIFIED = 2008;
constexpr unsigned NOTIFY_MARGINCLICK = 2010;

// What the front-ends do differently.
struct ScintillaOptions {
    // SaveFile writes one NUL byte after the text (the asset line's files
    // have always carried it).
    bool saveTrailingNul = false;
    // The window binds its accelerator table itself (the client); else its
    // host binds the command handlers.
    bool bindAccelerators = false;
};

// A notification of the control, handed to the owner's handler.
struct EditorNotification {
    unsigned code = 0;   // SCN_... number
    int ch = 0;          // SCN_CHARADDED: the character
    long position = 0;   // SCN_MARGINCLICK: the position clicked
    int margin = 0;      // SCN_MARGINCLICK
    int modifiers = 0;
};

// Every public operation is virtual, so that a front-end exported from a
// shared library offers all of them while the core's own symbols stay
// hidden inside that library.
class CScintillaWndCore {
public:
    explicit CScintillaWndCore(const ScintillaOptions& options);
    virtual ~CScintillaWndCore();
    CScintillaWndCore(const CScintillaWndCore&) = delete;
    CScintillaWndCore& operator=(const CScintillaWndCore&) = delete;

    // The component is linked, not loaded: a non-null handle whatever path.
    static void* LoadScintillaDll(const char* path = nullptr);

    // --- Life and set-up ---------------------------------------------------
    virtual void SetSearchflags(int flags) { m_nSearchFlags = flags; }
    int GetSearchflags() const { return m_nSearchFlags; }
    // The control over the rectangle of the parent; the id becomes its
    // object name. False when there is no parent or it exists already.
    virtual bool Create(const char* windowName, unsigned style, const CRect& rect, QWidget* parent, unsigned id);
    virtual void Init();
    virtual long SendEditor(unsigned message, unsigned long wParam = 0, long lParam = 0) const;
    virtual long SendEditor(unsigned message, unsigned long wParam, const char* lParam) const;
    // So that a literal 0 or an enumerator picks the number form.
    long SendEditor(unsigned message, unsigned long wParam, int lParam) const
    {
        return SendEditor(message, wParam, static_cast<long>(lParam));
    }
    virtual void LoadProperties(const char* path);
    Properties& GetProperties() { return m_properties; }
    void SetPrintHeader(const char* text) { m_strPrintHeader = text ? text : ""; }
    virtual void SetReadOnly(bool readOnly);
    virtual void SetLexer(int lexer);
    virtual int GetFormatFromExtension(const char* extension);
    virtual void Refresh();
    // The control (null before Create).
    QsciScintilla* GetControl() const { return m_pControl; }
    // Every notification of the control goes to the handler too.
    void SetNotifyHandler(std::function<void(const EditorNotification&)> handler) { m_notify = std::move(handler); }

    // --- Text and files ------------------------------------------------------
    virtual void SetText(const char* text);
    virtual void AppendText(const char* text);
    virtual std::string GetText() const;
    virtual int GetLineText(int line, char* buffer) const;
    virtual std::string GetLineText(int line) const;
    virtual std::string GetSelectedText() const;
    virtual bool LoadFile(const char* path);
    virtual bool SaveFile(const char* path);

    // --- Editing, position, state ------------------------------------------------
    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void Clear();
    virtual void Undo();
    virtual void Redo();
    virtual bool CanUndo();
    virtual bool CanRedo();
    virtual bool CanPaste();
    virtual void SelectAll();
    virtual long GetCurrentLine();
    // The GBK bytes of the line before the caret, plus 1.
    virtual long GetCurrentColumn();
    virtual long GetCurrentPosition();
    virtual int GetCurrentStyle();
    // The fold level of the caret's own line.
    virtual int GetCurrentFoldinglevel();
    virtual long GetSelectionStart();
    virtual long GetSelectionEnd();
    virtual void GotoPosition(long position);
    virtual void GotoLine(long line);
    virtual int GetOverstrike();
    virtual void SetOverstrike(int overstrike);

    // --- Styles ------------------------------------------------------------------------
    virtual void SetFontname(int style, const char* name);
    virtual void SetFontheight(int style, int points);
    virtual void SetForeground(int style, COLORREF colour);
    virtual void SetBackground(int style, COLORREF colour);
    virtual void SetBold(int style, int bold);
    virtual void SetItalic(int style, int italic);
    virtual void SetUnderline(int style, int underline);
    virtual void SetStyle(int style, COLORREF fore, COLORREF back, const char* face, int flags, int size);

    // --- Margins, folding, braces, bookmarks -------------------------------------
    virtual int GetLinenumberChars();
    virtual int GetLinenumberWidth();
    virtual void SetDisplayLinenumbers(int on);
    virtual void SetDisplaySelection(int on);
    virtual void SetDisplayFolding(int on);
    int GetDisplayLinenumbers() const { return m_bLinenumbers; }
    int GetDisplaySelection() const { return m_bSelection; }
    int GetDisplayFolding() const { return m_bFolding; }
    virtual void ShowLineNumbers(bool show, const char* sample);
    virtual void DoDefaultFolding(int margin, long position);
    virtual void UpdateUI();
    virtual void OnUpdateUI() { UpdateUI(); }
    virtual void AddBookmark(long line);
    virtual void DeleteBookmark(long line);
    virtual bool HasBookmark(long line);
    virtual void FindNextBookmark();
    virtual void FindPreviousBookmark();

    // --- Search ------------------------------------------------------------------------
    virtual int FindText(const char* text, int start, int end, int flags);
    virtual int CalcNumOfStrings(const char* text, int start, int end);
    virtual int GetStartOfContinuation(long position);
    virtual bool IsPosInString(long position);
    virtual bool IsPosAfterComment(long position);
    virtual bool SearchForward(const char* text);
    virtual bool SearchBackward(const char* text);
    virtual void ReplaceSearchedText(const char* text);
    virtual int ReplaceAll(const char* find, const char* replace, bool inSelection);

    // --- Commands ------------------------------------------------------------------------
    virtual void OnSetBookMark();
    void OnNextBookMark() { FindNextBookmark(); }
    void OnPrevBookMark() { FindPreviousBookmark(); }
    void OnFindText() { OpenFindDialog(false); }
    void OnReplaceText() { OpenFindDialog(true); }
    virtual void OnFindNext();
    virtual void OnFindPrev();
    // A notification of the find dialog: its flags and texts.
    virtual void OnFindNotify(unsigned flags, const std::string& findWhat, const std::string& replaceWith);
    // Runs a command of the accelerator table; false for another number.
    virtual bool OnCommand(unsigned id);
    CFindReplaceDlg* GetFindDialog() const { return m_pFindDialog; }
    const std::string& GetFindText() const { return m_strFind; }

    // --- Printing ------------------------------------------------------------------------
    // Through the print-dialog door; with showDialog false on the
    // remembered or the default printer without asking.
    virtual void Print(bool showDialog);
    // The print margins (as "print.margins" set them).
    CRect GetPrintMargins() const { return m_rcMargins; }

protected:
    void OpenFindDialog(bool replace);
    void Notify(const EditorNotification& notification);
    void ForgetControl();
    // Selects the match of the last target search at found; false for -1.
    bool SelectFound(int found);

private:
    friend class ScintillaKeyFilter;
    bool HandleKey(int key, int modifiers);

    ScintillaOptions m_options;
    QsciScintilla* m_pControl = nullptr;
    int m_bLinenumbers = 0;
    int m_bSelection = 1;
    int m_bFolding = 0;
    int m_nSearchFlags = 0;
    CRect m_rcMargins{15, 15, 15, 15};
    std::string m_strPrintHeader;
    Properties m_properties;
    CFindReplaceDlg* m_pFindDialog = nullptr;
    std::string m_strFind;
    std::unique_ptr<ScintillaPrintState> m_pPrintState;
    std::function<void(const EditorNotification&)> m_notify;
};

}  // namespace ScintillaCore
