// Field values of DfDbaseFile: the encodings of each type, GBK text, name
// lookups and the searches.

#include "dbf/DbaseFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <stdexcept>

#include "DbfTestSupport.h"
#include "dbf/FindCondition.h"
#include "dbf/MemoryStorage.h"

namespace {

using namespace DbfTest;

// One record of every type: C(10) N(10,2) F(8,3) D(8) L(1) B(8) T(8) M(4).
class FieldTest : public ::testing::Test {
protected:
    // The enumerators follow the order of the AddField calls in SetUp, so each doubles as the
    // field number passed to GetFieldValue, SetFieldValue and GetFields. A field inserted into the
    // table has to be inserted here at the same place.
    enum { C, N, F, D, L, B, T, M };

    // Writes the table through one object and opens it through another. Save does not keep the
    // file held, so the open succeeds while maker still exists.
    void SetUp() override
    {
        DfDbaseFile maker("F.dbf", storage);
        maker.AddField("NAME", 'C', 10, 0);
        maker.AddField("AMOUNT", 'N', 10, 2);
        maker.AddField("RATE", 'F', 8, 3);
        maker.AddField("DAY", 'D', 8, 0);
        maker.AddField("FLAG", 'L', 1, 0);
        maker.AddField("VALUE", 'B', 8, 0);
        maker.AddField("STAMP", 'T', 8, 0);
        maker.AddField("NOTE", 'M', 4, 0);
        ASSERT_EQ(maker.Save(0x30), 1);
        ASSERT_EQ(file.OpenDBF("F.dbf"), 1);
        // Appends one record and leaves it current. Raw and SetRaw work on the current record, so
        // without this line they would have nothing to address.
        ASSERT_EQ(file.AddByBuffer(), 1);
    }
    // The bytes of a field in the current record.
    std::string Raw(int field)
    {
        // The displacement counts from the start of the record, whose first byte is the deletion
        // mark: NAME starts at 1 and AMOUNT at 11.
        const DBASE_FIELD& f = file.GetFields()[field];
        // The length is passed explicitly because binary fields hold zero bytes, at which a plain
        // C string would end.
        return std::string(reinterpret_cast<const char*>(file.GetCurrentRecord(0)) + f.displacement, f.length);
    }
    // Puts bytes straight into the record, past the conversions of SetFieldValue, to give the
    // readers content the writers would not produce. The bytes must not be longer than the field,
    // or they run into the next one; shorter ones leave the rest of the field as it was.
    void SetRaw(int field, const std::string& bytes)
    {
        const DBASE_FIELD& f = file.GetFields()[field];
        std::memcpy(file.GetCurrentRecord(0) + f.displacement, bytes.data(), bytes.size());
    }
    std::string Text(int field)
    {
        // An EXPECT is used since the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        std::string text;
        EXPECT_EQ(file.GetFieldValue(field, text), 1);
        return text;
    }

