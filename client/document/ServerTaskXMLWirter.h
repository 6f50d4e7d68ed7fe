#pragma once

// The task definition XML that the report server takes: the task's
// identity, every table with its non-empty rows and their stored cells, the
// table's three stylesheets for showing a unit's data (HTML, spreadsheet,
// PDF), and the periods of the task year. Attributes are written in
// ascending byte order of their names.
//
// The stylesheets come from the exchange room, which installs their writer
// (s_pTableViewWriter) when the program starts; without it the tables carry
// no views.

#include <iosfwd>
#include <string>
#include <vector>

class CCell;
class CTable;
class DfCodeDef;
class DfFhTaskInfo;

class ServerTaskXMLWirter {
public:
    virtual ~ServerTaskXMLWirter() = default;

    // 1 when the whole document was written; 0 for an empty table list
    // (nothing written) or when the writer failed (what was written stays
    // in the stream).
    int WriteServerTaskXml(std::vector<CTable*> tables, DfFhTaskInfo* task, DfCodeDef* codes, std::ostream* out);
    // "1" numeric, "5" date, "2" anything else.
    static std::string GetDataTypeCode(const CCell* cell);

    // Writes the stylesheet of the type (1 HTML, 2 spreadsheet, 3 PDF) of
    // the table; false when it could not.
    inline static bool (*s_pTableViewWriter)(int type, CTable* table, std::ostream& out) = nullptr;
};
