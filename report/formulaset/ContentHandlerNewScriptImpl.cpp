/*
 * Turns the parser's element events into a suite held privately until Apply. The start of an
 * element drops earlier text and stores the attributes its end will need; the end takes the
 * gathered text and files it as the common formula or as a formula entry. Table and kind travel
 * between the two events in members, so one pending script is held at a time.
 */
#include "report/formulaset/ContentHandlerNewScriptImpl.h"

#include <cerrno>
#include <cstdlib>

#include "report/formulaset/NewTaskScript.h"
#include "table/xml/TaskScript.h"

namespace {

// The result points into the caller's text and must not outlive it. "ns:formula" gives "formula";
// a name without a colon comes back whole.
std::string_view NewScriptLocalName(std::string_view qname)
{
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string NewScriptAttribute(std::span<const Xml::SaxAttribute> attributes, std::string_view name)
{
    for (const Xml::SaxAttribute& a : attributes) {
        if (a.localName == name)
            return a.value;
    }
    return std::string();
}

// The kind as a decimal number; 0 when it is none (an audit formula then).
int NewScriptKind(const std::string& text)
{
    // strtol does not reset errno on success, so an old ERANGE would otherwise pass for an
    // overflow here.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Empty text or "abc" leaves end at the start and gives 0, as does a number too large for
    // long. "1x" gives 1, since reading stops at the first non-digit, and "7" gives 2.
    if (end == text.c_str() || errno == ERANGE)
        return 0;
    return value == 1 ? 1 : 2;
}

}  // namespace

ContentHandlerNewScriptImpl::ContentHandlerNewScriptImpl() : m_pScript(std::make_unique<CNewTaskScript>()) {}

ContentHandlerNewScriptImpl::~ContentHandlerNewScriptImpl() = default;

int ContentHandlerNewScriptImpl::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    clearText();
    const std::string_view name = NewScriptLocalName(qname);
    if (name == "scriptSuit") {
        // A missing "version" marks the first version; both read alike.
        m_bRoot = true;
        m_pScript->setName(NewScriptAttribute(attributes, "name").c_str());
        m_pScript->setTimeModified(CTaskScript::ParseTime(NewScriptAttribute(attributes, "dateModified")));
    } else if (name == "scriptEntry") {
        const std::string entry = NewScriptAttribute(attributes, "name");
        // An entry without a name is skipped, so the sequence never receives an empty string here.
        if (!entry.empty())
            m_pScript->m_calcSequence.push_back(entry);
    } else if (name == "formula") {
        // Kept in members because the end event carries no attributes.
        m_strTable = NewScriptAttribute(attributes, "tableID");
        m_nKind = NewScriptKind(NewScriptAttribute(attributes, "kind"));
    } else if (name == "calculateInTable" || name == "auditInTable") {
        m_strTable = NewScriptAttribute(attributes, "name");
    }
    return 0;
}

int ContentHandlerNewScriptImpl::endElement(std::string_view qname)
{
    const std::string_view name = NewScriptLocalName(qname);
    if (name == "common") {
        // The flag is set even when the text is empty, so an empty "common" element still replaces
        // the target's common formula.
        m_bCommon = true;
        m_pScript->SetCommonFormular(getText());
    } else if (name == "formula") {
        m_pScript->AddFormula(m_strTable, m_nKind, getText());
    } else if (name == "calculateCrossTable") {
        m_pScript->AddFormula(std::string(), KIND_CALC, getText());
    } else if (name == "auditCrossTable") {
        m_pScript->AddFormula(std::string(), KIND_AUDIT, getText());
    } else if (name == "calculateInTable") {
        m_pScript->AddFormula(m_strTable, KIND_CALC, getText());
    } else if (name == "auditInTable") {
        m_pScript->AddFormula(m_strTable, KIND_AUDIT, getText());
    }
    return 0;
}

void ContentHandlerNewScriptImpl::Apply(CNewTaskScript& target)
{
    CNewTaskScript& read = *m_pScript;
    // Without the two flags, an element absent from the file would overwrite the target's values
    // with the defaults of the private suite.
    if (m_bRoot) {
        target.m_strName = read.m_strName;
        target.m_timeModified = read.m_timeModified;
    }
    if (m_bCommon)
        target.m_strCommonFormula = read.m_strCommonFormula;
    for (std::string& entry : read.m_calcSequence)
        target.m_calcSequence.push_back(std::move(entry));
    // Moving the strings out leaves their emptied elements in the list; clearing it keeps a second
    // Apply from adding them.
    read.m_calcSequence.clear();
    for (auto& formula : read.m_formulas)
        target.m_formulas.push_back(std::move(formula));
    read.m_formulas.clear();
}