    // Declared before the file that works on it: members are destroyed in reverse order, so the
    // storage outlives the table object.
    DfMemoryStorage storage;
    DfDbaseFile file {storage};
};

TEST_F(FieldTest, NumbersAreFormattedToTheFieldWidth)
{
    // The number is rounded to the field's decimals, then right-aligned to its width: 3.14159 in
    // N(10,2) becomes "3.14" behind six blanks. 0.005 goes up to 0.01 because the nearest double
    // lies slightly above it. NAME has no decimals, so 7 is stored without a point.
    struct Case {
        int field;
        double value;
        const char* stored;
    } cases[] = {
        {N, 3.14159, "      3.14"},
        {N, -5, "     -5.00"},
        {N, 12, "     12.00"},
        {N, 12345678.9, "12345678.9"},  // "12345678.90" cut to ten characters
        {N, 0.005, "      0.01"},
        {F, 2.5, "   2.500"},
        {C, 7, "         7"},  // any other type takes the number as text too
    };
    for (const Case& c : cases) {
        ASSERT_EQ(file.SetFieldValue(c.field, c.value), 1);
        EXPECT_EQ(Raw(c.field), c.stored) << c.value;
    }
}

// The stored text is printf's, digit for digit, for every decimal count:
// halves of the last decimal (exact or not), values near the limits of the
// fast formatting, negative zero and a spread of random values.
TEST(NumericFieldTest, NumbersAreStoredAsPrintfFormatsThem)
{
    DfMemoryStorage storage;
    DfDbaseFile file("N.dbf", storage);
    const int kMaxDecimals = 17;
    // Field number d has d decimals, which lets the loop below use one variable both as field
    // number and as the precision for printf.
    for (int d = 0; d <= kMaxDecimals; ++d)
        file.AddField(("N" + std::to_string(d)).c_str(), 'N', 40, static_cast<unsigned char>(d));
    ASSERT_EQ(file.Save(0x03), 1);
    ASSERT_EQ(file.OpenDBF("N.dbf"), 1);
    ASSERT_EQ(file.AddByBuffer(), 1);

    // Exact halves go to the even digit, so 2.5 without decimals is "2", while 1.005 with two
    // decimals is "1.00" because its double lies just below the half. The large literals surround
    // 2^52, from where doubles have no fraction left, and 2^53, from where they skip odd integers.
    // 1e-320 is a subnormal number.
    std::vector<double> values {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1.005, 2.675, -1.005, 0.045,
                                1e-320, -1e-7, 4503599627370495.0, 4503599627370496.5, 9007199254740993.0,
                                1e15 + 0.5, 123456789.125, 1e22, 1e300, 0.1, 0.7, 1.0 / 3};
    // The fixed seed makes a failing value come back on the next run. The engine's sequence is the
    // same everywhere, but the distributions may give other values with another standard library.
    std::mt19937_64 rng(2005);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 18);
    // Spreads the magnitudes from far below the last stored decimal up to 1e18, with both signs.
    for (int i = 0; i < 3000; ++i)
        values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    // The subtraction wraps in unsigned arithmetic and the cast to int64 brings the negative
    // number back: a remainder of 5 gives -999995, and divided by 200 that is -4999.975. The steps
    // are 0.005 wide, so every other value falls on half a cent.
    for (int i = 0; i < 500; ++i)  // halves of a cent, as money sums make them
        values.push_back(static_cast<double>(static_cast<std::int64_t>(rng() % 2000000) - 1000000) / 200.0);

    // Large enough for the longest text: 1e300 has 301 digits before the point, and 17 decimals
    // follow it.
    char expected[400];
    for (double value : values) {
        for (int d = 0; d <= kMaxDecimals; ++d) {
            ASSERT_EQ(file.SetFieldValue(d, value), 1);
            // The width of 40 pads but does not cut. For 1e300 the text is far longer than the
            // field, and comparing its first 40 characters requires the store to keep the leading
            // digits, not the last ones.
            std::snprintf(expected, sizeof expected, "%40.*f", d, value);
            const unsigned char* stored = file.GetCurrentRecord(0) + file.GetFields()[d].displacement;
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(stored), 40), std::string(expected, 40))
                << std::hexfloat << value << " with " << d << " decimals";
        }
    }
}

