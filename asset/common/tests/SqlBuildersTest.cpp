// The SQL text builders: field names, literals that never change a
// statement's shape, the per-table lists of a designed table and the batch
// INSERT.

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "asset/common/SqlBuilders.h"
#include "asset/common/SqlField.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

using COMMON::CField;

namespace {

// The name is split at its last separator, so "EQUIP_MAIN_MC" gives the table EQUIP_MAIN and the
// field MC. The table part keeps its spelling while the field is upper-cased, and belong and ==
// compare without case.
TEST(SqlField, ParseKeepsTheTablePartAndUpperCasesTheRest)
{
    const CField main("EQUIP_MAIN_MC", '_');
    EXPECT_STREQ(main.TableNameStr(), "EQUIP_MAIN");
    EXPECT_EQ(main.FieldName(), "MC");
    EXPECT_EQ(main.Name(), "EQUIP_MAIN_MC");

    const CField lower("equip_main_mc", '_');
    EXPECT_STREQ(lower.TableNameStr(), "equip_main");
    EXPECT_EQ(lower.FieldName(), "MC");
    EXPECT_TRUE(lower.belong("EQUIP_MAIN"));
    EXPECT_TRUE(lower == "mc");

    // Without a separator the whole text is the field and the table part is empty. Name()
    // upper-cases both parts, whereas the static Combine joins them as given.
    EXPECT_STREQ(CField("mc", '_').TableNameStr(), "");
    EXPECT_EQ(CField("", "mc", '_').Name(), "MC");
    EXPECT_EQ(CField("t1", "f2", '.').Name(), "T1.F2");
    EXPECT_EQ(CField::Combine("t1", "f2", '.'), "t1.f2");
    // A name ending in its separator has an empty field part, and a name of 300 characters must
    // come through uncut.
    EXPECT_EQ(CField("A__", '_').FieldName(), "");
    EXPECT_EQ(CField("_", '_').FieldName(), "");
    EXPECT_EQ(CField(std::string(300, 'x').c_str(), '_').FieldName(), std::string(300, 'X'));
}

TEST(SqlField, ValuesEnterAsNumbersOnlyWhenPlain)
{
    struct Case {
        const char* value;
        bool numeric;
        const char* literal;
    };
    // An empty value becomes 0 in a numeric field but '' in a text field. A numeric value loses
    // outer blanks and its thousands commas, so " 1,234.50 " gives 1234.50; "1,2" and "1234,567"
    // are not grouped in threes and fall back to a quoted literal. The same fallback takes
    // whatever else does not read as a plain decimal, such as "0x10" or "1.2.3", so it can never
    // enter the statement as bare text.
    const Case cases[] = {
        {"", true, "0"},
        {"", false, "''"},
        {"O'B\\", false, "'O\\'B\\\\'"},
        {"1);DROP", true, "'1);DROP'"},
        {" 1,234.50 ", true, "1234.50"},
        {"-12,345,678", true, "-12345678"},
        {"1,2", true, "'1,2'"},
        {"1234,567", true, "'1234,567'"},
        {".5", true, ".5"},
        {"1e10", true, "1e10"},
        {"1e999", true, "1e999"},
        {"1e9999", true, "'1e9999'"},
        {"--1", true, "'--1'"},
        {"0x10", true, "'0x10'"},
        {"\xEF\xBC\x91\xEF\xBC\x92", true, "'\xEF\xBC\x91\xEF\xBC\x92'"},
        {"12", false, "'12'"},
        {".", true, "'.'"},
        {"1.2.3", true, "'1.2.3'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CField::SqlValue(c.value, c.numeric), c.literal) << c.value;
}

TEST(SqlField, NamesThatAreNoPlainIdentifierAreQuoted)
{
    // Letters, underscores and a dollar sign with digits stay bare. A name of digits alone needs
    // the backquotes because MySQL would read it as a number, and a backquote inside is doubled so
    // that it cannot close the quoting.
    EXPECT_EQ(CField::SqlName("EQUIP_MAIN"), "EQUIP_MAIN");
    EXPECT_EQ(CField::SqlName("a$1"), "a$1");
    EXPECT_EQ(CField::SqlName("123"), "`123`");
    EXPECT_EQ(CField::SqlName("a`b"), "`a``b`");
    EXPECT_EQ(CField::SqlName("a'b"), "`a'b`");
    EXPECT_EQ(CField::SqlName("x) VALUES (1"), "`x) VALUES (1`");
    EXPECT_EQ(CField::SqlName("\xC9\xE8\xB1\xB8"), "`\xC9\xE8\xB1\xB8`");
}

TEST(SqlBuilders, BatchInsertIsExact)
{
    COMMON::CSQLInsertHelper insert;
    // Column C is pushed with an empty value and is left out of both lists, which keeps columns
    // and values in step.
    insert.push_back("T", "A", "1");
    insert.push_back("T", "B", "'x'");
    insert.push_back("T", "C", "");
    // Each entry of the comma list makes one row: the pushed values repeat and the entry goes
    // last, under the extra column X. The list "," holds two empty entries and so gives two rows,
    // while an empty list or an unknown table gives no statement at all.
    EXPECT_EQ(insert.GetBatchInsertSQL("t", "x", "1,2,3"), "INSERT T (A,B,X) VALUES (1,'x',1),(1,'x',2),(1,'x',3)");
    EXPECT_EQ(insert.GetBatchInsertSQL("t", "x", ","), "INSERT T (A,B,X) VALUES (1,'x',),(1,'x',)");
    EXPECT_EQ(insert.GetBatchInsertSQL("t", "x", ""), "");
    EXPECT_EQ(insert.GetBatchInsertSQL("other", "x", "1"), "");

    std::string list = "1";
    // The length of the list must not cut the statement. The last row, "(1,'x',10000)", is 13
    // characters long, and the opening brackets are 10000 rows plus one column list, 10001 in all.
    for (int i = 2; i <= 10000; ++i)
        list += "," + std::to_string(i);
    const std::string sql = insert.GetBatchInsertSQL("T", "x", list.c_str());
    EXPECT_EQ(sql.substr(sql.size() - 13), "(1,'x',10000)");
    EXPECT_EQ(static_cast<int>(std::count(sql.begin(), sql.end(), '(')), 10001);

    insert.push_back("T", "a`b", "2");
    EXPECT_STREQ(insert.GetFieldsStr("t"), "A,B,`A``B`");
    EXPECT_STREQ(insert.GetValuesStr("T"), "1,'x',2");
    // For an unknown table the Str form answers null and the String form an empty text, so callers
    // of the first must check before use.
    EXPECT_EQ(insert.GetFieldsStr("none"), nullptr);
    EXPECT_EQ(insert.GetValuesString("none"), "");
}

// A table of two rows; the second a float template row when asked.
class SqlTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // STORE is cleared on all six cells first, so only those that Field marks afterwards take
        // part in the statements.
        table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "T1");
        table->OnNewTable(2, 3, 0, 0);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                table->GetCell(row, col).SetAttribute(CCell::ATTR_STORE, false);
        Field(0, 0, "equip_main_mc", "O'B", false);
        Field(0, 1, "equip_main_yz", "1,234.50", true);
        Field(0, 2, "EQUIP_ZJ_LJZJ", "1);DROP TABLE x", true);
        Field(1, 0, "equip_main_bz", "b", false);
    }

