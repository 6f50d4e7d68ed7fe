/*
 * Checks MnDatabase, a keyed table kept in numbered .dbf parts with a .fdi and a .tdx file. The
 * tests build for two table layouts, and a few small helpers hide the difference in unit width,
 * field positions and keys. Most tests start from an empty table in memory, add records through a
 * shared helper and read them back by key or by moving. The walk tests take a MoveFirst and
 * MoveNext loop as the reference for the faster walks. The failure tests use a storage whose
 * writes can be made to fail, and the last tests work on real files in a temporary folder.
 */
#include "dbf/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/DbaseFile.h"
#include "dbf/DbfFieldArray.h"
#include "dbf/MemoryStorage.h"
#include "KeyedTestSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace {

using Keys = std::vector<std::string>;

// Both builds use a unit field, a row field and a value. The client line
// keeps the date in field 0 and the unit in field 1; the asset line keys a
// unit C(6) and a row C(3).
#ifdef DBF_CLIENT_LINE
constexpr int kUnitWidth = 4;
// The key is P_MAINCODE and ROW, 4 + 3 = 7 bytes, and starts at field 1 because the date stands
// before it.
std::vector<DBASE_FIELD> TableFields()
{
    return {CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0), CDbfFieldArray::MakeField("P_MAINCODE", 'C', 4, 0),
            CDbfFieldArray::MakeField("ROW", 'C', 3, 0), CDbfFieldArray::MakeField("VAL", 'B', 8, 0)};
}
// An index into TableFields of the same branch, so a field put in before VAL has to move it.
constexpr int kValueField = 3;
// Client keys are cut by field widths, so units fill their field: U1 is U001.
std::string U(const std::string& unit) { return unit.size() >= 4 ? unit : "U" + std::string(4 - unit.size(), '0') + unit.substr(1); }
#else
constexpr int kUnitWidth = 6;
// This layout has no date field, so the key starts at field 0 and takes 6 + 3 = 9 bytes.
std::vector<DBASE_FIELD> TableFields()
{
    return {CDbfFieldArray::MakeField("UNIT", 'C', 6, 0), CDbfFieldArray::MakeField("ROW", 'C', 3, 0),
            CDbfFieldArray::MakeField("VAL", 'B', 8, 0)};
}
constexpr int kValueField = 2;
// Short units stay as they are here, since the table fills them itself;
// AssetKeysFillTheUnitWithOnes shows how.
std::string U(const std::string& unit) { return unit; }
#endif
// The row is joined on unpadded. KeyOf("U1", "002") gives "U001002" in the client line and "U1002"
// in the asset line.
std::string KeyOf(const std::string& unit, const std::string& row) { return U(unit) + row; }
// The unit width tells the two layouts apart without another #ifdef; the tests below use the same
// check to pick field positions.
const std::vector<std::string> kKeyNames{kUnitWidth == 4 ? "P_MAINCODE" : "UNIT", "ROW"};

// Gives each test its own storage with an empty table T1 in it, so record numbers start at 1 and
// nothing carries over between tests.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { Create(db); }

    void Create(MnDatabase& table, const char* name = "T1")
    {
        auto fields = TableFields();
        // A failed ASSERT leaves only this function. Called from SetUp it also keeps the test body
        // from running; called from a test body, as for a copy target, the test goes on.
        ASSERT_TRUE(table.Create("db", name, fields.data(), static_cast<long>(fields.size()), kKeyNames, 1))
            << table.GetLastError();
    }

    // AddRecord opens a new record, the key and the value are put into it, and Update stores it.
    // False can come from either end; a duplicate key is one cause. The date matters only where
    // the layout has a field for it.
    bool Add(MnDatabase& table, const std::string& unit, const std::string& row, double value)
    {
        if (!table.AddRecord("20240131", U(unit)))
            return false;
        table.SetKeyFields(KeyOf(unit, row));
        table.SetFieldValue(kValueField, value);
        return table.Update();
    }
    bool Add(const std::string& unit, const std::string& row, double value = 0) { return Add(db, unit, row, value); }

    double Value()
    {
        // Starts at -1 so that a read which never sets the variable cannot pass for the 0.0 of an
        // empty field.
        double value = -1;
        db.GetFieldValue(kValueField, value);
        return value;
    }

    // Walks the whole table and leaves it past the last record, so a caller has to find or move
    // again before it reads fields.
    int LiveRecords(MnDatabase& table)
    {
        int n = 0;
        for (bool live = table.MoveFirst(); live; live = table.MoveNext())
            ++n;
        return n;
    }

    // Collects the keys that FindFirst and FindNext give for a search text. The level exists only
    // in the asset line: 1 matches a whole unit, 0 matches a beginning of the key.
    Keys Found(const std::string& text, int level)
    {
        Keys keys;
        std::string key;
#ifdef DBF_CLIENT_LINE
        (void)level;
        for (bool ok = db.FindFirst(text.c_str(), key); ok; ok = db.FindNext(key))
#else
        for (bool ok = db.FindFirst(text.c_str(), key, level); ok; ok = db.FindNext(key))
#endif
            keys.push_back(key);
        return keys;
    }

    // Declared before db, which is built on it; members are destroyed in reverse order, so the
    // table goes first and can still reach its storage.
    DfMemoryStorage storage;
    MnDatabase db{storage};
};

TEST_F(DatabaseTest, RecordsAreFoundByKeyAfterReopening)
{
    ASSERT_TRUE(Add("U1", "001", 1.5));
    ASSERT_TRUE(Add("U1", "002", 2.5));
    ASSERT_TRUE(Add("U2", "001", 3.5));
    EXPECT_EQ(db.GetUnitCount(), 3);
    ASSERT_TRUE(db.Close());
    // A closed table has no current record, which reads as -1 turned into the unsigned type, not
    // as 0.
    EXPECT_EQ(db.GetCurRecordNum(), static_cast<unsigned long>(-1));
    EXPECT_TRUE(storage.HasFile("db/T1_0.dbf"));
    EXPECT_TRUE(storage.HasFile("db/T1.fdi"));
    EXPECT_TRUE(storage.HasFile("db/T1.tdx"));

    ASSERT_TRUE(db.Open("db", "T1", nullptr));
    EXPECT_EQ(db.GetUnitCount(), 3);
    ASSERT_TRUE(db.Find(KeyOf("U1", "002").c_str()));
    // Records are numbered from 1 in the order they were added, and U1/002 was the second.
    EXPECT_EQ(db.GetCurRecordNum(), 2u);
    EXPECT_EQ(Value(), 2.5);
    EXPECT_EQ(db.Unit(), U("U1"));
    EXPECT_EQ(db.FindRec(KeyOf("U2", "001").c_str()), 3);
    EXPECT_EQ(db.GetCurRecordNum(), 2u);  // FindRec does not move
    EXPECT_FALSE(db.Find(KeyOf("U3", "001").c_str()));
    // ROW is field 1 in the asset line; in the client line the comparison adds 1 for the date in
    // front, giving 2.
    EXPECT_EQ(db.GetFieldOrderFromName("ROW"), 1 + (kUnitWidth == 4));
    // Field names are matched with their case.
    EXPECT_EQ(db.GetFieldOrderFromName("row"), -1);

    // Editing in place.
    ASSERT_TRUE(db.Edit());
    db.SetFieldValue(kValueField, 9.0);
    ASSERT_TRUE(db.Update());
    // Leaves the edited record first, so that the Find has to come back to it from another one
    // before 9.0 is read.
    ASSERT_TRUE(db.Move(1));
    ASSERT_TRUE(db.Find(KeyOf("U1", "002").c_str()));
    EXPECT_EQ(Value(), 9.0);

    // Past the last record every field reads empty.
    ASSERT_TRUE(db.MoveLast());
    EXPECT_FALSE(db.MoveNext());
    EXPECT_TRUE(db.IsEOF());
    // Value starts from -1, so 0.0 shows that the field was read and came out empty.
    EXPECT_EQ(Value(), 0.0);
}

