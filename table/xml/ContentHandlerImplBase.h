#pragma once

// The base of the system's SAX content handlers: every callback accepts and
// does nothing, except that character data is collected into the text by
// the line-feed rule of TextCollector.h. A reader subclasses it and
// overrides what it needs; the texts it sees are UTF-8.
//
// A handler that must end the parse (a document it refuses) calls stop: the
// reader that drives it then fails with the message.

#include <span>
#include <string>
#include <string_view>

#include "platform/xml/SaxReader.h"
#include "table/GrivaneExport.h"
#include "table/xml/TextCollector.h"

class GRIVANE_API ContentHandlerImplBase : public Xml::SaxSink {
public:
    ContentHandlerImplBase();
    ~ContentHandlerImplBase() override;
    ContentHandlerImplBase(const ContentHandlerImplBase&) = delete;
    ContentHandlerImplBase& operator=(const ContentHandlerImplBase&) = delete;

    // The callbacks give 0 when they accepted the event, 1 when they refused it.
    virtual int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes);
    virtual int endElement(std::string_view qname);
    virtual int characters(std::string_view text);

    // The reader that drives this handler (set by whoever runs the parse).
    void setReader(Xml::SaxReader* reader) { m_pReader = reader; }

    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) final;
    void EndElement(std::string_view qname) final;
    void Characters(std::string_view text) final;

protected:
    const std::string& getText() const { return m_collector.Text(); }
    std::string takeText() { return m_collector.TakeText(); }
    void clearText() { m_collector.Reset(); }
    void stop(const std::string& message);

private:
    TextCollector m_collector;
    Xml::SaxReader* m_pReader = nullptr;
};
