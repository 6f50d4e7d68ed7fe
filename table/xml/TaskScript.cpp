/*
 * Holds the suite in memory and turns it to and from its XML file. loadXml parses into a separate
 * handler and hands the result over only on success, while saveXml streams the members out through
 * one CXmlWriterHelper. The script getters and setters share one rule: a null or empty table ID
 * means the cross-table script, and other IDs go through TableKey to the per-table maps. copyTo
 * works through the IScript setters, so the target may be another implementation.
 */
#include "table/xml/TaskScript.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "platform/text/Text.h"
#include "platform/xml/SaxReader.h"
#include "table/xml/ContentHandlerScriptImpl.h"
#include "table/xml/TextCollector.h"
#include "table/xml/XmlWriterHelper.h"

CTaskScript::CTaskScript() = default;
CTaskScript::~CTaskScript() = default;

std::string CTaskScript::TableKey(const char* table) { return Text::AsciiUpper(table ? table : ""); }

std::string CTaskScript::getAuditScript(const char* table)
{
    if (!table || !*table)
        return m_strAuditScript;
    // operator[] inserts an empty script for an unknown table, so merely asking leaves an entry
    // that saveXml writes as an empty auditInTable element.
    return m_auditScripts[TableKey(table)];
}

std::string CTaskScript::getCalcScript(const char* table)
{
    if (!table || !*table)
        return m_strCalcScript;
    return m_calcScripts[TableKey(table)];
}

void CTaskScript::setAuditScript(const char* table, const char* text)
{
    if (!table || !*table)
        m_strAuditScript = text ? text : "";
    else
        m_auditScripts[TableKey(table)] = text ? text : "";
}

void CTaskScript::setCalcScript(const char* table, const char* text)
{
    if (!table || !*table)
        m_strCalcScript = text ? text : "";
    else
        m_calcScripts[TableKey(table)] = text ? text : "";
}

void CTaskScript::copyTo(IScript* target)
{
    if (!target || target == this)
        return;
    target->setName(m_strName.c_str());
    target->setTimeModified(m_timeModified);
    target->setAuditScript("", m_strAuditScript.c_str());
    target->setCalcScript("", m_strCalcScript.c_str());
    target->setCommonScript(m_strCommonScript.c_str());
    target->setCalcSequence(m_calcSequence);
    // Nothing is cleared first, so tables known only to the target keep their scripts if its
    // setters work as the ones here.
    for (const auto& [table, text] : m_auditScripts)
        target->setAuditScript(table.c_str(), text.c_str());
    for (const auto& [table, text] : m_calcScripts)
        target->setCalcScript(table.c_str(), text.c_str());
}

std::string CTaskScript::FormatTime(CTime time)
{
    try {
        // The offset is literal text: the clock fields are printed as the CTime gives them and are
        // not shifted to that zone.
        std::string text = time.Format("%Y-%m-%dT%H:%M:%S+08:00");
        return text.size() < 128 ? text : std::string();
    } catch (const std::exception&) {
        return std::string();
    }
}

CTime CTaskScript::ParseTime(const std::string& text)
{
    int y, mo, d, h, mi, s;
    char tail;
    // Six fields are enough; the seventh conversion only takes the first character of a suffix.
    // "2024-03-05T07:08:09" gives 6, and the same text with "+08:00" gives 7.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) < 6)
        return CTime();
    // A width of two still admits a sign, so "-1" reads as a number and the low bounds matter. Day
    // 31 passes here whatever the month.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return CTime();
    try {
        return CTime(y, mo, d, h, mi, s);
    } catch (const std::exception&) {
        return CTime();
    }
}

bool CTaskScript::loadXml(const char* path)
{
    ContentHandlerScriptImpl handler;
    std::string error;
    if (!path || !Xml::SaxReader::ParseFile(path, handler, &error)) {
        m_strLastError = path ? error : std::string("无法打开文件 ");
        return false;
    }
    // Reached only after a complete parse, which keeps the suite unchanged on failure.
    handler.GetScript(this);
    m_strLastError.clear();
    return true;
}

namespace {

bool TaskScriptTextElement(CXmlWriterHelper& w, const char* name, const std::map<std::string, std::string>* attrs,
                           const std::string& text)
{
    const bool started = attrs ? w.StartElementWithAttributes(name, *attrs) : w.StartElement(name);
    return started && w.Characters(TextCollector::DoubleLineFeeds(text)) && w.EndElement(name);
}

}  // namespace

bool CTaskScript::saveXml(std::ostream& out)
{
    CXmlWriterHelper w;
    w.SetOutput(out);
    bool ok = w.startDocument();
    ok = ok && w.StartElementWithAttributes("scriptSuit", {{"dateModified", FormatTime(m_timeModified)},
                                                            {"name", m_strName}});
    ok = ok && TaskScriptTextElement(w, "common", nullptr, m_strCommonScript);
    const std::map<std::string, std::string> clac{{"name", "clac"}};
    const std::map<std::string, std::string> audit{{"name", "audit"}};
    ok = ok && TaskScriptTextElement(w, "calculateCrossTable", &clac, m_strCalcScript);
    ok = ok && TaskScriptTextElement(w, "auditCrossTable", &audit, m_strAuditScript);
    for (const auto& [table, text] : m_calcScripts) {
        const std::map<std::string, std::string> attrs{{"name", table}};
        ok = ok && TaskScriptTextElement(w, "calculateInTable", &attrs, text);
    }
    for (const auto& [table, text] : m_auditScripts) {
        const std::map<std::string, std::string> attrs{{"name", table}};
        ok = ok && TaskScriptTextElement(w, "auditInTable", &attrs, text);
    }
    ok = ok && w.StartElement("sequence");
    for (const std::string& entry : m_calcSequence)
        ok = ok && w.StartElementWithAttributes("scriptEntry", {{"name", entry}}) && w.EndElement("scriptEntry");
    ok = ok && w.EndElement("sequence") && w.EndElement("scriptSuit") && w.endDocument();
    // Buffered output may fail only now, so the stream is tested after the flush. The writer's own
    // message takes precedence over the general one.
    out.flush();
    ok = ok && static_cast<bool>(out);
    m_strLastError = ok ? std::string() : (w.Failed() ? w.GetLastError() : std::string("无法写出XML文本"));
    return ok;
}
