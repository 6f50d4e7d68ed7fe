/*
 * Checks the byte layout of the TB headers and descriptors, the scrambling of records and the
 * packing of zero bytes, mostly against values worked out by hand. The writers append to a string
 * through a TbByteWriter, and Le reads numbers back from it at fixed offsets. The scramble tests
 * share the constants from TestConstants and run a record forward and back. Packing is compared
 * with a table of cases and then with a plain loop of the same rule on generated input.
 */
#include "client/exchange/tb/TbFormat.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/config/Config.h"
#include "client/exchange/tb/tests/TbBytes.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"

using TbTest::Le;
using TbTest::TestConstants;

TEST(TbFormat, HeaderAndDescriptorsHoldTheirFieldsAtTheirOffsets)
{
    TBFileHeader header;
    header.nRecordCount = 3;
    header.nRecordLength = 135;
    header.nFieldCount = 13;
    header.nHeaderLength = 96 + 32 * 13;
    header.nReserved = 3;
    header.nScrambleKey = 12345654;
    header.nHeaderFields = 2;
    std::string bytes;
    TbByteWriter out(bytes);
    header.Write(out);
    ASSERT_EQ(bytes.size(), 96u);
    // The expected header starts as 96 zero bytes and only the places set below differ, so
    // comparing the whole string also proves that the gaps stay zero.
    std::string expected(96, '\0');
    expected[0] = 1;
    std::memcpy(&expected[2], "RSDDATALIB", 10);
    expected[13] = 3;
    expected[17] = static_cast<char>(135);
    expected[19] = 13;
    // The header length covers the fixed 96 bytes and 13 descriptors of 32, so 96 + 416 = 512 or
    // 0x0200: byte 21 holds 0 and byte 22 holds 2.
    expected[21] = static_cast<char>((96 + 416) & 0xFF);
    expected[22] = static_cast<char>((96 + 416) >> 8);
    expected[23] = 3;
    std::memcpy(&expected[57], "V1.0", 4);
    expected[68] = static_cast<char>(135);
    const std::int32_t key = 12345654;
    std::memcpy(&expected[72], &key, 4);
    expected[88] = 2;
    EXPECT_EQ(bytes, expected);

    // A name of six bytes keeps four; the rest of the descriptor is zero.
    FIELDDEFINE text{"ABCDEF", FIELDDEFINE::kText, 40, 0, 7, 47};
    FIELDDEFINE number{"001", FIELDDEFINE::kNumber, 12, 2, 48, 55};
    // Both sizes match the last two values read as an inclusive range: 47 - 7 + 1 = 41 and 55 - 48
    // + 1 = 8.
    EXPECT_EQ(text.Size(), 41);
    EXPECT_EQ(number.Size(), 8);
    // The writer still appends to this string, so clearing it makes the descriptors start at
    // offset 0.
    bytes.clear();
    text.Write(out);
    number.Write(out);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("ABCD\0\0\0\0", 8));
    EXPECT_EQ(Le(bytes, 10, 2), 0x0100u);
    EXPECT_EQ(Le(bytes, 12, 2), 40u);
    EXPECT_EQ(Le(bytes, 16, 2), 7u);
    EXPECT_EQ(Le(bytes, 18, 2), 47u);
    EXPECT_EQ(bytes.substr(20, 12), std::string(12, '\0'));
    EXPECT_EQ(bytes.substr(32, 4), std::string("001\0", 4));
    EXPECT_EQ(Le(bytes, 42, 2), 0x0600u);
    EXPECT_EQ(Le(bytes, 46, 2), 2u);
}

TEST(TbFormat, MailHeaderCountsRowsAndColumns)
{
    std::string bytes;
    TbByteWriter out(bytes);
    WriteTbMailHeader(out, 4, 2);
    ASSERT_EQ(bytes.size(), 96u);
    EXPECT_EQ(Le(bytes, 13, 2), 4u);
    EXPECT_EQ(Le(bytes, 17, 2), 16u);
    // Unlike the data file header above, this one leaves the field count, the second record length
    // and the key at zero, and its length is the bare 96 bytes.
    EXPECT_EQ(Le(bytes, 19, 2), 0u);
    EXPECT_EQ(Le(bytes, 21, 2), 96u);
    EXPECT_EQ(bytes[23], 0);
    EXPECT_EQ(Le(bytes, 68, 4), 0u);
    EXPECT_EQ(Le(bytes, 72, 4), 0u);
    EXPECT_EQ(Le(bytes, 84, 4), 2u);
    EXPECT_EQ(Le(bytes, 88, 2), 4u);
}

