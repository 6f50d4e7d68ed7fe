// The settings bag and its file format: parsing rules, typed getters, GBK
// files that must survive a load-then-save, and failures of file access.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "table/CharSetMap.h"
#include "table/GbkKeyLess.h"
#include "table/Properties.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using ZkTest::TempDir;

Properties FromText(const std::string& utf8)
{
    Properties p;
    p.LoadBytes(Text::Utf8ToGbk(utf8));
    return p;
}

std::map<std::string, std::string> Entries(const Properties& p)
{
    return {p.begin(), p.end()};
}

using Map = std::map<std::string, std::string>;

struct ParseCase {
    const char* name;
    std::string text;
    Map expected;
};

class PropertiesParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PropertiesParse, GivesEntries)
{
    ::setenv("ZK_PROP_ENV", "env", 1);
    ::setenv("ZK_PROP_DIR", "C:\\", 1);
    ::unsetenv("ZK_PROP_NONE");
    EXPECT_EQ(Entries(FromText(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PropertiesParse,
    ::testing::Values(
        ParseCase{"FirstOfDuplicatesWins", "k=1\nk=2\n", {{"k", "1"}}},
        ParseCase{"SplitAtFirstEquals", "a = b=c \n", {{"a", "b=c"}}},
        ParseCase{"CommentOnlyAtLineStart", "#c=1\n  #k=v\n", {{"#k", "v"}}},
        ParseCase{"LinesWithoutEqualsSkipped", "junk\n\n   \nz=1", {{"z", "1"}}},
        ParseCase{"CrLfReadAsLf", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        // The continued line is taken verbatim; only the joined ends are trimmed.
        ParseCase{"ContinuationKeepsInnerBlanks", "a= x\\\n  y \nb=2", {{"a", "x  y"}, {"b", "2"}}},
        ParseCase{"ContinuationLineIsNotParsed", "a=x\\\n#b=${ZK_PROP_ENV}\n", {{"a", "x#b=${ZK_PROP_ENV}"}}},
        ParseCase{"ContinuationAtEndOfInput", "a=x\\\\", {{"a", "x"}}},
        ParseCase{"LiteralDollarBrace", "a=${${}\n", {{"a", "${"}}},
        ParseCase{"UnknownReferenceDisappears", "a=x${ZK_PROP_NONE}y\n", {{"a", "xy"}}},
        ParseCase{"UnclosedReferenceStays", "a=1${b\n", {{"a", "1${b"}}},
        ParseCase{"EarlierKeyExpands", "a=1\nb=${a}2\n", {{"a", "1"}, {"b", "12"}}},
        ParseCase{"KeysInAnyOrderFirstWins", "c=3\na=1\nc=9\nb=2\na=8\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        ParseCase{"ReferenceSeesTheFirstOfEarlierLines", "z=1\nz=2\na=${z}\nz=3\n", {{"a", "1"}, {"z", "1"}}},
        ParseCase{"LaterKeyDoesNot", "b=${c}\nc=1\n", {{"b", ""}, {"c", "1"}}},
        ParseCase{"EnvironmentBeforeKey", "ZK_PROP_ENV=key\nb=${ZK_PROP_ENV}\n",
                  {{"ZK_PROP_ENV", "key"}, {"b", "env"}}},
        // An expansion that ends in a backslash continues the value too.
        ParseCase{"ExpandedBackslashContinues", "p=${ZK_PROP_DIR}\nnext\n", {{"p", "C:next"}}},
        ParseCase{"ChineseText", "名称=报表 一\n", {{"名称", "报表 一"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertiesFile, LongLineDoesNotEndReading)
{
    std::string big(6000, 'x');
    Properties p = FromText("a=" + big + "\nz=1\n");
    EXPECT_EQ(p.GetString("a", ""), big);
    EXPECT_EQ(p.GetString("z", ""), "1");
}

TEST(PropertiesFile, TrailByte5CIsNoContinuation)
{
    // "誠" is D5 5C in GBK: its second byte is a backslash.
    std::string gbk = Text::Utf8ToGbk("路径=誠\r\nnext=1\r\n");
    ASSERT_NE(gbk.find("\xD5\x5C\r\n"), std::string::npos);
    Properties p;
    p.LoadBytes(gbk);
    EXPECT_EQ(p.GetString("路径", ""), "誠");
    EXPECT_EQ(p.GetString("next", ""), "1");
}

TEST(PropertiesFile, UnchangedGbkFileSavesBackByteForByte)
{
    TempDir dir;
    std::string gbk = Text::Utf8ToGbk("# 系统设置\r\n服务器=192.168.0.1\r\n路径=誠\r\n"
                                      "说明=第一行\\\r\n  第二行\r\n\r\n最后=${服务器}\r\n") +
                      "pwd=\x81\x30\xFF\x80\x5C\x41\r\n" + "tail=1";
    ASSERT_TRUE(AtomicFile::SaveBytes(dir.File("a.properties"), gbk));

    Properties p;
    ASSERT_TRUE(p.Load(dir.File("a.properties").c_str()));
    EXPECT_EQ(p.GetString("说明", ""), "第一行  第二行");
    EXPECT_EQ(p.GetString("最后", ""), "192.168.0.1");
    ASSERT_TRUE(p.Save(dir.File("b.properties").c_str()));
    std::string saved;
    ASSERT_TRUE(AtomicFile::ReadBytes(dir.File("b.properties"), saved));
    EXPECT_EQ(saved, gbk);

    // Setting a value it already has is no change either.
    p.SetString("服务器", "192.168.0.1");
    std::ostringstream out;
    p.Save(out);
    EXPECT_EQ(out.str(), gbk);
}

TEST(PropertiesFile, ChangedBagWritesSortedCrLfLinesAndKeepsRawBytes)
{
    std::string pwd = "\x81\x30\xFF\x80\x5C\x41";  // scrambled, not valid GBK
    Properties p;
    p.LoadBytes("pwd=" + pwd + "\r\n" + Text::Utf8ToGbk("吧=2\r\n啊=1\r\n"));
    p.SetString("B", " v ");
    std::ostringstream out;
    p.Save(out);
    // Keys in GBK byte order: "B" < "pwd" < 啊 (B0 A1) < 吧 (B0 C9).
    EXPECT_EQ(out.str(), "B= v \r\npwd=" + pwd + "\r\n" + Text::Utf8ToGbk("啊=1\r\n吧=2\r\n"));

    Properties back;
    std::istringstream in(out.str());
    back.Load(in);
    EXPECT_EQ(back.GetString("B", ""), "v");
    std::string raw;
    ASSERT_TRUE(back.Lookup("pwd", raw));
    EXPECT_EQ(Text::Utf8ToGbk(raw), pwd);
}

TEST(PropertiesFile, SavedValuesReadBackTheSame)
{
    // Neither a trailing backslash nor a key starting with "#" may change
    // what the file reads as.
    Properties p;
    p.SetString("dir", "C:\\data\\");
    p.SetString("#key", "1");
    p.SetString("z", "last");
    p.SetString("路径", "誠");  // D5 5C in GBK
    // Line breaks once cut a value at the break, and "=" a key at the "=".
    p.SetString("note", "a\nb");
    p.SetString("crlf", "第一行\r\n第二行\r\n");
    p.SetString("k=1", "v=2");
    p.SetString("two\nlines", "x");
    Properties back;
    back.LoadBytes(p.SaveBytes());
    EXPECT_EQ(Entries(back), Entries(p));
    // Older installations take a last byte 0x5C for a continuation: no line
    // may end in one.
    EXPECT_EQ(p.SaveBytes().find("\x5C\r\n"), std::string::npos);
    // Every entry is one line: no break of a value reaches the file.
    std::string text = Text::GbkToUtf8(p.SaveBytes());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(Entries(p).size()));
    EXPECT_EQ(back.GetString("note", ""), "a\nb");
    EXPECT_EQ(back.GetString("k=1", ""), "v=2");
}

TEST(PropertiesFile, FailuresLeaveBagAndFileAlone)
{
    TempDir dir;
    Properties p;
    p.SetString("keep", "1");
    EXPECT_FALSE(p.Load(dir.File("missing.properties").c_str()));
    EXPECT_FALSE(p.LoadFile(nullptr));
    EXPECT_FALSE(p.Load(dir.path.string().c_str()));
    EXPECT_EQ(p.GetString("keep", ""), "1");

    EXPECT_FALSE(p.Save(dir.File("no/such/folder/x.properties").c_str()));
    fs::create_directory(dir.path / "taken");  // a folder where the file should be
    EXPECT_FALSE(p.Save(dir.File("taken").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.path / "taken"));

    ASSERT_TRUE(AtomicFile::SaveBytes(dir.File("old.properties"), "old=1\r\n"));
    ASSERT_TRUE(p.Save(dir.File("old.properties").c_str()));
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(dir.File("old.properties"), bytes));
    EXPECT_EQ(bytes, "keep=1\r\n");
    // Nothing but the files themselves is left in the folder.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);

    // An empty file, unlike a folder, is a settings file without keys.
    ASSERT_TRUE(AtomicFile::SaveBytes(dir.File("empty.properties"), ""));
    EXPECT_TRUE(p.Load(dir.File("empty.properties").c_str()));
    EXPECT_FALSE(p.Contains("keep"));
}

// A save that runs out of room half-way (here: a file-size limit, which
// root cannot bypass) reports failure and leaves the old file whole.
TEST(PropertiesFile, SaveCutShortKeepsTheOldFile)
{
    TempDir dir;
    const std::string file = dir.File("app.properties");
    ASSERT_TRUE(AtomicFile::SaveBytes(file, "old=1\r\n"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Properties p;
        p.SetString("big", std::string(100000, 'x').c_str());
        ::_exit(p.Save(file.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short save reported success";

    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(file, bytes));
    EXPECT_EQ(bytes, "old=1\r\n");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST(PropertiesGetters, TypedReadsAndDefaults)
{
    Properties p = FromText("i= 42abc\nneg=-7\nx=abc\nt=TRUE\nf=False\ntwo=2\nno=no\ns=  a b \t\n"
                            "red=#FF0000\nbare=00FF00\nshort=#12345\nlong=#0000FFxx\nodd=#zz0000\n");
    EXPECT_EQ(p.GetInt("i", 9), 42);
    EXPECT_EQ(p.GetInt("neg", 9), -7);
    EXPECT_EQ(p.GetInt("x", 9), 0);
    EXPECT_EQ(p.GetInt("absent", 9), 9);
    EXPECT_TRUE(p.GetBool("t", false));
    EXPECT_FALSE(p.GetBool("f", true));
    EXPECT_TRUE(p.GetBool("two", false));
    EXPECT_FALSE(p.GetBool("no", true));
    EXPECT_TRUE(p.GetBool("absent", true));
    EXPECT_EQ(p.GetString("s", ""), "a b");
    EXPECT_EQ(p.GetString("absent", " d "), " d ");
    EXPECT_EQ(p.GetString("absent", nullptr), "");
    EXPECT_EQ(p.GetColor("red", 7), RGB(255, 0, 0));
    EXPECT_EQ(p.GetColor("bare", 7), RGB(0, 255, 0));
    EXPECT_EQ(p.GetColor("short", 7), 0u);  // black, not the default
    EXPECT_EQ(p.GetColor("long", 7), RGB(0, 0, 255));
    EXPECT_EQ(p.GetColor("odd", 7), 0u);
    EXPECT_EQ(p.GetColor("absent", 7), 7u);
}

TEST(PropertiesSetters, StoreTheirTextForms)
{
    Properties p;
    p.SetColor("c", RGB(255, 0, 0));
    p.SetColor("d", RGB(0x12, 0xAB, 0x0C));
    p.SetInt("i", -12);
    p.SetBool("b", true);
    p.SetString("n", nullptr);
    p.SetString("s", " x ");
    std::string v;
    EXPECT_TRUE(p.Lookup("c", v) && v == "#FF0000");
    EXPECT_EQ(p.GetColor("d", 0), RGB(0x12, 0xAB, 0x0C));
    EXPECT_TRUE(p.Lookup("i", v) && v == "-12");
    EXPECT_TRUE(p.Lookup("b", v) && v == "true");
    EXPECT_TRUE(p.Lookup("n", v) && v.empty());
    EXPECT_TRUE(p.Lookup("s", v) && v == " x ");  // stored unchanged, GetString trims
    EXPECT_EQ(p.GetString("s", ""), "x");
}

TEST(PropertiesSetters, SetStringsIsSetStringOneAfterAnother)
{
    // In any order with a key twice, in key order with a key twice, in
    // strict key order, and in UTF-8 order that is not the GBK one.
    const std::vector<std::pair<std::string, std::string>> lists[] = {
        {{"unit10.id", "x"}, {"unit2.id", "y"}, {"b", "new"}, {"unit1.id", "first"}, {"unit1.id", "last"}, {"名称", "值"}},
        {{"a", "1"}, {"b", "first"}, {"b", "new"}, {"unit1.id", "first"}, {"unit1.id", "last"}},
        {{"a", "1"}, {"b", "new"}, {"c", "3"}, {"kept", "1"}, {"unit1.id", "last"}, {"名称", "值"}},
        {{"unit1.id", "last"}, {"一", "1"}, {"吧", "2"}},
    };
    // Into a bag with entries, a new one, and one read from a file of
    // nothing but a comment: no entries, but bytes that a change drops.
    const char* starts[] = {"b=old\nkept=1\n", nullptr, "# note\n"};
    for (const char* start : starts) {
        for (const auto& entries : lists) {
            SCOPED_TRACE(std::string(start ? start : "new bag") + " / " + entries.front().first);
            Properties bulk = start ? FromText(start) : Properties();
            Properties single = start ? FromText(start) : Properties();
            bulk.SetStrings(entries);
            for (const auto& [key, value] : entries)
                single.SetString(key, value.c_str());
            EXPECT_EQ(Entries(bulk), Entries(single));
            // Found as the bag's order finds them, and saved in that order.
            for (const auto& [key, value] : single)
                EXPECT_TRUE(bulk.Contains(key)) << key;
            EXPECT_EQ(bulk.GetString("unit1.id", ""), "last");
            EXPECT_EQ(bulk.SaveBytes(), single.SaveBytes());
        }
    }

    // Into a new bag, entries in key order keep their block.
    std::vector<std::pair<std::string, std::string>> ordered{{"Equal", "a = 1"}, {"Include", "a = 1"}};
    const auto* block = ordered.data();
    Properties adopted;
    adopted.SetStrings(std::move(ordered));
    EXPECT_TRUE(ordered.empty());
    ASSERT_EQ(adopted.GetCount(), 2u);
    EXPECT_EQ(&*adopted.begin(), block);

    // Values that are already there leave the loaded bytes, comments and all.
    const std::string text = Text::Utf8ToGbk("# note\r\nb=old\r\nkept=1\r\n");
    Properties same;
    same.LoadBytes(text);
    same.SetStrings({{"kept", "1"}, {"b", "old"}});
    EXPECT_EQ(same.SaveBytes(), text);
    same.SetStrings({{"b", "changed"}});
    EXPECT_EQ(same.SaveBytes(), Text::Utf8ToGbk("b=changed\r\nkept=1\r\n"));
}

TEST(GbkKeyOrder, BytesOfTheGbkForm)
{
    // Each row: a < b in the GBK byte order; the reverse is > 0 and each is
    // equal to itself.
    const std::pair<const char*, const char*> rows[] = {
        {"", "a"},
        {"a", "ab"},
        {"B", "a"},              // ASCII bytes as they are
        {"unit1", "unit10"},     // one ends first
        {"z", "啊"},             // any ASCII byte before a GBK lead byte
        {"啊", "吧"},            // B0A1 < B0C9
        {"吧", "一"},            // B0C9 < D2BB, though U+5427 > U+4E00 in UTF-8
        {"一a", "一b"},          // a common character, then ASCII
        {"啊x", "吧"},           // the UTF-8 forms first differ inside a character
        {"名称a", "名称啊"},
    };
    for (const auto& [a, b] : rows) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        EXPECT_LT(GbkKeyLess::Compare(a, b), 0);
        EXPECT_GT(GbkKeyLess::Compare(b, a), 0);
        EXPECT_EQ(GbkKeyLess::Compare(a, a), 0);
        EXPECT_EQ(GbkKeyLess::Compare(b, b), 0);
        EXPECT_TRUE(GbkKeyLess()(a, b));
        EXPECT_FALSE(GbkKeyLess()(b, a));
        EXPECT_EQ(GbkKeyLess::Compare(a, b), Text::GbkCompare(a, b));
    }
}

TEST(PropertiesBag, CopyToSubstituteAndMapAccess)
{
    Properties source = FromText("a=1\nb=2\n");
    Properties target = FromText("b=old\nc=3\n");
    source.CopyTo(&target);
    EXPECT_EQ(Entries(target), (Map{{"a", "1"}, {"b", "2"}, {"c", "3"}}));

    ::unsetenv("ZK_PROP_NONE");
    EXPECT_EQ(target.Substitute("${a}-${c}-${ZK_PROP_NONE}-${${}"), "1-3--${");

    EXPECT_TRUE(target.RemoveKey("a"));
    EXPECT_FALSE(target.RemoveKey("a"));
    EXPECT_EQ(target["new"], "");
    EXPECT_TRUE(target.Contains("new"));
    EXPECT_EQ(target.GetCount(), 3u);
    target.RemoveAll();
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.SaveBytes(), "");
}

// A copy of a loaded bag saves the loaded bytes as the original does, and
// holds its own: changing either leaves the other's bytes alone.
TEST(PropertiesBag, CopiesKeepTheirOwnLoadedBytes)
{
    const std::string text = "# kept\r\nb=2\r\na=1\r\n";
    Properties loaded;
    loaded.LoadBytes(text);
    Properties copy(loaded);
    Properties assigned = FromText("x=9\n");
    assigned.SetString("y", "8");
    assigned = loaded;
    EXPECT_EQ(copy.SaveBytes(), text);
    EXPECT_EQ(assigned.SaveBytes(), text);

    copy.SetString("c", "3");
    EXPECT_EQ(copy.SaveBytes(), "a=1\r\nb=2\r\nc=3\r\n");
    EXPECT_EQ(loaded.SaveBytes(), text);
    EXPECT_EQ(assigned.SaveBytes(), text);

    // A changed bag copied over a loaded one takes its entries, not the bytes.
    loaded = copy;
    EXPECT_EQ(loaded.SaveBytes(), "a=1\r\nb=2\r\nc=3\r\n");
    assigned = static_cast<const Properties&>(assigned);
    EXPECT_EQ(assigned.SaveBytes(), text);
}

TEST(CharSetMapTest, LooksUpBothWays)
{
    CharSetMap map;
    EXPECT_EQ(map.Lookup(134), "GB2312_CHARSET");
    EXPECT_EQ(map.Lookup(255), "OEM_CHARSET");
    EXPECT_EQ(map.Lookup(77), "");
    EXPECT_EQ(map.Lookup("CHINESEBIG5_CHARSET"), 136);
    EXPECT_EQ(map.Lookup("gb2312_charset"), 0);
    EXPECT_EQ(map.Lookup(static_cast<const char*>(nullptr)), 0);
}

}  // namespace
