#include "client/document/ServerTaskXMLWirter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <span>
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

// The unit roles of the cover table's cells by storage field, taken from
// the code definition once per document rather than once per cell.
class UnitRoles {
public:
    explicit UnitRoles(DfCodeDef* codes)
    {
        if (!codes)
            return;
        m_roles = {{{codes->GetMainCodeFieldName(), "isUnitCodeCell"},
                    {codes->GetMainNameFieldName(), "isUnitNameCell"},
                    {codes->GetTopCodeFieldName(), "isHeadquarterCodeCell"},
                    {codes->GetSuperiorCodeFieldName(), "isParentUnitCodeCell"},
                    {codes->GetReportTypeFieldName(), "isReportTypeCell"}}};
        m_bAny = true;
    }
    // The role of the field, the first match in the order of the code
    // definition; null for none.
    const char* Of(std::string_view field) const
    {
        if (!m_bAny || field.empty())
            return nullptr;
        for (const auto& [name, flag] : m_roles)
            if (name == field)
                return flag;
        return nullptr;
    }

private:
    std::array<std::pair<std::string, const char*>, 5> m_roles;
    bool m_bAny = false;
};

const char* DataTypeCode(const CCell* cell)
{
    const int type = cell ? cell->GetDataType() : 0;
    if (type == 1 || type == 2)
        return "1";
    return type == 3 ? "5" : "2";
}

std::string_view NumberText(int value, std::span<char, 16> buffer)
{
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// A cell name that GetCellDBFieldName gives back unchanged: no lower-case
// letter and nothing to trim.
bool IsFieldSpelling(std::string_view name)
{
    constexpr std::string_view space = " \t\n\v\f\r";
    if (name.empty() || space.find(name.front()) != space.npos || space.find(name.back()) != space.npos)
        return false;
    for (char ch : name)
        if (ch >= 'a' && ch <= 'z')
            return false;
    return true;
}

std::string TimeText(const CTime& time)
{
    return time.Format("%Y-%m-%dT%H:%M:%S") + "+08:00";
}

// The cells' texts are those of CTable::GetCellLabel and GetCellDBFieldName,
// worked out here from the row's and columns' logical numbers found once
// per table, and read from the cell in place: a table has thousands of
// stored cells. roles is given for the cover table (the first) alone.
bool WriteTable(CXmlWriterHelper& xml, CTable* table, const UnitRoles* roles)
{
    if (roles)
        table->CreateRefTable();
    if (!xml.StartElementWithAttributes("table", {{"ID", table->GetTableID()},
                                                  {"flag", table->GetAttribute(8) ? "1" : "0"},
                                                  {"isUnitMetaTable", roles ? "true" : "false"},
                                                  {"name", table->GetTableName()}}))
        return false;
    const int rows = table->GetRowCount();
    const int cols = table->GetColumnCount();
    // A column's logical number, 0 for none, -1 for a column left out; and
    // its letters, the start of its cells' labels.
    std::vector<int> logicCols(static_cast<std::size_t>(cols));
    std::vector<std::string> letters(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        const std::size_t at = static_cast<std::size_t>(c);
        logicCols[at] = table->IsEmptyCol(c) ? -1 : table->PhyColToLogicCol(c + 1);
        if (logicCols[at] > 0)
            letters[at] = CTable::ConvertColToColLabel(logicCols[at]);
    }
    std::string spare;
    char rowText[16], widthText[16], label[32];
    for (int r = 0; r < rows; ++r) {
        if (table->IsEmptyRow(r))
            continue;
        const int logicRow = table->PhyRowToLogicRow(r + 1);
        const std::string_view number = NumberText(logicRow, rowText);
        if (!xml.StartElementWithSortedAttributes("row", {{"ID", number},
                                                          {"flag", table->IsFloatTemplRow(r) ? "1" : "0"}}))
            return false;
        for (int c = 0; c < cols; ++c) {
            const int logicCol = logicCols[static_cast<std::size_t>(c)];
            const CCell* cell = table->GetCellPtr(r, c);
            if (logicCol < 0 || !cell || !cell->IsStore() || !cell->IsEffective())
                continue;
            const std::string& name = cell->GetNameRef();
            std::string_view labelText = name;
            if (logicRow > 0 && logicCol > 0) {
                // As CTable::ConvertRowColToLabel: the column's letters, the
                // row's number.
                const std::string& columnLetters = letters[static_cast<std::size_t>(c)];
                const std::size_t length = std::min(columnLetters.size(), sizeof label - number.size());
                std::memcpy(label, columnLetters.data(), length);
                std::memcpy(label + length, number.data(), number.size());
                labelText = {label, length + number.size()};
            }
            std::string_view field;
            if (name.empty() && !labelText.empty())
                field = labelText;
            else if (!name.empty() && IsFieldSpelling(name))
                field = name;
            else
                field = spare = table->GetCellDBFieldName(r, c);
            const char* sumable = cell->IsSumable() ? "1" : "0";
            // The attributes in ascending byte order of their names; a unit
            // role ("is…Cell") sorts between "flag" and "label".
            std::pair<std::string_view, std::string_view> attributes[8] = {{"DBFieldName", field},
                                                                           {"dataType", DataTypeCode(cell)},
                                                                           {"dictionaryID", cell->GetDictNameRef()},
                                                                           {"flag", sumable}};
            std::size_t count = 4;
            if (const char* role = roles ? roles->Of(field) : nullptr)
                attributes[count++] = {role, "true"};
            attributes[count++] = {"label", labelText};
            attributes[count++] = {"scalarName", cell->GetDescriptionRef()};
            attributes[count++] = {"width", NumberText(cell->GetTextWidth(), widthText)};
            const bool started = xml.StartElementWithSortedAttributes("cell", attributes, count);
            if (!started || !xml.EndElement("cell"))
                return false;
        }
        if (!xml.EndElement("row"))
            return false;
    }
    for (int type = 1; type <= 3; ++type) {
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

std::string ServerTaskXMLWirter::GetDataTypeCode(const CCell* cell)
{
    return DataTypeCode(cell);
}

int ServerTaskXMLWirter::WriteServerTaskXml(std::vector<CTable*> tables, DfFhTaskInfo* task, DfCodeDef* codes,
                                            std::ostream* out)
{
    if (tables.empty() || !task || !out)
        return 0;
    CXmlWriterHelper xml;
    xml.SetOutput(*out);
    if (!xml.startDocument() ||
        !xml.StartElementWithAttributes(
            "task", {{"ID", task->getTaskID()}, {"memo", task->getDescription()}, {"name", task->getName()}}))
        return 0;
    const UnitRoles roles(codes);
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (!tables[i] || !WriteTable(xml, tables[i], i == 0 ? &roles : nullptr))
            return 0;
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
    out->flush();
    return *out ? 1 : 0;
}
