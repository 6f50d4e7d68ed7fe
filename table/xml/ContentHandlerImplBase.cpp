/*
 * Supplies the default callbacks and passes the reader's events on to the overridable ones. The 0
 * or 1 they return is dropped there, so refusing an event does not end the parse; that takes stop.
 */
#include "table/xml/ContentHandlerImplBase.h"

ContentHandlerImplBase::ContentHandlerImplBase() = default;
ContentHandlerImplBase::~ContentHandlerImplBase() = default;

int ContentHandlerImplBase::startElement(std::string_view, std::span<const Xml::SaxAttribute>) { return 0; }

int ContentHandlerImplBase::endElement(std::string_view) { return 0; }

int ContentHandlerImplBase::characters(std::string_view text)
{
    m_collector.Add(text);
    return 0;
}

void ContentHandlerImplBase::StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    startElement(qname, attributes);
}

void ContentHandlerImplBase::EndElement(std::string_view qname) { endElement(qname); }

void ContentHandlerImplBase::Characters(std::string_view text) { characters(text); }

// Does nothing unless setReader has given a reader.
void ContentHandlerImplBase::stop(const std::string& message)
{
    if (m_pReader)
        m_pReader->Stop(message);
}
