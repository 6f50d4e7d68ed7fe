/*
 * Checks the header text on its own, with no modem or dialog: how it is built, where it is found
 * among other bytes, and which lengths and names are accepted. The scanning tests mostly take one
 * complete header and cut it, damage it or surround it; the length and name tests run through
 * tables of input and expected answer.
 */
#include <gtest/gtest.h>

#include "modem/WireFormat.h"
#include "platform/text/Text.h"

namespace {

QByteArray WholeHeader(const std::string& gbkName, const char* length)
{
    return "FILENAME\x05\x13\x10" + QByteArray::fromStdString(gbkName) + "\r\nFILELEN\x05\x13\x10" + length +
           "\r\nFILESTAR\x05\x13\x10";
}

TEST(WireFormat, HeaderPiecesAreTheFiveWritesOfTheSender)
{
    const std::string name = Text::Utf8ToGbk("报表 1.bin");
    std::vector<QByteArray> pieces = Wire::HeaderPieces(name, 1024);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0], QByteArray("FILENAME\x05\x13\x10"));
    EXPECT_EQ(pieces[1], QByteArray::fromStdString(name) + "\r\n");
    EXPECT_EQ(pieces[2], QByteArray("FILELEN\x05\x13\x10"));
    EXPECT_EQ(pieces[3], QByteArray("1024\r\n"));
    EXPECT_EQ(pieces[4], QByteArray("FILESTAR\x05\x13\x10"));
    EXPECT_EQ(Wire::HeaderPieces("e", 0)[3], QByteArray("0\r\n"));
}

TEST(WireFormat, ScanFindsNameLengthAndContent)
{
    // The content offset counts from the start of the whole text, the five bytes of noise
    // included.
    const QByteArray text = "noise" + WholeHeader("a.txt", "12") + "content";
    Wire::Header header;
    ASSERT_EQ(Wire::ScanHeader(text, header), Wire::Scan::Complete);
    EXPECT_EQ(header.name, "a.txt");
    EXPECT_EQ(header.length, "12");
    EXPECT_EQ(text.mid(header.content), QByteArray("content"));
}

TEST(WireFormat, EveryCutOfTheHeaderIsIncompleteUntilTheLastSeparatorByte)
{
    const QByteArray text = WholeHeader("a.txt", "12");
    // The longest cut lacks only the last separator byte, so a scan that answers before that byte
    // fails here.
    for (qsizetype cut = 0; cut < text.size(); ++cut) {
        Wire::Header header;
        EXPECT_EQ(Wire::ScanHeader(text.left(cut), header), Wire::Scan::Incomplete) << cut;
    }
}

TEST(WireFormat, FlippedBytesGiveAnyAnswerButNeverReadOutside)
{
    const QByteArray text = WholeHeader("a.txt", "12") + "xy";
    for (qsizetype at = 0; at < text.size(); ++at) {
        // The three masks turn a character into its neighbour, switch the case of a letter and set
        // the high bit. A flip in the name can still leave a complete header, so only the offset
        // is checked; one equal to the size means nothing follows.
        for (char bit : {char(0x01), char(0x20), char(0x80)}) {
            QByteArray damaged = text;
            damaged[at] = static_cast<char>(damaged[at] ^ bit);
            Wire::Header header;
            if (Wire::ScanHeader(damaged, header) != Wire::Scan::Incomplete) {
                EXPECT_LE(header.content, damaged.size());
            }
        }
    }
}

TEST(WireFormat, StartMarkerWithoutNameOrLengthLinesIsDamaged)
{
    // A literal is split where a digit follows \x10, because the hex escape would take in the
    // digit as well.
    const QByteArray cases[] = {
        "FILESTAR\x05\x13\x10",
        "FILENAME\x05\x13\x10no line end FILELEN\x05\x13\x10" "1\r\nFILESTAR\x05\x13\x10",
        "FILENAME\x05\x13\x10n\r\nFILESTAR\x05\x13\x10",
        "FILENAME\x05\x13\x10n\r\nFILELEN\x05\x13\x10" "1 FILESTAR\x05\x13\x10",
    };
    for (const QByteArray& text : cases) {
        Wire::Header header;
        EXPECT_EQ(Wire::ScanHeader(text, header), Wire::Scan::Damaged) << text.toStdString();
        // A damaged header still reports where it ends, which lets the receiver drop it and go on
        // with the bytes behind.
        EXPECT_EQ(header.content, text.size());
    }
}

TEST(WireFormat, LengthsAreDecimalFromZeroToTheLargest32BitNumber)
{
    const struct {
        const char* text;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"0", true, 0}, {"1024", true, 1024}, {"  +7", true, 7}, {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"99999999999", false, 0}, {"-5", false, 0}, {"abc", false, 0},
        {"", false, 0}, {" ", false, 0}, {"12x", false, 0}, {"+", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so an accepted length that was not stored shows.
        std::int32_t value = -1;
        EXPECT_EQ(Wire::ParseLength(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(WireFormat, StorableNamesKeepOnlyTheirLastPlainComponent)
{
    // Both kinds of slash part components, so "a\.." is judged by ".." and "dir/" by an empty
    // name. 255 bytes still pass, 300 do not. The part-file prefix is refused with six characters
    // after its last dot and kept with five or seven.
    const struct {
        std::string gbk;
        bool ok;
        std::string name;
    } cases[] = {
        {"..\\..\\x", true, "x"},
        {"/etc/passwd", true, "passwd"},
        {"a/b", true, "b"},
        {"C:\\data\\f.txt", true, "f.txt"},
        {Text::Utf8ToGbk("报表 1.bin"), true, "报表 1.bin"},
        {"", false, ""},
        {".", false, ""},
        {"..", false, ""},
        {"a\\..", false, ""},
        {"dir/", false, ""},
        {std::string(300, 'n'), false, ""},
        {std::string(255, 'n'), true, std::string(255, 'n')},
        {"\xFF\xFF", false, ""},
        {"bad\x01name", false, ""},
        // Named as a file still arriving, which the next receive removes.
        {".zandrel-part.Abc123", false, ""},
        {"d:\\in\\.zandrel-part.zzzzzz", false, ""},
        {".zandrel-part.Abc1234", true, ".zandrel-part.Abc1234"},
        {".zandrel-part.Abc12", true, ".zandrel-part.Abc12"},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(Wire::StorableName(c.gbk, name), c.ok) << c.gbk;
        if (c.ok) {
            EXPECT_EQ(name, c.name);
        }
    }
}

}  // namespace
