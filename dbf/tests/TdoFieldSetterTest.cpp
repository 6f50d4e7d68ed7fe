// Typed field access over a record buffer without deletion flag.

#include "dbf/TdoFieldSetter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "dbf/DbfFieldArray.h"

namespace {

// A setter whose memo hooks keep texts in memory, as a table with a memo file.
class MemoSetter : public CTdoFieldSetter {
public:
    std::string memo;
    // Set to false, it makes the hook refuse a text as a full or failing memo file would; the old
    // memo then stays.
    bool accept = true;

protected:
    std::string GetMemoFieldValue(int) override { return memo; }
    bool SetMemoFieldValue(int, const std::string& text) override
    {
        if (accept)
            memo = text;
        return accept;
    }
};

class SetterTest : public ::testing::Test {
protected:
    // The values are the positions at which SetUp adds the fields, so both must keep the same
    // order.
    enum { C, D, M, B, L, N };

    void SetUp() override
    {
        fields.Add(CDbfFieldArray::MakeField("P_MAINCODE", 'C', 5, 0));
        fields.Add(CDbfFieldArray::MakeField("P_DATE", 'D', 8, 0));
        fields.Add(CDbfFieldArray::MakeField("NOTE", 'M', 4, 0));
        fields.Add(CDbfFieldArray::MakeField("VALUE", 'B', 8, 0));
        fields.Add(CDbfFieldArray::MakeField("FLAG", 'L', 1, 0));
        fields.Add(CDbfFieldArray::MakeField("AMOUNT", 'N', 6, 2));
        // With no flag byte the first field starts at 0: C at 0, D at 5, M at 13, B at 17, L at 25
        // and N at 26, ending at 32. The '#' fill then makes the eight guard bytes, and any field
        // byte left unwritten, easy to see.
        fields.CalcDisplacement(0);
        std::memset(record, '#', sizeof record);
        setter.Init(record, fields.GetData(), fields.GetSize());
    }
    // The field's stored bytes as they lie in the record, padding included, taken without the
    // setter so that its reading cannot hide a wrong write.
    std::string Raw(int index) const
    {
        const DBASE_FIELD& f = fields[index];
        return std::string(reinterpret_cast<const char*>(record) + f.displacement, f.length);
    }
    std::string Buffer() const { return std::string(reinterpret_cast<const char*>(record), sizeof record); }

