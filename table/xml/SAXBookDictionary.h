#pragma once

// The element handlers of a book's dictionaries and scripts: Dictionary
// and Item, Scripts and Script.

#include <string>

#include "table/xml/SAXElementHandler.h"
#include "table/xml/TextCollector.h"

namespace ZelkorTable {
class Diction;
}

namespace nsSAXZelkorBook {

// Dictionary lengths above this are read as 0.
inline constexpr int kMaxBookCodeLength = 65535;

class GRIVANE_API Dictionary : public SAXElementHandler {
public:
    explicit Dictionary(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    ZelkorTable::Diction* GetDiction() const { return m_pDiction; }

private:
    // Registered in the root's factory, which owns it.
    ZelkorTable::Diction* m_pDiction = nullptr;
};

class GRIVANE_API Item : public SAXElementHandler {
public:
    explicit Item(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

class GRIVANE_API Scripts : public SAXElementHandler {
public:
    explicit Scripts(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

class GRIVANE_API Script : public SAXElementHandler {
public:
    explicit Script(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    void characters(const std::string& text) override { m_text.Add(text); }
    int onEndElement() override;

private:
    TextCollector m_text;
    std::string m_strTableID;
    int m_nType = -1;
    int m_nLanguage = 0;
};

}  // namespace nsSAXZelkorBook
