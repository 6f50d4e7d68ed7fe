#pragma once

// The element handlers of a table's print elements: PageSetup with its
// Margins and Layout children (the table's print layout and the paper of
// its printer's page setup), and the drawing elements (Line, Rectangle,
// Ellipse, RoundRectangle, PolyLine, Polygon, TextArea), which become draw
// objects of the table's print layout. Values outside what the layout can
// take read as their defaults.

#include <string_view>

#include "platform/types/LogFont.h"
#include "table/xml/BookValues.h"
#include "table/xml/SAXBookStyle.h"
#include "table/xml/SAXBookTable.h"
#include "table/xml/SAXElementHandler.h"
#include "table/xml/SAXParameters.h"

class CDrawBase;
class CTable;

namespace nsSAXZelkorBook {

class GRIVANE_API PageSetup : public SAXElementHandler, public nsSAXParameters::IParameters {
public:
    explicit PageSetup(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    void setParameters(IProperties& parameters) override;

private:
    CTable* m_pTable = nullptr;
};

// Margins and Layout.
class GRIVANE_API Margins : public SAXElementHandler {
public:
    explicit Margins(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

class GRIVANE_API Layout : public SAXElementHandler {
public:
    explicit Layout(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

class GRIVANE_API Graphic : public SAXElementHandler, public IFontTarget, public ITextTarget {
public:
    explicit Graphic(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    // The object of the element's kind; null for a name it does not know.
    virtual CDrawBase* newDrawObject();
    virtual void setDrawObjAttrs(CDrawBase* object, const IProperties& attributes);

    void SetFont(const LOGFONTA& font) override;
    void setText(const std::string& text) override;
    CDrawBase* GetDrawObject() const { return m_pObject; }

protected:
    // The names every drawing object reads, by their place in kDrawNames;
    // a reader of more names picks these first and its own after them.
    enum DrawName { kX, kY, kWidth, kHeight, kLineStyle, kLineWidth, kLineColor, kShapeColor, kIsShape, kBindState,
                    kIsBindTable, kPage, kXBindTable, kYBindTable, kBindPage, kPoints, kDrawNameCount };
    static const std::string_view kDrawNames[kDrawNameCount];
    void setDrawAttrs(CDrawBase* object, const BookValues::Picked& attributes);

private:
    // Owned by the table's print layout once added.
    CDrawBase* m_pObject = nullptr;
};

}  // namespace nsSAXZelkorBook
