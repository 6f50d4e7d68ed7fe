#pragma once

// The demo task's book rewritten for a benchmark: read, its tables changed
// by a callback, written back with the parameters of a monthly task "DEMO"
// in whole currency units; and a table of numeric cells of two decimals.
// A book that cannot be read or written stops the program.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

// A table of rows x cols numeric cells of two decimals.
inline CTable* NewNumericBenchTable(ZelkorTable::StyleManager* styles, const std::string& id, const std::string& name,
                                    int rows, int cols)
{
    auto* table = new CTable(styles, id.c_str(), name.c_str());
    table->OnNewTable(rows, cols, 0, 0);
    Properties numeric;
    numeric.SetString("a", "numeric");
    numeric.SetString("d", "2");
    const ZelkorTable::CellStyle* style = styles->NewStyle(table->GetCell(0, 0).GetStyle(), numeric, nullptr);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table->GetCell(r, c).SetStyle(style);
    return table;
}

// edit gets the book's tables (it deletes those it drops) and their styles.
inline void RewriteBenchBook(const char* program, const std::string& path,
                             const std::function<void(std::vector<CTable*>&, ZelkorTable::StyleManager*)>& edit)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    if (!helper.parse(path.c_str()))
        BenchStats::Stop(program, "the demo book does not read");
    std::vector<CTable*> tables = root->GetTables();
    edit(tables, tables.front()->GetStyleManager());
    Properties parameters;
    parameters.SetString("task.id", "DEMO");
    parameters.SetString("task.type", "月报");
    parameters.SetInt("currency.base", 1);
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(tables, &parameters, nullptr, nullptr);
    if (!writer.WriteXML(path.c_str()))
        BenchStats::Stop(program, "the bench book cannot be written");
    for (CTable* table : tables)
        delete table;
}