// Reading a numeric field gives strtod's value of its bytes, bit for bit:
// stored numbers of every width and decimal count, and random runs of
// blanks, signs, digits, points, exponents and other bytes.
TEST(NumericFieldTest, NumbersAreReadAsStrtodReadsThem)
{
    DfMemoryStorage storage;
    DfDbaseFile file("N.dbf", storage);
    // The widths lie on both sides of 8 and 16 bytes, where a reader working in blocks would
    // change its path, and include a field of a single byte.
    for (int width : {1, 7, 8, 9, 12, 16, 17, 20, 30})
        file.AddField(("W" + std::to_string(width)).c_str(), 'N', static_cast<unsigned char>(width), 2);
    ASSERT_EQ(file.Save(0x03), 1);
    ASSERT_EQ(file.OpenDBF("N.dbf"), 1);
    ASSERT_EQ(file.AddByBuffer(), 1);

    std::mt19937_64 rng(513);
    // Blanks and digits are repeated so that many runs look like numbers. The zero byte before the
    // x is part of the alphabet; sizeof minus one leaves out just the terminator. An x after a 0
    // makes strtod read hexadecimal, so "0x12" has to give 18 here too.
    const char alphabet[] = "      0123456789012345678901234567890123456789..--+eE\t\0x";
    std::string bytes;
    char number[64];
    for (int i = 0; i < 20000; ++i) {
        const int field = static_cast<int>(rng() % static_cast<unsigned>(file.GetFieldCount()));
        const DBASE_FIELD& f = file.GetFields()[field];
        // Even rounds store a printed number, odd rounds a random run of the alphabet.
        if (i % 2 == 0) {
            // As in the test above, the unsigned difference becomes negative through the cast. The
            // result is a whole number of up to ten billion in size, divided by a power of ten
            // from 1 to 1e8.
            const double value = static_cast<double>(static_cast<std::int64_t>(rng() % 20000000000ull) - 10000000000) /
                                 std::pow(10.0, static_cast<double>(rng() % 9));
            std::snprintf(number, sizeof number, "%*.*f", f.length, static_cast<int>(rng() % 8), value);
            // Numbers wider than the field are cut at its end, as the store does: in the one-byte
            // field, -12.5 leaves just the minus sign, which reads as 0.
            bytes.assign(number, std::min<std::size_t>(f.length, std::strlen(number)));
            bytes.resize(f.length, ' ');
        } else {
            bytes.clear();
            for (int b = 0; b < f.length; ++b)
                bytes.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        }
        std::memcpy(file.GetCurrentRecord(0) + f.displacement, bytes.data(), f.length);
        // Starts at a value other than zero, so a call that reports success without setting the
        // number does not pass for a blank field.
        double read = -1;
        ASSERT_EQ(file.GetFieldValue(field, &read), 1);
        // The copy in bytes ends with a zero byte, but the field in the record does not: the next
        // field follows directly. Equal results therefore need a reader that stops at the field's
        // end and, like strtod, at a zero byte inside it.
        const double expected = std::strtod(bytes.c_str(), nullptr);
        // Comparing bytes tells -0.0 from 0.0, which the == operator treats as equal. NaNs are
        // compared by kind because their bits may differ.
        ASSERT_TRUE(std::memcmp(&read, &expected, sizeof read) == 0 || (std::isnan(read) && std::isnan(expected)))
            << "\"" << bytes << "\": " << read << " != " << expected;
    }
}

// The short right-aligned texts that are read a word at a time: every
// place of the point, two points, a sign, a blank, a zero byte or a letter
// among the digits, up to eight bytes at the end of the field.
TEST(NumericFieldTest, ShortNumbersAreReadAsStrtodReadsThem)
{
    DfMemoryStorage storage;
    DfDbaseFile file("S.dbf", storage);
    // Eight characters fill the first field completely; in the second at least four blanks stand
    // before them.
    for (int width : {8, 12})
        file.AddField(("W" + std::to_string(width)).c_str(), 'N', static_cast<unsigned char>(width), 2);
    ASSERT_EQ(file.Save(0x03), 1);
    ASSERT_EQ(file.OpenDBF("S.dbf"), 1);
    ASSERT_EQ(file.AddByBuffer(), 1);

    // Several of these hold a number followed by something else, where strtod keeps what it has
    // read so far: "1.2.3" is 1.2, "12 .5" is 12 and "9.x" is 9. A lone point or sign gives 0, and
    // "-0" gives a negative zero.
    const char* fixed[] = {"12345678", "1234567.", ".1234567", "1.234567", "-.5", "-0", "+7.", ".", "-", "5..1",
                           "1.2.3",    "12 .5",    "1.5e2",    "9.x",      "0.00", "00000.01"};
    std::mt19937_64 rng(77);
    const char alphabet[] = "012345678901234567890123456789....-+ \0e";
    std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        for (std::size_t n = 1 + rng() % 8; n > 0; --n)
            text.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        texts.push_back(text);
    }
    for (int field = 0; field < file.GetFieldCount(); ++field) {
        const DBASE_FIELD& f = file.GetFields()[field];
        for (const std::string& text : texts) {
            // Right-aligns the text: "-.5" in the eight-byte field gets five blanks in front. The
            // minimum keeps the unsigned subtraction from wrapping if a text were longer than the
            // field, and the append then takes as much as fits.
            std::string bytes(f.length - std::min<std::size_t>(f.length, text.size()), ' ');
            bytes.append(text, 0, f.length - bytes.size());
            std::memcpy(file.GetCurrentRecord(0) + f.displacement, bytes.data(), f.length);
            double read = -1;
            ASSERT_EQ(file.GetFieldValue(field, &read), 1);
            const double expected = std::strtod(bytes.c_str(), nullptr);
            ASSERT_TRUE(std::memcmp(&read, &expected, sizeof read) == 0)
                << "\"" << bytes << "\": " << read << " != " << expected;
        }
    }
}

