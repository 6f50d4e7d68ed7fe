#pragma once

// Writes tables, book parameters, dictionaries and a script suite as one
// XML book: root ZelkorBook with Parameters, Styles, one Table per table,
// one Dictionary per dictionary and Scripts. Attributes come in ascending
// byte order of their names; texts of Data and Script elements have each
// line feed written twice (TextCollector.h).
//
// The file form replaces the file through a temporary file in the same
// folder, with CR LF for every line feed; the stream form writes the text
// as it is. Both report failure, and a failed file write leaves the old
// file: a text that a book cannot carry ("表%s单元格(%d,%d)含有不能保存的
// 字符" for a cell), a stream or file that refuses the bytes.
//
// The writer does not own the tables or the dictionary factory; it owns a
// copy of the script suite. Move-only: the suite copy moves with it.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/types/LogFont.h"
#include "table/GrivaneExport.h"

class CCell;
class CTable;
class CDrawBase;
class CTablePrinter;
class CTablePrintSetup;
class CTaskScript;
class CXmlWriterHelper;
class IProperties;
class IScript;
class Properties;

namespace ZelkorTable {
class DictionFactory;
class StyleManager;
}  // namespace ZelkorTable

namespace nsXMLZelkorBook {

class GRIVANE_API XMLZelkorBook {
public:
    XMLZelkorBook();
    virtual ~XMLZelkorBook();
    XMLZelkorBook(XMLZelkorBook&& other) noexcept;
    XMLZelkorBook& operator=(XMLZelkorBook&& other) noexcept;

    // Copies the table list; adds the parameters' entries to the book's;
    // keeps the factory; copies the suite (a null one leaves an earlier copy).
    void Init(const std::vector<CTable*>& tables, IProperties* parameters, ZelkorTable::DictionFactory* dictions,
              IScript* script);

    [[nodiscard]] virtual bool WriteXML(const char* path);
    [[nodiscard]] virtual bool WriteXML(std::ostream* out);

    const std::string& GetLastError() const { return m_strLastError; }

    // One Parameters element for a non-empty map, nothing for an empty one.
    static bool WriteParameters(const std::map<std::string, std::string>* entries, CXmlWriterHelper* writer);
    static bool WriteLogFont(const LOGFONTA& font, CXmlWriterHelper* writer);

protected:
    virtual bool WriteStyles(CXmlWriterHelper* writer);
    virtual bool WriteTables(CXmlWriterHelper* writer);
    virtual bool WriteDictions(CXmlWriterHelper* writer);
    virtual bool WriteScripts(CXmlWriterHelper* writer);
    virtual bool WriteScript(CXmlWriterHelper* writer, const std::string& text, int type, const std::string& tableID,
                             int language);
    // One Cell element, written in one piece (BookCellWriter.h).
    virtual bool WriteCell(const CCell* cell, int column, CXmlWriterHelper* writer);
    // The same element by the writer's element and attribute calls: key
    // cells go this way, and it is what the one-piece form must match.
    bool WriteCellByElements(const CCell* cell, int column, CXmlWriterHelper* writer);
    // The start tag of a Row element, left open for its cells: in one
    // piece (BookCellWriter.h), or by the writer's calls where it cannot.
    virtual bool WriteRowStart(CTable* table, int row, CXmlWriterHelper* writer);
    // The element form, which the one-piece form must match.
    bool WriteRowStartByElements(CTable* table, int row, CXmlWriterHelper* writer);
    // The PageSetup element of a table (XMLPrintPageSetup).
    virtual bool WritePrintPageSetup(CTablePrintSetup* setup, CTablePrinter* printer, CXmlWriterHelper* writer);

    ZelkorTable::StyleManager* GetStyleManager() const;

private:
    bool WriteTable(CTable* table, CXmlWriterHelper* writer);
    // The whole book on out; with crlf in the file form's line ends.
    bool WriteBook(std::ostream& out, bool crlf);
    // "表%s单元格(%d,%d)含有不能保存的字符" for the cell being written.
    std::string CellRefusedMessage(int column) const;

    std::vector<CTable*> m_tables;
    std::unique_ptr<Properties> m_pParameters;
    ZelkorTable::DictionFactory* m_pDictions = nullptr;
    std::unique_ptr<CTaskScript> m_pScript;
    std::string m_strLastError;
    // The table and row being written, for the messages of WriteCell.
    CTable* m_pCurrentTable = nullptr;
    int m_nCurrentRow = -1;
};

// The PageSetup element of one table: its print layout, margins, layout,
// draw objects and the paper of its printer's page setup. Modules with
// objects of their own derive from it.
class GRIVANE_API XMLPrintPageSetup {
protected:
    friend class XMLZelkorBook;

    XMLPrintPageSetup(CTablePrintSetup* setup, CTablePrinter* printer) : m_pSetup(setup), m_pPrinter(printer) {}
    ~XMLPrintPageSetup() = default;

    virtual bool WriteXML(CXmlWriterHelper* writer);
    virtual bool WritePolygon(CDrawBase* object, CXmlWriterHelper* writer);
    virtual bool WriteRectangle(CDrawBase* object, CXmlWriterHelper* writer);
    virtual bool WriteTextArea(CDrawBase* object, CXmlWriterHelper* writer);
    // An object of a kind this writer does not know (a module's own):
    // written by the module's writer in its drawing order; here nothing.
    virtual bool WriteOtherObject(CDrawBase* object, CXmlWriterHelper* writer);

    CTablePrintSetup* m_pSetup;
    CTablePrinter* m_pPrinter;
};

}  // namespace nsXMLZelkorBook
