// The DBF combination: float rows renumbered into the target, the positional
// copy, expressions by target field type, the overwrite rule, references to
// the cover table in the parent folder, refused table names, and the tables
// it keeps open for its life.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "report/combine/DBFCombine.h"
#include "report/tests/TestSupport.h"

namespace {

// One column of a test table. It carries no decimal count, because CombineCreate derives that from
// the type.
struct CombineField {
    const char* name;
    char type;
    int width;
};

// Creates an empty table and returns it open. A failed Create is only recorded by EXPECT_TRUE, so
// the caller still gets the object back. The order of keys matters, since CombineAdd and Find
// build their key strings by joining the key fields in that order.
std::unique_ptr<MnDatabase> CombineCreate(const std::string& folder, const char* name,
                                          const std::vector<CombineField>& fields, std::vector<std::string> keys)
{
    std::filesystem::create_directories(folder);
    std::vector<DBASE_FIELD> descriptors;
    // B fields get two decimals and other types get none.
    for (const CombineField& f : fields)
        descriptors.push_back(CDbfFieldArray::MakeField(f.name, f.type, static_cast<unsigned char>(f.width),
                                                        f.type == 'B' ? 2 : 0));
    auto table = std::make_unique<MnDatabase>();
    EXPECT_TRUE(table->Create(folder.c_str(), name, descriptors.data(), static_cast<long>(descriptors.size()), keys))
        << table->GetLastError();
    return table;
}

// Adds one record under the date 200503 and saves it. For a fixed table floatNo is empty and the
// key is the six-digit unit. For a float table the nine-digit number follows, as in "000001" +
// "000000003". The function returns void because the ASSERT macros need that, and a failed one
// leaves this helper without ending the test.
void CombineAdd(MnDatabase& table, const std::string& unit, const std::string& floatNo,
                std::initializer_list<std::pair<const char*, double>> numbers,
                std::initializer_list<std::pair<const char*, const char*>> texts = {})
{
    ASSERT_TRUE(table.AddRecord("200503", unit));
    table.SetKeyFields(unit + floatNo);
    for (const auto& [name, value] : numbers)
        table.SetFieldValue(name, value);
    for (const auto& [name, value] : texts)
        table.SetFieldValue(name, value);
    // Nothing is checked between AddRecord and here, so a refused record shows up at Update, with
    // its unit and float number in the message.
    ASSERT_TRUE(table.Update()) << unit << floatNo;
}

double CombineNumber(MnDatabase& table, const char* name)
{
    // No test expects -1, so a read that leaves the value alone cannot pass for a stored number
    // such as 0.
    double value = -1;
    table.GetFieldValue(table.GetFieldOrderFromName(name), value);
    return value;
}

std::string CombineText(MnDatabase& table, const char* name)
{
    std::string value;
    table.GetFieldValue(table.GetFieldOrderFromName(name), value);
    return value;
}

// Shared by the float source and both float targets, so that the positional copy meets the same
// field at the same place. P_FLOAT is nine wide, which sets the limit for renumbered float
// numbers.
const std::vector<CombineField> kCombineFloatFields = {
    {"P_DATE", 'C', 8}, {"P_MAINCODE", 'C', 6}, {"P_FLOAT", 'C', 9}, {"A1", 'B', 8}, {"NM", 'C', 10}};

// A task folder: the cover table FM in DB, the period folder DB/200503 with
// the fixed table NF, and the target tables in a folder of their own.
struct CombineTask {
    // Must stay declared before period, whose initializer reads it. Members are initialized in the
    // order of declaration.
    ReportTest::TempDir dir;
    std::string period = dir / "DB/200503";

