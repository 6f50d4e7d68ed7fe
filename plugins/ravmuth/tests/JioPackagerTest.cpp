/*
 * Checks how a package becomes a delivery: folders are packed into a zip archive, tables get a
 * check trailer, the package is split into parts of whole blocks, each part gets a header record,
 * and the parts are copied to a folder or to floppy disks. The tests work on real files in
 * temporary folders, while RecordingMessageSink records and answers the message boxes and
 * FakeFloppy plays the drive. SplitFile has to run before AddHeaders, because it fills the list of
 * parts that AddHeaders numbers. The JioDeliver tests look at the output folder, also after the
 * delivering process was killed midway.
 */
#include "plugins/ravmuth/JioPackager.h"
#include "plugins/ravmuth/JioDelivery.h"
#include "plugins/ravmuth/JioUploadJob.h"
#include "plugins/ravmuth/JioDialogParts.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/config/Config.h"
#include "common/config/FloppyDrive.h"
#include "platform/fs/FileSetSwap.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/PropertiesReader.h"
#include "plugins/template/tests/TemplateFixtures.h"

namespace {

namespace fs = std::filesystem;
using Ravmuth::CJioPackager;
using ZkTest::ReadFile;
using ZkTest::WriteFile;

// Reads four bytes as a little-endian number, from the highest byte down: 01 02 00 00 gives 513.
// The cast to unsigned char keeps a byte from 0x80 up from spreading its sign over the upper bits.
// The caller has to see to it that four bytes are there.
std::uint32_t Le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// The CRC-32 table of zlib as the bytes of a table file: 256 entries of four bytes, low byte
// first, 1024 in all. A file one byte shorter is refused, as the trailer test shows.
std::string CrcTable()
{
    std::string bytes;
    const z_crc_t* table = get_crc_table();
    for (int n = 0; n < 256; ++n)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(table[n] >> (8 * i));
    return bytes;
}

TEST(JioPackager, HeaderRecordCarriesTheHeadTextAndTheTotals)
{
    ZkTest::TempDir dir;
    WriteFile(dir / "head.ini", std::string(100, 'h'));
    WriteFile(dir / "empty.ini", "");
    CJioPackager packager;
    const std::vector<unsigned char> record = packager.BuildHeaderRecord(dir / "head.ini", 3000000, 1);
    // The record is a fixed part of 86 bytes, the 100 bytes of the head file and the 18 bytes of
    // the closing [Data] section.
    ASSERT_EQ(record.size(), 204u);
    const std::string bytes(record.begin(), record.end());
    // The length is given because the literal holds zero bytes and would otherwise end after the
    // first character.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x56\x00\x01\x00", 4));
    EXPECT_EQ(Le32(bytes, 13), 3000000u);
    EXPECT_EQ(Le32(bytes, 17), 1u);
    // The length of the text after the fixed part: 100 + 18.
    EXPECT_EQ(Le32(bytes, 21), 118u);
    EXPECT_EQ(bytes.substr(4, 9), std::string(9, '\0'));
    // The rest of the fixed part, from 25 up to 86, is zero here. In the headers of a split
    // package the bytes 72 to 77 are filled, as the next test shows.
    EXPECT_EQ(bytes.substr(25, 61), std::string(61, '\0'));
    EXPECT_EQ(bytes.substr(86 + 100), "[Data]\r\nQYSJ=1\r\n\r\n");
    // An empty head file still gives a record, made of the fixed part and the [Data] section; only
    // a missing one gives an empty result.
    EXPECT_EQ(packager.BuildHeaderRecord(dir / "empty.ini", 0, 0).size(), 86u + 18u);
    EXPECT_TRUE(packager.BuildHeaderRecord(dir / "missing.ini", 0, 0).empty());
}

TEST(JioPackager, SplitsIntoWholeBlocksAndNumbersThePartsInTheirHeaders)
{
    ZkTest::TempDir dir;
    std::string package(3000000, '\0');
    // The pattern repeats after 251 bytes, which does not divide the size of a part, so parts
    // joined in the wrong order would not give the package again.
    for (std::size_t i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>(i * 7 % 251);
    WriteFile(dir / "X.jio", package);
    WriteFile(dir / "head.ini", "[Task]\r\n");
    CJioPackager packager;
    std::vector<std::string> files{dir / "X.jio"};
    // A part takes as many blocks of 65536 bytes as fit the capacity: 1468006 holds 22 of them,
    // 1441792 bytes. Two such parts leave 3000000 - 2883584 = 116416 bytes for the third.
    ASSERT_TRUE(packager.SplitFile(files, 1468006));
    // The first part keeps the name of the package and the others count from .001. The list that
    // was passed in is extended in place.
    ASSERT_EQ(files, (std::vector<std::string>{dir / "X.jio", dir / "X.001", dir / "X.002"}));
    const std::uint64_t sizes[] = {1441792, 1441792, 116416};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fs::file_size(files[i]), sizes[i]);
    ASSERT_EQ(packager.AddHeaders(files, dir / "head.ini"), 1);
    std::string joined;
    for (int i = 0; i < 3; ++i) {
        const std::string part = ReadFile(files[i]);
        // The fixed part, the 8 bytes of "[Task]\r\n" and the 18 bytes of the [Data] section.
        const std::size_t header = 86 + 8 + 18;
        ASSERT_EQ(part.size(), sizes[i] + header);
        // Byte 72 marks a part of a split package, the four bytes from 73 hold its number counted
        // from 1, and byte 77 is 1 while more parts follow.
        EXPECT_EQ(part[72], 1);
        EXPECT_EQ(Le32(part, 73), static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(part[77], i < 2 ? 1 : 0);
        // Each part carries the size of the whole package, not its own.
        EXPECT_EQ(Le32(part, 13), 3000000u);
        EXPECT_EQ(Le32(part, 17), 0u);
        joined += part.substr(header);
    }
    EXPECT_EQ(joined, package);
    EXPECT_FALSE(fs::exists(dir.path / "X.000"));

    // A package that fits stays whole, and its header says it is no part.
    WriteFile(dir / "Y.jio", "small");
    std::vector<std::string> one{dir / "Y.jio"};
    ASSERT_TRUE(packager.SplitFile(one, 204800));
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(packager.AddHeaders(one, dir / "head.ini"), 1);
    const std::string whole = ReadFile(dir / "Y.jio");
    EXPECT_EQ(whole.substr(72, 6), std::string(6, '\0'));
    EXPECT_EQ(whole.substr(whole.size() - 5), "small");
    EXPECT_EQ(packager.AddHeaders(one, dir / "missing.ini"), 0);
}

// The headed file is the record and the package byte for byte, whatever
// their lengths against the blocks the package is copied through.
TEST(JioPackager, AHeadedFileIsTheRecordThenThePackage)
{
    struct Case {
        std::size_t head;
        std::size_t package;
    };
    // A head of 100 bytes makes a record of 204, so the third case fills exactly 262144 bytes with
    // record and package and the fourth runs one byte over. In the last case the record alone is
    // longer than that, and in the first both inputs are empty.
    const Case cases[] = {{0, 0}, {100, 1}, {100, 262144 - 204}, {100, 262144 - 203}, {3, 1000003}, {300000, 70001}};
    for (const Case& c : cases) {
        ZkTest::TempDir dir;
        std::string head(c.head, 'h'), package(c.package, '\0');
        for (std::size_t i = 0; i < package.size(); ++i)
            package[i] = static_cast<char>(i * 13 % 253);
        WriteFile(dir / "head.ini", head);
        WriteFile(dir / "X.jio", package);
        CJioPackager packager;
        // Built apart from AddHeaders, with the package size and 0 as AddHeaders uses them for a
        // single file, so that the whole file can be compared.
        const std::vector<unsigned char> record =
            packager.BuildHeaderRecord(dir / "head.ini", static_cast<std::uint32_t>(c.package), 0);
        ASSERT_EQ(packager.AddHeaders({dir / "X.jio"}, dir / "head.ini"), 1) << c.head << " " << c.package;
        EXPECT_EQ(ReadFile(dir / "X.jio"), std::string(record.begin(), record.end()) + package)
            << c.head << " " << c.package;
        // The file is headed under its own name, and no temporary file may stay beside it.
        EXPECT_FALSE(fs::exists(dir.path / "X.jio.tmp"));
    }
}

TEST(JioPackager, ASplitThatCannotBeMadeLeavesThePackageAndNoPart)
{
    ZkTest::TempDir dir;
    WriteFile(dir / "X.jio", std::string(200000, 'x'));
    CJioPackager packager;
    std::vector<std::string> files{dir / "X.jio"};
    EXPECT_FALSE(packager.SplitFile(files, 65535));  // no whole block
    fs::create_directories(dir.path / "X.001");       // a folder in the way of part 1
    EXPECT_FALSE(packager.SplitFile(files, 65536));
    // At 65536 bytes a part the 200000 bytes need four files, and the second cannot be made. The
    // list and the package then have to be as they were, since the caller still holds both.
    EXPECT_EQ(files, std::vector<std::string>{dir / "X.jio"});
    EXPECT_EQ(fs::file_size(dir.path / "X.jio"), 200000u);
    EXPECT_FALSE(fs::exists(dir.path / "X.000"));
    EXPECT_FALSE(fs::exists(dir.path / "X.002"));
}

TEST(JioPackager, CheckTrailerIsTheCrcOfTheCheckedBytes)
{
    ZkTest::TempDir dir;
    WriteFile(dir / "jiocheck.tab", CrcTable());
    ASSERT_TRUE(TemplateTest::MakePlainDbf(dir / "B01.DBF", {{"DWDM", 'C', 6, 0}}, {{"110000"}, {"120000"}}));
    ASSERT_TRUE(TemplateTest::MakePlainDbf(dir / "EMPTY.DBF", {{"DWDM", 'C', 6, 0}}, {}));
    const std::string before = ReadFile(dir / "B01.DBF");
    // Bytes 8 and 9 of a DBF file give the length of its header, low byte first. The checked bytes
    // start right after it and run to the end of the file.
    const std::size_t header = static_cast<unsigned char>(before[8]) | static_cast<unsigned char>(before[9]) << 8;

    ASSERT_TRUE(Ravmuth::AppendCheckTrailer(dir / "B01.DBF", dir / "jiocheck.tab"));
    const std::string after = ReadFile(dir / "B01.DBF");
    // The trailer is four fields of four bytes: the marker, a zero, the check value and another
    // zero. The table before it stays byte for byte the same.
    ASSERT_EQ(after.size(), before.size() + 16);
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size(), 4), "JIO1");
    EXPECT_EQ(Le32(after, before.size() + 4), 0u);
    const auto* checked = reinterpret_cast<const Bytef*>(before.data() + header);
    const auto crc = static_cast<std::uint32_t>(crc32(0, checked, static_cast<uInt>(before.size() - header)));
    // crc32() inverts its result at the end. The XOR takes this last step back, because the
    // trailer stores the running value without it.
    EXPECT_EQ(Le32(after, before.size() + 8), crc ^ 0xFFFFFFFFu);
    EXPECT_EQ(Le32(after, before.size() + 12), 0u);