TEST_F(FieldTest, NumbersAreReadAsDecimals)
{
    // Content without a leading number is no error: blanks and letters give 0 with result 1, so a
    // caller cannot tell them from a stored zero. Alignment does not matter, and an exponent is
    // understood.
    struct Case {
        const char* stored;
        double value;
    } cases[] = {
        {"      3.14", 3.14}, {"     -5.00", -5.0}, {"          ", 0.0}, {"12        ", 12.0},
        {"  1.5e3   ", 1500.0}, {"abc       ", 0.0}, {"  +7.25   ", 7.25}, {"12345678.9", 12345678.9},
    };
    for (const Case& c : cases) {
        SetRaw(N, c.stored);
        double number = -1;
        ASSERT_EQ(file.GetFieldValue(N, &number), 1);
        EXPECT_DOUBLE_EQ(number, c.value) << c.stored;
        Variant value;
        ASSERT_EQ(file.GetFieldValue(N, value), 1);
        // The variant is a double even for whole numbers such as 12, which matters since an
        // integer variant is refused when written back.
        EXPECT_EQ(value.GetType(), Variant::Type::Double);
        EXPECT_DOUBLE_EQ(value.ToDouble(), c.value);
    }
}

TEST_F(FieldTest, TextIntoANumericFieldIsStoredAsItIs)
{
    // A string is neither aligned nor given decimals: "12" stands at the left without ".00",
    // unlike the double 12, which is stored as "     12.00".
    ASSERT_EQ(file.SetFieldValue(N, std::string("12")), 1);
    EXPECT_EQ(Raw(N), "12        ");
    // VALUE holds eight binary bytes, so here the text is converted to a double before it is
    // stored.
    ASSERT_EQ(file.SetFieldValue(B, std::string("2.75")), 1);
    double value = 0;
    file.GetFieldValue(B, &value);
    EXPECT_EQ(value, 2.75);
}

TEST_F(FieldTest, DoublesAndDateTimes)
{
    ASSERT_EQ(file.SetFieldValue(B, -2.5), 1);
    // The IEEE double, lowest byte first: -2.5 is C004000000000000 in hexadecimal, hence 04 and C0
    // at the end.
    EXPECT_EQ(Raw(B), std::string("\x00\x00\x00\x00\x00\x00\x04\xC0", 8));
    // As text a 'B' value has six decimals, though the field was created with none.
    EXPECT_EQ(Text(B), "-2.500000");
    Variant value;
    file.GetFieldValue(B, value);
    EXPECT_EQ(value, Variant(-2.5));

    // The first four bytes are the day number, lowest byte first: 00 70 25 00 is 2453504, which is
    // 13 May 2005. The second and third rows are neighbouring days on the two sides of the
    // earliest accepted date, the start of the year 100. A blank field is read as a number as
    // well, and one far too large.
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        {std::string("\x00\x70\x25\x00\x00\x00\x00\x00", 8), "20050513"},
        {std::string("\x91\xD1\x1A\x00\x00\x00\x00\x00", 8), "01000101"},  // Julian day 1757585
        {std::string("\x90\xD1\x1A\x00\x00\x00\x00\x00", 8), "Invalid DateTime"},
        {"        ", "Invalid DateTime"},
        {std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8), "Invalid DateTime"},  // past 9999
    };
    for (const Case& c : cases) {
        // The bytes are set directly because a text variant is refused by a 'T' field, as the next
        // test shows.
        SetRaw(T, c.bytes);
        file.GetFieldValue(T, value);
        EXPECT_EQ(value, Variant(c.text));
        EXPECT_EQ(file.GetFieldValueByFieldName("stamp"), c.text);
    }
}