    CombineTask()
    {
        // The cover table holds just the unit 000001, so a look-up for another unit finds no
        // record here.
        auto cover = CombineCreate(dir / "DB", "FM", {{"P_DATE", 'C', 8}, {"P_MAINCODE", 'C', 6}, {"EMP", 'B', 8},
                                                      {"NAME", 'C', 20}},
                                   {"P_MAINCODE"});
        CombineAdd(*cover, "000001", "", {{"EMP", 40}}, {{"NAME", "甲单位"}});
        // A table held open refuses a second open, so both source tables are closed before a
        // combination asks for them.
        EXPECT_TRUE(cover->Close());
        // A1 stands third here and third in the target TF, so a copy count of 3 carries the date,
        // the unit and A1. B2, A_1 and NM lie behind that and reach the target through
        // expressions.
        auto fixed = CombineCreate(period, "NF",
                                   {{"P_DATE", 'C', 8}, {"P_MAINCODE", 'C', 6}, {"A1", 'B', 8}, {"B2", 'B', 8},
                                    {"A_1", 'B', 8}, {"NM", 'C', 10}},
                                   {"P_MAINCODE"});
        // The values keep the results apart: A1+B2 is 10, A1-B2 is 8 and A_1 alone is 7.
        CombineAdd(*fixed, "000001", "", {{"A1", 9}, {"B2", 1}, {"A_1", 7}}, {{"NM", "乙"}});
        CombineAdd(*fixed, "000002", "", {{"A1", 100}});
        EXPECT_TRUE(fixed->Close());
    }