    // The rule's other start, read from the settings.
    ZvTemplate::CPropertiesReader settings;
    settings.Set("check.start", "end-4096");
    settings.Set("check.seed", "0");
    Ravmuth::CheckTrailerSettings rule;
    ASSERT_TRUE(rule.Read(settings));
    EXPECT_TRUE(rule.startAtEnd);
    EXPECT_EQ(rule.seed, 0u);
    // A marker given as these plain characters makes Read fail, although the trailer itself begins
    // with them.
    settings.Set("check.marker", "JIO1");
    EXPECT_FALSE(Ravmuth::CheckTrailerSettings().Read(settings));

    const std::string empty = ReadFile(dir / "EMPTY.DBF");
    ASSERT_TRUE(Ravmuth::AppendCheckTrailer(dir / "EMPTY.DBF", dir / "jiocheck.tab"));
    EXPECT_EQ(ReadFile(dir / "EMPTY.DBF"), empty);  // no records, no trailer
    WriteFile(dir / "short.tab", CrcTable().substr(0, 1023));
    EXPECT_FALSE(Ravmuth::AppendCheckTrailer(dir / "B01.DBF", dir / "short.tab"));
    EXPECT_FALSE(Ravmuth::AppendCheckTrailer(dir / "B01.DBF", dir / "missing.tab"));
}

