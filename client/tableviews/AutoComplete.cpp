/*
 * Offers member lists and call tips while text is typed in a Scintilla editor. Each added
 * character reaches OnCharAdded: "." and "(" make it read the name before the caret from the line,
 * look that name up and show what was found, and ")" closes an open call tip. Signatures and class
 * members sit in two maps that stay empty until LoadDefinitions has run, while the members of
 * script objects are asked of their engine at each lookup. With no owner or no editor nothing is
 * shown.
 */
#include "client/tableviews/AutoComplete.h"

#include <boost/regex.hpp>

#include <Qsci/qsciscintillabase.h>

#include <vector>

#include "client/document/FhBaseDoc.h"
#include "client/document/CompletionObjects.h"
#include "client/tableviews/ScintillaWnd.h"
#include "common/config/Config.h"
#include "common/scintilla/ScintillaWndCore.h"
#include "platform/fs/SettingsFolder.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"
#include "table/Table.h"

namespace Quarne {

using Sci = QsciScintillaBase;

namespace {

// The items of a list: blanks and tabs around each ";" belong to the
// separator; empty items are dropped.
std::vector<std::string> CompleteSplit(const std::string& text)
{
    static const boost::regex separator("[\\s\\t]*;[\\s\\t]*", boost::regex::perl);
    std::vector<std::string> items;
    // Index -1 yields the stretches between the separators: "a ; b;;c" gives "a", "b", "" and "c",
    // and the empty one is dropped. Blanks at the very start or end of the text touch no ";" and
    // stay in their item.
    boost::sregex_token_iterator it(text.begin(), text.end(), separator, -1);
    for (; it != boost::sregex_token_iterator(); ++it)
        if (it->length() > 0)
            items.push_back(it->str());
    return items;
}

std::string CompleteLower(std::string text)
{
    // ASCII letters alone are changed, whatever the locale, so the bytes of multi-byte characters
    // pass through untouched.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool CompleteIdentChar(char c)
{
    // Spelled out as ranges to agree with the character classes of the expressions below; a byte
    // of a multi-byte character ends a name.
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool CompleteBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Where the part of a line that the mode's expression can match starts: the
// name before the "(" or "." typed last (in member mode also the name and
// "." before it, for a two-part name) and one character before them, or the
// start of the line. What the expression gives lies in that part, so it is
// matched alone: a line of any length is read whole at the cost of that
// part. npos when the line does not end in the character of the mode.
std::size_t CompleteTailStart(const std::string& text, bool member)
{
    if (text.empty() || text.back() != (member ? '.' : '('))
        return std::string::npos;
    // Steps back from the typed character over blanks, then over the name. In "x = foo (" i goes
    // from 8 to 7 to 4, and the result is 3, so " foo (" is what gets matched.
    std::size_t i = text.size() - 1;
    while (i > 0 && CompleteBlank(text[i - 1]))
        --i;
    while (i > 0 && CompleteIdentChar(text[i - 1]))
        --i;
    if (member) {
        // "name1 [blanks] . [blanks or |] name2"
        std::size_t j = i;
        // The "|" is skipped because the member expression also accepts it after the first ".";
        // both must take the same characters, or the tail would cut off a first name that the
        // expression could match.
        while (j > 0 && (CompleteBlank(text[j - 1]) || text[j - 1] == '|'))
            --j;
        if (j > 0 && text[j - 1] == '.') {
            --j;
            while (j > 0 && CompleteBlank(text[j - 1]))
                --j;
            std::size_t k = j;
            while (k > 0 && CompleteIdentChar(text[k - 1]))
                --k;
            // A "." with no name before it leaves i at the last name: for "f().b." the tail is
            // ".b.", which yields "b" alone.
            if (k < j)
                i = k;
        }
    }
    return i > 0 ? i - 1 : 0;
}

}  // namespace

CAbstractAutoComplete::~CAbstractAutoComplete() = default;

void CAbstractAutoComplete::OnEditorNotify(const ScintillaCore::EditorNotification& notification, long*)
{
    if (notification.code == ScintillaCore::NOTIFY_CHARADDED)
        OnCharAdded(notification.ch);
}

// Keeps a plain pointer, so the owner must outlive this object. A null owner is accepted, as each
// use tests for it.
CAutoCompleteImpl::CAutoCompleteImpl(IAutoCompleteOwner* owner) : m_pOwner(owner) {}

void CAutoCompleteImpl::LoadDefinitions()
{
    LoadDefinitionsFrom(Path::SettingsFolder() + "/autocomplete.properties");
}

void CAutoCompleteImpl::LoadDefinitionsFrom(const std::string& path)
{
    // Emptied first, so that loading again replaces the old definitions instead of adding to them.
    m_classMembers.clear();
    m_signatures.clear();
    Config config;
    config.Attach(path.c_str());
    // Each name listed under "class" has keys of its own: "string" leads to "string.methods" and
    // "string.properties". Both go into one set, which sorts the names and keeps a duplicate once.
    for (const std::string& className : CompleteSplit(config.GetString("class", ""))) {
        std::set<std::string> members;
        for (const std::string& name : CompleteSplit(config.GetString(className + ".methods", "")))
            members.insert(name);
        for (const std::string& name : CompleteSplit(config.GetString(className + ".properties", "")))
            members.insert(name);
        if (!members.empty())
            m_classMembers[className] = std::move(members);
    }
    // The leading name becomes the key and the whole item the tip: "left(text, n)" is stored under
    // "left". Items that do not fit are skipped, and a later item of the same name replaces the
    // earlier one. As ";" separates the items, a signature cannot contain one.
    static const boost::regex signature("([_a-zA-Z]+)[\\t\\s]*\\(.*", boost::regex::perl);
    for (const std::string& item : CompleteSplit(config.GetString("methods", ""))) {
        boost::smatch match;
        if (boost::regex_match(item, match, signature) && match[1].length() > 0)
            m_signatures[match[1].str()] = item;
    }
}

bool CAutoCompleteImpl::GetCallTip(const std::string& name, std::string& tip)
{
    // The lookup respects case, and tip is left untouched when the name is unknown.
    const auto found = m_signatures.find(name);
    if (found == m_signatures.end())
        return false;
    tip = found->second;
    return true;
}

std::string CAutoCompleteImpl::GetClassMembers(const std::string& className) const
{
    // Joined with spaces because a space is Scintilla's default separator for list items.
    std::string list;
    const auto found = m_classMembers.find(className);
    if (found == m_classMembers.end())
        return list;
    for (const std::string& name : found->second) {
        if (!list.empty())
            list += ' ';
        list += name;
    }
    return list;
}

std::string CAutoCompleteImpl::EnumerateObject(const std::string& lowercaseName)
{
    // The registry turns the name into an engine and a path inside it. An unknown object and a
    // failed enumeration both come back as an empty list, which GetMembers reports as false.
    CompletionObject object;
    if (!LookupCompletionObject(lowercaseName, &object))
        return {};
    std::vector<std::string> names;
    if (!object.engine->GetPropertyNames(object.path.c_str(), names))
        return {};
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list += ' ';
        list += name;
    }
    return list;
}

bool CAutoCompleteImpl::GetMembers(const std::string& expression, std::string& list)
{
    list.clear();
    static const boost::regex twoPart("([_a-zA-Z][_a-zA-Z0-9]*)\\.([_a-zA-Z][_a-zA-Z0-9]*)", boost::regex::perl);
    boost::smatch match;
    // "Foo.Bar" finds the object "foo" and reads ".bar" below its path. Members are offered just
    // when that value is a string at this moment; the result is then true even if no "string"
    // class was loaded and the list is empty.
    if (boost::regex_match(expression, match, twoPart)) {
        CompletionObject object;
        if (!LookupCompletionObject(CompleteLower(match[1].str()), &object))
            return false;
        CScriptValue value;
        const std::string path = object.path + "." + CompleteLower(match[2].str());
        if (!object.engine->GetProperty(path.c_str(), &value) || !value.IsString())
            return false;
        list = GetClassMembers("string");
        return true;
    }
    list = EnumerateObject(CompleteLower(expression));
    return !list.empty();
}

std::string CAutoCompleteImpl::GetWordBeforeCaret(WordMode mode)
{
    CScintillaWnd* editor = m_pOwner ? m_pOwner->GetEditor() : nullptr;
    if (!editor)
        return {};
    const long position = editor->GetCurrentPosition();
    if (editor->IsPosAfterComment(position) || editor->IsPosInString(position))
        return {};
    const long line = editor->SendEditor(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = editor->SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    std::string text = editor->GetLineText(static_cast<int>(line));
    // Cuts the line at the caret, so that the character just typed comes last, as
    // CompleteTailStart requires. With the caret at 25 in a line starting at 20, the first 5 bytes
    // remain; the clamps keep the length between 0 and the line's size.
    text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(0L, position - start))));
    const std::size_t tail = CompleteTailStart(text, mode == MemberMode);
    if (tail == std::string::npos)
        return {};
    text.erase(0, tail);
    static const boost::regex member(
        "((^[_a-zA-Z][_a-zA-Z0-9]*|^[_a-zA-Z][_a-zA-Z0-9]*[\\s\\t]*\\.[\\s|\\t]*[_a-zA-Z][_a-zA-Z0-9]*)|"
        "(([^_a-zA-Z0-9]+)([_a-zA-Z][_a-zA-Z0-9]*|[_a-zA-Z][_a-zA-Z0-9]*[\\s\\t]*\\.[\\s|\\t]*[_a-zA-Z][_a-zA-Z0-9]*)))"
        "[\\s\\t]*\\.$",
        boost::regex::perl);
    static const boost::regex call("((^[_a-zA-Z][_a-zA-Z0-9]*)|([^_a-zA-Z0-9]([_a-zA-Z][_a-zA-Z0-9]*)))[\\t\\s]*\\($",
                                   boost::regex::perl);
    boost::smatch match;
    try {
        if (!boost::regex_search(text, match, mode == MemberMode ? member : call))
            return {};
    } catch (const std::runtime_error&) {
        return {};  // the expression gave up on the text: no aid
    }
    // Group 2 is set when the name opens the tail. After another character the name is in group 5
    // of the member expression or group 4 of the call expression, so changing the parentheses of
    // either means changing these numbers.
    if (match[2].length() > 0)
        return match[2].str();
    return match[mode == MemberMode ? 5 : 4].str();
}