    // The target of the fixed table: the date, the unit, A1 by position,
    // then three fields filled from expressions.
    std::unique_ptr<MnDatabase> FixedTarget()
    {
        // SUM, TXT and CNT come after the third position, so the copy counts of 0, 2 and 3 used
        // with this table leave them to the expressions.
        return CombineCreate(dir / "target", "TF",
                             {{"P_DATE", 'C', 8}, {"P_MAINCODE", 'C', 6}, {"A1", 'B', 8}, {"SUM", 'B', 8},
                              {"TXT", 'C', 10}, {"CNT", 'B', 8}},
                             {"P_MAINCODE"});
    }
};

// Checks which float rows survive and under which number. With offset 1, row 3 becomes (1 + 3) x
// 10000 = 40000, written with leading zeros as "000040000".
TEST(DBFCombineTest, FloatRowsAreRenumberedByTheOffset)
{
    CombineTask task;
    {
        // The inner block closes and drops the source, so that the combination can open FL itself.
        auto source = CombineCreate(task.period, "FL", kCombineFloatFields, {"P_MAINCODE", "P_FLOAT"});
        CombineAdd(*source, "000001", "000000003", {{"A1", 5}}, {{"NM", "甲"}});
        CombineAdd(*source, "000001", "00000003x", {{"A1", 6}});  // no integer: skipped
        CombineAdd(*source, "000001", "000099999", {{"A1", 7}});  // (1 + 99999) x 10000 needs ten digits
        CombineAdd(*source, "000001", "000099998", {{"A1", 8}});
        CombineAdd(*source, "000002", "000000001", {{"A1", 9}});  // not a chosen unit
        EXPECT_TRUE(source->Close());
    }
    auto target = CombineCreate(task.dir / "target", "TL", kCombineFloatFields, {"P_MAINCODE", "P_FLOAT"});
    std::map<std::string, std::string> none;
    CDBFCombine combine;
    // A copy count above both tables' field counts copies the fields they have.
    ASSERT_EQ(combine.ReflectCombine(*target, "FL", 1, none, {"000001"}, 99, task.period.c_str(), true, 1), 1);
    // Five rows went in. The one without an integer, the one with a number too long and the one of
    // unit 000002 drop out, which leaves two.
    EXPECT_EQ(target->GetUnitCount(), 2);
    ASSERT_TRUE(target->Find("000001000040000"));
    EXPECT_EQ(CombineText(*target, "P_FLOAT"), "000040000");
    EXPECT_EQ(CombineNumber(*target, "A1"), 5);
    EXPECT_EQ(CombineText(*target, "NM"), "甲");
    EXPECT_EQ(CombineText(*target, "P_DATE"), "200503");
    // (1 + 99998) x 10000 = 999990000 is the largest result that still fits the nine digits.
    ASSERT_TRUE(target->Find("000001999990000"));
    EXPECT_EQ(CombineNumber(*target, "A1"), 8);

    // Without an offset the float number is taken as it stands.
    auto plain = CombineCreate(task.dir / "target", "TP", kCombineFloatFields, {"P_MAINCODE", "P_FLOAT"});
    // Offset 0 switches the renumbering off altogether. Applying the formula with 0 would have
    // turned row 1 into 000010000.
    ASSERT_EQ(combine.ReflectCombine(*plain, "FL", 1, none, {"000002"}, 5, task.period.c_str(), true, 0), 1);
    EXPECT_EQ(plain->GetUnitCount(), 1);
    EXPECT_TRUE(plain->Find("000002000000001"));
}

// The third argument of ReflectCombine decides what happens to a record the target already has: 0
// leaves it whole, 1 rewrites it.
TEST(DBFCombineTest, OverwriteZeroSkipsAnExistingRecordWithItsExpressions)
{
    CombineTask task;
    auto target = task.FixedTarget();
    // These values differ from anything NF would deliver for the unit (9, 18 and "乙"), so a
    // partial overwrite would show in one of the three fields.
    CombineAdd(*target, "000001", "", {{"A1", 1}, {"SUM", 2}}, {{"TXT", "old"}});
    std::map<std::string, std::string> expressions{{"SUM", "A1*2"}, {"TXT", "NM"}};
    CDBFCombine combine;
    // The result is 1 even though one of the two units is skipped.
    ASSERT_EQ(combine.ReflectCombine(*target, "NF", 0, expressions, {"000001", "000002"}, 3, task.period.c_str(),
                                     false, 0),
              1);
    ASSERT_TRUE(target->Find("000001"));
    EXPECT_EQ(CombineNumber(*target, "A1"), 1);
    EXPECT_EQ(CombineNumber(*target, "SUM"), 2);
    EXPECT_EQ(CombineText(*target, "TXT"), "old");
    ASSERT_TRUE(target->Find("000002"));  // a new record is still added
    EXPECT_EQ(CombineNumber(*target, "A1"), 100);
    // 100 * 2, so the expressions do run for the record added in the same call.
    EXPECT_EQ(CombineNumber(*target, "SUM"), 200);

    ASSERT_EQ(combine.ReflectCombine(*target, "NF", 1, expressions, {"000001"}, 3, task.period.c_str(), false, 0), 1);
    ASSERT_TRUE(target->Find("000001"));
    EXPECT_EQ(CombineNumber(*target, "A1"), 9);
    EXPECT_EQ(CombineNumber(*target, "SUM"), 18);
    EXPECT_EQ(CombineText(*target, "TXT"), "乙");
    // Still two records: the overwrite changed 000001 in place and added no second one.
    EXPECT_EQ(target->GetUnitCount(), 2);
}

// The type of the target field picks the evaluation, so the same text A1+B2 gives 10 in SUM and an
// empty string in TXT.
TEST(DBFCombineTest, ExpressionsFollowTheTargetFieldType)
{
    CombineTask task;
    auto target = task.FixedTarget();
    // CNT starts at 5 so that a field left alone can be told from one set to 0 by the failed
    // division.
    CombineAdd(*target, "000001", "", {{"CNT", 5}});
    std::map<std::string, std::string> expressions{
        {"SUM", "A1+B2"},        // a B field: the calculator's value
        {"TXT", "A1+B2"},        // a C field: no single reference, so ""
        {"CNT", "A1/0"},         // a failed evaluation leaves the field
        {"NOSUCH", "A1"},        // no such target field: skipped
    };
    CDBFCombine combine;
    // A copy count of 2 stops after the date and the unit, which is why A1 stays 0 further down.
    ASSERT_EQ(combine.ReflectCombine(*target, "NF", 1, expressions, {"000001"}, 2, task.period.c_str(), false, 0), 1);
    ASSERT_TRUE(target->Find("000001"));
    EXPECT_EQ(CombineNumber(*target, "SUM"), 10);
    EXPECT_EQ(CombineText(*target, "TXT"), "");
    EXPECT_EQ(CombineNumber(*target, "CNT"), 5);
    EXPECT_EQ(CombineNumber(*target, "A1"), 0);  // beyond the copy count

    // The cover table lies in the parent of the period folder.
    std::map<std::string, std::string> cover{{"SUM", "FM!EMP/4 + a1"}, {"TXT", "FM!NAME"}};
    // With a copy count of 0 the expressions alone fill the record.
    ASSERT_EQ(combine.ReflectCombine(*target, "NF", 1, cover, {"000001"}, 0, task.period.c_str(), false, 0), 1);
    ASSERT_TRUE(target->Find("000001"));
    // 40 / 4 + 9 = 19. The lower-case a1 is found on this path, whereas CalcNumericExpr in the
    // next test gives 0 for it.
    EXPECT_EQ(CombineNumber(*target, "SUM"), 19);
    EXPECT_EQ(CombineText(*target, "TXT"), "甲单位");
}

TEST(DBFCombineTest, LookUpsMatchReferencesAsAWhole)
{
    CombineTask task;
    CDBFCombine combine;
    // OpenTable takes just a name, so the folder has to be set before it is called directly.
    combine.SetFolder(task.period.c_str());
    MnDatabase* source = combine.OpenTable("NF");
    ASSERT_NE(source, nullptr);
    // Puts NF on the record of the same unit that is passed to the look-ups below.
    ASSERT_TRUE(source->Find("000001"));
    // One reference, or two joined by plus or minus, gives a number. Anything else gives 0 as a
    // whole: "A_1+B" is 0 and not 7, because B is no field, and a third term spoils "A1+B2+B2".
    // Blanks around the operator do no harm, so "A1 - B2" is 9 - 1 = 8.
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {"A1+B2", 10}, {"A1 - B2", 8}, {"A1+FM!EMP", 49}, {"A_1", 7},  {"NF!A_1", 7},  {"A_1+B", 0},
        {"A1*B2", 0},  {"FM!EMP", 40}, {"FM!NOPE", 0},    {"XX!A1", 0}, {"A1+B2+B2", 0}, {"", 0},
        {"a1", 0},  // field names are compared as stored
    };
    for (const auto& c : cases)
        EXPECT_EQ(combine.CalcNumericExpr(c.text, "000001", source), c.number) << c.text;
    // This call takes a single reference, so the sum that CalcNumericExpr works out as 10 is 0
    // here.
    EXPECT_EQ(combine.GetNumericScalarValue("A1+B2", "000001", source), 0);
    EXPECT_EQ(combine.CalcStringExpr("NM", "000001", source), "乙");
    EXPECT_EQ(combine.CalcStringExpr("FM!NAME", "000001", source), "甲单位");
    EXPECT_EQ(combine.CalcStringExpr("FM!NAME", "000009", source), "");
    EXPECT_EQ(combine.CalcStringExpr("A1+B2", "000001", source), "");
}