// The result of AppendCheckTrailer is left open here. What counts is that the call comes back on a
// damaged table and lets the file grow by no more than one trailer.
TEST(JioPackager, CheckTrailerSurvivesDamagedTables)
{
    ZkTest::TempDir dir;
    WriteFile(dir / "jiocheck.tab", CrcTable());
    ASSERT_TRUE(TemplateTest::MakePlainDbf(dir / "B01.DBF", {{"DWDM", 'C', 6, 0}}, {{"110000"}}));
    const std::string good = ReadFile(dir / "B01.DBF");
    // Cut files, and header lengths flipped beyond the file's end.
    for (std::size_t size : {0, 5, 11, 12, 40}) {
        // The cuts fall around the fields that the check reads: 5 bytes end inside the record
        // count, 11 inside the record length, 12 right behind it, and 40 inside the first field
        // descriptor.
        WriteFile(dir / "cut.DBF", good.substr(0, size));
        Ravmuth::AppendCheckTrailer(dir / "cut.DBF", dir / "jiocheck.tab");
        EXPECT_LE(ReadFile(dir / "cut.DBF").size(), size + 16);
    }
    // Byte 4 is the low byte of the record count, 8 and 9 are the header length, and 10 the low
    // byte of the record length. Flipping byte 4 turns a count of 1 into 254.
    for (std::size_t at : {4u, 8u, 9u, 10u}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        WriteFile(dir / "flip.DBF", flipped);
        Ravmuth::AppendCheckTrailer(dir / "flip.DBF", dir / "jiocheck.tab");
        EXPECT_LE(ReadFile(dir / "flip.DBF").size(), flipped.size() + 16);
    }
}

