/*
 * Turns the condition file into a map from name to text and back. Reading loads the whole file
 * into memory and feeds it to a SAX reader, whose callbacks fill the handler's map; the map is
 * then moved to the caller. Writing streams the map through an XML helper inside the save's
 * callback, which reports back whether every part was written.
 */
#include "client/analysis/results/ConditionLibrary.h"

#include <filesystem>
#include <ostream>

#include "platform/fs/AtomicFile.h"
#include "platform/xml/SaxReader.h"
#include "table/xml/XmlWriterHelper.h"

namespace Quarne {

int CConditionPaser::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    m_strElement = qname;
    if (qname == "Condition") {
        m_strName.clear();
        for (const Xml::SaxAttribute& attribute : attributes)
            if (attribute.localName == "name")
                m_strName = attribute.value;
        // The entry is made here, so a Condition without text is kept as an empty string, and a
        // name that comes twice keeps the later text.
        m_conditions[m_strName].clear();
        m_bInCondition = true;
    }
    return 0;
}

int CConditionPaser::endElement(std::string_view qname)
{
    if (qname == "Condition")
        m_bInCondition = false;
    m_strElement.clear();
    return 0;
}

int CConditionPaser::characters(std::string_view text)
{
    // A SAX parser may deliver one text in several pieces, hence the append.
    if (m_bInCondition && m_strElement == "Condition")
        m_conditions[m_strName].append(text);
    return 0;
}

bool ReadConditionLibrary(const std::string& path, ConditionMap& conditions, std::string& error)
{
    conditions.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    std::string bytes;
    if (!AtomicFile::ReadBytes(path, bytes)) {
        error = "无法打开文件 " + path;
        return false;
    }
    CConditionPaser handler;
    Xml::SaxReader reader(handler);
    handler.setReader(&reader);
    const bool ok = reader.Feed(bytes.data(), bytes.size()) && reader.Finish();
    // Moved before ok is looked at, so the entries read ahead of a parse error still reach the
    // caller.
    conditions = std::move(handler.GetConditions());
    if (!ok)
        error = reader.Error();
    return ok;
}

bool WriteConditionLibrary(const std::string& path, const ConditionMap& conditions, std::string* error)
{
    std::string reason;
    const bool ok = AtomicFile::Save(
        path,
        [&](std::ostream& out) {
            CXmlWriterHelper w;
            w.SetOutput(out, true);
            bool written = w.startDocument() && w.StartElement("Conditions");
            // After the first failed call written stays false and && skips the calls that follow.
            for (const auto& [name, text] : conditions)
                written = written && w.StartElementWithAttributes("Condition", {{"name", name}}) &&
                          w.Characters(text) && w.EndElement("Condition");
            written = written && w.EndElement("Conditions") && w.endDocument();
            if (!written)
                reason = w.GetLastError();
            return written;
        },
        &reason);
    if (!ok && error != nullptr)
        *error = reason;
    return ok;
}

}  // namespace Quarne
