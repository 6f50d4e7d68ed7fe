/*
 * Holds a flat list of formulas and reads and writes it as XML. Entries are heap objects owned by
 * m_formulas, and the query methods hand out plain pointers to them, so adding entries does not
 * move what callers hold, while deleting one ends its pointer. Table and kind together select
 * entries; positions given to the modify and delete methods count within that selection, except in
 * DeleteFormula, which counts over the whole list. Loading parses into a handler first and applies
 * the result at the end, and writing leaves its outcome in m_strLastError.
 */
#include "report/formulaset/NewTaskScript.h"

#include <algorithm>
#include <ostream>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/xml/SaxReader.h"
#include "report/formulaset/ContentHandlerNewScriptImpl.h"
#include "table/xml/TaskScript.h"
#include "table/xml/TextCollector.h"
#include "table/xml/XmlWriterHelper.h"

CNewTaskScript::CNewTaskScript() = default;
CNewTaskScript::~CNewTaskScript() = default;

void CNewTaskScript::AddFormula(std::string tableID, int kind, std::string formula, std::string)
{
    auto entry = std::make_unique<STFORMULA>();
    entry->kind = kind == KIND_CALC ? KIND_CALC : KIND_AUDIT;
    entry->tableID = std::move(tableID);
    entry->formula = std::move(formula);
    m_formulas.push_back(std::move(entry));
}

// Splits at line feeds and passes the trimmed lines on: "a", CR LF, an empty line and "b" give two
// entries, a and b.
void CNewTaskScript::AddFormulaWithMulitiLine(std::string tableID, int kind, std::string text)
{
    std::string_view rest = text;
    while (true) {
        // Without a further line feed this is npos, and substr then takes the rest, so a last line
        // with no line end is kept too.
        const std::size_t lf = rest.find('\n');
        // Trim removes the carriage return of a CR LF line end too.
        const std::string_view line = Text::Trim(rest.substr(0, lf));
        if (!line.empty())
            AddFormula(tableID, kind, std::string(line));
        if (lf == std::string_view::npos)
            break;
        rest.remove_prefix(lf + 1);
    }
}

std::vector<STFORMULA*> CNewTaskScript::GetTableFormulas(std::string tableID, ENKIND kind) const
{
    std::vector<STFORMULA*> found;
    for (const auto& entry : m_formulas) {
        if (entry->tableID == tableID && entry->kind == kind)
            found.push_back(entry.get());
    }
    return found;
}

std::vector<STFORMULA*> CNewTaskScript::GetAllFormula(ENKIND kind) const
{
    std::vector<STFORMULA*> found;
    for (const auto& entry : m_formulas) {
        if (entry->kind == kind)
            found.push_back(entry.get());
    }
    return found;
}

std::vector<STFORMULA*> CNewTaskScript::GetAllFormula() const
{
    std::vector<STFORMULA*> found;
    found.reserve(m_formulas.size());
    for (const auto& entry : m_formulas)
        found.push_back(entry.get());
    return found;
}

std::vector<std::string> CNewTaskScript::GetAllTables() const
{
    std::vector<std::string> tables;
    for (const auto& entry : m_formulas) {
        // The linear search keeps the order of first appearance, which a set would lose.
        if (!entry->tableID.empty() && std::find(tables.begin(), tables.end(), entry->tableID) == tables.end())
            tables.push_back(entry->tableID);
    }
    return tables;
}

void CNewTaskScript::ModifyTableFormula(std::string tableID, int index, ENKIND kind, std::string formula,
                                        std::string id)
{
    // The index counts within the entries of this table and kind, and the changes below go through
    // the pointers straight into the list. Kind, table and position of the entry stay as they are.
    const std::vector<STFORMULA*> entries = GetTableFormulas(std::move(tableID), kind);
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return;
    entries[index]->formula = std::move(formula);
    entries[index]->id = std::move(id);
}

void CNewTaskScript::DeleteTableFormula(std::string tableID, ENKIND kind)
{
    std::erase_if(m_formulas, [&](const std::unique_ptr<STFORMULA>& entry) {
        return entry->tableID == tableID && entry->kind == kind;
    });
}

