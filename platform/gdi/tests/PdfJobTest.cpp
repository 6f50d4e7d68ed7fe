// A PDF job is written whole or not at all, takes the paper of each page,
// and the printer "PDF文件" is on every machine.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "platform/ui/MessageSink.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own, removed with everything in it.
struct JobFolder {
    std::string path;
    JobFolder()
    {
        // A writable array, because mkdtemp replaces the six X in place.
        char name[] = "/tmp/zkpdfjobXXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    // The tests declare the folder before their contexts, so it is removed after they are
    // destroyed.
    ~JobFolder() { fs::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
    // The names in the folder, to see that no temporary file is left.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the comparison with a literal list
        // dependable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GdiPdfJob, TheFileAppearsWholeAtTheEndAndAnAbandonedJobKeepsTheOldOne)
{
    JobFolder folder;
    const std::string target = folder.File("t01.pdf");
    {
        // The temporary stream closes at the end of the statement, so the old content is on disk
        // before the job starts.
        std::ofstream(target) << "old";
    }
    {
        // This block leaves without EndDoc, so the destructor has to abandon the job.
        CPdfDC dc(target, 9, 1);
        ASSERT_TRUE(dc.IsOpen());
        dc.TextOut(100, 100, "abandoned");
        EXPECT_EQ(ReadAll(target), "old") << "nothing at the path while the job runs";
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"t01.pdf"})) << "no temporary file left";

    {
        CPdfDC dc(target, 9, 1);
        dc.TextOut(100, 100, "written");
        EXPECT_TRUE(dc.EndDoc());
        EXPECT_TRUE(dc.EndDoc()) << "a second end changes nothing";
    }
    EXPECT_EQ(GdiTest::PdfPageCount(target), 1);
    EXPECT_NE(GdiTest::PdfText(target).find("written"), std::string::npos);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"t01.pdf"}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this expects 0644; a file left at 0600, as mkstemp creates them, would
    // fail.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "reads as the user's other files";
}

TEST(GdiPdfJob, AContextThatOnlyMeasuresWritesNothing)
{
    JobFolder folder;
    const std::string target = folder.File("measured.pdf");
    {
        CPdfDC dc(target, 9, 2);
        // Orientation 2 turns A4, so its 297 mm side becomes the width.
        EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 297);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 1200);
        // Ending without any drawing counts as success, yet no file may appear, as the next check
        // shows.
        EXPECT_TRUE(dc.EndDoc());
    }
    EXPECT_TRUE(folder.Names().empty());
    // A scratch context for the page measures of the printer without a file.
    CPdfDC scratch("", 9, 1);
    // An empty path still gives an open context that can answer for the page.
    EXPECT_TRUE(scratch.IsOpen());
    EXPECT_EQ(scratch.GetDeviceCaps(VERTSIZE), 297);
}

TEST(GdiPdfJob, EachPageTakesThePaperSetBeforeIt)
{
    JobFolder folder;
    const std::string target = folder.File("mixed.pdf");
    CPdfDC dc(target, 9, 1);
    // Before the first drawing: the first page's paper.
    ASSERT_TRUE(dc.SetPageLayout(9, 2));
    // Nothing is drawn yet, so the new layout replaces the one given to the constructor.
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 297);
    dc.TextOut(100, 100, "landscape");
    ASSERT_TRUE(dc.SetPageLayout(9, 1));
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 210) << "the measures follow at once";
    // The layout set above takes hold of the paper here; the page already drawn stays landscape.
    ASSERT_TRUE(dc.NewPage());
    dc.TextOut(100, 100, "portrait");
    ASSERT_TRUE(dc.SetPageLayout(8, 1));  // A3
    ASSERT_TRUE(dc.NewPage());
    dc.TextOut(100, 100, "a3");
    // Paper 0 keeps the paper and turns it.
    ASSERT_TRUE(dc.SetPageLayout(0, 2));
    ASSERT_TRUE(dc.NewPage());
    dc.TextOut(100, 100, "a3 landscape");
    ASSERT_TRUE(dc.EndDoc());
    // Points are mm / 25.4 × 72, rounded: 210 gives 595, 297 gives 842 and 420 gives 1191.
    EXPECT_EQ(GdiTest::PdfPageSizes(target, 4), "842 x 595; 595 x 842; 842 x 1191; 1191 x 842");
}

TEST(GdiPdfJob, AFileThatCannotBeMadeIsReportedAndWritesNothing)
{
    RecordingMessageSink sink;
    JobFolder folder;
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", folder.File("gone/t.pdf")},
        {"a file in the way of the folder", folder.File("plain/t.pdf")},
    };
    {
        // A plain file of this name makes "plain/t.pdf" impossible, since a file cannot act as a
        // folder.
        std::ofstream(folder.File("plain")) << "x";
    }
    for (const auto& c : cases) {
        DevSettings settings;
        settings.device = PdfPrinterEntry().name;
        settings.outputFile = c.path;
        settings.paperSize = 9;
        // A failed job gives no context at all, and adds one message that names the path.
        EXPECT_EQ(CreateSystemPrinterDC(settings), nullptr) << c.name;
        EXPECT_FALSE(fs::exists(c.path)) << c.name;
    }
    // One message for each case, in the order of the table.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"保存文件" + folder.File("gone/t.pdf") + "失败!",
                                                      "保存文件" + folder.File("plain/t.pdf") + "失败!"}));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"plain"}));

    // The folder goes while the job runs: the rename fails, nothing is left.
    fs::create_directory(folder.File("late"));
    {
        // The folder still exists at this point, so the job starts normally and the failure comes
        // only from EndDoc.
        CPdfDC dc(folder.File("late/t.pdf"), 9, 1);
        dc.TextOut(10, 10, "x");
        fs::remove_all(folder.File("late"));
        EXPECT_FALSE(dc.EndDoc());
    }
    // The last text is the one from this job; the two before it belong to the cases above.
    EXPECT_EQ(sink.Texts().back(), "保存文件" + folder.File("late/t.pdf") + "失败!");
}

TEST(GdiPdfJob, ThePdfPrinterIsInEveryCatalogueOfTheSystem)
{
    const std::vector<PrinterEntry> printers = SystemPrinterCatalog().Printers();
    ASSERT_FALSE(printers.empty());
    EXPECT_EQ(printers.back(), (PrinterEntry{"PDF文件", "PDF", "FILE:"}));
    ASSERT_TRUE(SystemPrinterCatalog().DefaultPrinter());
    EXPECT_TRUE(IsPdfPrinter("PDF文件"));
    // The name is compared exactly, so a change of case makes it another printer.
    EXPECT_FALSE(IsPdfPrinter("pdf文件"));

    // Without a file the printer only measures.
    DevSettings settings;
    settings.device = "PDF文件";
    settings.paperSize = 9;
    settings.orientation = 1;
    // The output file is left unset, which must still give a usable context and not null.
    auto dc = CreateSystemPrinterDC(settings);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(HORZSIZE), 210);
}

} // namespace

namespace {

TEST(GdiPdfJob, TheProposedFileStaysInTheHomeFolder)
{
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    // Each slash, backslash or line break becomes one underscore, and so does a leading dot, while
    // later dots stay: "../x/y" turns into "_._x_y". An empty name falls back to a fixed one, so
    // the path always ends in a real file name.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"资产负债表", "资产负债表.pdf"},
        {"../x/y", "_._x_y.pdf"},
        {"a\\b\nc", "a_b_c.pdf"},
        {".hidden", "_hidden.pdf"},
        {"", "打印.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultPdfPath(c.name), home + "/" + c.file) << c.name;
}

} // namespace
