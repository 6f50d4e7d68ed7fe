#pragma once

// The element handlers of a book's tables: Table, Row and Col, Cell, Data
// and FreezePane. A Table is read only as a child of the root and is
// created at its full size before its rows arrive; a size that the book's
// bounds refuse stops the read. A Row, Col or Cell whose index is absent or
// outside the table is skipped with everything inside it, and a merge span
// reaching past the grid is clipped to it.

#include <string>

#include "table/xml/SAXElementHandler.h"
#include "table/xml/SAXParameters.h"
#include "table/xml/TextCollector.h"

class CCell;
class CTable;

namespace nsSAXZelkorBook {

// The largest table a book may describe.
inline constexpr int kMaxBookRows = 16777215;
inline constexpr int kMaxBookCols = 65535;
inline constexpr long long kMaxBookCells = 16777216;
// The cells a book's tables may claim together: this many whatever the
// input, and this many more for each byte of it. Every cell the writer
// stores takes far more than a byte, so only a table of large merges (one
// stored cell covering many) comes near the bound; a claim beyond it cannot
// be what the book carries.
inline constexpr long long kBookCellFloor = 65536;
inline constexpr long long kBookCellsPerByte = 4;
// Row heights and column widths above this are read as this.
inline constexpr int kMaxBookLineSize = 65535;

class GRIVANE_API Table : public SAXElementHandler, public nsSAXParameters::IParameters {
public:
    explicit Table(const char* name) : SAXElementHandler(name) {}
    // Deletes a table whose element never ended.
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    void setParameters(IProperties& parameters) override;
    // The table the element's children work on; a reader that binds its
    // Table elements to tables it already has answers with those.
    virtual CTable* GetTable() const { return m_pTable; }

private:
    CTable* m_pTable = nullptr;
};

class GRIVANE_API RowCol : public SAXElementHandler, public nsSAXParameters::IParameters {
public:
    explicit RowCol(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    void setParameters(IProperties& parameters) override;
    int GetIndex() const { return m_nIndex; }
    CTable* GetTable() const { return m_pTable; }
    bool IsRow() const { return getName() == "Row"; }

private:
    int m_nIndex = -1;
    CTable* m_pTable = nullptr;
};

class GRIVANE_API Cell : public SAXElementHandler, public nsSAXParameters::IParameters {
public:
    explicit Cell(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    int onEndElement() override;
    void setParameters(IProperties& parameters) override;
    // The table's cell at the handler's row and column.
    CCell* GetCell() const;

private:
    CTable* m_pTable = nullptr;
    int m_nRow = -1;
    int m_nCol = -1;
};

class GRIVANE_API Data : public SAXElementHandler {
public:
    explicit Data(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
    void characters(const std::string& text) override { m_text.Add(text); }
    int onEndElement() override;

private:
    TextCollector m_text;
};

class GRIVANE_API FreezePane : public SAXElementHandler {
public:
    explicit FreezePane(const char* name) : SAXElementHandler(name) {}
    int onStartElement(IProperties& attributes) override;
};

// The text a cell's Data delivers to a handler that takes texts (a text
// box of the print elements).
class GRIVANE_API ITextTarget {
public:
    virtual ~ITextTarget();
    virtual void setText(const std::string& text) = 0;
};

}  // namespace nsSAXZelkorBook
