#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "dbf/MemoryStorage.h"

namespace {

// A unit's rows keyed by unit and row number, two values and a note the
// rewrite does not write (so it clears it). The client line keeps the date
// in field 0 and the unit in field 1.
#ifdef DBF_CLIENT_LINE
std::vector<DBASE_FIELD> RewriteFields()
{
    return {CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0), CDbfFieldArray::MakeField("P_MAINCODE", 'C', 4, 0),
            CDbfFieldArray::MakeField("ROW", 'C', 3, 0),    CDbfFieldArray::MakeField("V1", 'B', 8, 0),
            CDbfFieldArray::MakeField("V2", 'B', 8, 0),     CDbfFieldArray::MakeField("NOTE", 'C', 4, 0)};
}
const std::vector<std::string> kRewriteKeys{"P_MAINCODE", "ROW"};
#else
std::vector<DBASE_FIELD> RewriteFields()
{
    return {CDbfFieldArray::MakeField("UNIT", 'C', 4, 0), CDbfFieldArray::MakeField("ROW", 'C', 3, 0),
            CDbfFieldArray::MakeField("V1", 'B', 8, 0), CDbfFieldArray::MakeField("V2", 'B', 8, 0),
            CDbfFieldArray::MakeField("NOTE", 'C', 4, 0)};
}
const std::vector<std::string> kRewriteKeys{"UNIT", "ROW"};
#endif

struct RewriteTable {
    DfMemoryStorage storage;
    MnDatabase db{storage};
    std::vector<int> values;

    RewriteTable()
    {
        auto fields = RewriteFields();
        EXPECT_TRUE(db.Create("db", "R", fields.data(), static_cast<long>(fields.size()), kRewriteKeys, 1));
        values = {db.GetFieldOrderFromName("V1"), db.GetFieldOrderFromName("V2")};
    }

    static std::string Key(int row) { return "U001" + std::string(row < 10 ? "00" : "0") + std::to_string(row); }

    bool Add(int row, const char* date = "")
    {
        if (!db.AddRecord(date, "U001"))
            return false;
        db.SetKeyFields(Key(row));
        db.SetFieldValue(values[0], 1.0);
        db.SetFieldValue(values[1], 2.0);
        return db.Update();
    }

    // The rewrite RewriteLeavesAsIs stands for.
    bool Rewrite(long record, const std::string& key, const double* v, bool& written)
    {
        if (!db.MoveToEdit(record) || !db.BackupRecord())
            return false;
        db.ClearData();
        db.SetKeyFields(key);
        for (std::size_t i = 0; i < values.size(); ++i)
            db.SetFieldValue(values[i], v[i]);
        return db.UpdateIfChanged(written);
    }

    // Changes bytes of the record in place, past what a write fills in.
    void Poke(int row, const char* field, const char* bytes)
    {
        ASSERT_TRUE(db.Find(Key(row).c_str()));
        ASSERT_TRUE(db.Edit());
        DBASE_FIELD info;
        ASSERT_TRUE(db.GetFieldInfo(db.GetFieldOrderFromName(field), info));
        std::memcpy(db.GetRecordBuffer() + info.displacement, bytes, std::strlen(bytes));
        ASSERT_TRUE(db.Update());
    }
};

// Each answer of the client line is checked against the rewrite itself: a
// record told to stay as it is is one the rewrite does not write.
TEST(DatabaseRewrite, ARecordIsToldToStayOnlyWhenTheRewriteWouldLeaveIt)
{
    RewriteTable table;
    for (int row = 1; row <= 7; ++row)
        ASSERT_TRUE(table.Add(row, row == 6 ? "20240131" : ""));
    table.Poke(4, "NOTE", "junk");
    table.Poke(5, "ROW", "0X5");
    const double same[] = {1.0, 2.0};
    const double other[] = {1.0, 3.0};
    MnDatabase::RewritePattern pattern;
    std::vector<unsigned char> scratch;
    // No pattern yet: nothing is told.
    EXPECT_FALSE(table.db.RewriteLeavesAsIs(2, RewriteTable::Key(2), same, pattern, scratch));
    bool written = true;
    ASSERT_TRUE(table.Rewrite(1, RewriteTable::Key(1), same, written));
    ASSERT_FALSE(written);
    table.db.KeepRewritePattern(RewriteTable::Key(1), table.values, pattern);

    struct Case {
        const char* name;
        long record;
        std::string key;
        const double* values;
        bool stays;
        bool written;
    };
    const Case cases[] = {
        {"the same rewrite", 2, RewriteTable::Key(2), same, true, false},
        {"another value", 3, RewriteTable::Key(3), other, false, true},
        {"a field the rewrite clears", 4, RewriteTable::Key(4), same, false, true},
        {"damaged key bytes", 5, RewriteTable::Key(5), same, false, true},
        // The rewrite keeps a record's own date, but the pattern's differs:
        // not told, which is never wrong.
        {"another date", 6, RewriteTable::Key(6), same, false, false},
        {"the key of another row", 7, RewriteTable::Key(8), same, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool stays = table.db.RewriteLeavesAsIs(c.record, c.key, c.values, pattern, scratch);
        ASSERT_TRUE(table.Rewrite(c.record, c.key, c.values, written));
#ifdef DBF_CLIENT_LINE
        EXPECT_EQ(stays, c.stays);
        EXPECT_EQ(written, c.written);
#else
        // The asset line's keys are not told; its records hold no date.
        EXPECT_FALSE(stays);
#endif
    }
    // What cannot be told: a record that is not there, a key of another
    // length or not of ASCII bytes, a written field that is a key field.
    EXPECT_FALSE(table.db.RewriteLeavesAsIs(99, RewriteTable::Key(2), same, pattern, scratch));
    EXPECT_FALSE(table.db.RewriteLeavesAsIs(2, RewriteTable::Key(2) + "1", same, pattern, scratch));
    EXPECT_FALSE(table.db.RewriteLeavesAsIs(2, "U0\xC3\xA9" "002", same, pattern, scratch));
    MnDatabase::RewritePattern withKey;
    ASSERT_TRUE(table.db.MoveToEdit(2));
    table.db.KeepRewritePattern(RewriteTable::Key(2), {table.values[0], table.db.GetFieldOrderFromName("ROW")},
                                withKey);
    EXPECT_FALSE(withKey.usable);
    EXPECT_FALSE(table.db.RewriteLeavesAsIs(2, RewriteTable::Key(2), same, withKey, scratch));
}

}  // namespace