void CNewTaskScript::DeleteTableFormula(std::string tableID, ENKIND kind, int n)
{
    if (n < 1)
        return;
    int seen = 0;
    for (auto it = m_formulas.begin(); it != m_formulas.end(); ++it) {
        // The counter comes last in the condition, so it moves on matching entries alone. With n =
        // 2 and the kinds 1, 2, 1 in one table, kind 1 removes the third entry.
        if ((*it)->tableID == tableID && (*it)->kind == kind && ++seen == n) {
            m_formulas.erase(it);
            // The erase has made the iterator invalid, so the loop must not go on.
            return;
        }
    }
}

void CNewTaskScript::DeleteFormula(int index)
{
    // With entries in the list, -1 therefore deletes the first one.
    const std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index);
    if (at < m_formulas.size())
        m_formulas.erase(m_formulas.begin() + static_cast<std::ptrdiff_t>(at));
}

void CNewTaskScript::DeleteAllFormula()
{
    m_formulas.clear();
    m_strCommonFormula.clear();
}

bool CNewTaskScript::loadXml(const char* path)
{
    if (!path) {
        m_strLastError = "无法打开文件 ";
        return false;
    }
    ContentHandlerNewScriptImpl handler;
    std::string error;
    if (!Xml::SaxReader::ParseFile(path, handler, &error)) {
        m_strLastError = error;
        return false;
    }
    // Runs after the whole document has parsed, so a broken file leaves the suite unchanged.
    handler.Apply(*this);
    m_strLastError.clear();
    return true;
}

namespace {

// Writes one element with its text; a null attrs gives a start tag without attributes. The steps
// stop at the first one that fails.
bool NewScriptTextElement(CXmlWriterHelper& w, const char* name, const std::map<std::string, std::string>* attrs,
                          const std::string& text)
{
    const bool started = attrs ? w.StartElementWithAttributes(name, *attrs) : w.StartElement(name);
    return started && w.Characters(TextCollector::DoubleLineFeeds(text)) && w.EndElement(name);
}

}  // namespace

bool CNewTaskScript::WriteXml(std::ostream& out)
{
    CXmlWriterHelper w;
    w.SetOutput(out);
    // From here on each step runs only while ok holds, so nothing more is written after the first
    // failure and the helper's error still describes it.
    bool ok = w.startDocument();
    ok = ok && w.StartElementWithAttributes("scriptSuit",
                                            {{"dateModified", CTaskScript::FormatTime(CTime::GetCurrentTime())},
                                             {"name", m_strName},
                                             {"version", "1.0"}});
    ok = ok && NewScriptTextElement(w, "common", nullptr, m_strCommonFormula);
    ok = ok && w.StartElement("sequence");
    for (const std::string& entry : m_calcSequence)
        ok = ok && w.StartElementWithAttributes("scriptEntry", {{"name", entry}}) && w.EndElement("scriptEntry");
    ok = ok && w.EndElement("sequence");
    for (const auto& entry : m_formulas) {
        const std::map<std::string, std::string> attrs{
            {"id", entry->id}, {"kind", std::to_string(entry->kind)}, {"tableID", entry->tableID}};
        ok = ok && NewScriptTextElement(w, "formula", &attrs, entry->formula);
    }
    ok = ok && w.EndElement("scriptSuit") && w.endDocument();
    // Flushed before the stream is tested, so that a failure of buffered output shows up here and
    // not after success was reported.
    out.flush();
    ok = ok && static_cast<bool>(out);
    // The helper's reason comes first; the fixed text covers a stream that failed without the
    // helper noticing.
    m_strLastError = ok ? std::string() : (w.Failed() ? w.GetLastError() : std::string("无法写出XML文本"));
    return ok;
}

bool CNewTaskScript::saveXml(std::ostream& out)
{
    if (WriteXml(out))
        return true;
    MessageBox(m_strLastError);
    return false;
}
