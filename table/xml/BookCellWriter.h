#pragma once

// The Cell element of a book written in one piece straight into the XML
// writer's block: a book is mostly cells, and the element's name and its
// thirteen attribute names never change, so they go as constant markup with
// no per-call checks; the four texts (description, dictionary name, name,
// data) are escaped and converted by the writer. The bytes are those the
// element-by-element form writes (XMLZelkorBook::WriteCellByElements).
//
// A key cell (which carries a Parameters element) is left to that form.

class CCell;
class CTable;
namespace Xml {
class XmlWriter;
}

namespace nsXMLZelkorBook {

enum class BookCellResult {
    Written,
    NotHandled,  // a key cell, or a writer without RawCapable: use the general form
    Refused,     // a text the book cannot carry; nothing written
    Failed,      // the writer failed (its Error says why)
};

BookCellResult WriteBookCell(const CCell& cell, int column, Xml::XmlWriter& writer);

// The start tag of a table's Row element in one piece, left open for the
// row's cells and parameters; its attributes are those the element form of
// XMLZelkorBook::WriteTable gives. Never Refused (every value is a number
// or a word).
BookCellResult WriteBookRowStart(const CTable& table, int row, Xml::XmlWriter& writer);

}  // namespace nsXMLZelkorBook