TEST_F(DatabaseTest, DuplicateKeyAddsNoLiveRecord)
{
    ASSERT_TRUE(Add("U1", "001", 1));
    ASSERT_TRUE(Add("U1", "002", 2));
    EXPECT_FALSE(Add("U1", "001", 3));
    EXPECT_EQ(LiveRecords(db), 2);
    // GetUnitCount follows the keys of the index, not the live records;
    // ClearRecordsEndsWhenItCanDeleteNothingMore ends with 0 keys and 1 live record. Here both are
    // 2, so the refused add left neither a key nor a record.
    EXPECT_EQ(db.GetUnitCount(), 2);
    // The record before is current after the refusal.
    EXPECT_FALSE(Add("U1", "001", 3));
    EXPECT_EQ(db.GetCurRecordNum(), 2u);
}

TEST_F(DatabaseTest, CreateChecksKeysBeforeWritingAnything)
{
    MnDatabase table(storage);
    auto fields = TableFields();
    // Wide fields to go past the key limits: six of 40 bytes and one of 1 byte make 6 * 40 + 1 =
    // 241.
    std::vector<DBASE_FIELD> wide(7, CDbfFieldArray::MakeField("W", 'C', 40, 0));
    // MakeField gave all seven the same name, so each gets its own, W0 to W6, for the key lists to
    // refer to. The remainder holds the number to one digit, which bounds the length of the name.
    for (int i = 0; i < 7; ++i)
        std::snprintf(wide[i].name, sizeof wide[i].name, "W%u", static_cast<unsigned>(i) % 10u);
    struct Case {
        const char* what;
        std::vector<DBASE_FIELD> fields;
        std::vector<std::string> keys;
    } cases[] = {
        {"unknown key name", fields, {"NOPE"}},
        {"name in another case", fields, {"row"}},
        {"no key field", fields, {}},
        {"241 bytes", {wide[0], wide[1], wide[2], wide[3], wide[4], wide[5],
                       CDbfFieldArray::MakeField("X", 'C', 1, 0)}, {"W0", "W1", "W2", "W3", "W4", "W5", "X"}},
        {"seven key fields", wide, {"W0", "W1", "W2", "W3", "W4", "W5", "W6"}},
    };
    for (const Case& c : cases) {
        // The same table object is used for each case, so a refused Create must also leave it
        // closed and ready for the next try.
        EXPECT_FALSE(table.Create("db", "T9", c.fields.data(), static_cast<long>(c.fields.size()), c.keys, 1))
            << c.what;
        EXPECT_FALSE(table.IsOpen()) << c.what;
        EXPECT_FALSE(storage.HasFile("db/T9_0.dbf")) << c.what;
        EXPECT_FALSE(storage.HasFile("db/T9.fdi")) << c.what;
    }
    // Repeats the first case to check its message, which says that the index field was not found.
    EXPECT_FALSE(table.Create("db", "T9", fields.data(), static_cast<long>(fields.size()), {"NOPE"}, 1));
    EXPECT_EQ(table.GetLastError(), "索引字段未找到!");
    // Fields and keys are good here, so the refusal comes from the name, which would put the files
    // outside the given folder.
    EXPECT_FALSE(table.Create("db", "../T9", fields.data(), static_cast<long>(fields.size()), kKeyNames, 1));
}

TEST_F(DatabaseTest, DeleteAndDeleteAll)
{
    for (const char* unit : {"U1", "U2", "U3"})
        for (const char* row : {"001", "002"})
            ASSERT_TRUE(Add(unit, row));
    ASSERT_TRUE(db.Delete(KeyOf("U1", "002")));
    // The key went with the first delete, so there is nothing left to delete the second time.
    EXPECT_FALSE(db.Delete(KeyOf("U1", "002")));
    // 0 means not found, which is unambiguous because record numbers start at 1.
    EXPECT_EQ(db.FindRec(KeyOf("U1", "002").c_str()), 0);
    ASSERT_TRUE(db.DeleteAll(U("U2")));
    EXPECT_FALSE(db.DeleteAll(U("U9")));
    // Six records less U1/002 and the two of U2 leave U1/001, U3/001 and U3/002.
    EXPECT_EQ(LiveRecords(db), 3);
    EXPECT_EQ(db.GetUnitCount(), 3);
    db.ClearRecords(1);
    EXPECT_EQ(db.GetUnitCount(), 0);
    EXPECT_EQ(LiveRecords(db), 0);
}

// The keys-only walk over more records than one read window holds, with
// deleted ones among them: the keys, their order and where the table is left
// are those of a MoveFirst and MoveNext walk.
TEST_F(DatabaseTest, ForEachKeyListsWhatAMoveNextWalkLands)
{
    for (int unit = 0; unit < 1000; ++unit)
        for (const char* row : {"001", "002", "003", "004", "005"})
            ASSERT_TRUE(Add("U" + std::to_string(unit), row));
    // Takes one record from every seventh unit, 0 to 994, which is 143 units. Odd units lose their
    // first row and even ones their last: U7 loses 001 and U14 loses 005, so the gaps fall at both
    // ends of a unit.
    for (int unit = 0; unit < 1000; unit += 7)
        ASSERT_TRUE(db.Delete(KeyOf("U" + std::to_string(unit), unit % 2 ? "001" : "005")));
    Keys walked;
    for (bool live = db.MoveFirst(); live && !db.IsEOF(); live = db.MoveNext())
        walked.push_back(db.Key());
    // Kept now, because ForEachKey moves the table and has to leave it at this same record number.
    const unsigned long walkEnd = db.GetCurRecordNum();
    Keys listed;
    EXPECT_TRUE(db.ForEachKey([&](const std::string& key) { listed.push_back(key); }));
    EXPECT_EQ(listed, walked);
    // 1000 units of 5 rows less the 143 deleted give 4857; a count of its own, so that two walks
    // that are short in the same way do not pass.
    EXPECT_EQ(listed.size(), 5000u - 143u);
    EXPECT_EQ(db.GetCurRecordNum(), walkEnd);
    EXPECT_TRUE(db.IsEOF());
    EXPECT_EQ(db.Key(), "");
    EXPECT_EQ(Value(), 0.0);
    // The table reads and writes as before.
    ASSERT_TRUE(Add("U7", "001", 7.5));
    ASSERT_TRUE(db.Find(KeyOf("U1", "002").c_str()));
    ASSERT_TRUE(db.Find(KeyOf("U7", "001").c_str()));
    EXPECT_EQ(Value(), 7.5);
    // Never opened: the walk has to return false without calling its visitor.
    MnDatabase closed;
    EXPECT_FALSE(closed.ForEachKey([](const std::string&) { ADD_FAILURE(); }));
}

