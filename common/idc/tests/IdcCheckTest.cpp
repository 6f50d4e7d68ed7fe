#include <string>

#include <gtest/gtest.h>

#include "common/idc/IdcCheck.h"

TEST(IdcCheckCharacter, GivesTheCheckCharacterOfEightCharacterCodes)
{
    struct Row {
        const char* code;
        char check;
    };
    const Row rows[] = {
        {"D2143569", 'X'},  // remainder 1
        {"12345678", '8'},
        {"00000000", '0'},  // remainder 0
        {"#1234567", '3'},
        {"d2143569", '2'},  // a lower-case letter counts its own code minus 55
        {"ZZZZZZZZ", '3'},
    };
    for (const Row& row : rows) {
        char check = '?';
        EXPECT_TRUE(IdcCheckCharacter(row.code, check)) << row.code;
        EXPECT_EQ(check, row.check) << row.code;
    }
}

TEST(IdcCheckCharacter, RefusesOtherCodesAndKeepsTheOutput)
{
    const std::string rows[] = {
        "",          "1234567",   "123456789", "1234-678", "1234 678",
        "1234567\xB0",  // a byte outside ASCII is no letter
        std::string("1234567\0", 8),
        "\xD6\xD0\xB9\xFA" "1234",  // GBK text of eight bytes
    };
    for (const std::string& code : rows) {
        char check = '?';
        EXPECT_FALSE(IdcCheckCharacter(code, check)) << code;
        EXPECT_EQ(check, '?');
    }
}