void CAutoCompleteImpl::OnCharAdded(int ch)
{
    CScintillaWnd* editor = m_pOwner ? m_pOwner->GetEditor() : nullptr;
    if (!editor)
        return;
    if (ch == '.') {
        std::string expression = GetWordBeforeCaret(MemberMode);
        if (expression.empty())
            return;
        static const boost::regex twoPart("[_a-zA-Z][_a-zA-Z0-9]*\\.[_a-zA-Z][_a-zA-Z0-9]*", boost::regex::perl);
        std::string list;
        // A single name that is no known script object is taken as belonging to the table around
        // the caret: "b" inside a table with the ID "T1" becomes "T1.b". A two-part name is
        // complete and skips this step. GetMembers below then fills the list for the final
        // expression.
        if (!boost::regex_match(expression, twoPart) && !GetMembers(expression, list)) {
            const std::string tableName = m_pOwner->GetCurrentTableName(editor->GetCurrentPosition());
            if (!tableName.empty()) {
                CFhBaseDoc* document = m_pOwner->GetDocument();
                CTable* table = document ? document->FindTableByName(tableName) : nullptr;
                if (!table)
                    return;
                expression = table->GetTableID() + "." + expression;
            }
        }
        if (GetMembers(expression, list))
            ShowMemberList(list);
    } else if (ch == '(') {
        std::string tip;
        const std::string name = GetWordBeforeCaret(CallMode);
        if (!name.empty() && GetCallTip(name, tip))
            ShowCallTip(tip);
    } else if (ch == ')') {
        if (editor->SendEditor(Sci::SCI_CALLTIPACTIVE))
            editor->SendEditor(Sci::SCI_CALLTIPCANCEL);
    }
}

void CAutoCompleteImpl::ShowMemberList(const std::string& list)
{
    CScintillaWnd* editor = m_pOwner ? m_pOwner->GetEditor() : nullptr;
    if (!editor)
        return;
    // Set before the list opens: matching ignores case, and the list closes itself once nothing
    // matches. The 0 passed to SCI_AUTOCSHOW says that no character of the member has been typed
    // yet, as the caret stands right after the ".".
    editor->SendEditor(Sci::SCI_AUTOCSETIGNORECASE, 1);
    editor->SendEditor(Sci::SCI_AUTOCSETAUTOHIDE, 1);
    editor->SendEditor(Sci::SCI_AUTOCSHOW, 0, list.c_str());
}

void CAutoCompleteImpl::ShowCallTip(const std::string& text)
{
    CScintillaWnd* editor = m_pOwner ? m_pOwner->GetEditor() : nullptr;
    if (editor)
        editor->SendEditor(Sci::SCI_CALLTIPSHOW, 0, text.c_str());
}

}  // namespace Quarne
