#pragma once

// The elements of a written document, read back once, so that a reference
// loop can write the very same elements with CXmlWriterHelper and nothing
// else: no table is consulted, no style gathered, no attribute worked out.

#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/SaxReader.h"
#include "table/xml/XmlWriterHelper.h"

namespace BenchXml {

struct Event {
    enum Kind { Start, End, Text } kind;
    std::string name;  // element name, or the text
    std::map<std::string, std::string> attributes;
};

class Recorder : public Xml::SaxSink {
public:
    std::vector<Event> events;

    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        Event e{Event::Start, std::string(qname), {}};
        for (const Xml::SaxAttribute& a : attributes)
            e.attributes[a.prefix.empty() ? std::string(a.localName)
                                          : std::string(a.prefix) + ":" + std::string(a.localName)] = a.value;
        events.push_back(std::move(e));
    }
    void EndElement(std::string_view qname) override { events.push_back({Event::End, std::string(qname), {}}); }
    void Characters(std::string_view text) override
    {
        // The writer indents on its own; only real text is replayed.
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return;
        if (!events.empty() && events.back().kind == Event::Text)
            events.back().name += text;
        else
            events.push_back({Event::Text, std::string(text), {}});
    }
};

// The document's events; empty when it does not parse.
inline std::vector<Event> Record(const std::string& document)
{
    Recorder recorder;
    if (!Xml::SaxReader::ParseBytes(document, recorder))
        return {};
    return std::move(recorder.events);
}

// Writes the events as they were read, in a bare loop.
inline bool Replay(const std::vector<Event>& events, std::ostream& out)
{
    CXmlWriterHelper xml;
    xml.SetOutput(out);
    bool ok = xml.startDocument();
    for (const Event& e : events) {
        switch (e.kind) {
        case Event::Start: ok = ok && xml.StartElementWithAttributes(e.name.c_str(), e.attributes); break;
        case Event::End: ok = ok && xml.EndElement(e.name.c_str()); break;
        case Event::Text: ok = ok && xml.Characters(e.name); break;
        }
    }
    return ok && xml.endDocument();
}

}  // namespace BenchXml