// Lists the entries in the order in which the archive holds them, so that the packing order can be
// checked. An archive that does not open gives an empty list.
std::vector<std::string> EntryNames(const std::string& archive)
{
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    std::vector<std::string> names;
    if (!z)
        return names;
    // The raw names are asked for because they are stored in GBK; without the flag libzip would
    // guess an encoding and convert them itself.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names.push_back(Text::GbkToUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)));
    zip_discard(z);
    return names;
}

TEST(JioPackager, PacksFilesBeforeFoldersInByteOrderAndSkipsLinks)
{
    ZkTest::TempDir dir;
    fs::create_directories(dir.path / "Data/sub");
    fs::create_directories(dir.path / "附件/110000");
    WriteFile(dir / "Data/b.DBF", "b");
    WriteFile(dir / "Data/A.DBF", "a");
    WriteFile(dir / "Data/sub/c.txt", "c");
    WriteFile(dir / "附件/110000/说明.txt", "说明");
    WriteFile(dir / "outside.txt", "secret");
    fs::create_symlink(dir.path / "outside.txt", dir.path / "Data/link.txt");
    CJioPackager packager;
    ASSERT_EQ(packager.PackFolders("Data", dir / "Data", "Doc", dir / "附件", dir / "X.jio", nullptr), 1);
    // Each folder has an entry of its own, before its contents and without a closing separator,
    // and paths are joined with a backslash. "A.DBF" comes before "b.DBF" by byte value, "sub"
    // after both files, and link.txt is left out although its target exists.
    EXPECT_EQ(EntryNames(dir / "X.jio"),
              (std::vector<std::string>{"Data", "Data\\A.DBF", "Data\\b.DBF", "Data\\sub", "Data\\sub\\c.txt", "Doc",
                                        "Doc\\110000", "Doc\\110000\\说明.txt"}));

    RecordingMessageSink messages;
    EXPECT_EQ(packager.PackFolders("Data", dir / "missing", "", "", dir / "Y.jio", nullptr), 0);
    ASSERT_EQ(messages.Texts().size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this checks a prefix.
    EXPECT_EQ(messages.Texts()[0].rfind("压缩文件失败： ", 0), 0u);
    EXPECT_FALSE(fs::exists(dir.path / "Y.jio"));
}

TEST(JioPackager, CopyFailuresAskAndTellWhatArrived)
{
    ZkTest::TempDir dir;
    WriteFile(dir / "X.jio", "one");
    WriteFile(dir / "X.001", "two");
    WriteFile(dir / "blocked", "a file where the folder should be");
    CJioPackager packager;
    std::vector<std::string> copied;
    fs::create_directories(dir.path / "out");
    ASSERT_EQ(packager.CopyToTarget({dir / "X.jio", dir / "X.001"}, dir / "out/", &copied), 1);
    EXPECT_EQ(copied, (std::vector<std::string>{dir / "out/X.jio", dir / "out/X.001"}));
    EXPECT_EQ(ReadFile(dir / "out/X.001"), "two");

    RecordingMessageSink messages;
    messages.Answer(IDNO);
    copied.clear();
    // The target is a file, so no folder can be made there. After the answer No the second part is
    // not tried, which is why only one message is expected.
    EXPECT_EQ(packager.CopyToTarget({dir / "X.jio", dir / "X.001"}, dir / "blocked", &copied), 0);
    EXPECT_TRUE(copied.empty());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("\n复制文件 " + (dir / "X.jio") + " 到 " + (dir / "blocked/X.jio") + " 失败."),
              std::string::npos);
    EXPECT_NE(messages.Texts()[0].find("继续吗?"), std::string::npos);
    EXPECT_EQ(CJioPackager::DiskPrompt(3, 2), " 总共需要 3 张盘. 请插入 2 号盘. \n\n 确定后开始拷贝. ");

    // Yes goes on, but a delivery without one of its parts is no delivery:
    // none of them arrives.
    fs::create_directories(dir.path / "again/X.jio");
    messages.Clear();
    messages.Answer(IDYES);
    copied.clear();
    // The result is 1 although nothing arrived, because the user chose to go on. A caller has to
    // look at the list of copied files as well to know whether the delivery is there.
    EXPECT_EQ(packager.CopyToTarget({dir / "X.jio", dir / "X.001"}, dir / "again", &copied), 1);
    EXPECT_TRUE(copied.empty());
    EXPECT_FALSE(fs::exists(dir.path / "again/X.001"));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find(" 到 " + (dir / "again/X.jio") + " 失败."), std::string::npos);
}