TEST(DBFCombineTest, RefusedOrMissingSourceTablesGiveZero)
{
    CombineTask task;
    auto target = task.FixedTarget();
    std::map<std::string, std::string> none;
    CDBFCombine combine;
    // Apart from the empty and the unknown name, these carry path parts. "200503/NF" would lead
    // from the parent folder to a table that exists, so its refusal depends on the name and not on
    // a missing file.
    for (const char* name : {"", "NOSUCH", "../DB/FM", "200503/NF", "..", "x\\NF"}) {
        EXPECT_EQ(combine.ReflectCombine(*target, name, 1, none, {"000001"}, 3, task.period.c_str(), false, 0), 0)
            << name;
        EXPECT_EQ(combine.OpenTable(name), nullptr) << name;
    }
    // The name is good but there is no folder, and NF has not been opened earlier by this
    // combination, so there is nothing to fall back on.
    EXPECT_EQ(combine.ReflectCombine(*target, "NF", 1, none, {"000001"}, 3, nullptr, false, 0), 0);
    // None of the refused calls may leave a half-made record behind.
    EXPECT_EQ(target->GetUnitCount(), 0);
}

TEST(DBFCombineTest, OpenedTablesStayOpenUntilTheCombinationGoes)
{
    CombineTask task;
    auto target = task.FixedTarget();
    std::map<std::string, std::string> cover{{"SUM", "FM!EMP"}};
    {
        // The block sets the life of the combination. Its end releases NF and FM, which the open
        // after the block relies on.
        CDBFCombine combine;
        ASSERT_EQ(combine.ReflectCombine(*target, "NF", 1, cover, {"000001"}, 3, task.period.c_str(), false, 0), 1);
        // Held open by the combination: another open is refused.
        MnDatabase other;
        EXPECT_FALSE(other.Open(task.period.c_str(), "NF"));
        EXPECT_FALSE(other.Open((task.dir / "DB").c_str(), "FM"));
        // A later call with another folder finds the tables by name.
        ASSERT_EQ(combine.ReflectCombine(*target, "nf", 1, cover, {"000002"}, 3, (task.dir / "none").c_str(), false,
                                         0),
                  1);
        ASSERT_TRUE(target->Find("000002"));
        // The value comes from NF although the call said "nf" and named a folder that was not
        // created, so open tables are matched without regard to case.
        EXPECT_EQ(CombineNumber(*target, "A1"), 100);
    }
    MnDatabase again;
    EXPECT_TRUE(again.Open(task.period.c_str(), "NF"));
    EXPECT_TRUE(again.Close());
}

