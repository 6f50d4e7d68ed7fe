#include "report/model/UnitWalk.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/DbfFieldArray.h"
#include "dbf/MemoryStorage.h"
#include "platform/text/Format.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/model/DBFTableModel.h"
#include "report/tests/PeriodDatabaseSupport.h"

namespace {

// A table of units U00000 to U00299 without every seventh (U00003, U00010,
// ...), a unit of GBK bytes, and damage of three kinds: the index key
// U00010 renamed from U00020 (whose record still says U00020), the key
// U00030 pointing past the last record, and U00040 deleted. Two are built
// alike: a model reads one through the walk, another the other with plain
// searches, and both start every lookup from the same state.
struct WalkTable {
    DfMemoryStorage storage;
    MnDatabase db{storage};
    std::unique_ptr<CTable> table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");

    WalkTable()
    {
        std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                        CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                        CDbfFieldArray::MakeField("A1", 'C', 10, 0),
                                        CDbfFieldArray::MakeField("B1", 'B', 8, 0)};
        EXPECT_TRUE(db.Create("db", "T", fields.data(), static_cast<long>(fields.size()), {"P_MAINCODE"}, 1))
            << db.GetLastError();
        for (int i = 0; i < 300; ++i)
            if (i % 7 != 3)
                Add(Format("U%05d", i), i);
        Add("单位1", 1000);
        EXPECT_TRUE(db.ModifyKey("U00020", "U00010", 1));
        EXPECT_TRUE(db.ModifyRecordNumOfKey("U00030", 100000));
        EXPECT_TRUE(db.Delete("U00040"));
        EXPECT_TRUE(db.MoveFirst());

        table->OnNewTable(1, 2, 0, 0);
        ReportTest::SetCellStyle(*table, 0, 0, {{"a", "text"}, {"b", "10"}});
        ReportTest::SetCellStyle(*table, 0, 1, {{"d", "2"}});
    }

    void Add(const std::string& unit, double value)
    {
        ASSERT_TRUE(db.AddRecord("20240131", unit));
        db.SetKeyFields(unit);
        ASSERT_TRUE(db.SetFieldValue(2, ("n" + unit).c_str()));
        ASSERT_TRUE(db.SetFieldValue(3, value));
        ASSERT_TRUE(db.Update()) << unit;
    }

    // The same change in both tables, between two units of the walk.
    static void Change(WalkTable& a, WalkTable& b, int step)
    {
        for (WalkTable* t : {&a, &b}) {
            MnDatabase& db = t->db;
            if (step == 0) {  // a value rewritten: no key changes
                ASSERT_TRUE(db.Find("U00151"));
                ASSERT_TRUE(db.SetFieldValue(3, 151.5));
                ASSERT_TRUE(db.Update());
            } else {  // a missing unit added, another deleted
                t->Add("U00157", 157);
                ASSERT_TRUE(db.Delete("U00160"));
            }
        }
    }
};

// What a reader of the table sees of the state a lookup left.
std::string TableState(MnDatabase& db)
{
    std::string state = Format("record %lu key '%s' unit '%s' date '%s'", db.GetCurRecordNum(), db.Key().c_str(),
                               db.Unit().c_str(), db.Date().c_str());
    for (int field = 0; field < db.GetFieldCount(); ++field) {
        std::string value;
        state += db.GetFieldValue(field, value) ? " [" + value + "]" : " <none>";
    }
    return state;
}

}  // namespace

// The walk's units in the list's order, a unit twice, units out of the list
// loaded in between, and changes of the table during the walk: the model of
// the walk reads what the model that searches reads, and leaves the table
// as it leaves it, reading cells one by one or filling the whole table.
TEST(ModelUnitWalk, ReadsWhatTheSearchesRead)
{
    std::vector<std::string> units;
    for (int i = 0; i < 310; ++i)
        units.push_back(Format("U%05d", i));
    units.insert(units.begin() + 5, "U00004");
    units.push_back("单位1");
    units.push_back("单位2");

    for (const bool onRead : {true, false}) {
        SCOPED_TRACE(onRead ? "cells on read" : "whole loads");
        WalkTable a;
        WalkTable b;
        DBFTableModel walking;
        DBFTableModel searching;
        walking.Init(a.table.get(), &a.db, nullptr, Properties());
        searching.Init(b.table.get(), &b.db, nullptr, Properties());
        walking.SetLoadCellsOnRead(onRead);
        searching.SetLoadCellsOnRead(onRead);
        a.table->SetTableModel(&walking);
        b.table->SetTableModel(&searching);
        CDBFScriptDataSource walker;
        walker.Init({a.table.get()}, nullptr, nullptr, nullptr, Properties(), nullptr);

        auto load = [&](const std::string& unit) {
            walker.LoadUnit(unit.c_str());
            searching.LoadKey(unit);
            for (int col = 0; col < 2; ++col)
                ASSERT_EQ(walking.GetCellValue(0, col), searching.GetCellValue(0, col)) << unit << " col " << col;
            ASSERT_EQ(TableState(a.db), TableState(b.db)) << unit;
        };
        walker.SetUnitWalk(&units);
        for (std::size_t place = 0; place < units.size(); ++place) {
            if (place == 100)
                load("U00200");  // not the list's next unit
            if (place == 150)
                WalkTable::Change(a, b, 0);
            if (place == 160)
                WalkTable::Change(a, b, 1);
            load(units[place]);
            // A rewritten value changes no key; added and deleted keys
            // drop the records.
            if (place == 1 || place == 155 || place == 165) {
                EXPECT_EQ(walking.WalkRecordsFound(), place != 165) << place;
            }
        }
        walker.SetUnitWalk(nullptr);
        load("U00001");
        EXPECT_FALSE(walking.WalkRecordsFound());
        a.table->SetTableModel(nullptr);
        b.table->SetTableModel(nullptr);
    }
}

// The table closed and opened again during the walk (its records may then
// be others), and a short walk: the model searches, and reads what the
// searches read.
TEST(ModelUnitWalk, SearchesWhenTheRecordsMayBeOthers)
{
    std::vector<std::string> units;
    for (int i = 0; i < 300; ++i)
        units.push_back(Format("U%05d", i));
    WalkTable a;
    DBFTableModel model;
    model.Init(a.table.get(), &a.db, nullptr, Properties());
    model.SetLoadCellsOnRead(true);
    a.table->SetTableModel(&model);
    CDBFScriptDataSource walker;
    walker.Init({a.table.get()}, nullptr, nullptr, nullptr, Properties(), nullptr);

    walker.SetUnitWalk(&units);
    walker.LoadUnit("U00000");
    EXPECT_EQ(model.GetCellValue(0, 0), "nU00000");
    EXPECT_TRUE(model.WalkRecordsFound());
    ASSERT_TRUE(a.db.Close());
    ASSERT_TRUE(a.db.Open("db", "T"));
    walker.LoadUnit("U00001");
    EXPECT_EQ(model.GetCellValue(0, 0), "nU00001");
    EXPECT_FALSE(model.WalkRecordsFound());

    const std::vector<std::string> few(units.begin(), units.begin() + 10);
    walker.SetUnitWalk(&few);
    walker.LoadUnit("U00000");
    EXPECT_EQ(model.GetCellValue(0, 1), "0.00");
    EXPECT_FALSE(model.WalkRecordsFound()) << "ten searches cost less than a walk of the index";
    walker.Close();
    a.table->SetTableModel(nullptr);
}
