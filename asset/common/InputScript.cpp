/*
 * Holds script texts in four maps plus one common text and moves them in and out of XML. While
 * loadXml parses, ScriptSetDispatcher looks at the root element and passes the events to one of
 * two handlers; the result is gathered in a copy that replaces this set only after the parse has
 * succeeded. saveXml writes the form that ContentHandlerInputScript reads, so the type names in
 * both must agree with those setScript knows. copyTo bypasses XML and takes the texts from another
 * script object.
 */
#include "asset/common/InputScript.h"

#include <fstream>
#include <iterator>

#include "asset/common/SqlField.h"
#include "platform/text/Text.h"
#include "platform/xml/SaxReader.h"
#include "table/xml/ContentHandlerImplBase.h"
#include "table/xml/ContentHandlerScriptImpl.h"
#include "table/xml/TaskScript.h"
#include "table/xml/TextCollector.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

std::string Key(const char* key)
{
    return key ? key : "";
}

std::string Attribute(std::span<const Xml::SaxAttribute> attributes, std::string_view name)
{
    for (const Xml::SaxAttribute& attribute : attributes)
        if (attribute.prefix.empty() && attribute.localName == name)
            return attribute.value;
    return {};
}

// Reads the "Scripts" form into a set.
class ContentHandlerInputScript : public ContentHandlerImplBase {
public:
    explicit ContentHandlerInputScript(CInputScript& target) : m_target(target) {}

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        // Drops text gathered before this tag, such as line breaks between elements, so that a
        // script's text begins at its own tag.
        clearText();
        if (qname == "Scripts") {
            m_target.setName(Attribute(attributes, "name").c_str());
        } else if (qname == "common" || qname == "Script") {
            // A "common" element is of kind "common" whatever its type attribute says; a "Script"
            // without a type gets an empty kind, which setScript ignores.
            m_strType = qname == "common" ? "common" : Attribute(attributes, "type");
            m_strName = Attribute(attributes, "name");
        }
        return 0;
    }
    // Type and name were remembered at the start tag because the text is complete only here;
    // setScript then picks the map.
    int endElement(std::string_view qname) override
    {
        if (qname == "common" || qname == "Script")
            m_target.setScript(m_strType.c_str(), m_strName.c_str(), takeText().c_str());
        clearText();
        return 0;
    }

private:
    CInputScript& m_target;
    std::string m_strType;
    std::string m_strName;
};

// Hands the document to the reader of its root: "scriptSuit" or
// "Scripts"; any other root ends the parse.
class ScriptSetDispatcher : public Xml::SaxSink {
public:
    ScriptSetDispatcher(ContentHandlerImplBase& suite, ContentHandlerImplBase& scripts)
        : m_suite(suite), m_scripts(scripts)
    {
    }
    // Must be called before the first Feed: StartElement uses the reader to stop at an unknown
    // root.
    void SetReader(Xml::SaxReader* reader)
    {
        m_pReader = reader;
        m_suite.setReader(reader);
        m_scripts.setReader(reader);
    }
    bool IsSuite() const { return m_pChosen == &m_suite; }

    // The first element decides for the whole document; later elements go to the same handler,
    // whatever their names.
    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        if (!m_pChosen) {
            if (qname == "scriptSuit") {
                m_pChosen = &m_suite;
            } else if (qname == "Scripts") {
                m_pChosen = &m_scripts;
            } else {
                // m_pChosen stays null here, so EndElement and Characters ignore anything that
                // still arrives.
                m_pReader->Stop("未知的脚本文件根元素: " + std::string(qname));
                return;
            }
        }
        m_pChosen->StartElement(qname, attributes);
    }
    void EndElement(std::string_view qname) override
    {
        if (m_pChosen)
            m_pChosen->EndElement(qname);
    }
    void Characters(std::string_view text) override
    {
        if (m_pChosen)
            m_pChosen->Characters(text);
    }

private:
    ContentHandlerImplBase& m_suite;
    ContentHandlerImplBase& m_scripts;
    // Null until a known root has been seen; points to one of the two handlers above and owns
    // nothing.
    ContentHandlerImplBase* m_pChosen = nullptr;
    Xml::SaxReader* m_pReader = nullptr;
};

}  // namespace

CInputScript::~CInputScript() = default;

// No time is stored: setTimeModified drops its argument, and this gives the moment of the call.
CTime CInputScript::getTimeModified()
{
    return CTime::GetCurrentTime();
}

// An entry added by a lookup stays in the map: saveXml writes it as an empty "Script" element,
// while CInputScriptRun skips empty texts.
std::string CInputScript::getAuditScript(const char* key)
{
    return m_auditScripts[Key(key)];
}

std::string CInputScript::getCalcScript(const char* table)
{
    return m_calcScripts[Key(table)];
}

std::string CInputScript::getDefaultValueScript(const char* key)
{
    return m_defaultValueScripts[Key(key)];
}

std::string CInputScript::getEditValueScript(const char* key)
{
    return m_editValueScripts[Key(key)];
}

void CInputScript::setAuditScript(const char* key, const char* text)
{
    m_auditScripts[Key(key)] = text ? text : "";
}

void CInputScript::setCalcScript(const char* table, const char* text)
{
    m_calcScripts[Key(table)] = text ? text : "";
}

void CInputScript::setDefaultValueScript(const char* key, const char* text)
{
    m_defaultValueScripts[Key(key)] = text ? text : "";
}

