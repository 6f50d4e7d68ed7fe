/*
 * Writes one task as a single XML document: a root element with the task's ID, memo and name, then
 * its tables, then the time windows of the task's year. The entry function checks its arguments,
 * opens the root and hands each table to a helper that nests rows, cells and optional views. The
 * first table in the vector is treated as the unit metadata table, so the caller's order matters.
 * A failed write ends the run with 0 at once, and whatever reached the stream by then stays there.
 */
#include "client/app/doc/ServerTaskXMLWirter.h"

#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/types/Time.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

// The unit role of a cover cell by its storage field, the first match in
// the order of the code definition; empty for none.
const char* UnitFlagOf(const std::string& field, DfCodeDef* codes)
{
    // An empty field has to be turned away here: a role the code definition leaves unset would
    // have an empty name too, and the two would match.
    if (!codes || field.empty())
        return nullptr;
    const std::pair<std::string, const char*> roles[] = {
        {codes->GetMainCodeFieldName(), "isUnitCodeCell"},
        {codes->GetMainNameFieldName(), "isUnitNameCell"},
        {codes->GetTopCodeFieldName(), "isHeadquarterCodeCell"},
        {codes->GetSuperiorCodeFieldName(), "isParentUnitCodeCell"},
        {codes->GetReportTypeFieldName(), "isReportTypeCell"},
    };
    for (const auto& [name, flag] : roles)
        if (name == field)
            return flag;
    return nullptr;
}

std::string TimeText(const CTime& time)
{
    // The offset is fixed text and the time is not converted: 8:05 on 1 March 2024 becomes
    // 2024-03-01T08:05:00+08:00.
    return time.Format("%Y-%m-%dT%H:%M:%S") + "+08:00";
}

bool WriteTable(CXmlWriterHelper& xml, CTable* table, bool first, DfCodeDef* codes)
{
    if (first)
        table->CreateRefTable();
    if (!xml.StartElementWithAttributes("table", {{"ID", table->GetTableID()},
                                                  {"flag", table->GetAttribute(8) ? "1" : "0"},
                                                  {"isUnitMetaTable", first ? "true" : "false"},
                                                  {"name", table->GetTableName()}}))
        return false;
    const int rows = table->GetRowCount();
    const int cols = table->GetColumnCount();
    // Column emptiness is asked once per column here and reused for every row below.
    std::vector<bool> emptyCol(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c)
        emptyCol[static_cast<std::size_t>(c)] = table->IsEmptyCol(c);
    for (int r = 0; r < rows; ++r) {
        if (table->IsEmptyRow(r))
            continue;
        // The loop counts rows from 0 while the conversion is given r + 1, so the first row is
        // passed as 1.
        if (!xml.StartElementWithSortedAttributes("row", {{"ID", std::to_string(table->PhyRowToLogicRow(r + 1))},
                                                          {"flag", table->IsFloatTemplRow(r) ? "1" : "0"}}))
            return false;
        for (int c = 0; c < cols; ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            if (emptyCol[static_cast<std::size_t>(c)] || !cell || !cell->IsStore() || !cell->IsEffective())
                continue;
            // These values need named locals because the attribute array holds only string views;
            // a view of a temporary would dangle before the element is written.
            const std::string field = table->GetCellDBFieldName(r, c);
            const std::string dataType = ServerTaskXMLWirter::GetDataTypeCode(cell);
            const std::string dictionary = cell->GetDictName();
            const std::string label = table->GetCellLabel(r, c);
            const std::string scalar = table->GetScalarName(r, c);
            const std::string width = std::to_string(cell->GetTextWidth());
            const char* sumable = cell->IsSumable() ? "1" : "0";
            // The attributes in ascending byte order of their names; a unit
            // role ("is…Cell") sorts between "flag" and "label".
            std::pair<std::string_view, std::string_view> attributes[8] = {
                {"DBFieldName", field}, {"dataType", dataType}, {"dictionaryID", dictionary}, {"flag", sumable}};
            // Four slots are filled above. An optional role and three more follow, so count ends
            // at 7 or 8 and never passes the array's size.
            std::size_t count = 4;
            if (const char* role = first ? UnitFlagOf(field, codes) : nullptr)
                attributes[count++] = {role, "true"};
            attributes[count++] = {"label", label};
            attributes[count++] = {"scalarName", scalar};
            attributes[count++] = {"width", width};
            const bool started = xml.StartElementWithSortedAttributes("cell", attributes, count);
            if (!started || !xml.EndElement("cell"))
                return false;
        }
        if (!xml.EndElement("row"))
            return false;
    }
    for (int type = 1; type <= 3; ++type) {
        // Without an installed view writer the table simply has no views, which is not an error.
        if (!ServerTaskXMLWirter::s_pTableViewWriter)
            break;
        std::ostringstream view;
        if (!ServerTaskXMLWirter::s_pTableViewWriter(type, table, view) || !view)
            continue;  // a view that could not be made is left out
        if (!xml.StartElementWithAttributes("tableView", {{"type", std::to_string(type)}}) ||
            !xml.Characters(view.str()) || !xml.EndElement("tableView"))
            return false;
    }
    return xml.EndElement("table");
}

}  // namespace

// Types 1 and 2 give "1", type 3 gives "5", and everything else, a null cell included, gives "2".
std::string ServerTaskXMLWirter::GetDataTypeCode(const CCell* cell)
{
    const int type = cell ? cell->GetDataType() : 0;
    if (type == 1 || type == 2)
        return "1";
    return type == 3 ? "5" : "2";
}

int ServerTaskXMLWirter::WriteServerTaskXml(std::vector<CTable*> tables, DfFhTaskInfo* task, DfCodeDef* codes,
                                            std::ostream* out)
{
    // These refusals come before any output, so the stream is untouched. A null code definition is
    // accepted: the cells then carry no unit role.
    if (tables.empty() || !task || !out)
        return 0;
    CXmlWriterHelper xml;
    xml.SetOutput(*out);
    if (!xml.startDocument() ||
        !xml.StartElementWithAttributes(
            "task", {{"ID", task->getTaskID()}, {"memo", task->getDescription()}, {"name", task->getName()}}))
        return 0;
    // A null entry in the vector fails the whole document rather than being skipped.
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (!tables[i] || !WriteTable(xml, tables[i], i == 0, codes))
            return 0;
    // A task without a time manager still yields a complete document, only without time elements.
    if (std::unique_ptr<CTaskTimeManager> manager = task->getTaskTimeManager()) {
        std::list<std::unique_ptr<CTaskTime>> times;
        manager->getAllTaskTimes(task->getYear(), times);
        for (const auto& time : times) {
            // Some kinds list the years after the task year as well.
            if (time->getYear() != task->getYear())
                continue;
            if (!xml.StartElementWithAttributes("taskTime", {{"attentionBeginTime", TimeText(time->getAttentionTime())},
                                                             {"attentionEndTime", TimeText(time->getAttentionEndTime())},
                                                             {"beginTime", TimeText(time->getBeginTime())},
                                                             {"endTime", TimeText(time->getEndTime())},
                                                             {"submitBeginTime", TimeText(time->getSubmitTime())},
                                                             {"submitEndTime", TimeText(time->getSubmitEndTime())}}) ||
                !xml.EndElement("taskTime"))
                return 0;
        }
    }
    if (!xml.EndElement("task") || !xml.endDocument())
        return 0;
    // Flushing first lets an error in the buffered output show in the stream state, which decides
    // the result.
    out->flush();
    return *out ? 1 : 0;
}