    void Field(int row, int col, const char* name, const char* value, bool numeric)
    {
        CCell& cell = table->GetCell(row, col);
        cell.SetName(name);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        if (numeric) {
            // The numeric key goes into a style made from the cell's present one, and it is this
            // style that lets "1,234.50" appear unquoted later.
            Properties keys;
            keys.SetString("a", "n");
            cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
        }
        table->SetCellValue(row, col, value);
    }

    std::unique_ptr<CTable> table;
};

TEST_F(SqlTableTest, CellsGivePiecesPerTable)
{
    // The pieces of one table are gathered across rows in cell order, which puts BZ from the
    // second row after MC and YZ.
    COMMON::CSQLSelectHelper select;
    select.CreateSQL(table.get());
    EXPECT_STREQ(select.GetFieldsStr("EQUIP_MAIN"), "MC,YZ,BZ");
    EXPECT_STREQ(select.GetFieldsStr("equip_zj"), "LJZJ");
    std::vector<std::string> names;
    // beginType starts the walk and nextType moves it on until endType. Each table appears once,
    // in the spelling of the names that brought it in.
    for (const char* name = select.beginType(); name != select.endType(); name = select.nextType())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"equip_main", "EQUIP_ZJ"}));

    COMMON::CSQLInsertHelper insert;
    insert.CreateSQl(table.get());
    EXPECT_STREQ(insert.GetFieldsStr("equip_main"), "MC,YZ,BZ");
    EXPECT_STREQ(insert.GetValuesStr("equip_main"), "'O\\'B',1234.50,'b'");
    EXPECT_STREQ(insert.GetValuesStr("equip_zj"), "'1);DROP TABLE x'");

    COMMON::CSQLUpdateHelper update;
    update.CreateSQl(table.get());
    EXPECT_STREQ(update.GetStr("EQUIP_MAIN"), "MC='O\\'B',YZ=1234.50,BZ='b'");

    // A copy keeps its own texts.
    auto source = std::make_unique<COMMON::CSQLSelectHelper>(select);
    COMMON::CSQLSelectHelper copy(*source);
    // The source is destroyed before the copy is read, so a copy that merely pointed into the
    // source's texts would fail here.
    source.reset();
    EXPECT_STREQ(copy.GetFieldsStr("equip_main"), "MC,YZ,BZ");
    EXPECT_EQ(copy.nextType(), nullptr);
}

