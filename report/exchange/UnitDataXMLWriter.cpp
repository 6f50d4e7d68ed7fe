#include "report/exchange/UnitDataXMLWriter.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/text/Base64.h"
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

class UnitXmlDocument {
public:
    explicit UnitXmlDocument(CXmlWriterHelper& w) : m_w(w) {}

    bool Cell(const std::string& field, const std::string& value)
    {
        m_attrs.clear();
        m_attrs.emplace("field", field);
        m_attrs.emplace("value", value);
        return m_w.StartElementWithAttributes("cell", m_attrs) && m_w.EndElement("cell");
    }

    bool Start(const char* name, const char* attribute, const std::string& value)
    {
        m_attrs.clear();
        m_attrs.emplace(attribute, value);
        return m_w.StartElementWithAttributes(name, m_attrs);
    }

    // One "cell" per stored, effective cell of the row.
    bool RowCells(const CTable& table, int row)
    {
        const int cols = table.GetColumnCount();
        for (int col = 0; col < cols; ++col) {
            const CCell* cell = table.GetCellPtr(row, col);
            if (!cell || !cell->IsStore() || !cell->IsEffective())
                continue;
            if (!Cell(table.GetCellDBFieldName(row, col), table.GetCellValue(row, col)))
                return false;
        }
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
        const int rows = table.GetRowCount();
        for (int row = 0; row < rows; ++row) {
            if (table.IsFloatRow(row) || table.IsEmptyRow(row))
                continue;
            if (!RowCells(table, row))
                return false;
        }
        for (int row = 0; row < rows; ++row) {
            if (!table.IsFloatTemplRow(row))
                continue;
            if (!Start("floatRow", "ID", std::to_string(table.PhyRowToLogicRow(row + 1))))
                return false;
            while (row + 1 < rows && table.IsFloatRow(row + 1)) {
                ++row;
                if (!m_w.StartElement("row") || !RowCells(table, row) || !m_w.EndElement("row"))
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
    std::map<std::string, std::string> m_attrs;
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
