/*
 * Table-driven checks of two small text helpers, the digit test and the organisation code's check
 * character. Each row pairs an input with its expected result, and the input is printed when a
 * check fails.
 */
#include <string>

#include <gtest/gtest.h>

#include "client/document/settings/CodeCheck.h"
#include "client/document/settings/DigitString.h"

TEST(DigitString, OnlyDigits)
{
    struct Row {
        const char* text;
        bool digits;
    };
    // The full-width digits fail because each is several UTF-8 bytes, none of them within "0" to
    // "9".
    for (const Row& row : {Row{"", true}, Row{"0123456789", true}, Row{"12a", false}, Row{" 12", false},
                           Row{"-1", false}, Row{"1.5", false}, Row{"１２", false}, Row{"12\n", false}})
        EXPECT_EQ(IsDigitString(row.text), row.digits) << row.text;
}

TEST(CodeCheck, FullCodeOnlyForEightValidCharacters)
{
    struct Row {
        const char* typed;
        const char* code;
        const char* check;
        const char* full;
    };
    // Seven characters, a "-" or a Chinese character leave check and full empty, while code still
    // shows the text.
    const Row rows[] = {
        {"d2143569", "D2143569", "X", "D2143569X"},  // typed letters in upper case
        {"12345678", "12345678", "8", "123456788"},
        {"#1234567", "#1234567", "3", "#12345673"},
        {"d214356", "D214356", "", ""},
        {"", "", "", ""},
        {"1234-678", "1234-678", "", ""},
        {"123456中", "123456中", "", ""},
    };
    for (const Row& row : rows) {
        const MnCodeCheckResult result = ComputeCodeCheck(row.typed);
        EXPECT_EQ(result.code, row.code) << row.typed;
        EXPECT_EQ(result.check, row.check) << row.typed;
        EXPECT_EQ(result.full, row.full) << row.typed;
    }
}