void CInputScript::setEditValueScript(const char* key, const char* text)
{
    m_editValueScripts[Key(key)] = text ? text : "";
}

// Letter case is ignored for the kind but kept for the key: kind "CALC" with key "zc" is stored
// under "zc" in m_calcScripts, apart from an entry "ZC".
void CInputScript::setScript(const char* kind, const char* key, const char* text)
{
    const std::string k = Key(kind);
    if (Text::EqualsNoCase(k, "calc"))
        setCalcScript(key, text);
    else if (Text::EqualsNoCase(k, "audit"))
        setAuditScript(key, text);
    else if (Text::EqualsNoCase(k, "common"))
        setCommonScript(text);
    else if (Text::EqualsNoCase(k, "defaultvalue"))
        setDefaultValueScript(key, text);
    else if (Text::EqualsNoCase(k, "editvalue"))
        setEditValueScript(key, text);
}

// A value outside the enum, such as 2, gives null; begin and end then return equal iterators, so a
// loop over that kind runs zero times.
const CInputScript::ScriptMap* CInputScript::Map(int kind) const
{
    switch (kind) {
    case KIND_CALC: return &m_calcScripts;
    case KIND_AUDIT: return &m_auditScripts;
    case KIND_DEFAULTVALUE: return &m_defaultValueScripts;
    case KIND_EDITVALUE: return &m_editValueScripts;
    default: return nullptr;
    }
}

CInputScript::ScriptMap::const_iterator CInputScript::begin(int kind) const
{
    const ScriptMap* map = Map(kind);
    return map ? map->begin() : ScriptMap::const_iterator();
}

CInputScript::ScriptMap::const_iterator CInputScript::end(int kind) const
{
    const ScriptMap* map = Map(kind);
    return map ? map->end() : ScriptMap::const_iterator();
}

bool CInputScript::loadXml(const char* path)
{
    if (!path)
        return false;
    // Binary mode hands the parser the file's bytes without any line-end conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;

    // Read into a copy, so that a failed read leaves this set as it was;
    // the copy starts as this set, since a file replaces only the scripts
    // it holds (a suite holds no default-value or edit-value scripts).
    CInputScript read(*this);
    ContentHandlerScriptImpl suite;
    ContentHandlerInputScript scripts(read);
    ScriptSetDispatcher dispatcher(suite, scripts);
    Xml::SaxReader reader(dispatcher);
    // Reader and dispatcher need each other: the reader takes the dispatcher when it is built, so
    // the way back can be set only now, before Feed.
    dispatcher.SetReader(&reader);
    if (!reader.Feed(bytes.data(), bytes.size()) || !reader.Finish())
        return false;
    // The suite handler keeps what it parsed until GetScript passes it to the copy; the other
    // handler has already written into the copy during the parse.
    if (dispatcher.IsSuite())
        suite.GetScript(&read);
    *this = read;
    return true;
}

bool CInputScript::saveXml(std::ostream& out)
{
    CXmlWriterHelper w;
    w.SetOutput(out);
    // Each later write is guarded by ok, so after the first failure the loops still run but write
    // no more elements.
    bool ok = w.startDocument() && w.StartElementWithAttributes("Scripts", {{"name", m_strName}});
    ok = ok && w.StartElementWithAttributes("common", {{"type", "common"}}) &&
         w.Characters(TextCollector::DoubleLineFeeds(m_strCommon)) && w.EndElement("common");
    // These names come back through setScript on loading; one it does not know would lose its
    // scripts without an error.
    const std::pair<const ScriptMap*, const char*> kinds[] = {{&m_calcScripts, "calc"},
                                                              {&m_auditScripts, "audit"},
                                                              {&m_defaultValueScripts, "defaultvalue"},
                                                              {&m_editValueScripts, "editvalue"}};
    for (const auto& [map, type] : kinds)
        for (const auto& [key, text] : *map)
            ok = ok && w.StartElementWithAttributes("Script", {{"name", key}, {"type", type}}) &&
                 w.Characters(TextCollector::DoubleLineFeeds(text)) && w.EndElement("Script");
    ok = ok && w.EndElement("Scripts") && w.endDocument();
    // Flushing first lets good() also report a failure that shows up only when buffered output is
    // written.
    out.flush();
    return ok && out.good();
}

// The direction is from source into this object, and m_strName is left alone. A source that is not
// a CTaskScript, another CInputScript included, supplies only its common script; the maps then
// stay as they are.
void CInputScript::copyTo(IScript* source)
{
    if (!source || source == this)
        return;
    m_strCommon = source->getCommonScript();
    auto* suite = dynamic_cast<CTaskScript*>(source);
    if (!suite)
        return;
    m_calcScripts.clear();
    m_defaultValueScripts.clear();
    for (const auto& [key, text] : suite->getCalcScripts()) {
        // The split key sorts the entry: one that compares equal to "defaultvalue" or "editvalue"
        // is stored under its table part, any other under its field part as a calculation script.
        const COMMON::CField field(key.c_str(), '.');
        if (field == "defaultvalue")
            setDefaultValueScript(field.TableNameStr(), text.c_str());
        else if (field == "editvalue")
            setEditValueScript(field.TableNameStr(), text.c_str());
        else
            setCalcScript(field.FieldNameStr(), text.c_str());
    }
    m_auditScripts.clear();
    // Audit keys are taken over whole, without the splitting done for calculation entries.
    for (const auto& [key, text] : suite->getAuditScripts())
        setAuditScript(key.c_str(), text.c_str());
}
