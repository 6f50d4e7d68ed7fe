#include "report/database/UnitRecordFinder.h"

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/DbfFieldArray.h"
#include "dbf/MemoryStorage.h"
#include "platform/text/Format.h"

namespace {

// A table keyed by a unit code of 6 bytes, with enough keys for a tree of
// several levels: U00000, U00002, ... U05998, and one code of GBK bytes.
struct FinderTable {
    DfMemoryStorage storage;
    MnDatabase db{storage};

    FinderTable()
    {
        std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                        CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                        CDbfFieldArray::MakeField("VAL", 'B', 8, 0)};
        EXPECT_TRUE(db.Create("db", "T", fields.data(), static_cast<long>(fields.size()), {"P_MAINCODE"}, 1))
            << db.GetLastError();
        for (int i = 0; i < 6000; i += 2)
            Add(Format("U%05d", i));
        Add("单位1");
    }

    void Add(const std::string& unit)
    {
        ASSERT_TRUE(db.AddRecord("20240131", unit));
        db.SetKeyFields(unit);
        ASSERT_TRUE(db.Update()) << unit;
    }

    std::vector<long> Searched(const std::list<std::string>& keys)
    {
        std::vector<long> records;
        for (const std::string& key : keys)
            records.push_back(db.FindRec(key.c_str()));
        return records;
    }
};

// Keys of every kind the walk must answer as FindRec does: present and
// missing ones (before the first, between two, after the last), a key
// twice, an empty key, one longer than the key (FindRec cuts it to an
// existing one), one of GBK bytes, and a trailing blank.
std::list<std::string> FinderKeys()
{
    std::list<std::string> keys;
    for (int i = 5999; i >= 0; i -= 3)  // out of order, half of them missing
        keys.push_back(Format("U%05d", i));
    for (const char* key : {"A", "U00001", "U00004", "U00004", "", "U00010X", "单位1", "单位2", "U0001 ", "Z"})
        keys.push_back(key);
    return keys;
}

TEST(UnitRecordFinder, FindsTheRecordsFindRecFinds)
{
    FinderTable table;
    const std::list<std::string> keys = FinderKeys();
    ASSERT_TRUE(UnitRecordFinder::WorthAWalk(table.db, keys.size()));
    const std::vector<long> expected = table.Searched(keys);
    ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](long r) { return r > 0; }), 900);
    EXPECT_EQ(UnitRecordFinder::FindAll(table.db, keys), expected);

    // Keys gone and moved to other records, and a key now after all others.
    for (int i = 0; i < 6000; i += 12)
        ASSERT_TRUE(table.db.Delete(Format("U%05d", i)));
    ASSERT_TRUE(table.db.ModifyRecordNumOfKey("U00010", 7));
    table.Add("U99999");
    std::list<std::string> changed = keys;
    changed.push_back("U99999");
    EXPECT_EQ(UnitRecordFinder::FindAll(table.db, changed), table.Searched(changed));
}

TEST(UnitRecordFinder, AShortListOrAnEmptyTableIsAnsweredAsFindRecAnswers)
{
    FinderTable table;
    EXPECT_FALSE(UnitRecordFinder::WorthAWalk(table.db, 10));
    const std::list<std::string> few{"U00002", "U00003", "单位1"};
    EXPECT_EQ(UnitRecordFinder::FindAll(table.db, few), table.Searched(few));

    ASSERT_TRUE(table.db.ClearAllData());
    EXPECT_EQ(UnitRecordFinder::FindAll(table.db, FinderKeys()), std::vector<long>(FinderKeys().size(), 0));
}

}  // namespace