// The parts of a delivery, by name, with their contents.
std::map<std::string, std::string> JioFolder(const fs::path& folder)
{
    // The map sorts by name, so two folders compare equal whatever order the directory is read in.
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found[entry.path().filename().string()] = ReadFile(entry.path().string());
    return found;
}

// An output folder with a former delivery of three parts and a foreign file, and a new delivery of
// two parts in a work folder. The maps before and after are the two contents that the output
// folder may show: other.txt is in both, and X.002 is missing from after.
struct JioGenerations {
    ZkTest::TempDir dir;
    // Built from dir, which therefore has to be declared before it.
    fs::path out = dir.path / "out";
    std::vector<std::string> parts;  // the new delivery's, in the work folder
    std::map<std::string, std::string> before, after;

    JioGenerations()
    {
        fs::create_directories(out);
        fs::create_directories(dir.path / "work");
        for (const char* name : {"X.jio", "X.001", "X.002"})
            WriteFile((out / name).string(), std::string("old ") + name);
        WriteFile((out / "other.txt").string(), "not ours");
        before = JioFolder(out);
        after = {{"other.txt", "not ours"}};
        for (const char* name : {"X.jio", "X.001"}) {
            parts.push_back((dir.path / "work" / name).string());
            WriteFile(parts.back(), std::string("new ") + name);
            after[name] = std::string("new ") + name;
        }
    }
};

// Two parts over a delivery of three: the third goes with the old ones.
TEST(JioDeliver, ANewDeliveryReplacesEveryPartOfTheFormerOne)
{
    JioGenerations g;
    std::vector<std::string> copied;
    ASSERT_EQ(CJioPackager().CopyToTarget(g.parts, g.out.string(), &copied), 1);
    EXPECT_EQ(copied.size(), 2u);
    EXPECT_EQ(JioFolder(g.out), g.after);
    // Of the numbered parts only X.001 is still found, because the commit removed X.002. A name
    // without the .jio extension has no parts.
    EXPECT_EQ(Ravmuth::FormerJioParts(g.out.string(), "X.jio", 1), std::vector<std::string>{"X.001"});
    EXPECT_TRUE(Ravmuth::FormerJioParts(g.out.string(), "X.txt", 1).empty());
}

// The number of steps left until the kill. Only the child process sets it; at 0 the countdown goes
// below zero and never kills.
int g_jioKillAt = 0;
void JioKillAtStep()
{
    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up the output folder.
    if (--g_jioKillAt == 0)
        ::kill(::getpid(), SIGKILL);
}

