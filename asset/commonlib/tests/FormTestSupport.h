#pragma once

// Stored forms for the form tests: tables built in code, written as a book
// with XMLZelkorBook and stored as Base64 the way the form designer does.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/Base64.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace TessilonFormTest {

inline std::unique_ptr<CTable> MakeFormTable(const char* id, int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, id);
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

// A stored cell bound to the field.
inline void BindField(CTable& table, int row, int col, const char* field)
{
    CCell& cell = table.GetCell(row, col);
    cell.SetName(field);
    cell.SetAttribute(CCell::ATTR_STORE, true);
}

inline std::string BookBase64(const std::vector<CTable*>& tables, IProperties* settings, IScript* script)
{
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(tables, settings, nullptr, script);
    std::ostringstream out;
    if (!writer.WriteXML(&out))
        return {};
    return Base64::Encode(out.str());
}

}  // namespace TessilonFormTest
