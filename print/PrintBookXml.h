#pragma once

// Print layouts in the table library's book format, barcodes included.
// CXMLTablesWriter is the book writer whose "PageSetup" element is written
// by CXMLPrintPageSetup: the library's page setup (head rows and columns
// too) with each barcode as a "BarCode" element in its drawing order.
// SAXRegisterZelkorBookEx is the book reader's register with "BarCode"
// added; a barcode read from a book is set up directly, so the print
// setup's undo queue stays empty and the table unmodified.
//
// "BarCode": attributes X, Y, Width, Height (the bar height: a barcode's
// rectangle reads back as high as its bars), IsBindTable, bindState, Page,
// XBindTable, YBindTable, Narrow, Wide, BType, Rotate, Read, Above; its
// text content is the barcode's value.

#include <string>

#include "print/PelandroExport.h"
#include "table/xml/SAXElementHandlerFactory.h"
#include "table/xml/SAXBookPrint.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace Pelandro {

class PELANDRO_API CXMLPrintPageSetup : public nsXMLZelkorBook::XMLPrintPageSetup {
public:
    CXMLPrintPageSetup(CTablePrintSetup* setup, CTablePrinter* printer) : XMLPrintPageSetup(setup, printer) {}
    using XMLPrintPageSetup::WriteXML;
    // Nothing for an object that is no barcode.
    virtual bool WriteBarCode(CDrawBase* object, CXmlWriterHelper* writer);

protected:
    bool WriteOtherObject(CDrawBase* object, CXmlWriterHelper* writer) override;
};

class PELANDRO_API CXMLTablesWriter : public nsXMLZelkorBook::XMLZelkorBook {
protected:
    bool WritePrintPageSetup(CTablePrintSetup* setup, CTablePrinter* printer, CXmlWriterHelper* writer) override;
};

class PELANDRO_API SAXRegisterZelkorBookEx : public SAXRegisterZelkorBook {
public:
    SAXElementHandlerRegister* newInstance(SAXElementHandler* root) override;
};

// The reader of one "BarCode" element; refused outside a "Table".
class PELANDRO_API BarCode : public nsSAXZelkorBook::Graphic {
public:
    explicit BarCode(const char* name) : Graphic(name) {}
    int onStartElement(IProperties& attributes) override;
    void characters(const std::string& text) override;
    int onEndElement() override;
    CDrawBase* newDrawObject() override;
    void setDrawObjAttrs(CDrawBase* object, const IProperties& attributes) override;

private:
    enum { kNarrow = kDrawNameCount, kWide, kBType, kRotate, kRead, kAbove, kBarCodeNames };

    std::string m_strText;
    int m_nPendingLines = 0;
};

class PELANDRO_API SAXBarCodeHandlerFactory : public SAXElementHandlerFactory {
public:
    SAXElementHandler* createHandler(const char* name) override;
};

}  // namespace Pelandro
