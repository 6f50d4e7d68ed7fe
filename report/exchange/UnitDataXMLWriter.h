#pragma once

// The XML form of a unit-data exchange package: for one period, every chosen
// unit with every chosen table, its stored cells, its float rows and its
// attachment folder (a zip archive in Base64, RFC 4648 without line breaks).
//
//   taskModel ID
//     taskTime taskTime="<begin time as %Y-%m-%dT%H:%M:%S+08:00>"
//       unit ID                               one per unit, in the given order
//         table ID                            one per table, in the given order
//           cell field value                  the cover table's unit fields
//                                             first, in field-name order;
//                                             then every stored cell of the
//                                             fixed rows (float templates too)
//           floatRow ID                       per float template row: its
//             row                             logical row number; one row per
//               cell field value              float row of the unit
//         attachment name="attachment"        Base64 of the archive, if any
//
// The tables are left showing the last unit written.

#include <iosfwd>
#include <list>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class CFhDatabase;
class CTable;
class CTaskTime;
class IUnitManager;
class ProgressCallback;

class REPORT_API UnitDataXMLWriter {
public:
    UnitDataXMLWriter() = default;
    virtual ~UnitDataXMLWriter();

    // 1 when every unit was written; 0 when the user cancelled (the document
    // is still closed properly, holding the units written so far) or the
    // output failed (a stream that refuses bytes, a text XML cannot carry;
    // the document then ends where the failure happened). The progress
    // callback may be null.
    int OutputXML(const char* taskID, const std::vector<CTable*>& tables, CTaskTime* time, CFhDatabase* database,
                  IUnitManager* unitManager, const std::list<std::string>& units, std::ostream& out,
                  ProgressCallback* progress);
};
