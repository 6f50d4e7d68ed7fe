#pragma once

// The element handlers of a book's styles: Style, Alignment, Border and
// Font. A Style collects cell property keys (CellPropertyKeys.h) and a font;
// at its end the root's StyleManager makes the style, or finds an equal one
// and records the style's ID for it. A Style without a Font keeps the font
// of a new style.

#include "platform/types/LogFont.h"
#include "table/Properties.h"
#include "table/xml/SAXElementHandler.h"

namespace nsSAXZelkorBook {

// A handler that takes the font of its Font child.
class GRIVANE_API IFontTarget {
public:
    virtual ~IFontTarget();
    virtual void SetFont(const LOGFONTA& font) = 0;
};

class GRIVANE_API Style : public SAXElementHandler, public IFontTarget {
public:
    explicit Style(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    Properties& getProperties() { return m_properties; }
    void SetFont(const LOGFONTA& font) override;

private:
    Properties m_properties;
    int m_nID = 0;
    LOGFONTA m_font;
    bool m_bHasFont = false;
};

class GRIVANE_API Alignment : public SAXElementHandler {
public:
    explicit Alignment(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

class GRIVANE_API Border : public SAXElementHandler {
public:
    explicit Border(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

class GRIVANE_API Font : public SAXElementHandler {
public:
    explicit Font(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

}  // namespace nsSAXZelkorBook