TEST(TbFormat, ScrambleConstantsMustAllBeSetAndInRange)
{
    EXPECT_TRUE(TestConstants().valid);
    // The key is the base plus the character code of the year's last digit, not its value: '6' is
    // 54, so 2026 gives 12345654.
    EXPECT_EQ(TestConstants().Key(2026), 12345600 + '6');
    EXPECT_FALSE(TbScrambleConstants::Load(nullptr).valid);
    // Each case spoils one setting. A base of 9999951 plus '0' (48) is 9999999, only seven digits,
    // and 2147483600 + 48 passes the largest signed 32-bit number. A rotation constant of 48 would
    // turn the digit '0' into no rotation at all.
    const struct {
        const char* key;
        const char* value;
    } wrong[] = {{"tb.scramble.base", ""},         {"tb.scramble.base", "9999951"},
                 {"tb.scramble.base", "2147483600"}, {"tb.scramble.base", "12x"},
                 {"tb.scramble.rotation", "26"},  {"tb.scramble.rotation", "48"},
                 {"tb.scramble.step", "45"},      {"tb.scramble.step", "-1001"},
                 {"tb.scramble.start", "-1"},     {"tb.scramble.start", "1001"},
                 {"tb.scramble.start", "4.5"}};
    for (const auto& c : wrong) {
        Config global;
        global.SetString("tb.scramble.base", "12345600");
        global.SetString("tb.scramble.start", "4");
        global.SetString("tb.scramble.rotation", "40");
        global.SetString("tb.scramble.step", "40");
        global.SetString(c.key, c.value);
        EXPECT_FALSE(TbScrambleConstants::Load(&global).valid) << c.key << "=" << c.value;
    }
}

TEST(TbFormat, TheScrambleRotatesWordsAndTheRightWalkRestoresThem)
{
    const TbScrambleConstants c = TestConstants();
    std::string record(135, '\0');
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<char>(i * 7 + 1);
    std::string scrambled = record;
    ScrambleRecord(scrambled, c.Key(2026), "2026", c);
    EXPECT_NE(scrambled, record);
    // Key "12345654": the walk starts at 1 + 4 with a rotation of '5' - 40.
    std::uint32_t word = 0, original = 0;
    std::memcpy(&word, scrambled.data() + 5, 4);
    std::memcpy(&original, record.data() + 5, 4);
    // '5' is 53 and 53 - 40 = 13, so the word is rotated left by 13 bits, its top 13 bits coming
    // back in at the bottom.
    EXPECT_EQ(word, (original << 13) | (original >> 19));
    EXPECT_EQ(scrambled.substr(0, 5), record.substr(0, 5));
    ScrambleRecord(scrambled, c.Key(2026), "2026", c, true);
    EXPECT_EQ(scrambled, record);
    // A record too short for a word is left alone.
    std::string tiny(8, 'x');
    ScrambleRecord(tiny, c.Key(2026), "2026", c);
    EXPECT_EQ(tiny, std::string(8, 'x'));
}

TEST(TbFormat, AWalkWorkedOutOnceScramblesAsTheRecordWalkDoes)
{
    const TbScrambleConstants c = TestConstants();
    // With this key the first word takes bytes 5 to 8, so a record of 8 bytes stays unchanged and
    // one of 9 is the shortest with a word to rotate.
    for (const std::size_t length : {std::size_t{8}, std::size_t{9}, std::size_t{135}, std::size_t{6447}}) {
        std::string record(length, '\0');
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<char>(i * 13 + 5);
        std::string walked = record, scrambled = record;
        const TbScrambleWalk walk(c.Key(2026), "2026", c, length);
        walk.Apply(walked);
        ScrambleRecord(scrambled, c.Key(2026), "2026", c);
        EXPECT_EQ(walked, scrambled) << length;
        walk.Apply(walked, true);
        EXPECT_EQ(walked, record) << length;
    }
}

