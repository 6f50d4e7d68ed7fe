#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/testsupport/Utf8Reference.h"
#include "reportengine/mysql/MysqlDirectField.h"

namespace {

// UTF-8 as the script engine keeps it, a zero byte a character like any
// other: the model the direct read's check is held to.
bool EngineReferenceKeeps(std::string_view text)
{
    return ZkTest::ReferenceUtf8Keeps(text, true);
}

TEST(MysqlEngineKeepsText, AgreesWithDecodingEverySequenceOfUpToFourBytes)
{
    std::size_t kept = 0;
    for (const std::string& sequence : ZkTest::Utf8TestSequences()) {
        const bool expected = EngineReferenceKeeps(sequence);
        kept += expected;
        ASSERT_EQ(MysqlEngineKeepsText(sequence), expected) << ::testing::PrintToString(sequence);
    }
    EXPECT_GT(kept, 60000u);
}

TEST(MysqlEngineKeepsText, RunsOfCharactersWithABadByteAnywhere)
{
    // Names of Chinese characters among ASCII runs of every length, the run
    // of three-byte characters broken at each of its bytes by a byte that
    // ends it wrongly, or interrupted by another kind of character.
    const std::string name = "台式计算机";
    const std::string breaks[] = {std::string(1, '\x41'), std::string(1, '\xC0'), std::string(1, '\x80'),
                                  std::string(1, '\0'), "\xED\xA0\x80", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                  "\xE0\x80\x80", "\xEF\xBF"};
    for (int before = 0; before <= 9; ++before) {
        for (int after = 0; after <= 9; ++after) {
            const std::string head(static_cast<std::size_t>(before), 'S');
            const std::string tail(static_cast<std::size_t>(after), '7');
            const std::string whole = head + name + tail;
            ASSERT_TRUE(MysqlEngineKeepsText(whole)) << whole;
            for (std::size_t at = 0; at <= name.size(); ++at) {
                for (const std::string& piece : breaks) {
                    // Put in between, or put in place of the byte there.
                    for (const bool replace : {false, true}) {
                        if (replace && at == name.size())
                            continue;
                        std::string text = head + name.substr(0, at) + piece +
                            name.substr(replace ? at + 1 : at) + tail;
                        ASSERT_EQ(MysqlEngineKeepsText(text), EngineReferenceKeeps(text))
                            << ::testing::PrintToString(text);
                    }
                }
            }
        }
    }
}

}  // namespace