// A delivery killed at each step of its commit, a kill between the renames
// among them: as soon as the user comes back to the output folder (types
// the output path), the plug-in finishes or takes back the cut delivery and
// says so, so the folder is only ever seen with the old delivery or the new
// one whole.
TEST(JioDeliver, AKilledDeliveryIsWholeWhenTheUserComesBackToTheFolder)
{
    // QApplication keeps references to argc and argv, so both have to live as long as the
    // application, which is never deleted here.
    static int argc = 1;
    static char name[] = "ravmuth_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    bool reachedTheEnd = false;
    // Each turn kills the child one step later, until a child gets through the whole delivery. The
    // bound of 20 only keeps the loop from running on; the check after it fails when no child got
    // to the end.
    for (int step = 1; step < 20 && !reachedTheEnd; ++step) {
        JioGenerations g;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on the same temporary folder as the parent. It leaves through _exit, so
        // that the destructor of its copy of g does not delete the folder which the parent is
        // about to look at.
        if (child == 0) {
            g_jioKillAt = step;
            FileSetSwap::SetTestHook(JioKillAtStep);
            Ravmuth::JioDeliveryFailure failure;
            ::_exit(Ravmuth::DeliverJioParts(g.parts, g.out.string(), failure) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        reachedTheEnd = WIFEXITED(status);
        if (reachedTheEnd)
            EXPECT_EQ(WEXITSTATUS(status), 0);
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;

        RecordingMessageSink messages;
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        const Ravmuth::JioDialogParts parts = Ravmuth::BuildJioDialogParts(dialog, *layout, "");
        parts.output->setText(QString::fromStdString((g.out / "X.jio").string()));
        // Setting the text from code does not emit editingFinished, so the test emits it, as the
        // line edit does when the user leaves the field. This signal starts the recovery.
        emit parts.output->editingFinished();
        // Before the commit (step 1) the old delivery stays; after it the new.
        EXPECT_EQ(JioFolder(g.out), step == 1 ? g.before : g.after) << "killed at step " << step;
        std::vector<std::string> told;
        // There are three outcomes: a kill at step 1 tells that the leftovers were removed, a
        // later kill tells that the delivery was completed, and a delivery that ran through tells
        // nothing.
        if (step == 1 && !reachedTheEnd)
            told = {"上次传出到 " + g.out.string() + " 时被中断，那次传出没有完成，已清除它留下的临时文件。"};
        else if (!reachedTheEnd)
            told = {"上次传出到 " + g.out.string() + " 时被中断，现已补齐那次传出的全部文件。"};
        EXPECT_EQ(messages.Texts(), told) << "killed at step " << step;
        // Coming back again finds nothing more to say.
        messages.Clear();
        emit parts.output->editingFinished();
        EXPECT_TRUE(messages.Texts().empty());
    }
    EXPECT_TRUE(reachedTheEnd);
}

// A cut delivery whose part cannot be put in (a folder took its name) is
// said to be unfinished, and stays so until it can be.
TEST(JioDeliver, ACutDeliveryThatCannotBeFinishedIsSaidToBe)
{
    JioGenerations g;
    // Sets up by hand what a kill between the renames leaves: a prepared part under its temporary
    // name and the marker of a commit that has begun. The folder in place of X.001 is not empty,
    // so the part cannot be renamed over it.
    WriteFile((g.out / "X.001.packnew").string(), "new X.001");
    WriteFile((g.out / FileSetSwap::CommitMarker).string(), "");
    fs::remove(g.out / "X.001");
    fs::create_directories(g.out / "X.001" / "in the way");
    RecordingMessageSink messages;
    Ravmuth::RecoverJioOutputFolder(g.out.string() + "/");
    // The folder was passed with a closing slash but is named without one.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"上次传出到 " + g.out.string() +
                                                         " 时被中断，那次传出的文件不能补齐，请重新传出。"});
    // The marker has to stay, because it lets a later recovery know that there is still a commit
    // to finish. Once the folder is gone, the same recovery puts the part in and removes the
    // marker.
    EXPECT_TRUE(fs::exists(g.out / FileSetSwap::CommitMarker));
    fs::remove_all(g.out / "X.001");
    messages.Clear();
    EXPECT_EQ(Ravmuth::RecoverJioFolder(g.out.string()), Ravmuth::JioInterrupted::Completed);
    EXPECT_EQ(ReadFile((g.out / "X.001").string()), "new X.001");
    EXPECT_FALSE(fs::exists(g.out / FileSetSwap::CommitMarker));
}