TEST_F(FieldTest, VariantsAreStoredOnlyWhereTheFieldTakesThem)
{
    // Double variants go into 'N', 'F' and 'B', text variants into 'C' and 'D'; the other pairs
    // here return 0. This is stricter than the overload for std::string, which does put a text
    // into 'N'.
    struct Case {
        int field;
        Variant value;
        int result;
        const char* stored;  // null: field unchanged
    } cases[] = {
        {N, Variant(1.5), 1, "      1.50"},
        {F, Variant(1.5), 1, "   1.500"},  // stored as into 'N'
        {C, Variant("ABC"), 1, "ABC       "},
        {D, Variant("20240229"), 1, "20240229"},
        {C, Variant(1.5), 0, nullptr},
        {N, Variant("1.5"), 0, nullptr},
        {N, Variant(2), 0, nullptr},  // an integer variant is no double
        {L, Variant(true), 0, nullptr},
        {L, Variant("T"), 0, nullptr},
        {T, Variant("20050513"), 0, nullptr},
        {M, Variant("text"), 0, nullptr},
        {C, Variant(), 0, nullptr},
    };
    for (const Case& c : cases) {
        // The cases share one record, so a refused store is compared with what earlier cases left:
        // after "ABC", the number 1.5 must leave "ABC" in NAME.
        std::string before = Raw(c.field);
        EXPECT_EQ(file.SetFieldValue(c.field, c.value), c.result) << c.field << " " << c.value.ToString();
        EXPECT_EQ(Raw(c.field), c.stored ? std::string(c.stored) : before) << c.field;
    }
    // VALUE is checked apart from the table because its stored form is binary; reading it back is
    // simpler than listing the bytes.
    Variant value(4.0);
    ASSERT_EQ(file.SetFieldValue(B, value), 1);
    double number = 0;
    file.GetFieldValue(B, &number);
    EXPECT_EQ(number, 4.0);
}

TEST_F(FieldTest, TextIsGbkInTheFileAndUtf8Outside)
{
    // The four characters take twelve bytes in UTF-8 but eight in GBK, so they fit the ten-byte
    // field: the width limits the converted text, not the one passed in.
    ASSERT_EQ(file.SetFieldValue(C, std::string("中文名称")), 1);
    EXPECT_EQ(Raw(C), "\xD6\xD0\xCE\xC4\xC3\xFB\xB3\xC6  ");
    EXPECT_EQ(Text(C), "中文名称");
    Variant value;
    file.GetFieldValue(C, value);
    EXPECT_EQ(value, Variant("中文名称"));

    // In the third row the A and four characters fill nine bytes. The next character would need
    // bytes ten and eleven, so it is dropped whole and byte ten becomes a blank.
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"ABCDEFG", "ABCDEFG   "},
        {"ABCDEFGHIJKLM", "ABCDEFGHIJ"},
        {"A中文名称字", "A\xD6\xD0\xCE\xC4\xC3\xFB\xB3\xC6 "},  // the 11th byte would split a character
        {"", "          "},
    };
    // The rows overwrite one another, so each also shows that the rest of the field is blanked;
    // the empty text clears it.
    for (const Case& c : cases) {
        file.SetFieldValue(C, std::string(c.text));
        EXPECT_EQ(Raw(C), c.stored) << c.text;
    }

    // Bytes that are no GBK survive a read and a write of the text.
    SetRaw(C, "\xFF\x80OK\x81     ");
    // Reading cuts the trailing blanks and writing adds them again, so the whole field can be
    // compared.
    std::string text = Text(C);
    file.SetFieldValue(C, text);
    EXPECT_EQ(Raw(C), "\xFF\x80OK\x81     ");
}


