// The report documents: the placeholder scanner, the escaping of values,
// the template names and a whole generation over the demo task.

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "client/analysis/report/MakeReport.h"
#include "client/analysis/report/RTFReplaceFlexLexer.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "client/document/QuorbinDoc.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"
#include "report/ui/DesktopOpen.h"
#include "report/tasktime/TaskTime.h"

namespace {

using AnalysisTest::DemoTask;

// Runs the scanner over the whole text in memory. A yylex result other than 0 is reported as a
// failure but does not stop the call, so the output is still compared.
std::string Scan(const std::string& text, const std::map<std::string, std::string>& values)
{
    std::istringstream in(text);
    std::ostringstream out;
    Quarne::RTFReplaceFlexLexer scanner(in, out, values);
    EXPECT_EQ(scanner.yylex(), 0);
    return out.str();
}

TEST(MakeReport, ScannerReplacesCompletePlaceholdersOnly)
{
    // YE is both a key and the start of YEAR, so a name split by a control word shows its reading:
    // 2026 when the parts are joined, ye when the letters after the control word do not count.
    const std::map<std::string, std::string> values = {{"X", "1"}, {"YEAR", "2026"}, {"YE", "ye"}, {"a.b2", "ab"}};
    // The length is given because a string built from the literal alone would end at the zero
    // byte.
    const std::string nul("x\0y", 3);
    // A name of 1,048,576 letters between proper delimiters. It comes back as typed, unlike the
    // unknown name NOPE, which becomes one space.
    const std::string longName = "$\\{" + std::string(1 << 20, 'a') + "\\}";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a $\\{X\\} b", "a 1 b"},
        {"$\\{YE\\lang2052 AR\\}", "2026"},
        {"$\\{\\lang2052\\f3 YEAR\\}", "2026"},
        {"$\\{YE\\f1AR\\}", "ye"},
        {"$\\{a.b2\\}", "ab"},
        {"$\\{NOPE\\}", " "},
        {"$\\{ X\\}", "$\\{ X\\}"},
        {"$\\{X\n\\}", "$\\{X\n\\}"},
        {"$\\{YE\\f1  AR\\}", "$\\{YE\\f1  AR\\}"},
        {"${X}", "${X}"},
        {"$$\\{X\\}", "$1"},
        {"end $\\{", "end $\\{"},
        {"end $\\{X", "end $\\{X"},
        {nul + "$\\{X\\}", nul + "1"},
        {longName, longName},
    };
    // The label is cut to 40 characters so that a failure does not print the megabyte-long input
    // as its name.
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.in, values), c.out) << c.in.substr(0, 40);
}

TEST(MakeReport, ScannerFindsPlaceholdersAcrossItsReads)
{
    // A placeholder cut by the end of a read: the first read's, one after a
    // failed candidate moved the buffer up, and one reached by plain text.
    using Scanner = Quarne::RTFReplaceFlexLexer;
    const std::map<std::string, std::string> values = {{"YEAR", "2026"}};
    const std::string typed = "$\\{YE\\lang2052 AR\\}";
    const std::size_t read = Scanner::kBlock + Scanner::kMaxPlaceholder;
    // The failed candidate lies 1000 characters before the end of the first read, so the second
    // case expects the next read to end at moved + read.
    const std::size_t moved = read - 1000;  // a failed candidate "$x" there
    struct Case {
        // A failedAt of 0 means that no failed candidate is planted.
        std::size_t failedAt, placeholderAt;
    };
    // The placeholder has 19 characters. A back of 0 starts it just after the boundary, 19 ends it
    // just before, and the values between cut it at each inner position.
    for (std::size_t back = 0; back <= typed.size(); ++back) {
        const Case cases[] = {{0, read - back}, {moved, moved + read - back}, {0, 2 * read - back}};
        for (const Case& c : cases) {
            std::string in(c.placeholderAt + 10, 'x'), out;
            if (c.failedAt)
                in[c.failedAt] = '$';
            // Taken before the insertion, while the positions in the text still hold, and after
            // the lone dollar is set, since that one must come out unchanged.
            out = in.substr(0, c.placeholderAt) + "2026" + in.substr(c.placeholderAt);
            in.insert(c.placeholderAt, typed);
            EXPECT_EQ(Scan(in, values), out) << c.failedAt << " " << c.placeholderAt;
        }
    }
}

