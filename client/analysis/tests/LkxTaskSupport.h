#pragma once

// A task of two tables over a period database, for the classification
// pivot's tests and benchmark: the cover FM (unit keys of 4 + 2
// characters) and the classification table LK. LK's row 0 is a caption
// row ("代码", "名称", "金额1" …); its float region is row 1: the code of
// dictionary HY (levels 1 and 3, codes of 3 characters) in column 0, the
// name in column 3, the amounts JE1, JE2 … from column 4. Rows 1 to n
// show the categories given.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbf/Database.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/MonthTaskTime.h"
#include "table/Cell.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace AnalysisTest {

inline void LkxStyle(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

struct LkxTask {
    ZkTest::TempDir dir;
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::unique_ptr<CTable> lk = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "LK", "类款项表");
    CMonthTaskTime period{2026, 12, 1, 1, 1, 1};
    std::vector<CTable*> tables;
    ZelkorTable::DictionFactoryImpl dictions;
    std::unique_ptr<CFhDBFDatabase> db;
    int fields;
    bool created = false;

    // categories: code and name of each shown row.
    LkxTask(const std::vector<std::pair<std::string, std::string>>& categories, int amounts) : fields(amounts)
    {
        cover->OnNewTable(1, 3, 0, 0);
        cover->SetAttribute(0x1, true);
        const char* names[] = {"KA", "KB", "NAME"};
        const char* widths[] = {"4", "2", "40"};
        for (int c = 0; c < 3; ++c) {
            LkxStyle(*cover, 0, c, {{"a", "text"}, {"b", widths[c]}});
            cover->GetCell(0, c).SetName(names[c]);
        }
        for (int c = 0; c < 2; ++c) {
            cover->GetCell(0, c).SetAttribute(CCell::ATTR_KEY, true);
            cover->GetCell(0, c).SetKeyOrder(static_cast<std::uint16_t>(c + 1));
        }
        const int rows = static_cast<int>(categories.size());
        lk->OnNewTable(rows + 1, 4 + fields, 0, 0);
        for (int c = 0; c < 4 + fields; ++c) {
            const std::string caption = c == 0 ? "代码" : c == 3 ? "名称" : c >= 4 ? Format("金额%d", c - 3) : "";
            lk->GetCell(0, c).SetText(caption);
            lk->GetCell(0, c).SetAttribute(CCell::ATTR_STORE, false);
        }
        lk->SetEmptyRow(0);
        lk->SetFloatTemplateRow(1, true);
        for (int r = 1; r <= rows; ++r) {
            LkxStyle(*lk, r, 0, {{"a", "text"}, {"b", "3"}, {"l", "2"}});
            lk->GetCell(r, 0).SetDictName("HY");
            LkxStyle(*lk, r, 3, {{"a", "text"}, {"b", "40"}});
            for (int j = 0; j < fields; ++j)
                LkxStyle(*lk, r, 4 + j, {{"d", "2"}});
            lk->SetCellValue(r, 0, categories[static_cast<std::size_t>(r - 1)].first.c_str());
            lk->SetCellValue(r, 3, categories[static_cast<std::size_t>(r - 1)].second.c_str());
        }
        for (int j = 0; j < fields; ++j)
            lk->GetCell(1, 4 + j).SetName(Format("JE%d", j + 1));
        auto* trade = new ZelkorTable::DictionImpl("HY", "行业");
        trade->SetLength(3);
        trade->SetLevels({1, 3});
        dictions.AddDiction(trade);
        lk->SetDictionFactory(&dictions);
        lk->CreateRefTable();
        tables = {cover.get(), lk.get()};
    }

    // Creates the database the first time, then opens it; false on failure.
    bool Open()
    {
        db = std::make_unique<CFhDBFDatabase>(dir.path.string().c_str(), "DB");
        if (!created && db->Create(tables, &period) != 1)
            return false;
        created = true;
        return db->OpenDatabase(Properties(), tables, &period) == 1;
    }

    MnDatabase* Region() const { return db->GetTableDatabase(lk.get(), &period)->GetDatabase(1); }
    std::string CodeField() const { return lk->GetCellDBFieldName(1, 0); }

    // A record n of the unit in the float region; false when it was not written.
    bool AddRow(const std::string& unit, int n, const std::string& code, const std::vector<double>& amounts)
    {
        MnDatabase* file = Region();
        if (!file->AddRecord("", unit))
            return false;
        file->SetKeyFields(unit + Format("%09d", n));
        file->SetFieldValue(file->GetFieldOrderFromName(CodeField()), code.c_str());
        for (std::size_t j = 0; j < amounts.size(); ++j)
            file->SetFieldValue(file->GetFieldOrderFromName(Format("JE%zu", j + 1)), amounts[j]);
        return file->Update();
    }
};

}  // namespace AnalysisTest
