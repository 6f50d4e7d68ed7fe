#pragma once

// The export of the Excel plug-in apart from its dialog: the table set of a
// period (the cover table of the database folder and every table of the
// period folder, by name without "_0", ignoring ASCII case), the unit keys
// of the cover table, and one unit's workbook filled from the template, each
// "#" cell by the plug-in formula language over the unit's records.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbf/Database.h"
#include "plugins/template/DbfFormulaEngine.h"

namespace Xlsx {
class TemplateFiller;
}

namespace Brackmere {

class CExcelExporter {
public:
    CExcelExporter() = default;
    ~CExcelExporter() { CloseTables(); }
    CExcelExporter(const CExcelExporter&) = delete;
    CExcelExporter& operator=(const CExcelExporter&) = delete;

    // The values of the cover table's second field, in record order; empty
    // when the cover table does not open.
    static std::vector<std::string> ReadUnitKeys(const std::string& databaseFolder);
    // Opens the table set; false (nothing left open) when the cover table is
    // missing or any table does not open.
    bool OpenTables(const std::string& databaseFolder, const std::string& periodFolder);
    void CloseTables();
    const ZvTemplate::CDbfFormulaEngine::TableMap& Tables() const { return m_tables; }

    // Fills the unit's workbook into output, written whole; false with the
    // reason. A key that is no plain file name is refused before anything
    // is written.
    bool ExportUnit(const Xlsx::TemplateFiller& filler, const std::string& key, const std::string& output,
                    std::string& error);

private:
    ZvTemplate::CDbfFormulaEngine::TableMap m_tables;
    std::vector<std::unique_ptr<MnDatabase>> m_owned;
};

// The first "*_0.dbf" of the folder in byte order, as its table name ("FM"
// for "FM_0.dbf"); empty when there is none.
std::string FirstKeyedTable(const std::string& folder);

}  // namespace Brackmere