TEST_F(SqlTableTest, FloatTemplateRowsFollowMultiRowFloat)
{
    // Marking the row as a float template is not enough to drop it; the insert still lists BZ.
    table->SetFloatTemplateRow(1, true);
    ASSERT_TRUE(table->IsFloatTemplRow(1));
    COMMON::CSQLInsertHelper insert;
    insert.CreateSQl(table.get());
    EXPECT_STREQ(insert.GetFieldsStr("equip_main"), "MC,YZ,BZ");

    Properties multi;
    multi.SetBool("MultiRowFloat", true);
    table->SetProperties(multi);
    // The same helper is filled again, which shows that CreateSQl starts afresh: BZ from the first
    // run would otherwise remain.
    insert.CreateSQl(table.get());
    EXPECT_STREQ(insert.GetFieldsStr("equip_main"), "MC,YZ");

    COMMON::CSQLSelectHelper select;
    // The select ignores MultiRowFloat and keeps the template row's field.
    select.CreateSQL(table.get());
    EXPECT_STREQ(select.GetFieldsStr("equip_main"), "MC,YZ,BZ");
}

}  // namespace

#include "asset/common/GetTableByIDHelp.h"

namespace {

TEST(GetTableByIDHelp, FindsTablesWithoutCaseAndOwnsNone)
{
    CTable a(new ZelkorTable::StyleManager(), "a", "a");
    CTable b(new ZelkorTable::StyleManager(), "b", "b");
    COMMON::CGetTableByIDHelp tables;
    tables.PutTableByID("t1", &a);
    EXPECT_EQ(tables.GetTableByID("T1"), &a);
    // Putting a table under an id that differs only in case replaces the earlier entry.
    tables.PutTableByID("T1", &b);
    EXPECT_EQ(tables["t1"], &b);
    tables.RemoveTableByID("t1");
    EXPECT_EQ(tables.GetTableByID("T1"), nullptr);
    EXPECT_EQ(tables["t1"], nullptr);
    // Both tables live on the stack, so the helper must not delete them; replacing the entry for a
    // leaves a usable.
    EXPECT_EQ(a.GetTableID(), "a");
}

}  // namespace