    CDbfFieldArray fields;
    unsigned char record[40];  // 32 bytes of fields and a guard
    MemoSetter setter;
};

TEST_F(SetterTest, TextFieldsAreCutAndPadded)
{
    EXPECT_TRUE(setter.SetFieldValue(C, "ABCDEFG"));
    EXPECT_EQ(Raw(C), "ABCDE");
    EXPECT_TRUE(setter.SetFieldValue(C, std::string("AB")));
    EXPECT_EQ(Raw(C), "AB   ");
    std::string text;
    EXPECT_TRUE(setter.GetFieldValue(C, text));
    EXPECT_EQ(text, "AB");
    EXPECT_TRUE(setter.SetFieldValue(C, "单位甲"));
    // Each character takes two bytes when stored. Two fill four of the five bytes, the third would
    // need two more, so the last byte is a blank.
    EXPECT_EQ(Raw(C), "\xB5\xA5\xCE\xBB ") << "five bytes hold two characters, never half a third";
    setter.GetFieldValue(C, text);
    EXPECT_EQ(text, "单位");

    EXPECT_TRUE(setter.SetFieldValue(D, "        "));
    setter.GetFieldValue(D, text);
    EXPECT_EQ(text, "        ") << "dates are read untrimmed";
    EXPECT_EQ(Buffer().substr(32), "########") << "nothing written past the fields";
}

TEST_F(SetterTest, NumbersAndLogicals)
{
    EXPECT_TRUE(setter.SetFieldValue(B, 2.9));
    int whole = 0;
    EXPECT_TRUE(setter.GetFieldValue(B, whole));
    EXPECT_EQ(whole, 2);
    // Truncation goes towards zero; rounding down would give -3 here.
    setter.SetFieldValue(B, -2.9);
    setter.GetFieldValue(B, whole);
    EXPECT_EQ(whole, -2);
    setter.SetFieldValue(B, 1e300);
    // Converting a double that does not fit an int is undefined in C++, so the range has to be
    // checked first. The 7 shows that the output is not touched on refusal.
    whole = 7;
    EXPECT_FALSE(setter.GetFieldValue(B, whole)) << "out of the range of int";
    EXPECT_EQ(whole, 7);

    EXPECT_TRUE(setter.SetFieldValue(L, 5));
    EXPECT_EQ(Raw(L), "T");
    EXPECT_TRUE(setter.SetFieldValue(L, 0));
    EXPECT_EQ(Raw(L), "F");
    // Written straight into the buffer, past the setter. The setter works on the caller's bytes
    // and keeps no copy, so the next read sees the change.
    record[fields[L].displacement] = 't';
    setter.GetFieldValue(L, whole);
    EXPECT_EQ(whole, 0) << "only an upper-case T is true";
    EXPECT_TRUE(setter.SetFieldValue(L, Variant(true)));
    EXPECT_EQ(Raw(L), "T");
    Variant value;
    EXPECT_TRUE(setter.GetFieldValue(L, value));
    EXPECT_EQ(value, Variant(true));
}

TEST_F(SetterTest, RefusalsLeaveBufferAndOutputAlone)
{
    // Taken before the table below, whose initializers already make the calls, in order. The loop
    // after it only looks at the results, and one comparison of the buffer covers all of the
    // refused writes.
    const std::string before = Buffer();
    double number = 1.5;
    int whole = 3;
    std::string text = "keep";
    Variant value("keep");
    // Index 6 is one past the last field, N at 5. 1234.5 with two decimals is "1234.50", seven
    // bytes for a field of six. A Variant must hold the field's own kind of value: an int one is
    // refused by B although a double is accepted.
    struct Refusal {
        const char* what;
        bool result;
    } refusals[] = {
        {"index -1", setter.SetFieldValue(-1, 1.0)},
        {"index count", setter.SetFieldValue(6, "x")},
        {"N read text", setter.GetFieldValue(N, text)},
        {"N write text", setter.SetFieldValue(N, "1")},
        {"N write too wide", setter.SetFieldValue(N, 1234.5)},
        {"N write not a number", setter.SetFieldValue(N, std::nan(""))},
        {"C write number", setter.SetFieldValue(C, 1.0)},
        {"C read number", setter.GetFieldValue(C, number)},
        {"C read int", setter.GetFieldValue(C, whole)},
        {"B write text", setter.SetFieldValue(B, "1")},
        {"L write double", setter.SetFieldValue(L, 1.0)},
        {"int variant", setter.SetFieldValue(B, Variant(1))},
        {"double variant into C", setter.SetFieldValue(C, Variant(1.0))},
        {"string variant into B", setter.SetFieldValue(B, Variant("1"))},
        {"empty variant", setter.SetFieldValue(C, Variant())},
    };
    for (const Refusal& r : refusals)
        EXPECT_FALSE(r.result) << r.what;
    EXPECT_EQ(Buffer(), before);
    EXPECT_EQ(number, 1.5);
    EXPECT_EQ(whole, 3);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(value, Variant("keep"));
}

// N and F fields are numbers in text: read as numbers, written with their
// decimals, right-aligned, never cut to another number.
TEST_F(SetterTest, DecimalFieldsReadAndWriteNumbers)
{
    // 999.994 rounds down to "999.99", which just fills the six bytes; 40 takes five and gets one
    // blank in front.
    const struct {
        double value;
        const char* stored;  // what the 6-byte, 2-decimal field holds
    } writes[] = {{40, " 40.00"}, {-2.5, " -2.50"}, {999.994, "999.99"}, {0, "  0.00"}};
    for (const auto& w : writes) {
        ASSERT_TRUE(setter.SetFieldValue(N, w.value)) << w.value;
        EXPECT_EQ(Raw(N), w.stored);
    }
    ASSERT_TRUE(setter.SetFieldValue(N, 41));
    EXPECT_EQ(Raw(N), " 41.00");
    double number = 0;
    EXPECT_TRUE(setter.GetFieldValue(N, number));
    EXPECT_EQ(number, 41.0);
    // Put in as text with a single decimal, which the setter would not write itself: reading goes
    // by the text found, not by the field's declared decimals. As an int it is cut towards zero to
    // -2.
    std::memcpy(record + fields[N].displacement, "  -2.9", 6);
    int whole = 0;
    EXPECT_TRUE(setter.GetFieldValue(N, whole));
    EXPECT_EQ(whole, -2);
    Variant value;
    EXPECT_TRUE(setter.GetFieldValue(N, value));
    EXPECT_EQ(value, Variant(-2.9));
    EXPECT_TRUE(setter.SetFieldValue(N, Variant(7.25)));
    EXPECT_EQ(Raw(N), "  7.25");
    std::memset(record + fields[N].displacement, ' ', 6);
    number = 5;
    EXPECT_TRUE(setter.GetFieldValue(N, number));
    EXPECT_EQ(number, 0.0) << "a blank field is 0";

    CDbfFieldArray floats;
    floats.Add(CDbfFieldArray::MakeField("RATE", 'F', 8, 3));
    floats.CalcDisplacement(0);
    unsigned char buffer[8];
    CTdoFieldSetter plain;
    plain.Init(buffer, floats.GetData(), floats.GetSize());
    // Three decimals round 3.14159 to "3.142", set behind three blanks in the eight bytes. Reading
    // gives the rounded number back, not the one passed in.
    plain.SetFieldValue("rate", 3.14159);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "   3.142");
    double rate = 0;
    plain.GetFieldValue("RATE", rate);
    EXPECT_EQ(rate, 3.142);
}

