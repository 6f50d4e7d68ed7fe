// The demo's two query designs under "查询/模板/", written as the template
// document writes them: the design tables, the design's settings as the
// book's parameters and its script suite (a table's query condition is its
// "auditInTable" entry).

#include <filesystem>
#include <memory>
#include <vector>

#include "client/demo/DemoTask.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace QuarneDemo {
namespace {

namespace fs = std::filesystem;

void QueryCellStyle(CTable& table, int row, int col, const char* type, const char* decimals)
{
    Properties bag;
    bag.SetString("a", type);
    if (decimals != nullptr)
        bag.SetString("d", decimals);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// A design of one heading row and one data row, each column's data cell a
// script expression; the first column repeats for every record (fill 2).
std::unique_ptr<CTable> QueryDesign(const char* id, const char* name, const std::vector<const char*>& heads,
                                    const std::vector<const char*>& cells, const std::vector<const char*>& types)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, name);
    const int columns = static_cast<int>(heads.size());
    table->OnNewTable(2, columns, 0, 0);
    for (int c = 0; c < columns; ++c) {
        CCell& head = table->GetCell(0, c);
        head.SetText(heads[static_cast<std::size_t>(c)]);
        head.SetAttribute(CCell::ATTR_STORE, false);
        const std::string type = types[static_cast<std::size_t>(c)];
        QueryCellStyle(*table, 1, c, type == "text" ? "text" : "numeric", type == "text" ? nullptr : "2");
        CCell& cell = table->GetCell(1, c);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        cell.SetText(cells[static_cast<std::size_t>(c)]);
        table->SetColWidth(c, 200);
    }
    ReportEngine::SetCellFill(&table->GetCell(1, 0), 2);
    ReportEngine::SetCellMerge(&table->GetCell(1, 0), 0);
    if (!table->IsEmptyRow(0))
        table->SetEmptyRow(0);
    table->CreateRefTable();
    return table;
}

bool WriteQueryTemplate(const fs::path& path, CTable* table, Properties& settings, CTaskScript& suite,
                        std::string* error)
{
    if (fs::exists(path))
        return true;
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init({table}, &settings, nullptr, &suite);
    if (writer.WriteXML(path.string().c_str()))
        return true;
    if (error)
        *error = "cannot write " + path.string() + ": " + writer.GetLastError();
    return false;
}

}  // namespace

bool MakeDemoQueryTemplates(const std::string& folder, std::string* error)
{
    const fs::path dir = fs::path(folder) / "查询" / "模板";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        if (error)
            *error = "cannot make " + dir.string() + ": " + ec.message();
        return false;
    }

    // Each unit's name and total assets (T01's 资产合计 期末数, B4).
    auto assets = QueryDesign("ZCHJ", "资产合计", {"单位标识", "单位名称", "资产合计"},
                              {"FM.UNITID", "FM.DWMC", "T01.B4"}, {"text", "text", "numeric"});
    Properties none;
    CTaskScript plain;
    if (!WriteQueryTemplate(dir / "各单位资产合计.template", assets.get(), none, plain, error))
        return false;

    // The staff of every unit earning more than 4900 a month: one record
    // per float row of T03; the hidden column tells the rows apart.
    auto staff = QueryDesign("GGZ", "高工资职工", {"单位标识", "行", "姓名", "月工资"},
                             {"FM.UNITID", "getqueryfloatrow().row", "getqueryfloatrow().XM",
                              "getqueryfloatrow().YGZ"},
                             {"text", "text", "text", "numeric"});
    ReportEngine::SetCellFill(&staff->GetCell(1, 1), 2);
    ReportEngine::SetCellMerge(&staff->GetCell(1, 1), 0);
    staff->SetColHidden(1, true);
    Properties floats;
    floats.SetString("report.floattables", "T03");
    CTaskScript conditions;
    conditions.setAuditScript("GGZ", "getqueryfloatrow().YGZ > 4900");
    return WriteQueryTemplate(dir / "高工资职工.template", staff.get(), floats, conditions, error);
}

}  // namespace QuarneDemo