// U+1F600 is the pair D83D DE00; as signed 16-bit numbers these are 55357 - 65536 = -10179 and
// 56832 - 65536 = -8704. The broken byte becomes U+FFFD, 65533 - 65536 = -3, and the x after it
// survives.
TEST(MakeReport, ValuesAreEscapedForRtf)
{
    EXPECT_EQ(Quarne::CMakeReport::EscapeRtf("a{b}\\c\n\t中"), "a\\{b\\}\\\\c\\line \\tab \\u20013?");
    // Beyond the BMP: two UTF-16 units, each a signed 16-bit number.
    EXPECT_EQ(Quarne::CMakeReport::EscapeRtf("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?");
    // A broken sequence is no crash and no lost text after it.
    EXPECT_EQ(Quarne::CMakeReport::EscapeRtf("\xE4x"), "\\u-3?x");
}

TEST(MakeReport, TemplateListsAndNames)
{
    // Blanks around an entry are trimmed and entries left empty are dropped, so a trailing comma
    // adds no template.
    EXPECT_EQ(Quarne::CMakeReport::SplitTemplateList(" a.rtf, ,b.rtf ,"), (std::vector<std::string>{"a.rtf", "b.rtf"}));
    EXPECT_TRUE(Quarne::CMakeReport::SplitTemplateList(", ,").empty());
    // Refused are parent, current and empty path parts, absolute paths, backslashes and the empty
    // name. A plain subfolder, as in sub/a.rtf below, is accepted.
    for (const char* bad : {"../x.rtf", "/etc/passwd", "a/../b.rtf", "./a.rtf", "a\\b.rtf", "a//b.rtf", ""})
        EXPECT_FALSE(Quarne::CMakeReport::IsSafeTemplateName(bad)) << bad;
    EXPECT_FALSE(Quarne::CMakeReport::IsSafeTemplateName(std::string(256, 'a')));
    for (const char* good : {"报告.rtf", "sub/a.rtf", "a b.rtf"})
        EXPECT_TRUE(Quarne::CMakeReport::IsSafeTemplateName(good)) << good;
}

struct ReportTask : DemoTask {
    ReportTask()
    {
        // The key is set first, as LoadUnitData takes no unit of its own. The load is checked with
        // EXPECT because the ASSERT macros cannot be used in a constructor.
        doc.SetCurrentUnitKey("110000");
        doc.ClearAllTables();
        EXPECT_EQ(doc.LoadUnitData(), 1);
    }
    // Settings files are GBK on disk, as the task's peers write them.
    void Write(const std::string& name, const std::string& text) const
    {
        // Binary mode writes the bytes unchanged. The temporary stream closes at the end of the
        // statement, so the file is complete before a report reads it.
        std::ofstream(Folder() + "/" + name, std::ios::binary) << (name.ends_with(".properties") ? Text::Utf8ToGbk(text) : text);
    }
    std::string Attachments() const
    {
        return doc.GetCurrentDatabase()->GetAttachmentFolder("110000", doc.GetCurTaskTime());
    }
};

TEST(MakeReport, GenerateFillsTheTemplateIntoTheUnitsAttachmentFolder)
{
    ReportTask task;
    // The first template name is refused and the second is good, while BAD holds an expression
    // that cannot be evaluated. YEAR is not defined here, yet the template uses it: its value
    // comes from the task time.
    task.Write("report.properties", "TEMPLATE=../报告.rtf, 报告.rtf\r\nDWMC=fm.dwmc\r\nSR=t02.b2\r\nBAD=)(\r\n");
    task.Write("报告.rtf", "{\\rtf1 N:$\\{DWMC\\} S:$\\{SR\\} Y:$\\{YE\\lang2052 AR\\} B:$\\{BAD\\}}");
    RecordingMessageSink quiet;
    Quarne::CMakeReport report(&task.doc);
    // One failed template makes the whole result false, but the rest of the list is still made;
    // the error text names just the failed one.
    EXPECT_FALSE(report.Generate("report.properties"));
    EXPECT_EQ(report.GetErrorText(), "生成../报告.rtf失败\n");
    const std::string folder = task.Attachments();
    ASSERT_FALSE(folder.empty());
    std::ifstream in(folder + "报告.rtf", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string year = std::to_string(task.doc.GetCurTaskTime()->getYear());
    // The bad expression leaves a single space in place of its placeholder and does not fail the
    // document.
    EXPECT_EQ(text.str(), "{\\rtf1 N:" + Quarne::CMakeReport::EscapeRtf("第一分公司") + " S:200 Y:" + year + " B: }");
    EXPECT_FALSE(std::filesystem::exists(task.Folder() + "/../报告.rtf"));
    // No temporary file is left beside the document.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind(".report-", 0), 0u) << entry.path();
}

TEST(MakeReport, AFailedFillKeepsTheOldDocument)
{
    ReportTask task;
    // No template is written for missing.rtf, while a document of that name already stands in the
    // attachment folder.
    task.Write("report.properties", "TEMPLATE=报告.rtf, missing.rtf\r\n");
    task.Write("报告.rtf", "new");
    const std::string folder = task.Attachments();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "missing.rtf") << "old";
    Quarne::CMakeReport report(&task.doc);
    EXPECT_FALSE(report.Generate("report.properties"));
    EXPECT_EQ(report.GetErrorText(), "生成missing.rtf失败\n");
    std::ifstream old(folder + "missing.rtf");
    std::string kept;
    old >> kept;
    EXPECT_EQ(kept, "old");
    // A template that is a folder cannot be read: its document stays too.
    std::filesystem::remove(task.Folder() + "/报告.rtf");
    std::filesystem::create_directory(task.Folder() + "/报告.rtf");
    // Calling MakeDocument directly lets template and document have different names, so the
    // unreadable folder is tried against the existing missing.rtf.
    EXPECT_FALSE(Quarne::CMakeReport(&task.doc).MakeDocument(task.Folder() + "/报告.rtf", folder + "missing.rtf"));
    std::ifstream again(folder + "missing.rtf");
    again >> kept;
    EXPECT_EQ(kept, "old");
}

// The document goes out in blocks of 1 MB: one smaller than a block, one
// whose placeholders and plain runs cross several blocks. A write that
// fails (a file size limit) leaves the old document and no temporary file.
TEST(MakeReport, DocumentsAreWrittenWholeOrNotAtAll)
{
    ReportTask task;
    task.Write("big.properties", "TEMPLATE=big.rtf\r\nDWMC=fm.dwmc\r\n");
    const std::string folder = task.Attachments();
    const std::string document = folder + "big.rtf";
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Three runs make about 12 KB. 700 runs average 4096 characters, about 2.87 MB before the
    // names are added, so they pass several block ends.
    for (const std::size_t runs : {std::size_t{3}, std::size_t{700}}) {
        std::string rtf, expected;
        for (std::size_t i = 0; i < runs; ++i) {
            // Lengths go from 4093 to 4099, so the placeholders do not fall at a fixed distance
            // from the block ends.
            const std::string run(4093 + i % 7, static_cast<char>('a' + i % 26));
            rtf += run + "$\\{DWMC\\}";
            expected += run + Quarne::CMakeReport::EscapeRtf("第一分公司");
        }
        task.Write("big.rtf", rtf);
        ASSERT_TRUE(Quarne::CMakeReport(&task.doc).Generate("big.properties")) << runs;
        const std::string made = read(document);
        // Compared as a bool so that a failure prints the two sizes and not megabytes of text.
        EXPECT_TRUE(made == expected) << runs << " runs: " << made.size() << " bytes, " << expected.size() << " expected";
    }
    // A new document is readable as the folder's other files are; one
    // replaced keeps the permissions it had.
    struct stat status {};
    ASSERT_EQ(::stat(document.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    // 0640 differs from the 0644 of a new document, so the check below can tell kept permissions
    // from fresh ones.
    ASSERT_EQ(::chmod(document.c_str(), 0640), 0);
    ASSERT_TRUE(Quarne::CMakeReport(&task.doc).Generate("big.properties"));
    ASSERT_EQ(::stat(document.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    std::ofstream(document, std::ios::binary) << "old";
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // big.rtf still holds the 700 runs, far above 64 KB. Just the soft limit is lowered, so it can
    // be raised again without privileges.
    small.rlim_cur = 64 * 1024;
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
    // error, which Generate can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Quarne::CMakeReport report(&task.doc);
    const bool made = report.Generate("big.properties");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The limit and the handler belong to the whole process, so both are put back before the
    // checks and the tests that follow.
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(made);
    EXPECT_EQ(report.GetErrorText(), "生成big.rtf失败\n");
    EXPECT_EQ(read(document).substr(0, 40), "old");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind(".report-", 0), 0u) << entry.path();
}

TEST(MakeReport, WithoutACurrentUnitNothingIsWritten)
{
    ReportTask task;
    task.Write("report.properties", "TEMPLATE=报告.rtf\r\n");
    task.Write("报告.rtf", "x");
    // The key is emptied after the unit was loaded. The template itself is present, so the failure
    // comes from the lack of a current unit.
    task.doc.SetCurrentUnitKey("");
    Quarne::CMakeReport report(&task.doc);
    EXPECT_FALSE(report.Generate("report.properties"));
    EXPECT_EQ(report.GetErrorText(), "生成报告.rtf失败\n");
}

TEST(MakeReport, CertificatesAreMadeThenOpenedThroughTheDesktop)
{
    ReportTask task;
    task.Write("certificate1.properties", "TEMPLATE=certificate1.rtf\r\nDWMC=fm.dwmc\r\n");
    task.Write("certificate1.rtf", "{\\rtf1 $\\{DWMC\\}}");
    task.Write("certificate2.properties", "TEMPLATE=certificate2.rtf\r\n");
    // Sets the static maker pointers of CQuorbinDoc through which the calls below go.
    Quarne::InstallReportCommands();
    std::vector<std::string> opened;
    const Report::DesktopOpener previous = Report::SetDesktopOpener([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    RecordingMessageSink sink;
    // The number picks the settings file: 1 reads certificate1.properties, and 0, used last, reads
    // certificate.properties without a digit.
    CQuorbinDoc::s_pCertificateMaker(task.doc, 1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"生成打印文档成功"});
    EXPECT_EQ(opened, std::vector<std::string>{task.Attachments() + "certificate1.rtf"});
    std::ifstream in(task.Attachments() + "certificate1.rtf", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\\rtf1 " + Quarne::CMakeReport::EscapeRtf("第一分公司") + "}");

    // A template that is missing: its line, nothing opened.
    sink.Clear();
    opened.clear();
    CQuorbinDoc::s_pCertificateMaker(task.doc, 2);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"生成certificate2.rtf失败\n"});
    EXPECT_TRUE(opened.empty());
    // A properties file that lists no certificate: no success claimed.
    sink.Clear();
    task.Write("certificate.properties", "TEMPLATE=\r\n");
    CQuorbinDoc::s_pCertificateMaker(task.doc, 0);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"生成certificate.rtf失败\n"});
    EXPECT_TRUE(opened.empty());
    Report::SetDesktopOpener(previous);
    CQuorbinDoc::s_pReportMaker = nullptr;
    CQuorbinDoc::s_pCertificateMaker = nullptr;
}

}  // namespace