// A floppy drive whose mount folder is a test folder: each look at the
// drive takes the next of the scripted states (a disk in, its free bytes),
// the last one staying; inserted runs on every look, as a disk change.
class FakeFloppy : public IFloppyDrive {
public:
    // Unless told otherwise a disk is in the drive with 1048576 bytes free.
    struct State {
        bool present = true;
        std::uint64_t free = 1u << 20;
    };
    explicit FakeFloppy(std::vector<State> states) : m_states(std::move(states)) {}
    bool IsPresent(const std::string&) override
    {
        // The first look takes state 0, and looks beyond the list keep the last state: with three
        // states the fourth look still gives state 2. The list must hold at least one state, or
        // size() - 1 would wrap around.
        m_at = std::min(m_looks++, m_states.size() - 1);
        if (inserted)
            inserted(m_looks);
        return m_states[m_at].present;
    }
    // Asking for the free space is not a look of its own; it answers for the disk that the last
    // IsPresent saw.
    std::uint64_t FreeBytes(const std::string&) override { return m_states[m_at].free; }
    std::function<void(std::size_t)> inserted;

private:
    std::vector<State> m_states;
    std::size_t m_looks = 0, m_at = 0;
};

// One run of the floppy copy: the states of the drive, the answers in the order of the boxes, and
// the messages, result and files to expect. Cases without answers go on through all their disks,
// so a box without a scripted answer counts as OK.
struct FloppyCase {
    const char* name;
    std::vector<FakeFloppy::State> states;
    std::vector<int> answers;
    std::vector<std::string> texts;  // "n/i" stands for the disk prompt
    int result;
    std::vector<std::string> arrived;
};

TEST(JioPackager, AFloppyTargetTakesOneFilePerDiskAndAsksAgainForAFullOrMissingDisk)
{
    // 2052 bytes are one too few, so this is the largest free space that is still refused.
    const std::uint64_t full = 2047 + 5;  // a part of 5 bytes needs 2,053
    // In the second case the first look finds room, the second finds 2052 bytes and brings the
    // message and the prompt for disk 2 again, and the third look finds room. An empty drive
    // brings the same prompt again without a message of its own.
    const FloppyCase cases[] = {
        {"three disks in turn", {{}}, {}, {"3/1", "3/2", "3/3"}, 1, {"X.jio", "X.001", "X.002"}},
        {"a full disk asked for again",
         {{}, {true, full}, {}},
         {},
         {"3/1", "3/2", "磁盘空间不够. ", "3/2", "3/3"},
         1,
         {"X.jio", "X.001", "X.002"}},
        {"no disk in the drive", {{false}, {}}, {}, {"3/1", "3/1", "3/2", "3/3"}, 1, {"X.jio", "X.001", "X.002"}},
        {"cancel at disk 2", {{}}, {IDOK, IDCANCEL}, {"3/1", "3/2"}, 0, {"X.jio"}},
    };
    for (const FloppyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::TempDir dir;
        for (const char* name : {"X.jio", "X.001", "X.002"})
            WriteFile(dir / name, "part5");
        fs::create_directories(dir.path / "a/out");
        Config global;
        // Maps the drive to the folder "a" of the test, so a target below that folder is treated
        // as a floppy.
        global.SetString("tb.floppy.a", dir.File("a").c_str());
        FakeFloppy drive(c.states);
        RecordingMessageSink messages;
        for (int answer : c.answers)
            messages.Answer(answer);
        std::vector<std::string> copied;
        EXPECT_EQ(CJioPackager(&global, &drive)
                      .CopyToTarget({dir / "X.jio", dir / "X.001", dir / "X.002"}, dir / "a/out/", &copied),
                  c.result);
        std::vector<std::string> texts;
        for (const std::string& text : c.texts)
            texts.push_back(text.size() == 3 && text[1] == '/' ? CJioPackager::DiskPrompt(text[0] - '0', text[2] - '0')
                                                               : text);
        EXPECT_EQ(messages.Texts(), texts);
        std::vector<std::string> arrived;
        for (const std::string& name : c.arrived)
            arrived.push_back(dir / ("a/out/" + name));
        // A file that is already on its disk counts as copied even after a cancel: the last case
        // returns 0 and still lists X.jio.
        EXPECT_EQ(copied, arrived);
        for (const std::string& file : arrived)
            EXPECT_EQ(ReadFile(file), "part5");
    }
}