// The results of damaged expressions are dropped on purpose: returning at all is what counts.
// Damaged files may give 0 or 1.
TEST(DBFCombineTest, DamagedReferencesAndSourceTablesEndSafely)
{
    CombineTask task;
    {
        CDBFCombine combine;
        combine.SetFolder(task.period.c_str());
        MnDatabase* source = combine.OpenTable("NF");
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(source->Find("000001"));
        // The seed has a plain reference, an operator and a reference to another table, so cuts
        // and flips reach each of these parts.
        const std::string seed = "A1+FM!EMP";
        // Runs from the empty string to the whole seed, both ends included.
        for (std::size_t n = 0; n <= seed.size(); ++n)
            (void)combine.CalcNumericExpr(seed.substr(0, n).c_str(), "000001", source);
        // Nine characters with eight bits make 72 variants. Flipping bit 0 of the plus gives "*"
        // and bit 2 gives "/", while bit 7 leaves the ASCII range.
        for (std::size_t i = 0; i < seed.size(); ++i)
            for (int bit = 0; bit < 8; ++bit) {
                std::string flipped = seed;
                flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
                (void)combine.CalcNumericExpr(flipped.c_str(), "000001", source);
                (void)combine.CalcStringExpr(flipped.c_str(), "000001", source);
            }
    }
    // The intact table combines.
    {
        auto target = task.FixedTarget();
        CDBFCombine fresh;
        std::map<std::string, std::string> none;
        EXPECT_EQ(fresh.ReflectCombine(*target, "NF", 1, none, {"000001"}, 3, task.period.c_str(), false, 0), 1);
        // TF is opened again below, which would be refused while this object held it.
        EXPECT_TRUE(target->Close());
    }

    // A source file cut short or with a flipped header byte: 0 or a walk of
    // what can be read, never a crash.
    const std::string file = task.period + "/NF_0.dbf";
    // Keeps the intact content, so that each damaged file starts from it and the damage does not
    // add up.
    const std::string bytes = ReportTest::ReadFile(file);
    MnDatabase* target = nullptr;
    MnDatabase reopened;
    ASSERT_TRUE(reopened.Open((task.dir / "target").c_str(), "TF"));
    target = &reopened;
    std::map<std::string, std::string> expressions{{"SUM", "A1+B2"}};
    // An empty file, one that ends inside the header, one cut in half and one that lacks its last
    // byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
        ReportTest::WriteFile(file, bytes.substr(0, cut));
        // A new combination for each round: one that had NF open already would go on using that
        // table and not look at the rewritten file. Its end also frees the file for the next
        // write.
        CDBFCombine fresh;
        const int result =
            fresh.ReflectCombine(*target, "NF", 1, expressions, {"000001"}, 3, task.period.c_str(), false, 0);
        EXPECT_TRUE(result == 0 || result == 1) << cut;
    }
    // In the dBASE layout these bytes are the version, the low bytes of the record count, the
    // header length and the record length, and the type of the first field.
    for (std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{10}, std::size_t{32 + 11}}) {
        std::string damaged = bytes;
        // The flip makes large changes: a record count of 2 would read as 66, and the type letter
        // C becomes the control byte 3.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
        ReportTest::WriteFile(file, damaged);
        CDBFCombine fresh;
        const int result =
            fresh.ReflectCombine(*target, "NF", 1, expressions, {"000001"}, 3, task.period.c_str(), false, 0);
        EXPECT_TRUE(result == 0 || result == 1) << at;
    }
}

}  // namespace
