#pragma once

// A task of the unit tests: the cover table FM (key cells KA of width 4 and
// KB of width 2, then the unit's name, superior code, report type and a
// number) and the table T1 (three columns, a float template at logical row 3), over a
// temporary task folder, opened for the period 200503.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/tests/PeriodDatabaseSupport.h"
#include "report/unit/DBFUnitManager.h"

namespace ReportTest {

struct UnitTask {
    TempDir dir;
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::unique_ptr<CTable> t1 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    CMonthTaskTime period{2005, 3, 1, 1, 1, 1};
    std::vector<CTable*> tables;
    std::unique_ptr<CFhDBFDatabase> db;
    DfCodeDef codeDef;
    std::unique_ptr<CDBFUnitManager> units;

    UnitTask()
    {
        cover->OnNewTable(1, 6, 0, 0);
        cover->SetAttribute(0x1, true);
        const char* names[] = {"KA", "KB", "NAME", "SJDM", "BBLX", "AMT"};
        const char* widths[] = {"4", "2", "40", "4", "1", nullptr};
        for (int c = 0; c < 6; ++c) {
            if (widths[c])
                SetCellStyle(*cover, 0, c, {{"a", "text"}, {"b", widths[c]}});
            else
                SetCellStyle(*cover, 0, c, {{"d", "2"}});
            cover->GetCell(0, c).SetName(names[c]);
        }
        for (int c = 0; c < 2; ++c) {
            cover->GetCell(0, c).SetAttribute(CCell::ATTR_KEY, true);
            cover->GetCell(0, c).SetKeyOrder(c + 1);
        }
        t1->OnNewTable(4, 3, 0, 0);
        t1->SetFloatTemplateRow(2, true);
        SetCellStyle(*t1, 2, 0, {{"a", "text"}, {"b", "10"}});
        SetCellStyle(*t1, 2, 1, {{"a", "text"}, {"b", "4"}});
        tables = {cover.get(), t1.get()};
        db = std::make_unique<CFhDBFDatabase>(dir.path.string().c_str(), "DB");
        codeDef.SetMainNameDesc("NAME");
        codeDef.SetSuperiorCodeDesc("SJDM");
        codeDef.SetReportTypeDesc("BBLX");
    }

    // Creates and opens the database and makes the unit manager.
    void Open()
    {
        ASSERT_EQ(db->Create(tables, &period), 1) << db->GetLastError();
        Properties none;
        ASSERT_EQ(db->OpenDatabase(none, tables, &period), 1);
        units = std::make_unique<CDBFUnitManager>(cover.get(), db.get(), &codeDef);
    }

    MnDatabase* CoverFile() const { return db->GetCoverTableDatabase()->GetMainDatabase(); }
    MnDatabase* DataFile() const { return db->GetTableDatabase(t1.get(), &period)->GetMainDatabase(); }
    MnDatabase* RegionFile() const { return db->GetTableDatabase(t1.get(), &period)->GetDatabase(2); }

    // Adds a unit with a name, superior code, report type and parent.
    void AddUnit(const char* key, const char* name, const char* superior = "", const char* type = "",
                 const char* parent = "")
    {
        ASSERT_EQ(units->AddUnit(key), 1) << key;
        ASSERT_EQ(units->SetUnitName(key, name), 1);
        // P_PARENT first: setting a parent also sets the superior code.
        ASSERT_EQ(units->SetParentUnit(key, parent), 1);
        if (*superior) {
            Properties bag;
            bag.SetString("SJDM", superior);
            units->SetProperties(key, bag);
        }
        if (*type) {
            ASSERT_EQ(units->SetUnitReportType(key, type), 1);
        }
    }

    // Writes a record of the unit into T1's data file and n rows into its
    // float region.
    void AddData(const std::string& unit, int rows)
    {
        MnDatabase* data = DataFile();
        ASSERT_TRUE(data->AddRecord("", unit));
        data->SetKeyFields(unit);
        ASSERT_TRUE(data->Update());
        MnDatabase* region = RegionFile();
        const int field = region->GetFieldOrderFromName("A3");
        for (int n = 1; n <= rows; ++n) {
            ASSERT_TRUE(region->AddRecord("", unit));
            region->SetKeyFields(unit + Format("%09d", n));
            region->SetFieldValue(field, (unit + "-" + std::to_string(n)).c_str());
            ASSERT_TRUE(region->Update());
        }
    }
};

}  // namespace ReportTest
