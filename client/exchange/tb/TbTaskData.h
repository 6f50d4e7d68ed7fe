#pragma once

// What the TB code reads of the open task: the settings files of the task
// folder, the cover table's DBF table and field values by name.

#include <string>

#include "dbf/DbfExport.h"

class CQuorbinDoc;
DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END

// The file of the task folder, found without letter case (the given
// spelling when it does not exist).
std::string TbTaskFile(CQuorbinDoc& document, const char* name);
// The cover table's DBF table of the current database; null without one.
MnDatabase* TbCoverDbf(CQuorbinDoc& document);
// The order of a cell's or a map's field name in a DBF table (its name as
// the table stores it, cut to ten GBK bytes); -1 when it has none.
int TbFieldOrder(MnDatabase& table, const std::string& name);
// The text of a field of the current record, trailing blanks removed;
// empty for an unknown field.
std::string TbFieldText(MnDatabase& table, const std::string& name);
// The same by the field's order (TbFieldOrder), for reads of many records.
std::string TbFieldText(MnDatabase& table, int order);