// The index keys in order as FindRecFirst("") and FindRecNext give them
// (there converted to UTF-8), with their records, after deletes and a key
// moved to another record; a walk that its visitor stops, and one between
// two steps of FindRecNext, which goes on where it was.
TEST_F(DatabaseTest, ForEachIndexKeyListsWhatFindRecNextFinds)
{
    for (int unit = 0; unit < 400; ++unit)
        for (const char* row : {"001", "002", "003"})
            ASSERT_TRUE(Add("U" + std::to_string(unit), row));
    // The two characters take 3 bytes each in UTF-8 and 2 each in GBK. The text is 6 bytes here,
    // so U leaves it alone, and its 4 GBK bytes fit the unit field of both layouts.
    ASSERT_TRUE(Add("单位", "001"));
    for (int unit = 0; unit < 400; unit += 9)
        ASSERT_TRUE(db.Delete(KeyOf("U" + std::to_string(unit), "002")));
    // U5/001 was added as record 5 * 3 + 1 = 16 and now points at 7, the record of U2/001. Two
    // keys then give the same number, so a walk has to report what the index holds for each key.
    ASSERT_TRUE(db.ModifyRecordNumOfKey(KeyOf("U5", "001"), 7));
    std::vector<std::pair<std::string, int>> found;
    std::string key;
    // Record number 0 ends the search, as no record has it.
    for (int record = db.FindRecFirst("", key); record; record = db.FindRecNext(key))
        found.emplace_back(key, record);
    std::vector<std::pair<std::string, int>> listed;
    // The visitor gets the key as raw GBK bytes, while FindRecNext gives UTF-8, so the bytes are
    // converted before the lists are compared.
    EXPECT_TRUE(db.ForEachIndexKey([&](std::string_view bytes, int record) {
        listed.emplace_back(Text::GbkToUtf8(bytes), record);
        return true;
    }));
    EXPECT_EQ(listed, found);
    // 400 units of 3 rows, less the 45 units from 0 to 396 in steps of 9 that lost row 002, plus
    // the Chinese one: 1156.
    EXPECT_EQ(listed.size(), 1200u - 45u + 1u);

    int visits = 0;
    // The visitor goes on by returning true. The tenth call compares 10 < 10 and returns false, so
    // there are ten visits; a walk stopped this way still counts as a success.
    EXPECT_TRUE(db.ForEachIndexKey([&](std::string_view, int) { return ++visits < 10; }));
    EXPECT_EQ(visits, 10);
    ASSERT_EQ(db.FindRecFirst("", key), found[0].second);
    // A full walk between two search steps: it needs a position of its own, or FindRecNext below
    // would not give the second key.
    EXPECT_TRUE(db.ForEachIndexKey([](std::string_view, int) { return true; }));
    EXPECT_EQ(db.FindRecNext(key), found[1].second);
    EXPECT_EQ(key, found[1].first);

    MnDatabase closed;
    EXPECT_FALSE(closed.ForEachIndexKey([](std::string_view, int) {
        ADD_FAILURE();
        return true;
    }));
}

