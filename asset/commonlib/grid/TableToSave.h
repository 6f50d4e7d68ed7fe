#pragma once

// Saving the tables an asset module shows into a file the user chooses: an
// .xlsx workbook of all tables (CTableBrackmere), tab- or comma-separated
// text of one table, or the table library's XML book. The extension
// decides, with letter case counting: "xlsx" and "xls" a workbook, "txt"
// and "csv" text, anything else the XML book.
//
// Text is GBK with CR LF line ends: a line per shown row, a field per shown
// column (the display text of an effective cell, else empty), each field
// but one of the table's last column followed by the separator. ".csv"
// fields holding a comma, a quote or a line break are quoted as RFC 4180
// says; ".txt" fields go as they are. Every file is written to a temporary
// file in the target's folder and renamed over the target once complete,
// so a failure leaves the old file.

#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class IUnit;
class IProperties;
class IScript;

namespace ZelkorTable {
class DictionFactory;
}

namespace Tessilon {

class TESSILON_API TableToSave {
public:
    TableToSave() = default;
    virtual ~TableToSave();

    // Asks for the target and saves; 1 once a name was chosen (whatever the
    // writing gave), 0 when the user cancelled.
    int SaveFile(std::vector<CTable*>& tables, int index, IProperties* properties,
                 ZelkorTable::DictionFactory* dictions, IScript* script);
    // 1 when written, 0 after the message of the failure.
    int SaveXMLFile(const std::string& path, std::vector<CTable*>& tables, IProperties* properties,
                    ZelkorTable::DictionFactory* dictions, IScript* script);
    int SaveExcel(const std::string& path, std::vector<CTable*>& tables);
    // 0 without a table or after the message of a failure.
    int SaveText(const std::string& path, CTable* table, char separator);

    // The text file's bytes (GBK) for the table and separator; unit cells
    // as their units' names where a unit manager is given.
    static std::string TextOf(const CTable& table, char separator, IUnit* units = nullptr);
    // Unit cells are saved as the grid shows them, by their units' names
    // (not owned; none: as their ids).
    void SetUnitManager(IUnit* units) { m_pUnits = units; }

private:
    IUnit* m_pUnits = nullptr;
};

}  // namespace Tessilon
