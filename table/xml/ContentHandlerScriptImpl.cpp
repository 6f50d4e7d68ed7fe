/*
 * Builds a script suite from the elements of a document. A start tag notes the element's name
 * attribute and empties the collected text; the end tag files the text gathered since under that
 * name. Per-table scripts without a name are held beside the suite, and GetScript hands them over
 * last.
 */
#include "table/xml/ContentHandlerScriptImpl.h"

#include "table/xml/TaskScript.h"

namespace {

std::string_view ScriptImplLocalName(std::string_view qname)
{
    // Cuts at the first colon, so "x:common" and "common" are treated alike.
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string ScriptImplAttribute(std::span<const Xml::SaxAttribute> attributes, std::string_view name)
{
    for (const Xml::SaxAttribute& a : attributes) {
        if (a.localName == name)
            return a.value;  // the first one stays
    }
    // A missing attribute and an empty one look the same to the callers.
    return std::string();
}

}  // namespace

ContentHandlerScriptImpl::ContentHandlerScriptImpl() : m_pScript(std::make_unique<CTaskScript>()) {}

// Defined here because the unique_ptr needs the complete CTaskScript to delete it.
ContentHandlerScriptImpl::~ContentHandlerScriptImpl() = default;

// The base starts afresh: neither collected text nor the reader moves, so setReader must be called
// on the new handler. The source keeps a null suite, on which the callbacks and GetScript do
// nothing.
ContentHandlerScriptImpl::ContentHandlerScriptImpl(ContentHandlerScriptImpl&& other) noexcept
    : ContentHandlerImplBase(), m_pScript(std::move(other.m_pScript)), m_strElement(std::move(other.m_strElement)),
      m_strName(std::move(other.m_strName)), m_bEmptyCalc(other.m_bEmptyCalc),
      m_strEmptyCalc(std::move(other.m_strEmptyCalc)), m_bEmptyAudit(other.m_bEmptyAudit),
      m_strEmptyAudit(std::move(other.m_strEmptyAudit))
{
}

ContentHandlerScriptImpl& ContentHandlerScriptImpl::operator=(ContentHandlerScriptImpl&& other) noexcept
{
    m_pScript = std::move(other.m_pScript);
    m_strElement = std::move(other.m_strElement);
    m_strName = std::move(other.m_strName);
    m_bEmptyCalc = other.m_bEmptyCalc;
    m_strEmptyCalc = std::move(other.m_strEmptyCalc);
    m_bEmptyAudit = other.m_bEmptyAudit;
    m_strEmptyAudit = std::move(other.m_strEmptyAudit);
    return *this;
}

int ContentHandlerScriptImpl::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    m_strElement.assign(ScriptImplLocalName(qname));
    // The end tag reads whatever was collected since the latest start tag, so text standing before
    // a nested element is not part of the script.
    clearText();
    if (!m_pScript)
        return 0;
    if (m_strElement == "scriptSuit") {
        m_pScript->setName(ScriptImplAttribute(attributes, "name").c_str());
        m_pScript->setTimeModified(CTaskScript::ParseTime(ScriptImplAttribute(attributes, "dateModified")));
    } else if (m_strElement == "calculateInTable" || m_strElement == "auditInTable") {
        m_strName = ScriptImplAttribute(attributes, "name");
    } else if (m_strElement == "scriptEntry") {
        m_strName = ScriptImplAttribute(attributes, "name");
        if (!m_strName.empty())
            m_pScript->addCalcSequence(m_strName);
    }
    return 0;
}

int ContentHandlerScriptImpl::endElement(std::string_view qname)
{
    if (!m_pScript)
        return 0;
    const std::string_view name = ScriptImplLocalName(qname);
    // The empty-name cases must be tested before the named ones. Otherwise these scripts would
    // enter the suite under "", the key that the cross-table scripts use.
    if (name == "calculateInTable" && m_strName.empty()) {
        // The flag is needed because an empty text can also be a script that was read.
        m_bEmptyCalc = true;
        m_strEmptyCalc = getText();
    } else if (name == "auditInTable" && m_strName.empty()) {
        m_bEmptyAudit = true;
        m_strEmptyAudit = getText();
    } else if (name == "calculateInTable") {
        m_pScript->setCalcScript(m_strName.c_str(), getText().c_str());
    } else if (name == "auditInTable") {
        m_pScript->setAuditScript(m_strName.c_str(), getText().c_str());
    }
    else if (name == "calculateCrossTable")
        m_pScript->setCalcScript("", getText().c_str());
    else if (name == "auditCrossTable")
        m_pScript->setAuditScript("", getText().c_str());
    else if (name == "common")
        m_pScript->setCommonScript(getText().c_str());
    return 0;
}

void ContentHandlerScriptImpl::GetScript(IScript* target)
{
    if (!m_pScript || !target)
        return;
    // Has to come first: with a cross-table script "A" and an unnamed per-table script "B", the
    // target is given "A" and then "B", whichever came first in the document.
    m_pScript->copyTo(target);
    if (m_bEmptyAudit)
        target->setAuditScript("", m_strEmptyAudit.c_str());
    if (m_bEmptyCalc)
        target->setCalcScript("", m_strEmptyCalc.c_str());
}