// The walk's own gathering of the key bytes and its way around the converter
// for ASCII keys, against the keys MoveNext lands on: Chinese and broken GBK
// bytes, trailing white space that the typed read trims, and the control
// bytes next to it that it keeps.
TEST_F(DatabaseTest, ForEachKeyReadsEveryKindOfKeyAsAMoveNextWalkDoes)
{
    struct Case {
        const char* unit;
        const char* row;
    } cases[] = {
        {"U1", "001"},     {"甲乙", "002"}, {"U2", "乙"},    {"\x81", "003"},  // a lead byte alone
        {"U3", "7\t\x0B"}, {"U4", "7\r\n"}, {"U5", "7\x08"}, {"U6", "7\x0E"},
        {"U7", "\x7F"},    {"U8", " 9"},    {"U9", "\x1F"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(Add(c.unit, c.row)) << c.unit << "/" << c.row;
    Keys walked;
    for (bool live = db.MoveFirst(); live && !db.IsEOF(); live = db.MoveNext())
        walked.push_back(db.Key());
    Keys listed;
    EXPECT_TRUE(db.ForEachKey([&](const std::string& key) { listed.push_back(key); }));
    EXPECT_EQ(listed, walked);
    // Eleven keys go in and eleven must come out, so an odd key that both walks left out would
    // show.
    EXPECT_EQ(listed.size(), std::size(cases));
}

// The unit (in the client line also the date) of each record a move lands
// on, as the typed read gives its field: ASCII texts with trailing white
// space and control bytes, Chinese and broken GBK ones, one after another
// and twice in a row.
TEST_F(DatabaseTest, UnitAndDateReadAsTheirFieldsAfterEveryMove)
{
    const char* units[] = {"U1", "甲乙", "甲乙", "U2", "\x81", "U3\t", "U4\x0B", "甲乙", "U5\x7F", "U1"};
    int row = 0;
    for (const char* unit : units) {
        // Units repeat in the list, so the row number is what keeps the keys apart; it is filled
        // to three digits, 10 becoming "010".
        const std::string number = std::to_string(++row);
        ASSERT_TRUE(Add(unit, std::string(3 - number.size(), '0') + number)) << unit;
    }
#ifdef DBF_CLIENT_LINE
    constexpr int kUnitField = 1;
#else
    constexpr int kUnitField = 0;
#endif
    // Reads the field by its type and compares it with what Unit gives for the same record; the
    // client line does the same for the date.
    auto check = [&] {
        std::string text;
        db.GetFieldValue(kUnitField, text);
        EXPECT_EQ(db.Unit(), text) << db.GetCurRecordNum();
#ifdef DBF_CLIENT_LINE
        db.GetFieldValue(0, text);
        EXPECT_EQ(db.Date(), text) << db.GetCurRecordNum();
#endif
    };
    int moves = 0;
    for (bool live = db.MoveFirst(); live && !db.IsEOF(); live = db.MoveNext(), ++moves)
        check();
    // Without this count the test would pass if the walk ended early and check never ran for the
    // later records.
    EXPECT_EQ(moves, static_cast<int>(std::size(units)));
    // Records 3, 2 and 8 hold the same Chinese unit and 4 holds another, so a text wrongly kept
    // from the record before would show up at 4. The order also goes backwards, which the walk
    // above does not.
    for (long record : {3L, 2L, 8L, 4L, 5L, 10L}) {
        ASSERT_TRUE(db.Move(record));
        check();
    }
}

// What a reader of some units' records meets: the units it is asked
// about, the records it visits (number, value) and where the table is left.
struct UnitWalk {
    Keys units;
    std::vector<std::pair<unsigned long, double>> visits;
    unsigned long end = 0;
    std::string key;
    std::string unit;
    double value = -1;
    bool eof = false;
    // Compares every member, so one EXPECT_EQ covers the units asked about, the order of the
    // visits and the state the table is left in.
    bool operator==(const UnitWalk&) const = default;
};

// Runs the same reader over the table twice, once by moves and once through ForEachRecordOf, and
// compares all that the reader could see.
class UnitWalkTest : public DatabaseTest {
protected:
    using Wanted = std::function<bool(std::string_view)>;

    // Has to run right after a walk, before anything else moves the table, since it records where
    // that walk left it.
    void Leave(UnitWalk& walk)
    {
        walk.end = db.GetCurRecordNum();
        walk.key = db.Key();
        walk.unit = db.Unit();
        db.GetFieldValue(kValueField, walk.value);
        walk.eof = db.IsEOF();
    }
    // Reads through the table itself, so in both walks the visited record must be the current one,
    // with its fields readable, at the time of the call.
    void Visit(UnitWalk& walk)
    {
        double value = -1;
        db.GetFieldValue(kValueField, value);
        walk.visits.emplace_back(db.GetCurRecordNum(), value);
    }
    // The walk of moves, the reference.
    UnitWalk ByMoves(const Wanted& wanted)
    {
        UnitWalk walk;
        for (bool on = db.MoveFirst(); on && !db.IsEOF(); on = db.MoveNext()) {
            walk.units.push_back(db.Unit());
            if (wanted(db.Unit()))
                Visit(walk);
        }
        Leave(walk);
        return walk;
    }
    UnitWalk ByRecords(const Wanted& wanted)
    {
        UnitWalk walk;
        // True is expected even where a record cannot be read: such a walk ends early but does not
        // count as failed.
        EXPECT_TRUE(db.ForEachRecordOf(
            [&](std::string_view unit) {
                // The unit comes as a view, so a copy is stored; the walk may move on under it.
                walk.units.emplace_back(unit);
                return wanted(unit);
            },
            [&] { Visit(walk); }));
        Leave(walk);
        return walk;
    }
    // Both walks from the same record, one that neither ends on; the number
    // of records visited.
    std::size_t ExpectSameWalks(const std::string& from, const Wanted& wanted)
    {
        // Each walk starts from the same known record, so the state Leave finds is the work of
        // that walk and not left from the one before.
        EXPECT_TRUE(db.Find(from.c_str()));
        const UnitWalk moves = ByMoves(wanted);
        EXPECT_TRUE(db.Find(from.c_str()));
        const UnitWalk records = ByRecords(wanted);
        EXPECT_EQ(records, moves);
        return records.visits.size();
    }
};

// Over more records than one read window holds, deleted ones among them and
// a unit of Chinese text: the units asked about, the records visited with
// their values, and where the table is left are those of the walk of moves.
TEST_F(UnitWalkTest, VisitsWhatAMoveNextWalkVisits)
{
    // The unit number is also the value, so a visit that read another unit's record shows in the
    // comparison.
    for (int unit = 0; unit < 999; ++unit)
        for (const char* row : {"001", "002", "003"})
            ASSERT_TRUE(Add("U" + std::to_string(unit), row, unit));
    ASSERT_TRUE(Add("甲乙", "001", 5.5));
    // 143 units lose their middle row, which leaves a gap inside a unit while its other two rows
    // still have to be visited.
    for (int unit = 0; unit < 999; unit += 7)
        ASSERT_TRUE(db.Delete(KeyOf("U" + std::to_string(unit), "002")));
    const std::string chinese = U("甲乙");
    // Wants the Chinese unit and those ending in 0, 3, 6 or 9. That is 399 units with 1197 rows,
    // less 57 deleted ones, plus 1: 1141 visits, well above the bound. The bound guards against
    // two walks that agree only because they visit little.
    EXPECT_GT(ExpectSameWalks(KeyOf("U5", "003"),
                              [&](std::string_view unit) { return unit == chinese || (unit.back() - '0') % 3 == 0; }),
              900u);
    // With no unit wanted, nothing is visited, but the units asked about and the final position
    // still have to agree.
    EXPECT_EQ(ExpectSameWalks(KeyOf("U5", "003"), [](std::string_view) { return false; }), 0u);
    // The table reads and writes as before.
    ASSERT_TRUE(Add("U7", "004", 7.5));
    ASSERT_TRUE(db.Find(KeyOf("U7", "004").c_str()));
    EXPECT_EQ(Value(), 7.5);
    MnDatabase closed;
    EXPECT_FALSE(closed.ForEachRecordOf([](std::string_view) { return true; }, [] { ADD_FAILURE(); }));
}

// A record that the second part no longer holds (its file cut short) ends
// the walk there, leaving the table as the walk of moves does: the last
// record read before it gives the key, unit and values, whether the reader
// took it or not.
TEST_F(UnitWalkTest, ARecordThatCannotBeReadEndsTheWalkAsMovesEndIt)
{
    std::vector<DBASE_FIELD> fields = TableFields();
    // The extra fields make the record too wide for one part, so T2_1.dbf exists and can be cut
    // while T2_0.dbf stays whole.
    for (int i = 0; i < 250; ++i)
        fields.push_back(CDbfFieldArray::MakeField(("X" + std::to_string(i)).c_str(), 'C', 2, 0));
    ASSERT_TRUE(db.Close());
    ASSERT_TRUE(db.Create("db", "T2", fields.data(), static_cast<long>(fields.size()), kKeyNames, 1));
    for (int unit = 1; unit <= 5; ++unit)
        ASSERT_TRUE(Add("U" + std::to_string(unit), "001", unit));
    ASSERT_TRUE(db.Close());
    // Records 4 and 5 are cut off the second part, its count with them.
    std::string part = storage.GetFile("db/T2_1.dbf");
    // In a dBASE header bytes 8 and 9 hold the header length and 10 and 11 the record length, low
    // byte first. The casts stop a byte of 0x80 or more from being extended with its sign.
    const auto header = static_cast<unsigned char>(part[8]) | static_cast<unsigned char>(part[9]) << 8;
    const auto length = static_cast<unsigned char>(part[10]) | static_cast<unsigned char>(part[11]) << 8;
    ASSERT_GE(part.size(), static_cast<std::size_t>(header + 5 * length));
    // Keeps the header and the first three records only.
    part.resize(static_cast<std::size_t>(header + 3 * length));
    // The record count starts at byte 4, low byte first. The table had five records, so the three
    // higher bytes are already 0 and this one byte sets the count to 3.
    part[4] = 3;
    storage.SetFile("db/T2_1.dbf", part);
    ASSERT_TRUE(db.Open("db", "T2", nullptr));
    const std::string third = U("U3");
    const std::vector<std::pair<const char*, Wanted>> cases{
        {"all", [](std::string_view) { return true; }},
        {"not the last one read", [&](std::string_view unit) { return unit != third; }},
        {"none", [](std::string_view) { return false; }},
    };
    for (const auto& [name, wanted] : cases) {
        SCOPED_TRACE(name);
        // Starts at record 2, so neither walk can seem right by staying where it began.
        ExpectSameWalks(KeyOf("U2", "001"), wanted);
    }
    UnitWalk walk = ByRecords([](std::string_view) { return true; });
    EXPECT_EQ(walk.units.size(), 3u);
    // The number is that of the record that could not be read, while the key below is still that
    // of record 3, the last one read.
    EXPECT_EQ(walk.end, 4u);
    EXPECT_EQ(walk.key, KeyOf("U3", "001"));
    EXPECT_FALSE(walk.eof);
}

TEST_F(DatabaseTest, ClearRecordsEndsWhenItCanDeleteNothingMore)
{
    ASSERT_TRUE(Add("U1", "001"));
    ASSERT_TRUE(Add("U2", "001"));
    ASSERT_TRUE(Add("U3", "001"));
    // A key that points at a record gone from the files.
    ASSERT_TRUE(db.ModifyRecordNumOfKey(KeyOf("U2", "001"), 99));
    // Must come to an end although U2's key leads to record 99, which cannot be deleted; a loop
    // that waits for each delete to succeed would never finish.
    db.ClearRecords(0);
    EXPECT_EQ(db.GetUnitCount(), 0);
    EXPECT_EQ(LiveRecords(db), 1);  // U2's record lost its key before
}

TEST_F(DatabaseTest, ModifyRecordNumOfKeyKeepsTheKeyWhenRefused)
{
    ASSERT_TRUE(Add("U1", "001"));
    // 16777216 is 2 to the power of 24, one more than the 24 bits of the index can hold. The
    // refusal must come before the old entry is lost, so the key still gives 1.
    EXPECT_FALSE(db.ModifyRecordNumOfKey(KeyOf("U1", "001"), 16777216));
    EXPECT_EQ(db.FindRec(KeyOf("U1", "001").c_str()), 1);
    EXPECT_FALSE(db.ModifyRecordNumOfKey(KeyOf("U9", "001"), 5));
    // The table has one record, yet 5 is accepted: the number is checked against the range of the
    // index and not against the files.
    EXPECT_TRUE(db.ModifyRecordNumOfKey(KeyOf("U1", "001"), 5));
    EXPECT_EQ(db.FindRec(KeyOf("U1", "001").c_str()), 5);
}

TEST_F(DatabaseTest, ModifyKeyChangesIndexAndFields)
{
    ASSERT_TRUE(Add("U1", "001", 4));
    ASSERT_TRUE(Add("U2", "001", 5));
    // A key changed to itself succeeds. The next two are refused, one because the new key is taken
    // and one because the old key does not exist.
    EXPECT_TRUE(db.ModifyKey(KeyOf("U1", "001"), KeyOf("U1", "001"), 0));
    EXPECT_FALSE(db.ModifyKey(KeyOf("U1", "001"), KeyOf("U2", "001"), 0));
    EXPECT_FALSE(db.ModifyKey(KeyOf("U7", "001"), KeyOf("U8", "001"), 0));
    // With 1 as the last argument only the index changes, so the record is found under 007 while
    // its row field still reads 001.
    ASSERT_TRUE(db.ModifyKey(KeyOf("U1", "001"), KeyOf("U3", "007"), 1));  // index only
    ASSERT_TRUE(db.Find(KeyOf("U3", "007").c_str()));
    std::string row;
    db.GetFieldValue(kUnitWidth == 4 ? 2 : 1, row);
    EXPECT_EQ(row, "001");
    // The old key is the one in the index, U3/007, not the one the fields still hold. With 0 the
    // fields are written too, which brings both into line again.
    ASSERT_TRUE(db.ModifyKey(KeyOf("U3", "007"), KeyOf("U4", "008"), 0));
    ASSERT_TRUE(db.Find(KeyOf("U4", "008").c_str()));
    db.GetFieldValue(kUnitWidth == 4 ? 2 : 1, row);
    EXPECT_EQ(row, "008");
    EXPECT_EQ(db.Unit(), U("U4"));
    EXPECT_EQ(Value(), 4.0);
}

TEST_F(DatabaseTest, BackupRecordAndCopies)
{
    ASSERT_TRUE(Add("U1", "001", 4));
    // Nothing has been backed up yet, so both the restore and the read of the copy are refused.
    EXPECT_FALSE(db.RestoreRecord());
    double value = 0;
    EXPECT_FALSE(db.BakGetFieldValue(kValueField, value));
    ASSERT_TRUE(db.BackupRecord());
    // Changes the copy alone: the copy reads 8.0 while the record itself still reads 4.0.
    ASSERT_TRUE(db.BakSetFieldValue(kValueField, 8.0));
    ASSERT_TRUE(db.BakGetFieldValue(kValueField, value));
    EXPECT_EQ(value, 8.0);
    EXPECT_EQ(Value(), 4.0);
    // The restore needs no Update after it; the Find that follows reads 8.0 from the record.
    ASSERT_TRUE(db.RestoreRecord());
    ASSERT_TRUE(db.Find(KeyOf("U1", "001").c_str()));
    EXPECT_EQ(Value(), 8.0);
    // Three bytes cannot be a whole record, as the value field alone takes eight.
    EXPECT_FALSE(db.ImportBackupRecord(std::vector<unsigned char>(3, ' ')));

    MnDatabase target(storage);
    Create(target, "T2");
    ASSERT_TRUE(db.CopyRecord(KeyOf("U1", "001"), &target, 0));
    // The first copy put the key into the target, so the second is a duplicate there and adds
    // nothing.
    EXPECT_FALSE(db.CopyRecord(KeyOf("U1", "001"), &target, 0));
    EXPECT_EQ(LiveRecords(target), 1);
    ASSERT_TRUE(target.Find(KeyOf("U1", "001").c_str()));
    double copied = 0;
    target.GetFieldValue(kValueField, copied);
    EXPECT_EQ(copied, 8.0);
    EXPECT_FALSE(db.CopyRecord(KeyOf("U1", "001"), nullptr, 0));
}

TEST_F(DatabaseTest, WriteFailuresArePassedOn)
{
    KeyedTest::FailingStorage failing;
    MnDatabase table(failing);
    auto fields = TableFields();
    ASSERT_TRUE(table.Create("db", "T1", fields.data(), static_cast<long>(fields.size()), kKeyNames, 1));
    ASSERT_TRUE(Add(table, "U1", "001", 1));
    ASSERT_TRUE(table.Edit());
    // Set only now, because creating the table and adding the first record need working writes.
    failing.FailWritesTo("db/T1_0.dbf");
    table.SetFieldValue(kValueField, 2.0);
    EXPECT_FALSE(table.Update());
    EXPECT_FALSE(Add(table, "U2", "001", 1));
    // The failed changes were dropped, not kept for a later write-back.
    EXPECT_TRUE(table.Flush());
    failing.FailWritesTo("db/T1.tdx");
    EXPECT_FALSE(table.FlushIndex());
    // Flush takes in the index as well, so a failing .tdx makes it fail although the data part has
    // nothing left to write.
    EXPECT_FALSE(table.Flush());
    failing.FailWritesTo("");
    EXPECT_EQ(table.GetUnitCount(), 1);
    EXPECT_TRUE(table.Close());
    // Reopened to read what reached the files: the first value, 1.0, and no trace of U2.
    ASSERT_TRUE(table.Open("db", "T1", nullptr));
    ASSERT_TRUE(table.Find(KeyOf("U1", "001").c_str()));
    double value = 0;
    table.GetFieldValue(kValueField, value);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(table.FindRec(KeyOf("U2", "001").c_str()), 0);
}

// A record that comes out as it was read is not written: with every write
// failing, the unchanged update still succeeds and the changed one fails.
TEST_F(DatabaseTest, UpdateIfChangedWritesOnlyAChangedRecord)
{
    KeyedTest::FailingStorage failing;
    MnDatabase table(failing);
    auto fields = TableFields();
    ASSERT_TRUE(table.Create("db", "T1", fields.data(), static_cast<long>(fields.size()), kKeyNames, 1));
    ASSERT_TRUE(Add(table, "U1", "001", 1));
    failing.FailWritesTo("db/T1_0.dbf");
    // Starts as true, so the false expected below has to be set by the call.
    bool written = true;
    ASSERT_TRUE(table.Edit());
    ASSERT_TRUE(table.BackupRecord());
    // ClearData empties the record, so key and value are both set again. They come out equal to
    // the backup taken just before, which is why no write is needed and the failing part does no
    // harm.
    table.ClearData();
    table.SetKeyFields(KeyOf("U1", "001"));
    table.SetFieldValue(kValueField, 1.0);
    EXPECT_TRUE(table.UpdateIfChanged(written));
    EXPECT_FALSE(written);
    ASSERT_TRUE(table.Edit());
    ASSERT_TRUE(table.BackupRecord());
    table.SetFieldValue(kValueField, 2.0);
    EXPECT_FALSE(table.UpdateIfChanged(written));
    // The flag tells that the record differed and a write was tried, not that it succeeded; the
    // return value tells that.
    EXPECT_TRUE(written);
}

// One read for a rewrite: the record as stored (an add left unfinished is
// dropped), written back in place.
TEST_F(DatabaseTest, MoveToEditRewritesTheRecordItRead)
{
    ASSERT_TRUE(Add("U1", "001", 1.5));
    ASSERT_TRUE(Add("U1", "002", 2.5));
    // Begins a third record and never finishes it, so the table holds a pending add with the value
    // 7.0.
    ASSERT_TRUE(db.AddRecord("20240131", U("U2")));
    db.SetFieldValue(kValueField, 7.0);
    // Takes the place of a move and an Edit: the fields can be set straight away and Update writes
    // record 1 in place.
    ASSERT_TRUE(db.MoveToEdit(1));
    EXPECT_EQ(Value(), 1.5);
    EXPECT_EQ(db.Unit(), U("U1"));
    db.SetFieldValue(kValueField, 4.0);
    ASSERT_TRUE(db.Update());
    EXPECT_EQ(LiveRecords(db), 2);
    ASSERT_TRUE(db.Find(KeyOf("U1", "001").c_str()));
    EXPECT_EQ(Value(), 4.0);
    EXPECT_FALSE(db.MoveToEdit(0));
    // Only records 1 and 2 exist. 3 is the number the dropped add would have had, so this also
    // shows that it left no record.
    EXPECT_FALSE(db.MoveToEdit(3));
}

// A key change whose record cannot be written leaves the old key in the
// index and in the record, and a write that fails on the second part puts
// the first part back.
TEST_F(DatabaseTest, FailedKeyChangesKeepIndexAndFilesAgreeing)
{
    KeyedTest::FailingStorage failing;
    MnDatabase table(failing);
    std::vector<DBASE_FIELD> fields = TableFields();
    // The names X0 to X249 are all different, and 250 more fields spill the record into a second
    // part. The remainder holds the number to three digits, so the name fits its 11 bytes.
    for (int i = 0; i < 250; ++i) {
        char name[11];
        std::snprintf(name, sizeof name, "X%u", static_cast<unsigned>(i) % 1000u);
        fields.push_back(CDbfFieldArray::MakeField(name, 'C', 2, 0));
    }
    const int last = static_cast<int>(fields.size()) - 1;  // in the second part
    ASSERT_TRUE(table.Create("db", "T1", fields.data(), static_cast<long>(fields.size()), kKeyNames, 1));
    ASSERT_TRUE(Add(table, "U1", "001", 1));
    ASSERT_TRUE(Add(table, "U2", "001", 2));
    // Only the second part fails. The first can still be written, and that is how the two could
    // come apart.
    failing.FailWritesTo("db/T1_1.dbf");
    // With 0 the fields are to change too, so the record must be written and the index may not
    // keep the new key when that fails.
    EXPECT_FALSE(table.ModifyKey(KeyOf("U1", "001"), KeyOf("U3", "001"), 0));
    EXPECT_FALSE(table.ReplaceAll(U("U2"), U("U4")));
    ASSERT_TRUE(table.Edit());
    // One change in each part: the value lies in the first and the last field in the second, so
    // the write of the first has to be undone when the second fails.
    table.SetFieldValue(kValueField, 7.0);
    table.SetFieldValue(last, "zz");
    EXPECT_FALSE(table.Update());
    failing.FailWritesTo("");
    // Closed and opened again so that the checks see the files and not what the table held in
    // memory.
    ASSERT_TRUE(table.Close());

    ASSERT_TRUE(table.Open("db", "T1", nullptr));
    EXPECT_EQ(table.FindRec(KeyOf("U1", "001").c_str()), 1);
    EXPECT_EQ(table.FindRec(KeyOf("U2", "001").c_str()), 2);
    EXPECT_EQ(table.FindRec(KeyOf("U3", "001").c_str()), 0);
    EXPECT_EQ(table.FindRec(KeyOf("U4", "001").c_str()), 0);
    for (const char* unit : {"U1", "U2"}) {
        ASSERT_TRUE(table.Find(KeyOf(unit, "001").c_str()));
        EXPECT_EQ(table.Unit(), U(unit));
        double value = 0;
        table.GetFieldValue(kValueField, value);
        // The second character of the unit tells which value was stored, 1.0 for U1 and 2.0 for
        // U2.
        EXPECT_EQ(value, unit[1] == '1' ? 1.0 : 2.0) << "the first part got its old bytes back";
        std::string text;
        table.GetFieldValue(last, text);
        EXPECT_EQ(text, "");
    }
}

TEST_F(DatabaseTest, DamagedIndexFailsTheOpenAndIsRebuilt)
{
    ASSERT_TRUE(Add("U1", "001", 1));
    ASSERT_TRUE(Add("U2", "001", 2));
    ASSERT_TRUE(db.Close());
    const std::string index = storage.GetFile("db/T1.tdx");
    // Three kinds of damage: the last byte missing, only the first 1024 bytes left, and an empty
    // file. Each is cut from the good copy, so they do not build on one another.
    for (std::string bad : {index.substr(0, index.size() - 1), index.substr(0, 1024), std::string()}) {
        storage.SetFile("db/T1.tdx", bad);
        EXPECT_FALSE(db.Open("db", "T1", nullptr));
        EXPECT_FALSE(db.IsOpen());
    }
    storage.RemoveFile("db/T1.tdx");
    EXPECT_FALSE(db.Open("db", "T1", nullptr));
    // Runs on a table whose Open has just failed, and takes no name: the folder and table name
    // given to Open are still known. It makes the index anew from the records, and the table is
    // opened afterwards.
    ASSERT_TRUE(db.ReIndex());
    ASSERT_TRUE(db.Open("db", "T1", nullptr));
    EXPECT_EQ(db.GetUnitCount(), 2);
    EXPECT_EQ(db.FindRec(KeyOf("U2", "001").c_str()), 2);
}

TEST_F(DatabaseTest, MissingPartFailsTheOpenAndChangesNothing)
{
    ASSERT_TRUE(Add("U1", "001", 1));
    ASSERT_TRUE(db.Close());
    storage.RemoveFile("db/T1_0.dbf");
    // Taking the count resets it, so the next one covers the failed Open alone.
    storage.TakeWriteCount();
    EXPECT_FALSE(db.Open("db", "T1", nullptr));
    EXPECT_EQ(storage.TakeWriteCount(), 0);
    storage.RemoveFile("db/T1.fdi");
    // A missing part makes Open return false, but a missing .fdi makes it throw, so callers have
    // to be ready for both. The cast discards the result on purpose.
    EXPECT_THROW(static_cast<void>(db.Open("db", "T1", nullptr)), FileException);
}

TEST_F(DatabaseTest, FloatRowsAreRenumberedByReIndex)
{
    MnDatabase table(storage);
    std::vector<DBASE_FIELD> fields = TableFields();
    fields.push_back(CDbfFieldArray::MakeField("P_FIX", 'C', 1, 0));
    fields.push_back(CDbfFieldArray::MakeField("P_FLOAT", 'C', 6, 0));
    // The second key field is P_FLOAT, not ROW, so the row number takes six characters and Add
    // leaves ROW unset.
    ASSERT_TRUE(table.Create("db", "F1", fields.data(), static_cast<long>(fields.size()),
                             {kKeyNames[0], "P_FLOAT"}, 1));
    for (const char* row : {"000005", "000009", "000000"})
        ASSERT_TRUE(Add(table, "U001", row, 1));
    // Rows other than zero are numbered anew from 1 in the index: 000005 becomes 000001 and 000009
    // becomes 000002. The row 000000 keeps its key.
    ASSERT_TRUE(table.ReIndex());
    EXPECT_EQ(table.GetUnitCount(), 3);
    EXPECT_EQ(table.FindRec("U001000001"), 1);
    EXPECT_EQ(table.FindRec("U001000002"), 2);
    EXPECT_EQ(table.FindRec("U001000000"), 3);
    EXPECT_EQ(table.FindRec("U001000005"), 0);
    // The records keep their stored row numbers.
    ASSERT_TRUE(table.Move(1));
    std::string row;
    table.GetFieldValue(table.GetFieldOrderFromName("P_FLOAT"), row);
    EXPECT_EQ(row, "000005");
}

TEST_F(DatabaseTest, ReIndexTellsOfKeysItCannotAdd)
{
    ASSERT_TRUE(Add("U1", "001"));
    ASSERT_TRUE(Add("U2", "001"));
    ASSERT_TRUE(Add("U3", "001"));
    // Two records with one key: only an index change could make them.
    ASSERT_TRUE(db.ModifyKey(KeyOf("U2", "001"), KeyOf("U9", "001"), 1));
    ASSERT_TRUE(db.Find(KeyOf("U9", "001").c_str()));
    // Writes the key of record 1 into the fields of record 2. Update accepts it because a record
    // already stored is written in place without its key going through the index.
    db.SetKeyFields(KeyOf("U1", "001"));
    // Unit gives a reference to the unit the table keeps beside the fields, so it is set along
    // with them.
    db.Unit() = U("U1");
    ASSERT_TRUE(db.Update());
    ASSERT_TRUE(db.Find(KeyOf("U3", "001").c_str()));
    db.SetKeyFields(KeyOf("U1", "001"));
    db.Unit() = U("U1");
    ASSERT_TRUE(db.Update());

    RecordingMessageSink sink;
    // Records 2 and 3 both fail with the key of record 1. The answer No to the first question is
    // what keeps the second failure from asking again.
    sink.Answer(IDNO);
    ASSERT_TRUE(db.ReIndex());
    ASSERT_EQ(sink.Messages().size(), 1u);  // No: not told again
    // The mask leaves the kind of buttons and drops the bits for icon and default button.
    EXPECT_EQ(sink.Messages()[0].type & MB_TYPEMASK, MB_YESNO);
    const std::string& text = sink.Messages()[0].text;
    // rfind from position 0 finds the text only at the very start, so 0 means the message begins
    // with it.
    EXPECT_EQ(text.rfind("文件:db/T1重建索引时，增加关键字", 0), 0u) << text;
    EXPECT_NE(text.find(" 失败. \n下次是否继续提示此信息?"), std::string::npos) << text;
    // Only record 1 got its key into the new index; the two duplicates are still in the file but
    // have none.
    EXPECT_EQ(db.GetUnitCount(), 1);
}

#ifdef DBF_CLIENT_LINE

TEST_F(DatabaseTest, ClientKeysAreThePlainFieldTexts)
{
    // The unit already fills its four characters, so U returns it unchanged and the key can be
    // written out in full below.
    ASSERT_TRUE(Add("U001", "007", 1));
    EXPECT_EQ(db.Key(), "U001007");
    ASSERT_TRUE(db.Find("U001007"));
    EXPECT_EQ(db.Key(), "U001007");
    EXPECT_EQ(db.Date(), "20240131");
    EXPECT_EQ(db.Unit(), "U001");
    std::string text;
    db.GetFieldValue(0, text);
    EXPECT_EQ(text, "20240131");
    db.GetFieldValue(1, text);
    EXPECT_EQ(text, "U001");
}

TEST_F(DatabaseTest, ClientPrefixSearchesAndDeleteAll)
{
    for (const char* unit : {"U001", "U002", "U009", "U100"})
        for (const char* row : {"001", "002", "007"})
            ASSERT_TRUE(Add(unit, row));
    Keys all = Found("U00", 0);
    // U001, U002 and U009 begin with U00 and have three rows each; U100 does not match.
    EXPECT_EQ(all.size(), 9u);
    EXPECT_EQ(all.front(), "U001001");
    EXPECT_EQ(Found("U001", 0), (Keys{"U001001", "U001002", "U001007"}));
    EXPECT_EQ(db.GetSubKeyCount(std::string("U00")), 9);
    // The list starts with an entry to show that the call adds to it. The result is then the
    // length of the list, 1 + 3 = 4, not the number of rows added.
    std::vector<std::string> list{"x"};
    EXPECT_EQ(db.GetSubKeyList("U001", list), 4);
    EXPECT_EQ(list, (Keys{"x", "001", "002", "007"}));
    std::string key;
    // The text need not be a whole key: the first match is U002001, added fourth.
    EXPECT_EQ(db.FindRecFirst("U002", key), 4);
    EXPECT_EQ(key, "U002001");

    ASSERT_TRUE(db.DeleteAll("U001"));
    EXPECT_TRUE(Found("U001", 0).empty());
    EXPECT_EQ(Found("U00", 0).size(), 6u);
    // In the client line DeleteAll goes by the beginning of the key, so U00 takes both U002 and
    // U009. The asset line takes one whole unit instead.
    ASSERT_TRUE(db.DeleteAll("U00"));
    EXPECT_EQ(Found("U", 0), (Keys{"U100001", "U100002", "U100007"}));
}

TEST_F(DatabaseTest, ClientReplaceAllRenamesTheUnit)
{
    ASSERT_TRUE(Add("U001", "007", 3));
    ASSERT_TRUE(Add("U001", "008", 4));
    ASSERT_TRUE(Add("U002", "007", 5));
    // Renaming a unit to itself succeeds and must leave its records in place for the rename that
    // follows.
    ASSERT_TRUE(db.ReplaceAll("U001", "U001"));
    ASSERT_TRUE(db.ReplaceAll("U001", "U005"));
    EXPECT_EQ(db.FindRec("U001007"), 0);
    ASSERT_TRUE(db.Find("U005007"));
    std::string unit;
    db.GetFieldValue(1, unit);
    EXPECT_EQ(unit, "U005");
    EXPECT_EQ(db.Key(), "U005007");
    EXPECT_EQ(Value(), 3.0);
    // The record keeps its number, 2, so a rename rewrites records in place and does not add new
    // ones.
    EXPECT_EQ(db.FindRec("U005008"), 2);
    EXPECT_FALSE(db.ReplaceAll("U002", "U00002"));  // wider than the unit field
    // No record has the unit U777, which counts as a failure and not as nothing to do.
    EXPECT_FALSE(db.ReplaceAll("U777", "U778"));
}

#else

TEST_F(DatabaseTest, AssetKeysFillTheUnitWithOnes)
{
    // The unit field is six bytes, so U1 gets four bytes of value 1 before the row follows: 2 + 4
    // + 3 = 9 bytes.
    const std::string full = std::string("U1") + std::string(4, '\x01') + "007";
    // The short key is split from its end: the last three characters are the row and what stands
    // before them is the unit. GetKeyValue goes the other way and drops the fill.
    EXPECT_EQ(db.GetFullKeyValue("U1007"), full);
    EXPECT_EQ(db.GetKeyValue(full), "U1007");
    EXPECT_EQ(db.GetMainCode(full.substr(0, 6)), "U1");
    EXPECT_EQ(db.GetFullMainCode("U1"), full.substr(0, 6));
    // A unit that takes all six bytes needs no fill, so the short and the full key are the same.
    EXPECT_EQ(db.GetFullKeyValue("U12345007"), "U12345007");
    ASSERT_TRUE(Add("U1", "007", 1));
    EXPECT_EQ(db.Key(), "U1007");
    std::string key;
    EXPECT_EQ(db.FindRecFirst("U1", key), 1);
    // FindRecFirst gives the key as the index holds it, fill included, while Key gives the short
    // form.
    EXPECT_EQ(key, full);
    ASSERT_TRUE(db.Find("U1007"));
    std::string unit;
    db.GetFieldValue(0, unit);
    EXPECT_EQ(unit, "U1");
    EXPECT_EQ(db.GetKeyLen(), 9);
    EXPECT_EQ(db.GetCountOfKeyField(), 2);
}

TEST_F(DatabaseTest, AssetLevelSearches)
{
    for (const char* unit : {"U1", "U10", "U123", "U2"})
        for (const char* row : {"001", "002", "007"})
            ASSERT_TRUE(Add(unit, row));
    // Level 1 takes U1 as a whole unit, so U10 and U123, which also begin with it, stay out. At
    // level 0 they count too: 3 units of 3 rows make 9.
    EXPECT_EQ(Found("U1", 1), (Keys{"U1001", "U1002", "U1007"}));
    Keys prefix = Found("U1", 0);
    EXPECT_EQ(prefix.size(), 9u);
    EXPECT_NE(std::find(prefix.begin(), prefix.end(), "U10001"), prefix.end());
    EXPECT_NE(std::find(prefix.begin(), prefix.end(), "U123007"), prefix.end());
    EXPECT_EQ(db.GetSubKeyCount("U1", 1), 3);
    EXPECT_EQ(db.GetSubKeyCount("U1", 0), 9);
    EXPECT_EQ(db.GetSubKeyCount("", 0), 0);
    std::vector<std::string> list;
    // The list was empty, so its length is the number of rows, 3.
    EXPECT_EQ(db.GetSubKeyList("U1", list, 1), 3);
    EXPECT_EQ(list, (Keys{"001", "002", "007"}));

    ASSERT_TRUE(db.DeleteAll("U1"));
    EXPECT_TRUE(Found("U1", 1).empty());
    // Nine keys began with U1 and the unit U1 had three of them, so the six of U10 and U123 are
    // left.
    EXPECT_EQ(Found("U1", 0).size(), 6u);
}

TEST_F(DatabaseTest, AssetReplaceAll)
{
    ASSERT_TRUE(Add("U1", "007", 3));
    ASSERT_TRUE(Add("U10", "007", 4));
    ASSERT_TRUE(db.ReplaceAll("U1", "U1"));
    ASSERT_TRUE(db.ReplaceAll("U1", "U9"));
    EXPECT_EQ(db.FindRec("U1007"), 0);
    ASSERT_TRUE(db.Find("U9007"));
    std::string unit;
    db.GetFieldValue(0, unit);
    EXPECT_EQ(unit, "U9");
    EXPECT_EQ(db.Key(), "U9007");
    EXPECT_EQ(db.FindRec("U10007"), 2);  // another unit that begins with U1
    // Eight characters do not fit the unit field of six, so the rename is refused.
    EXPECT_FALSE(db.ReplaceAll("U10", "U1000000"));
}

#endif

}  // namespace

namespace {

TEST(DatabaseFilesTest, TableLivesInItsFilesOnDisk)
{
    // A folder of this process: both builds' tests run side by side.
    ZkTest::TempDir temp;
    const std::string folder = temp.path.string();
    auto fields = TableFields();
    {
        // Built without a storage, the table works on files of the disk. The block ends its life
        // and gives up the files, so that the later Open can succeed.
        MnDatabase db;
        ASSERT_TRUE(db.Create(folder.c_str(), "T1", fields.data(), static_cast<long>(fields.size()), kKeyNames, 1));
        ASSERT_TRUE(db.AddRecord("20240131", U("U1")));
        db.SetKeyFields(KeyOf("U1", "001"));
        ASSERT_TRUE(db.Update());
        // The parts are held: a second opener fails.
        MnDatabase second;
        EXPECT_FALSE(second.Open(folder.c_str(), "T1", nullptr));
    }
    for (const char* name : {"T1_0.dbf", "T1.fdi", "T1.tdx"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
    MnDatabase db;
    ASSERT_TRUE(db.Open(folder.c_str(), "T1", nullptr));
    EXPECT_EQ(db.GetDBFileName(), folder + "/T1");
    EXPECT_EQ(db.FindRec(KeyOf("U1", "001").c_str()), 1);
    ASSERT_TRUE(db.ClearAllData());
    EXPECT_EQ(db.GetUnitCount(), 0);
    EXPECT_FALSE(db.MoveFirst());
    // Closed before the folder is removed, since some systems do not delete a file that is still
    // open.
    EXPECT_TRUE(db.Close());
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The index keeps record numbers in 24 bits: record 16,777,215 is the last
// a table takes (the records before it are a sparse file here).
TEST(DatabaseFilesTest, AppendPastTheLastIndexableRecordFails)
{
    // A folder of this process: both builds' tests run side by side.
    ZkTest::TempDir temp;
    const std::string folder = temp.path.string();
    // A record is as short as it can be here, a delete flag, 1 byte of date and 2 of unit, 4 bytes
    // in all, to keep a file of nearly 16.8 million records small.
    std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 1, 0),
                                    CDbfFieldArray::MakeField("P_MAINCODE", 'C', 2, 0)};
    const std::string part = folder + "/L_0.dbf";
    {
        MnDatabase db;
        ASSERT_TRUE(db.Create(folder.c_str(), "L", fields.data(), 2, {"P_MAINCODE"}, 1));
    }
    // 296 bytes, then 32 for each of the two field descriptors and one byte that ends them: 361.
    const std::uintmax_t header = 296 + 32 * 2 + 1;
    // Two less than 2 to the power of 24, so the next record added is 16777215, the last number
    // that fits.
    const std::uint32_t records = 16777214;
    // 361 + 16777214 * 4 + 1 = 67109218 bytes, the last one being the end mark of the file. The
    // cast makes the product in the wider type.
    std::filesystem::resize_file(part, header + std::uintmax_t(records) * 4 + 1);
    {
        std::FILE* f = std::fopen(part.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // The record count with the low byte first: 0x00FFFFFE is 16777214. It has to agree with
        // the size set above.
        unsigned char count[4] = {0xFE, 0xFF, 0xFF, 0x00};
        std::fseek(f, 4, SEEK_SET);
        std::fwrite(count, 1, 4, f);
        std::fclose(f);
    }
    MnDatabase db;
    ASSERT_TRUE(db.Open(folder.c_str(), "L", nullptr));
    ASSERT_TRUE(db.AddRecord("", "AA"));
    db.SetKeyFields("AA");
    ASSERT_TRUE(db.Update());
    EXPECT_EQ(db.FindRec("AA"), 16777215);
    // Measured after the last good record, so that a refused one left behind in the file would
    // show as growth.
    const std::uintmax_t size = std::filesystem::file_size(part);
    ASSERT_TRUE(db.AddRecord("", "ZZ"));
    db.SetKeyFields("ZZ");
    // This would be record 16777216, which needs a 25th bit, so the index cannot hold it.
    EXPECT_FALSE(db.Update());
    EXPECT_EQ(db.FindRec("ZZ"), 0);
    EXPECT_TRUE(db.Close());
    // Checked after Close, so that anything still waiting to be written would have been counted
    // too.
    EXPECT_EQ(std::filesystem::file_size(part), size);
    std::filesystem::remove_all(folder);
}

}  // namespace