// A scan reads every text into one string: each read gives the field's own
// text, whether the one before was longer, shorter or not ASCII.
TEST_F(FieldTest, TextsReadIntoOneStringAreEachTheirOwn)
{
    // The two overloads trim differently: the string loses the tab after QRSTU, the variant keeps
    // it. Both end at a zero byte, so the Z characters behind it do not appear.
    struct Case {
        const char* stored;
        const char* text;     // trailing white space cut
        const char* variant;  // trailing blanks cut
    } cases[] = {
        {"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"XY        ", "XY", "XY"},
        {"          ", "", ""},
        {"LONGER ONE", "LONGER ONE", "LONGER ONE"},
        {"\xD6\xD0\xCE\xC4      ", "中文", "中文"},
        {"Q\0ZZZZZZZZ", "Q", "Q"},
        {"QRSTU\t    ", "QRSTU", "QRSTU\t"},
    };
    // Kept outside the loop on purpose, and longer than the field at first, so that leftovers of
    // an earlier text would show.
    std::string text = "a text longer than any field";
    for (const Case& c : cases) {
        // The explicit length carries the bytes behind the zero byte into the record; without it
        // SetRaw would copy a single character.
        SetRaw(C, std::string(c.stored, 10));
        ASSERT_EQ(file.GetFieldValue(C, text), 1);
        EXPECT_EQ(text, c.text) << c.text;
        Variant value;
        ASSERT_EQ(file.GetFieldValue(C, value), 1);
        EXPECT_EQ(value, Variant(c.variant)) << c.text;
    }
}
TEST_F(FieldTest, FieldNumbersOutsideTheFields)
{
    std::string text = "unchanged";
    // The fields are numbered 0 to 7, so 8 is the first number past the end. It is refused with 0
    // and the output is left alone, whereas a negative number throws.
    EXPECT_EQ(file.GetFieldValue(8, text), 0);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(file.SetFieldValue(8, 1.0), 0);
    EXPECT_THROW(file.GetFieldValue(-1, text), std::invalid_argument);
    EXPECT_THROW(file.SetFieldValue(-1, 1.0), std::invalid_argument);
    // Memo reads differ from the calls above: a number past the fields throws here instead of
    // returning 0.
    EXPECT_THROW(file.GetMemoFieldValue(0), std::invalid_argument) << "no memo field at or before field 0";
    EXPECT_THROW(file.GetMemoFieldValue(9), std::invalid_argument);
}

TEST_F(FieldTest, NamesAreFoundIgnoringCase)
{
    // The lookups differ in strictness: GetFieldOrder ignores case but takes blanks literally,
    // while IsHisField trims as well. A mere beginning of a name, such as AMOUN, does not match.
    EXPECT_EQ(file.GetFieldOrder("amount"), N);
    EXPECT_EQ(file.GetFieldOrder(" AMOUNT"), -1) << "GetFieldOrder does not trim";
    EXPECT_EQ(file.GetFieldOrder("NOPE"), -1);
    EXPECT_EQ(file.IsHisField(" Amount "), 1);
    EXPECT_EQ(file.IsHisField("AMOUN"), 0);

    EXPECT_EQ(file.SetFieldValueByFieldName(" name ", "U001"), 1);
    EXPECT_EQ(file.GetFieldValueByFieldName("NAME"), "U001");
    EXPECT_EQ(file.SetFieldValueByFieldName("AMOUNT", "3"), 0) << "a text is no number: not stored";
    // The refused text left AMOUNT blank, so a number is stored first. The getter then returns it
    // without the blanks in front that fill the field.
    file.SetFieldValue(N, 12.0);
    EXPECT_EQ(file.GetFieldValueByFieldName("amount"), "12.00");
    // A memo field and an unknown name both give an empty text. Where the difference matters, the
    // overload that fills a variant returns 0 for an unknown name and leaves the variant as it
    // was.
    EXPECT_EQ(file.GetFieldValueByFieldName("NOTE"), "");
    EXPECT_EQ(file.GetFieldValueByFieldName("NOPE"), "");
    Variant value(1.0);
    EXPECT_EQ(file.GetFieldValue("NOPE", value), 0);
    EXPECT_EQ(value, Variant(1.0));
}

// Searches over six records. The tests count on record n having the name "R" followed by n and the
// amount n, so the expected record numbers can be read off the search values.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeTable(storage, "S.dbf", 6);
        ASSERT_EQ(file.OpenDBF("S.dbf"), 1);
        // Deleting marks record 2 but does not remove it: the later records keep their numbers,
        // and a search that runs out ends at 7.
        file.GotoRecord(2);
        ASSERT_TRUE(file.Delete());
    }
    // Builds one condition; a nonzero last argument would negate it.
    static DfFieldCondition Condition(const char* field, int op, const char* value, int negate = 0)
    {
        DfFieldCondition c;
        c.m_strFieldName = field;
        c.m_nOperator = op;
        c.m_strValue1 = value;
        c.m_bNegate = negate;
        return c;
    }

    DfMemoryStorage storage;
    DfDbaseFile file {storage};
};

