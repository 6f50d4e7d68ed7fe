#pragma once

// The XML of print layouts outside a book: the print scheme file
// ("<name>.printset", every task table's page setup and objects) and the
// clipboard text of copied drawing objects ("PrintObjectsV1.0"). Both are
// the table book's PageSetup element under a root "ZelkorPrint"; their
// Table elements bind to tables that exist rather than making new ones.
//
// Reading: a scheme file applies each Table's page setup and appends its
// objects to the task table of that identifier (ignoring case); a Table of
// an unknown identifier is skipped whole. The clipboard text binds every
// Table to the one target table and takes only the objects. Neither
// touches the cells of a table: Row, Col and Cell elements are ignored.

#include <iosfwd>
#include <string>
#include <vector>

#include "table/xml/SAXBookTable.h"
#include "table/xml/SAXElementHandler.h"
#include "table/xml/XMLZelkorBook.h"

class CTable;
class CTablePrinter;
class CTablePrintSetup;
class CXmlWriterHelper;
class SAXElementHandlerRegister;

namespace Quarne {

// Root handler of a scheme file: the task's tables (not owned).
class PrintSet : public SAXElementHandler {
public:
    PrintSet(const char* name, std::vector<CTable*> tables) : SAXElementHandler(name), m_tables(std::move(tables)) {}
    // The first table whose identifier equals id ignoring case, or null.
    virtual CTable* FindTable(const std::string& id) const;

protected:
    std::vector<CTable*> m_tables;
};

// Root handler of the clipboard text: every Table is the target table.
class PrintObjs : public PrintSet {
public:
    PrintObjs(const char* name, CTable* target) : PrintSet(name, {target}) {}
    CTable* FindTable(const std::string& id) const override;
};

// A Table element bound to a table of its PrintSet root; refused under any
// other parent and skipped when the root knows no such table.
class PrintTable : public nsSAXZelkorBook::Table {
public:
    explicit PrintTable(const char* name) : nsSAXZelkorBook::Table(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    void setParameters(IProperties& parameters) override;
    CTable* GetTable() const override { return m_pBound; }

private:
    CTable* m_pBound = nullptr;
};

// The handlers of a scheme file: page settings are applied.
class SAXRegisterZelkorPrint {
public:
    // A new register over root, which it owns from then on; the caller owns
    // the register.
    static SAXElementHandlerRegister* newInstance(SAXElementHandler* root);
};

// The handlers of the clipboard text: page settings are read and ignored.
class SAXRegisterPrintObjs {
public:
    static SAXElementHandlerRegister* newInstance(SAXElementHandler* root);
};

// The scheme file of the task's tables.
class CPrintSetWriter {
public:
    // The page setup of one table, as the book writes it.
    class PageSetupWriter : public nsXMLZelkorBook::XMLPrintPageSetup {
    public:
        PageSetupWriter(CTablePrintSetup* setup, CTablePrinter* printer) : XMLPrintPageSetup(setup, printer) {}
        bool Write(CXmlWriterHelper* writer) { return WriteXML(writer); }
    };

    explicit CPrintSetWriter(std::vector<CTable*> tables) : m_tables(std::move(tables)) {}
    // Writes the whole document to the stream; false when the writer failed.
    bool Write(std::ostream& out, bool crlf);
    // Replaces the file through a temporary one; false (the old file kept)
    // when it cannot be written.
    bool Write(const std::string& path);

private:
    std::vector<CTable*> m_tables;
};

// The selected objects of a print setup as the clipboard carries them: each
// one moved 50 units right and down while it is written, so the pasted
// copies land beside the originals.
class PrintObjectsWriter : public nsXMLZelkorBook::XMLPrintPageSetup {
public:
    explicit PrintObjectsWriter(CTablePrintSetup* setup) : XMLPrintPageSetup(setup, nullptr) {}
    // The whole clipboard document; false when the writer failed.
    bool WriteDocument(std::ostream& out);

protected:
    bool WriteXML(CXmlWriterHelper* writer) override;
};

// Parses the clipboard text into the target table's layout; the objects it
// appended, in order (none for text that is no such document).
std::vector<CDrawBase*> ReadPrintObjects(const std::string& text, CTable* target);

}  // namespace Quarne
