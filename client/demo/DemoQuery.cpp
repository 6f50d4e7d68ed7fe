// The demo's query template "利润清单": the branches' income statement as a
// horizontal transcription, so that the query design window has a template
// to run after the first start.
#include "client/demo/DemoTask.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "query/IndicatorTable.h"
#include "query/TaskLoading.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace QuarneDemo {

// Reads the demo task back from disk, so demo.kvt and the files beside it must already be there;
// MakeDemoTaskFolder calls this as its last step. A template that is already present ends the call
// before the task is loaded.
bool MakeDemoProfitListTemplate(const std::string& folder, std::string* error)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::path(folder) / "查询" / "模板" / "财务分析" / "利润清单.template";
    std::error_code ec;
    if (fs::exists(file, ec))
        return true;
    CTaskLoading loader;
    if (!loader.LoadTask((folder + "/demo.kvt").c_str(), "演示数据")) {
        if (error)
            *error = "cannot load the demo task for its query template";
        return false;
    }
    const std::vector<CTable*>& tables = loader.GetTables();
    // The cover is taken by its position, as DemoBook puts FM first; T02 is looked up by its ID.
    CTable* cover = tables.empty() ? nullptr : tables.front();
    CTable* income = nullptr;
    for (CTable* table : tables)
        if (table->GetTableID() == "T02")
            income = table;
    if (!cover || !income) {
        if (error)
            *error = "the demo task has no cover or T02 for its query template";
        return false;
    }
    Query::STSCALARS scalars;
    int row = 0, col = 0;
    // The unit's name leads the list. A cover without the field DWMC is no failure: the list then
    // holds just the three figures.
    if (cover->GetCellByFieldName("DWMC", row, col))
        scalars.scalars.push_back(cover->GetTableID() + "[" + cover->GetCellDBFieldName(row, col) + "]");
    // 营业收入, 营业成本, 利润总额: the figures below the heading row.
    for (int r = 1; r <= 3; ++r)
        scalars.scalars.push_back("T02[" + income->GetCellDBFieldName(r, 1) + "]");
    std::unique_ptr<CTable> table = Query::BuildIndicatorTable(scalars, tables, false, true, nullptr);
    table->SetTableID("Q1");
    table->SetTableName("利润清单");
    Properties settings;
    settings.SetInt("QueryKind", 2);
    // MakeDemoQueryTemplates makes the path down to 模板, so the subfolder 财务分析 may still be missing
    // here. When ec is set, the || skips the write and the call fails.
    fs::create_directories(file.parent_path(), ec);
    if (ec || !Query::WriteTemplateFile(file.string().c_str(), {table.get()}, &settings, nullptr, nullptr)) {
        if (error)
            *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace QuarneDemo