TEST_F(SearchTest, FindFirstMatchesAPrefixOfTheText)
{
    EXPECT_EQ(file.FindFirst("NAME", "R"), 1);
    EXPECT_EQ(file.GetRecNum(), 1u);
    // Every text begins with the empty one, so the first record that is not deleted is found.
    EXPECT_EQ(file.FindFirst("NAME", ""), 1);
    EXPECT_EQ(file.GetRecNum(), 1u);
    EXPECT_EQ(file.FindFirst("name", "R5"), 1);
    EXPECT_EQ(file.GetRecNum(), 5u);
    EXPECT_EQ(file.FindFirst("NAME", "R2"), 0) << "deleted records are skipped";
    EXPECT_EQ(file.GetRecNum(), 7u) << "after the last record";
    EXPECT_EQ(file.FindFirst("NAME", "r1"), 0) << "case matters";
    // Numbers are compared by their text as well: "4.0" is the beginning of "4.00". The search
    // starts at the first record again although the one before ended behind the last.
    EXPECT_EQ(file.FindFirst("AMOUNT", "4.0"), 1);
    EXPECT_EQ(file.GetRecNum(), 4u);
}

TEST_F(SearchTest, FindWalksTheConditions)
{
    // Both conditions must hold. The amounts above 2 begin at record 3, and "R?" fits a name of R
    // and one more character. FindNext goes on behind the current record, so it gives 4.
    DfFindCondition all;
    all.m_conditions = {Condition("AMOUNT", DfFieldCondition::greater, "2"),
                        Condition("NAME", DfFieldCondition::like, "R?", 0)};
    ASSERT_EQ(file.FindFirst(all), 1);
    EXPECT_EQ(file.GetRecNum(), 3u);
    ASSERT_EQ(file.FindNext(all), 1);
    EXPECT_EQ(file.GetRecNum(), 4u);

    // Records are tried in file order, not condition by condition: record 5 comes first although
    // its condition is listed second. The name "r6" finds R6, so equal ignores case, unlike the
    // prefix search above.
    DfFindCondition any;
    any.m_nMode = DfFindCondition::any;
    any.m_conditions = {Condition("NAME", DfFieldCondition::equal, "r6"),
                        Condition("AMOUNT", DfFieldCondition::equal, "5")};
    ASSERT_EQ(file.FindFirst(any), 1);
    EXPECT_EQ(file.GetRecNum(), 5u);
    ASSERT_EQ(file.FindNext(any), 1);
    EXPECT_EQ(file.GetRecNum(), 6u);
    EXPECT_EQ(file.FindNext(any), 0);

    DfFindCondition none;
    EXPECT_EQ(file.FindFirst(none), 1) << "no condition, all must hold: the first record";
    // With no condition there is none that could hold, so the same empty list now finds nothing.
    none.m_nMode = DfFindCondition::any;
    EXPECT_EQ(file.FindFirst(none), 0);
}

}  // namespace
