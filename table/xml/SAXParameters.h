#pragma once

// The Parameters element of a book: Parameter elements with a Key and a
// Value each, collected into a set that the enclosing element receives
// through IParameters (book, table, row, cell, page setup); inside any other
// element the set is dropped. Key and Value texts are taken exactly as
// delivered; a repeated key keeps its last value.

#include <string>

#include "table/Properties.h"
#include "table/xml/SAXElementHandler.h"

namespace nsSAXParameters {

class GRIVANE_API IParameters {
public:
    virtual ~IParameters();
    virtual void setParameters(IProperties& parameters) = 0;
};

class GRIVANE_API Parameters : public SAXElementHandler {
public:
    explicit Parameters(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    Properties& GetProperties() { return m_properties; }

private:
    Properties m_properties;
};

class GRIVANE_API Parameter : public SAXElementHandler {
public:
    explicit Parameter(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    void SetKey(const std::string& key) { m_strKey = key; }
    void SetValue(const std::string& value) { m_strValue = value; }

private:
    std::string m_strKey;
    std::string m_strValue;
};

// Key and Value: a text handed to the parent Parameter at the end.
class GRIVANE_API Key : public SAXElementHandler {
public:
    explicit Key(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    void characters(const std::string& text) override { m_strText += text; }
    int onEndElement() override;

private:
    std::string m_strText;
};

class GRIVANE_API Value : public SAXElementHandler {
public:
    explicit Value(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    void characters(const std::string& text) override { m_strText += text; }
    int onEndElement() override;

private:
    std::string m_strText;
};

}  // namespace nsSAXParameters
