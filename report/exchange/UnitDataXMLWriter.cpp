#include "report/exchange/UnitDataXMLWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text/Base64.h"
#include "platform/xml/XmlWriter.h"
#include "report/database/FhDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "reportengine/ProgressCallback.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

// The whole file in Base64; false when it cannot be read.
bool UnitXmlEncodeFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // A multiple of 3, so only the last chunk can need padding.
    std::string chunk(3 * 16384, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        out += Base64::Encode(std::string_view(chunk.data(), got));
        if (got < chunk.size())
            break;
    }
    return !in.bad();
}

// The stored, effective cells of one physical row with their field names,
// found on the first row that shows it. A name depends only on the physical
// cell (its own name, its logical position or its place), so it holds for
// every unit of a call and for every float row of a template.
struct UnitXmlRowFields {
    bool known = false;
    std::vector<std::pair<int, std::string>> cells;
};

char* UnitXmlMarkup(char* o, std::string_view text)
{
    std::memcpy(o, text.data(), text.size());
    return o + text.size();
}

class UnitXmlDocument {
public:
    explicit UnitXmlDocument(CXmlWriterHelper& w) : m_w(w) {}

    // <cell field=".." value=".."/>, the document's bulk: written in one
    // piece into the writer's block, the bytes the element calls write.
    bool Cell(std::string_view field, std::string_view value)
    {
        Xml::XmlWriter* raw = m_w.RawWriter();
        if (raw && raw->RawCapable()) {
            std::size_t indent = 0;
            if (!raw->BeginRaw(indent))
                return m_w.RawResult(false);
            char* o = raw->Room(indent + 64 + 6 * (field.size() + value.size()));
            std::memset(o, ' ', indent);
            o = UnitXmlMarkup(o + indent, "<cell field=\"");
            o = raw->RawValue(o, field, true);
            if (o) {
                o = UnitXmlMarkup(o, "\" value=\"");
                o = raw->RawValue(o, value, true);
            }
            if (o) {
                o = UnitXmlMarkup(o, raw->CrLf() ? std::string_view("\"/>\r\n") : std::string_view("\"/>\n"));
                raw->Commit(o);
                return m_w.RawResult(raw->EndRaw());
            }
            // A value the document cannot carry: the element calls fail on
            // it, with their message and where they stop.
            raw->CancelRaw();
        }
        return m_w.StartElementWithSortedAttributes("cell", {{"field", field}, {"value", value}}) &&
               m_w.EndElement("cell");
    }

    bool Start(const char* name, const char* attribute, const std::string& value)
    {
        return m_w.StartElementWithSortedAttributes(name, {{attribute, value}});
    }

    // One "cell" per stored, effective cell of the row.
    bool RowCells(const CTable& table, int row, std::vector<UnitXmlRowFields>& fields)
    {
        int phyRow = row, floatIndex = 0;
        table.FloatRowToPhyRow(row, phyRow, floatIndex);
        // A row outside the store (none is) finds its cells for itself.
        UnitXmlRowFields outside;
        const bool stored = phyRow >= 0 && static_cast<std::size_t>(phyRow) < fields.size();
        UnitXmlRowFields& known = stored ? fields[static_cast<std::size_t>(phyRow)] : outside;
        if (!known.known) {
            const int cols = table.GetColumnCount();
            for (int col = 0; col < cols; ++col) {
                const CCell* cell = table.GetCellPtr(row, col);
                if (cell && cell->IsStore() && cell->IsEffective())
                    known.cells.emplace_back(col, table.GetCellDBFieldName(row, col));
            }
            known.known = true;
        }
        for (const auto& [col, field] : known.cells)
            if (!Cell(field, table.GetCellValue(row, col)))
                return false;
        return true;
    }

    bool Table(CTable& table, const char* unit, IUnitManager* unitManager)
    {
        if (ZelkorTable::TableModel* model = table.GetTableModel()) {
            model->Clear();
            model->Load(unit);
        }
        if (!Start("table", "ID", table.GetTableID()))
            return false;
        if (table.IsFaceTable() && unitManager) {
            Properties fields;
            unitManager->GetProperties(unit, fields);
            for (const auto& [field, value] : fields)
                if (!Cell(field, value))
                    return false;
        }
        std::vector<UnitXmlRowFields>& fields = m_fields[&table];
        fields.resize(static_cast<std::size_t>(std::max(0, table.GetInnerRowCount())));
        const int rows = table.GetRowCount();
        for (int row = 0; row < rows; ++row) {
            if (table.IsFloatRow(row) || table.IsEmptyRow(row))
                continue;
            if (!RowCells(table, row, fields))
                return false;
        }
        for (int row = 0; row < rows; ++row) {
            if (!table.IsFloatTemplRow(row))
                continue;
            if (!Start("floatRow", "ID", std::to_string(table.PhyRowToLogicRow(row + 1))))
                return false;
            while (row + 1 < rows && table.IsFloatRow(row + 1)) {
                ++row;
                if (!m_w.StartElement("row") || !RowCells(table, row, fields) || !m_w.EndElement("row"))
                    return false;
            }
            if (!m_w.EndElement("floatRow"))
                return false;
        }
        return m_w.EndElement("table");
    }

    // The unit's packed attachment folder, when it has one. The archive is a
    // temporary file made for this call: it goes once it has been read.
    bool Attachment(CFhDatabase* database, const char* unit, CTaskTime* time)
    {
        if (!database)
            return true;
        const std::string path = database->GetUnitAttachment(unit, time);
        if (path.empty())
            return true;
        std::string encoded;
        const bool read = UnitXmlEncodeFile(path, encoded);
        std::error_code ec;
        std::filesystem::remove(path, ec);
        if (!read)
            return true;
        return Start("attachment", "name", "attachment") && m_w.Characters(encoded) &&
               m_w.EndElement("attachment");
    }

private:
    CXmlWriterHelper& m_w;
    std::unordered_map<const CTable*, std::vector<UnitXmlRowFields>> m_fields;
};

}  // namespace

UnitDataXMLWriter::~UnitDataXMLWriter() = default;

int UnitDataXMLWriter::OutputXML(const char* taskID, const std::vector<CTable*>& tables, CTaskTime* time,
                                 CFhDatabase* database, IUnitManager* unitManager,
                                 const std::list<std::string>& units, std::ostream& out, ProgressCallback* progress)
{
    if (progress)
        progress->SetRange(static_cast<int>(units.size() * (tables.size() + 1)));
    CXmlWriterHelper w;
    w.SetOutput(out);
    UnitXmlDocument doc(w);
    const std::string period = time ? CTaskScript::FormatTime(time->getBeginTime()) : std::string();
    bool ok = w.startDocument() && doc.Start("taskModel", "ID", taskID ? taskID : "") &&
              doc.Start("taskTime", "taskTime", period);
    bool cancelled = false;
    for (auto it = units.begin(); ok && it != units.end(); ++it) {
        const char* unit = it->c_str();
        if (progress)
            progress->SetMessage(("上报单位 " + *it + "...").c_str());
        ok = doc.Start("unit", "ID", *it);
        for (CTable* table : tables) {
            ok = ok && (!table || doc.Table(*table, unit, unitManager));
            if (!ok)
                break;
            if (progress)
                progress->StepIt();
        }
        ok = ok && doc.Attachment(database, unit, time) && w.EndElement("unit");
        if (ok && progress) {
            progress->StepIt();
            if (progress->CheckCancel()) {
                cancelled = true;
                break;
            }
        }
    }
    ok = ok && w.EndElement("taskTime") && w.EndElement("taskModel") && w.endDocument();
    return ok && !cancelled ? 1 : 0;
}