TEST_F(SetterTest, MemoFieldsGoThroughTheHooks)
{
    EXPECT_TRUE(setter.SetFieldValue(M, "备注"));
    EXPECT_EQ(setter.memo, "备注");
    Variant value;
    EXPECT_TRUE(setter.GetFieldValue(M, value));
    EXPECT_EQ(value, Variant("备注"));
    setter.accept = false;
    EXPECT_FALSE(setter.SetFieldValue(M, "lost")) << "a memo that was not stored is reported";

    CTdoFieldSetter plain;
    plain.Init(record, fields.GetData(), fields.GetSize());
    std::string text = "x";
    // Without a memo store a read succeeds with an empty text and replaces what the caller had,
    // while a write is refused, so no text is lost unnoticed.
    EXPECT_TRUE(plain.GetFieldValue(M, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(plain.SetFieldValue(M, "text")) << "the base class has no memo store";
}

TEST_F(SetterTest, NamesAreUpperCasedAndLookedUpAsStored)
{
    setter.SetFieldValue("p_maincode", Variant("U001"));
    std::string text;
    setter.GetFieldValue("P_MainCode", text);
    EXPECT_EQ(text, "U001");
    EXPECT_EQ(setter.GetFieldIndex("value"), B);
    EXPECT_EQ(setter.GetFieldIndex("NOPE"), -1);
    text = "keep";
    // An unknown name has no index, so the caller's text stays as it was.
    setter.GetFieldValue("NOPE", text);
    EXPECT_EQ(text, "keep");
#ifdef DBF_CLIENT_LINE
    setter.SetFieldValue("p_date", "20240101");
    setter.GetFieldValue("P_DATE", text);
    EXPECT_EQ(text, "20240101");
#endif
}

TEST_F(SetterTest, ClearDataBlanksTheRecord)
{
    setter.SetFieldValue(C, "X");
    setter.SetFieldValue(B, 4.0);
    setter.SetFieldValue(L, 1);
    setter.ClearData();
    std::string text = "x";
    double number = 1;
    int whole = 1;
    setter.GetFieldValue(C, text);
    setter.GetFieldValue(B, number);
    setter.GetFieldValue(L, whole);
    EXPECT_EQ(text, "");
    EXPECT_EQ(number, 0.0);
    EXPECT_EQ(whole, 0);
    // The logical field is cleared to a blank, not to 'F'; it reads as 0 because only 'T' counts
    // as true.
    EXPECT_EQ(Raw(L), " ");
    EXPECT_EQ(Buffer().substr(32), "########");
    // Every byte of the record: blanks, and the number field's zero as a
    // number write leaves it.
    unsigned char zero[40];
    std::memcpy(zero, record, sizeof zero);
    // Writing 0.0 over the cleared number must change nothing, which shows that ClearData leaves
    // the same bytes as a number write. Blanks would not do for this binary field.
    ASSERT_TRUE(setter.SetFieldValue(B, 0.0));
    EXPECT_EQ(Buffer(), std::string(reinterpret_cast<const char*>(zero), sizeof zero));
    EXPECT_EQ(Buffer().substr(0, fields[B].displacement), std::string(fields[B].displacement, ' '));
    EXPECT_EQ(Buffer().substr(fields[L].displacement, 32 - fields[L].displacement),
              std::string(32 - fields[L].displacement, ' '));

    // Bound to other fields (a number and a text of three), it clears what
    // they span, their way, wherever the number field lies.
    const struct {
        // In the second layout CODE, last in the array, ends at byte 3 while TOTAL runs from 3 to
        // 11. Taking the last field's end as the end of the record would miss the number. Without
        // the number's 8 bytes, 3 blanks and 29 fill bytes remain of the 40 in both layouts.
        const char* what;
        int totalAt;
        int codeAt;
        std::string blanks;  // the record's bytes other than the number's
    } layouts[] = {
        {"in order", 0, 8, "   " + std::string(29, '#')},
        {"the number past the last field's end", 3, 0, "   " + std::string(29, '#')},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        CDbfFieldArray other;
        other.Add(CDbfFieldArray::MakeField("TOTAL", 'B', 8, 0));
        other.Add(CDbfFieldArray::MakeField("CODE", 'C', 3, 0));
        // Set by hand instead of by CalcDisplacement, which is how a field can lie in front of one
        // that comes earlier in the array.
        other[0].displacement = layout.totalAt;
        other[1].displacement = layout.codeAt;
        std::memset(record, '#', sizeof record);
        setter.Init(record, other.GetData(), other.GetSize());
        setter.ClearData();
        number = 1;
        EXPECT_TRUE(setter.GetFieldValue(0, number));
        EXPECT_EQ(number, 0.0);
        std::string rest = Buffer();
        rest.erase(static_cast<std::size_t>(layout.totalAt), 8);
        EXPECT_EQ(rest, layout.blanks);
    }

    CTdoFieldSetter empty;
    // A setter that was never given a record has nothing to clear and must not touch memory; its
    // field count is 0, so index 0 is already out of range.
    empty.ClearData();
    EXPECT_FALSE(empty.SetFieldValue(0, 1.0));
}

}  // namespace