TEST(JioPackager, AFloppyCopyThatFailsAsksForTheSameDiskAgain)
{
    ZkTest::TempDir dir;
    WriteFile(dir / "X.jio", "one");
    WriteFile(dir / "X.001", "two");
    fs::create_directories(dir.path / "a/X.001");  // a folder where part 1 goes
    Config global;
    global.SetString("tb.floppy.a", dir.File("a").c_str());
    FakeFloppy drive(std::vector<FakeFloppy::State>(1));
    // The disk asked for again after the failure has room for the part.
    drive.inserted = [&](std::size_t look) {
        // Look 1 is disk 1, look 2 is disk 2 where the copy fails, and look 3 is the second try,
        // for which the folder in the way is taken off.
        if (look == 3)
            fs::remove(dir.path / "a/X.001");
    };
    RecordingMessageSink messages;
    std::vector<std::string> copied;
    EXPECT_EQ(CJioPackager(&global, &drive).CopyToTarget({dir / "X.jio", dir / "X.001"}, dir / "a", &copied), 1);
    const auto texts = messages.Texts();
    // The prompt for disk 1, the prompt for disk 2, the failure, and the prompt for disk 2 again.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], CJioPackager::DiskPrompt(2, 2));
    EXPECT_EQ(texts[2].rfind("\n复制文件 " + (dir / "X.001") + " 到 " + (dir / "a/X.001") + " 失败. \n\n 错误原因: ", 0), 0u);
    // On a floppy the failure is only told: the prompt that follows already lets the user cancel.
    EXPECT_EQ(texts[2].find("继续吗?"), std::string::npos);
    EXPECT_EQ(texts[3], CJioPackager::DiskPrompt(2, 2));
    EXPECT_EQ(copied, (std::vector<std::string>{dir / "a/X.jio", dir / "a/X.001"}));
    EXPECT_EQ(ReadFile(dir / "a/X.001"), "two");
}

}  // namespace

namespace {

// Split, headers and copy as the job runs them: a part that cannot be
// copied fails the whole file, and the parts that did arrive are removed.
TEST(JioDeliver, APartThatDoesNotArriveTakesTheOthersAway)
{
    ZkTest::TempDir dir;
    fs::create_directories(dir.path / "temp");
    fs::create_directories(dir.path / "out");
    WriteFile(dir / "head.ini", "[Task]\r\n");
    Ravmuth::JioJobRequest request;
    request.outputFolder = dir / "out/";
    request.fileName = "X.jio";
    request.split = true;
    // Item 1 stands for 204800 bytes, which hold three blocks of 65536, so a part takes 196608
    // bytes of the package.
    request.capacity = Ravmuth::JioCapacityOfItem(1);
    EXPECT_EQ(request.capacity, 204800u);
    EXPECT_EQ(Ravmuth::JioCapacityOfItem(0), 0u);  // 自动探测: one file

    WriteFile(dir / "temp/X.jio", std::string(300000, 'p'));
    RecordingMessageSink messages;
    ASSERT_TRUE(Ravmuth::DeliverJio(dir / "temp/X.jio", request, dir / "head.ini"));
    EXPECT_TRUE(messages.Texts().empty());
    // Each part is longer by its own header of 86 + 8 + 18 = 112 bytes. The second takes the
    // remaining 103392 bytes of the package.
    EXPECT_EQ(fs::file_size(dir.path / "out/X.jio"), 196608u + 86 + 8 + 18);
    EXPECT_EQ(fs::file_size(dir.path / "out/X.001"), 300000u - 196608u + 86 + 8 + 18);

    fs::remove_all(dir.path / "out");
    fs::create_directories(dir.path / "out/X.001");  // a folder where part 1 goes
    // Starts again from a whole package without a header, and with no part of the first run left
    // in the temp folder.
    WriteFile(dir / "temp/X.jio", std::string(300000, 'p'));
    fs::remove(dir.path / "temp/X.001");
    EXPECT_FALSE(Ravmuth::DeliverJio(dir / "temp/X.jio", request, dir / "head.ini"));
    const auto texts = messages.Texts();
    // The first message asks about the part that could not be copied; the box has no scripted
    // answer and the run goes on. The second comes from the delivery as a whole, which fails
    // because a part is missing.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("继续吗?"), std::string::npos);
    EXPECT_EQ(texts[1], "拷贝文件失败!");
    // X.jio could have been copied, but without X.001 it must not stay in the output folder.
    EXPECT_FALSE(fs::exists(dir.path / "out/X.jio"));
}

}  // namespace
