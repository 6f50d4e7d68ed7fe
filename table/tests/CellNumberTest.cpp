// The number a cell keeps for its text: what TextToNumber reads from the
// text, kept across reads and dropped by every change of the text, and the
// mark of a text that is exactly the "%f" text of that number (which lets a
// writer of the same number leave the cell alone).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "table/Cell.h"

namespace {

std::string PercentF(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::uint64_t Bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// The number of a cell holding the text, read twice (the second read is the
// kept one), against the text read afresh.
void ExpectKeptNumber(const std::string& text)
{
    CCell cell;
    cell.SetText(text);
    const double fresh = CCell::TextToNumber(text);
    EXPECT_EQ(Bits(fresh), Bits(cell.GetTextNumber())) << '"' << text << '"';
    EXPECT_EQ(Bits(fresh), Bits(cell.GetTextNumber())) << '"' << text << '"';
    // A fixed text is what "%f" writes for the number.
    if (cell.IsFixedNumberText()) {
        EXPECT_EQ(PercentF(cell.GetTextNumber()), text);
    }
}

// Each text against the number strtod reads from a plain decimal text.
TEST(CellNumberTest, TextsReadAsDecimalNumbers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"123.250000", "123.25"},
        {"0.1", "0.1"},
        {"-7.750000", "-7.75"},
        {" \t+2.5", "2.5"},
        {"\n\v\f\r3", "3"},
        {".5", "0.5"},
        {"5.", "5"},
        {"12.5abc", "12.5"},
        {"1,234.5", "1"},
        {"12%", "12"},
        {"1.5e3", "1500"},
        {"1.e2", "100"},
        {"2E-3", "0.002"},
        {"1e", "1"},
        {"0x10", "0"},
        {"nan", "0"},
        {"inf", "0"},
        {"-inf", "0"},
        {".", "0"},
        {"-", "0"},
        {"+-1", "0"},
        {"abc", "0"},
        {"   ", "0"},
        {"", "0"},
        {"1e999", "inf"},
        {"-1e999", "-inf"},
        {"1e-400", "0"},
        {"-1e-400", "-0"},
        {"4e-320", "4e-320"},
        {"9007199254740993", "9007199254740993"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"0.12345678901234567890123", "0.12345678901234567890123"},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(Bits(std::strtod(number, nullptr)), Bits(CCell::TextToNumber(text))) << '"' << text << '"';
        ExpectKeptNumber(text);
    }
    EXPECT_TRUE(std::signbit(CCell::TextToNumber("-0.000000")));
    EXPECT_TRUE(std::signbit(CCell::TextToNumber("-0")));
}

// Only a text that is all of "%f"'s form, as "%f" writes it, is marked.
TEST(CellNumberTest, FixedTextsAreThoseThatPercentFWrites)
{
    const std::pair<const char*, bool> cases[] = {
        {"0.000000", true},
        {"-0.000000", true},
        {"123.250000", true},
        {"-7.750000", true},
        {"999999999.999999", true},
        {"0.250000", true},
        // Not "%f"'s text of the number they read as.
        {"123.25", false},
        {"123.2500000", false},
        {"00.250000", false},
        {"012.250000", false},
        {".250000", false},
        {"+1.000000", false},
        {" 1.000000", false},
        {"1.000000 ", false},
        {"1.000000x", false},
        {"1.000000e0", false},
        {"1", false},
        {"", false},
        {"abc", false},
        // Beyond nine integer digits the mark is not given, whatever the text.
        {"1000000000.000000", false},
    };
    for (const auto& [text, fixed] : cases) {
        CCell cell;
        cell.SetText(text);
        EXPECT_EQ(fixed, cell.IsFixedNumberText()) << '"' << text << '"';
        ExpectKeptNumber(text);
    }
}

// Numbers of every magnitude written as "%f" read back as the number of
// their text, and below 10^9 are marked as that number's "%f" text.
TEST(CellNumberTest, PercentFTextsOfRandomNumbers)
{
    std::mt19937_64 random(34);
    std::uniform_real_distribution<double> exponent(-8, 14);
    std::uniform_int_distribution<int> decimals(0, 7);
    for (int i = 0; i < 20000; ++i) {
        double value = std::pow(10.0, exponent(random));
        if (i % 3 == 0) {
            // Numbers with few decimals, as cells mostly hold.
            const double scale = std::pow(10.0, decimals(random));
            value = std::round(value * scale) / scale;
        }
        if (i % 2)
            value = -value;
        const std::string text = PercentF(value);
        CCell cell;
        cell.SetText(text);
        ExpectKeptNumber(text);
        if (std::fabs(value) < 999999999.0) {
            EXPECT_TRUE(cell.IsFixedNumberText()) << text;
        }
    }
}

// The kept number follows the text through every way the text changes.
TEST(CellNumberTest, KeptNumberFollowsTheText)
{
    CCell cell;
    EXPECT_EQ(0.0, cell.GetTextNumber());
    EXPECT_FALSE(cell.IsFixedNumberText());
    cell.SetText("1.500000");
    EXPECT_EQ(1.5, cell.GetTextNumber());
    EXPECT_TRUE(cell.IsFixedNumberText());
    cell.SetText("2.5");
    EXPECT_EQ(2.5, cell.GetTextNumber());
    EXPECT_FALSE(cell.IsFixedNumberText());
    cell.SetText("");
    EXPECT_EQ(0.0, cell.GetTextNumber());

    CCell source;
    source.SetText("7.250000");
    EXPECT_EQ(7.25, source.GetTextNumber());
    CCell copied(source);
    EXPECT_EQ(7.25, copied.GetTextNumber());
    EXPECT_TRUE(copied.IsFixedNumberText());
    copied.SetText("8");
    EXPECT_EQ(8.0, copied.GetTextNumber());
    EXPECT_EQ(7.25, source.GetTextNumber());

    cell = source;
    EXPECT_EQ(7.25, cell.GetTextNumber());
    CCell unread;
    unread.SetText("9.5");
    cell = unread;
    EXPECT_EQ(9.5, cell.GetTextNumber());

    std::vector<CCell> cells(3);
    cells[1].SetText("3.000000");
    EXPECT_EQ(3.0, cells[1].GetTextNumber());
    cells.insert(cells.begin(), CCell());
    cells.resize(100);
    EXPECT_EQ(3.0, cells[2].GetTextNumber());
    EXPECT_EQ(0.0, cells[1].GetTextNumber());
    CCell moved(std::move(cells[2]));
    EXPECT_EQ(3.0, moved.GetTextNumber());
    moved = CCell();
    EXPECT_EQ(0.0, moved.GetTextNumber());

    // A text written where the cell keeps it is read anew.
    moved.SetText("4.500000");
    EXPECT_EQ(4.5, moved.GetTextNumber());
    std::string& kept = moved.EmptiedText();
    EXPECT_EQ(moved.GetTextRef(), "");
    kept = "6.25";
    EXPECT_EQ(6.25, moved.GetTextNumber());
    EXPECT_FALSE(moved.IsFixedNumberText());
}

}  // namespace
