// The archive form of the cell-table selection record.

#include <stdexcept>

#include <gtest/gtest.h>

#include "client/tableviews/SelParamOfCellTable.h"

namespace {

// Mixes negative numbers, an empty and a non-ASCII string, and one of 300 bytes, whose length does
// not fit in a single byte.
SelParamOfCellTable FilledSelParam()
{
    SelParamOfCellTable param;
    param.m_nParam1 = 1;
    param.m_nParam2 = -2;
    param.m_nParam3 = 3;
    param.m_intArray1 = {10, 20};
    param.m_intArray2 = {-1};
    param.m_strArray1 = {"货币资金", ""};
    param.m_strArray2 = {std::string(300, 'x')};
    param.m_str = "T01";
    param.m_nValue = 7;
    param.m_time = 1700000000;
    param.m_str2 = "期末数";
    return param;
}

TEST(SelParamOfCellTableTest, WrittenAndReadBackIsEqual)
{
    const SelParamOfCellTable param = FilledSelParam();
    SelParamOfCellTable read;
    ASSERT_TRUE(read.Load(param.Store()));
    EXPECT_EQ(param, read);
    EXPECT_EQ(20, read.GetInt1(1));
    // m_intArray1 holds two values, so 2 is the first index past its end; a negative index must
    // throw too.
    EXPECT_THROW((void)read.GetInt1(2), std::out_of_range);
    EXPECT_THROW((void)read.GetString1(-1), std::out_of_range);
}

TEST(SelParamOfCellTableTest, DamagedBytesLeaveTheRecord)
{
    const std::string bytes = FilledSelParam().Store();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SelParamOfCellTable read;
        // The marker must survive each proper prefix, from no bytes up to all but the last: a
        // refused Load may not leave its partial result here.
        read.m_nValue = 99;
        EXPECT_FALSE(read.Load(bytes.substr(0, cut))) << cut;
        EXPECT_EQ(99, read.m_nValue) << cut;
    }
    // A changed top bit may still give a readable record, so the result is not checked; Load only
    // has to return.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x80);
        SelParamOfCellTable read;
        (void)read.Load(flipped);
    }
    // A count of 2^31 - 1 in front of a few bytes is refused at once.
    std::string huge(12, '\0');
    huge += std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6);
    huge += std::string(16, '\0');
    SelParamOfCellTable read;
    EXPECT_FALSE(read.Load(huge));
}

}  // namespace
