// Searching, replacing and the find dialog, and the string and comment
// tests the completion asks before it offers anything. Searches go through
// the target (SCI_SEARCHINTARGET), which finds what SCI_FINDTEXT finds,
// backwards when the target runs backwards.

#include "common/scintilla/ScintillaWndCore.h"

#include <Qsci/qsciscintilla.h>

#include <cstring>

#include "common/scintilla/FindReplaceDlg.h"

namespace ScintillaCore {

using Sci = QsciScintillaBase;

// Runs one target search and returns where the match starts, or a negative number when there is
// none or no control exists. The match stays behind as the target, so SelectFound can read its end
// until the next search moves it. An end of -1 stands for the end of the text.
int CScintillaWndCore::FindText(const char* text, int start, int end, int flags)
{
    if (!text || !m_pControl)
        return -1;
    if (end == -1)
        end = static_cast<int>(SendEditor(Sci::SCI_GETTEXTLENGTH));
    SendEditor(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    SendEditor(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    SendEditor(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(end));
    return static_cast<int>(SendEditor(Sci::SCI_SEARCHINTARGET, std::strlen(text), text));
}

// Counts without regard to case, since it passes no flags, and steps on by one byte after each
// match, so overlapping ones count too: "aa" in "aaaa" is found at 0, 1 and 2 and gives 3.
int CScintillaWndCore::CalcNumOfStrings(const char* text, int start, int end)
{
    if (!text || !*text)
        return 0;
    if (end == -1)
        end = static_cast<int>(SendEditor(Sci::SCI_GETTEXTLENGTH));
    int count = 0;
    // The loop must end before at passes end, because a target that starts beyond its end would
    // search backwards.
    for (int at = start; at < end;) {
        const int found = FindText(text, at, end, 0);
        if (found < 0)
            break;
        ++count;
        at = found + 1;
    }
    return count;
}

// The result is a zero-based line, which the string and comment tests turn into the position where
// their scan begins.
int CScintillaWndCore::GetStartOfContinuation(long position)
{
    int line = static_cast<int>(SendEditor(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    // The line above as SCI_GETLINE gives it ends with its line end, never
    // with the backslash: the walk stays on the position's own line.
    while (line > 0) {
        const std::string above = GetLineText(line - 1);
        if (above.empty() || above.back() != '\\')
            break;
        --line;
    }
    return line;
}

// An odd number of double quotes, or else of single quotes, between the start of the line and the
// position means a string is open. In x = "ab" the first quote is at 4, so position 6 counts 1 and
// gives true, while position 8 counts 2 and gives false.
bool CScintillaWndCore::IsPosInString(long position)
{
    if (position <= 0)
        return false;
    const int start = static_cast<int>(SendEditor(Sci::SCI_POSITIONFROMLINE,
                                                  static_cast<unsigned long>(GetStartOfContinuation(position))));
    if (CalcNumOfStrings("\"", start, static_cast<int>(position)) % 2 == 1)
        return true;
    return CalcNumOfStrings("'", start, static_cast<int>(position)) % 2 == 1;
}

// Looks for a // before the position that does not itself lie in a string. In s = "//"; // c the
// first hit, at 5, has one quote before it and is skipped; the next, at 10, has two and counts as
// a comment. Both slashes must lie before the position.
bool CScintillaWndCore::IsPosAfterComment(long position)
{
    if (position <= 0)
        return false;
    int at = static_cast<int>(SendEditor(Sci::SCI_POSITIONFROMLINE,
                                         static_cast<unsigned long>(GetStartOfContinuation(position))));
    while (at < position) {
        const int found = FindText("//", at, static_cast<int>(position), 0);
        if (found < 0)
            return false;
        // IsPosInString searches too and moves the target, so the loop keeps its place in at and
        // not in the target.
        if (!IsPosInString(found))
            return true;
        at = found + 1;
    }
    return false;
}

bool CScintillaWndCore::SelectFound(int found)
{
    if (found < 0)
        return false;
    // The target end is the only record of how long the match is, as a regular expression can
    // match more or less than its own length. It is read before focus and caret move, while it
    // still belongs to this search.
    const long end = SendEditor(Sci::SCI_GETTARGETEND);
    m_pControl->setFocus();
    GotoPosition(found);
    SendEditor(Sci::SCI_SETSEL, static_cast<unsigned long>(found), end);
    return true;
}

// Ends at the end of the text and does not wrap round to the top. The flags are those kept by
// SetSearchflags and OnFindNotify.
bool CScintillaWndCore::SearchForward(const char* text)
{
    if (!text || !m_pControl)
        return false;
    const int found = FindText(text, static_cast<int>(GetCurrentPosition() + 1),
                               static_cast<int>(SendEditor(Sci::SCI_GETLENGTH)), m_nSearchFlags);
    return SelectFound(found);
}

bool CScintillaWndCore::SearchBackward(const char* text)
{
    if (!text || !m_pControl)
        return false;
    // SelectFound leaves the caret at the end of the match, so going back from the caret would
    // find the same match again; the start of the selection lies before it.
    long from = GetSelectionStart() - 1;
    if (GetSelectionStart() < 0)
        from = GetCurrentPosition() - 1;
    if (from < 0)
        return false;
    const int found = FindText(text, static_cast<int>(from), 0, m_nSearchFlags);
    return SelectFound(found);
}

// Replaces whatever is selected, so a search must have selected its match first, as OnFindNotify
// makes sure. In regular expression mode the other message fills in \1 to \9 from the last search.
void CScintillaWndCore::ReplaceSearchedText(const char* text)
{
    if (!text)
        return;
    SendEditor(Sci::SCI_TARGETFROMSELECTION);
    const unsigned message = (m_nSearchFlags & SEARCH_REGEXP) ? Sci::SCI_REPLACETARGETRE : Sci::SCI_REPLACETARGET;
    SendEditor(message, std::strlen(text), text);
}

// Replaces from start to end in one undo step and returns the number of replacements. Each round
// starts behind the text just written, so "a" replaced by "aa" in "aba" gives "aaaaba" no chance
// to grow: the matches at 0 and then 3 are replaced, and the count is 2.
int CScintillaWndCore::ReplaceAll(const char* find, const char* replace, bool inSelection)
{
    if (!find || !*find || !replace || !m_pControl)
        return 0;
    const unsigned message = (m_nSearchFlags & SEARCH_REGEXP) ? Sci::SCI_REPLACETARGETRE : Sci::SCI_REPLACETARGET;
    const long replaceLength = static_cast<long>(std::strlen(replace));
    long start = inSelection ? GetSelectionStart() : 0;
    long end = inSelection ? GetSelectionEnd() : SendEditor(Sci::SCI_GETTEXTLENGTH);
    int count = 0;
    SendEditor(Sci::SCI_BEGINUNDOACTION);
    for (;;) {
        // Every replacement can change the length of the text, so the end is read again in each
        // round.
        if (!inSelection)
            end = SendEditor(Sci::SCI_GETTEXTLENGTH);
        if (start > end)
            break;
        SendEditor(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(m_nSearchFlags));
        SendEditor(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
        SendEditor(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(end));
        const long found = SendEditor(Sci::SCI_SEARCHINTARGET, std::strlen(find), find);
        if (found < 0 || found >= end)
            break;
        // Must be read before the replacement, which moves the target end.
        const bool empty = SendEditor(Sci::SCI_GETTARGETEND) == found;
        const long written = SendEditor(message, static_cast<unsigned long>(replaceLength), replace);
        if (inSelection)
            end = GetSelectionEnd();
        // A pattern that matched nothing moves on by one, or it would match
        // at the same place for ever.
        start = found + (message == Sci::SCI_REPLACETARGETRE ? written : replaceLength) + (empty ? 1 : 0);
        ++count;
    }
    SendEditor(Sci::SCI_ENDUNDOACTION);
    return count;
}

void CScintillaWndCore::OnFindNext()
{
    if (!m_strFind.empty())
        SearchForward(m_strFind.c_str());
}

void CScintillaWndCore::OnFindPrev()
{
    if (!m_strFind.empty())
        SearchBackward(m_strFind.c_str());
}

void CScintillaWndCore::OpenFindDialog(bool replace)
{
    if (!m_pControl)
        return;
    if (m_pFindDialog) {
        // One dialog at a time: the open one is closed first.
        QObject::disconnect(m_pFindDialog, nullptr, nullptr, nullptr);
        m_pFindDialog->Detach();
        delete m_pFindDialog;
        m_pFindDialog = nullptr;
    }
    // Takes the place of the earlier search text even when nothing is selected; OnFindNext and
    // OnFindPrev then do nothing until the dialog sends a new text.
    m_strFind = GetSelectedText();
    m_pFindDialog = new CFindReplaceDlg(replace, m_strFind, FIND_DOWN, m_pControl,
                                        [this](unsigned flags, const std::string& what, const std::string& with) {
                                            OnFindNotify(flags, what, with);
                                        });
    // Clears the pointer when the dialog is deleted from elsewhere, so that OpenFindDialog and the
    // destructor do not delete it twice.
    QObject::connect(m_pFindDialog, &QObject::destroyed, m_pControl, [this] { m_pFindDialog = nullptr; });
    m_pFindDialog->show();
}

// Takes over the dialog's text and choices, then runs the one action asked for. The FIND_ flags
// have no bit for regular expressions, so that search flag is kept: 0x200004 with dialog flags 0xB
// becomes 0x200002, and the search runs forwards.
void CScintillaWndCore::OnFindNotify(unsigned flags, const std::string& findWhat, const std::string& replaceWith)
{
    if (flags & FIND_DIALOGTERM) {
        m_pFindDialog = nullptr;
        return;
    }
    m_strFind = findWhat;
    // Both choices follow the dialog on every notification, so that a search
    // without them no longer finds whole words only or by case.
    m_nSearchFlags = (m_nSearchFlags & ~(SEARCH_WHOLEWORD | SEARCH_MATCHCASE)) |
                     ((flags & FIND_WHOLEWORD) ? SEARCH_WHOLEWORD : 0) | ((flags & FIND_MATCHCASE) ? SEARCH_MATCHCASE : 0);
    const auto search = [&] {
        return (flags & FIND_DOWN) ? SearchForward(m_strFind.c_str()) : SearchBackward(m_strFind.c_str());
    };
    if (flags & FIND_FINDNEXT) {
        search();
    } else if (flags & FIND_REPLACE) {
        if (search())
            ReplaceSearchedText(replaceWith.c_str());
    } else if (flags & FIND_REPLACEALL) {
        ReplaceAll(m_strFind.c_str(), replaceWith.c_str(), false);
    }
    if (m_pFindDialog)
        m_pFindDialog->activateWindow();
}

}  // namespace ScintillaCore
