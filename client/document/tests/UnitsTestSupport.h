#pragma once

// The demo task opened by a task document in a temporary folder, and small
// readers of its DBF tables, for the database tools' tests.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "dbf/Database.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/ProgressCallback.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/FloatRegions.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"

namespace UnitsTest {

namespace fs = std::filesystem;

// The demo task open in a document (no data entry), its database folder
// "演示数据" and the current period's text.
struct OpenDemo {
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;

    OpenDemo()
    {
        doc.SetHost(&host);
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
    }
    ~OpenDemo() { doc.OnCloseDocument(); }
    fs::path Root(const char* name = "演示数据") const { return demo.dir / name; }
    std::string Period() const { return doc.GetCurTaskTime()->toString(); }
    fs::path PeriodFolder(const char* name = "演示数据") const { return Root(name) / Period(); }
    CTable* Table(const char* id) const { return doc.FindTable(id); }
    // A copy of the demo database under another name.
    void CopyDatabase(const char* name) const
    {
        fs::copy(Root(), Root(name), fs::copy_options::recursive);
    }
};

// Every record of a keyed table: key to the named fields' values (all
// fields when none are named), in key order.
inline std::map<std::string, std::map<std::string, std::string>> ReadRecords(const fs::path& folder,
                                                                             const std::string& name)
{
    std::map<std::string, std::map<std::string, std::string>> records;
    MnDatabase table;
    if (!table.Open(folder.string().c_str(), name.c_str())) {
        ADD_FAILURE() << "cannot open " << folder << "/" << name;
        return records;
    }
    for (bool more = table.MoveFirst(); more && !table.IsEOF(); more = table.MoveNext()) {
        auto& fields = records[table.Key()];
        for (int i = 0; i < table.GetFieldCount(); ++i) {
            DBASE_FIELD field;
            (void)table.GetFieldInfo(i, field);
            Variant value;
            std::string text;
            if (field.type == 'B') {
                double number = 0;
                (void)table.GetFieldValue(i, number);
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%g", number);
                text = buffer;
            } else {
                (void)table.GetFieldValue(i, text);
            }
            fields[std::string(field.Name())] = text;
        }
    }
    (void)table.Close();
    return records;
}

inline std::vector<std::string> Keys(const std::map<std::string, std::map<std::string, std::string>>& records)
{
    std::vector<std::string> keys;
    for (const auto& [key, fields] : records)
        keys.push_back(key);
    return keys;
}

// Sets one field of the record with the key; false when it is not there.
template <class Value>
bool SetField(const fs::path& folder, const std::string& name, const std::string& key, const char* field,
              Value value)
{
    MnDatabase table;
    if (!table.Open(folder.string().c_str(), name.c_str()) || !table.Find(key.c_str()) || !table.Edit())
        return false;
    if (!table.SetFieldValue(table.GetFieldIndex(field), value))
        return false;
    return table.Update() && table.Close();
}

inline bool DeleteRecord(const fs::path& folder, const std::string& name, const std::string& key)
{
    MnDatabase table;
    return table.Open(folder.string().c_str(), name.c_str()) && table.Delete(key) && table.Close();
}

}  // namespace UnitsTest

namespace UnitsTest {

// Appends to the float-row set of the folder the unit's rows first to last,
// keyed by the unit and the row number in nine digits, each named
// "职工<n>" in XM, in write-behind blocks as a large receipt writes them.
inline bool AppendStaffRows(const std::string& folder, const std::string& set, const std::string& unit, int first,
                            int last)
{
    MnDatabase table;
    if (!table.Open(folder.c_str(), set.c_str()))
        return false;
    table.BeginAppends(true);
    bool written = true;
    for (int n = first; written && n <= last; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%09d", n);
        written = table.AddRecord("", unit);
        table.SetKeyFields(unit + number);
        written = written && table.SetFieldValue(table.GetFieldIndex("XM"), std::string("职工") + std::to_string(n)) &&
                  table.Update();
    }
    return table.EndAppends() && table.Close() && written;
}

// The float-row set of a float table's first template row.
inline std::string FloatSetName(CTable* table)
{
    std::vector<FloatRegion> regions = FloatRegions(table);
    return regions.empty() ? std::string() : std::move(regions.front().name);
}

// A progress sink that counts its steps.
struct CountingProgress : ProgressCallback {
    int steps = 0;
    void SetRange(int) override {}
    void SetMessage(const char*) override {}
    void StepIt() override { ++steps; }
    int CheckCancel() override { return 0; }
};

}  // namespace UnitsTest