TEST(TbFormat, ZeroRunsPackIntoPairs)
{
    // Each run of zeros becomes a zero byte and a length of at most 255, so 300 zeros give 255 and
    // 45 (0x2d), and a lone zero grows to two bytes. Some literals are split after the length
    // because a following A or B would be read as another hex digit.
    const struct {
        std::string in, out;
    } cases[] = {
        {std::string(300, '\0'), std::string("\0\xff\0\x2d", 4)},
        {std::string("A\0B", 3), std::string("A\0\x01" "B", 4)},
        {std::string(255, '\0'), std::string("\0\xff", 2)},
        {std::string("\0\0", 2), std::string("\0\x02", 2)},
        {"xyz", "xyz"},
        {"", ""},
        {std::string("\0\0\0AB", 5), std::string("\0\x03" "AB", 4)},
        {std::string("AB\0", 3), std::string("AB\0\x01", 4)},
        {std::string(256, '\0'), std::string("\0\xff\0\x01", 4)},
        {std::string(510, '\0') + "x", std::string("\0\xff\0\xff" "x", 5)},
        // Runs that cross the input's 4 KiB blocks.
        {std::string(4095, 'a') + std::string(3, '\0') + "b", std::string(4095, 'a') + std::string("\0\x03" "b", 3)},
        {std::string(4000, 'a') + std::string(300, '\0'), std::string(4000, 'a') + std::string("\0\xff\0\x2d", 4)},
    };
    for (const auto& c : cases) {
        std::string packed;
        PackZeroRuns(c.in, packed);
        EXPECT_EQ(packed, c.out) << c.in.size();
        EXPECT_LE(packed.size(), (c.in.size() + 1) / 2 * 3);
    }
    // The bound holds for the worst case, alternating single zeros.
    std::string alternating;
    // Even positions get an x and odd ones a zero: 51 + 50 * 2 = 151 packed bytes, against a bound
    // of 51 * 3 = 153.
    for (int i = 0; i < 101; ++i)
        alternating += i % 2 ? std::string(1, '\0') : "x";
    std::string packed;
    PackZeroRuns(alternating, packed);
    EXPECT_LE(packed.size(), (alternating.size() + 1) / 2 * 3);

    // Against a plain loop of the rule, on inputs of every density of zeros
    // and lengths about the block size.
    const auto plain = [](const std::string& in) {
        std::string out;
        unsigned zeros = 0;
        for (const char ch : in) {
            // The count goes up only for a zero byte. The 255th zero falls through instead of
            // continuing, so its pair is written at once and the count starts again from 0.
            if (ch == '\0' && ++zeros < 255)
                continue;
            if (zeros)
                out += {'\0', static_cast<char>(zeros)};
            if (ch != '\0')
                out += ch;
            zeros = 0;
        }
        if (zeros)
            out += {'\0', static_cast<char>(zeros)};
        return out;
    };
    unsigned state = 7;
    for (const unsigned density : {0u, 1u, 5u, 50u, 99u, 100u}) {
        for (const std::size_t length : {1u, 4095u, 4096u, 4097u, 9000u}) {
            std::string in(length, '\0');
            for (char& ch : in) {
                state = state * 1103515245u + 12345u;
                // Density is the percentage of nonzero bytes: 0 gives only zeros and 100 gives
                // none. Setting the lowest bit keeps a chosen byte from being zero by chance.
                ch = (state >> 16) % 100 < density ? static_cast<char>(state >> 8 | 1) : '\0';
            }
            PackZeroRuns(in, packed);  // over what the last pack left
            EXPECT_EQ(packed, plain(in)) << density << "% of " << length;
        }
    }

    ZkTest::TempDir dir;
    const std::string file = dir.File("11000.11A");
    ZkTest::WriteFile(file, std::string(300, '\0'));
    std::string work;
    // The file is replaced by its packed form under the same name; an empty file counts as
    // success, a missing one as failure.
    ASSERT_TRUE(PackZeroRunsFile(file, work));
    EXPECT_EQ(ZkTest::ReadFile(file), std::string("\0\xff\0\x2d", 4));
    ZkTest::WriteFile(dir.File("empty"), "");
    EXPECT_TRUE(PackZeroRunsFile(dir.File("empty"), work));
    EXPECT_EQ(ZkTest::ReadFile(dir.File("empty")), "");
    EXPECT_FALSE(PackZeroRunsFile(dir.File("missing"), work));
}

TEST(TbFormat, LeftByBytesNeverSplitsADoubleByteCharacter)
{
    // Each of the five characters takes two bytes in GBK. A limit of 5 would cut the third in
    // half, so 4 bytes come back, and a limit beyond the length returns the whole text.
    const std::string gbk = Text::Utf8ToGbk("第一分公司");
    EXPECT_EQ(LeftByBytes(gbk, 4), Text::Utf8ToGbk("第一"));
    EXPECT_EQ(LeftByBytes(gbk, 5), Text::Utf8ToGbk("第一"));
    EXPECT_EQ(LeftByBytes(gbk, 40), gbk);
    EXPECT_EQ(LeftByBytes("110000123", 5), "11000");
    EXPECT_EQ(LeftByBytes(Text::Utf8ToGbk("a第"), 2), "a");
}
