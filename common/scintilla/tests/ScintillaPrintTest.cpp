#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <cctype>

#include "common/scintilla/tests/ScintillaTestSupport.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

using namespace ScintillaTest;
using namespace ScintillaCore;

namespace {

// Answers the print dialog as scripted; the printer is a PDF file.
class PrintScriptedHost : public PrintDialogHost {
public:
    explicit PrintScriptedHost(std::string path) : m_path(std::move(path)), m_previous(SetPrintDialogHost(this)) {}
    ~PrintScriptedHost() override { SetPrintDialogHost(m_previous); }
    PrintScriptedHost(const PrintScriptedHost&) = delete;
    PrintScriptedHost& operator=(const PrintScriptedHost&) = delete;

    int RunPrintDialog(PrintDialogData& data, unsigned* error) override
    {
        *error = 0;
        m_offered = data.flags;
        ++m_nDialogs;
        if (m_result != IDOK)
            return m_result;
        data.flags = m_chosen;
        data.fromPage = m_from;
        data.toPage = m_to;
        data.hasDevSettings = true;
        data.dev.device = "pdf";
        data.dev.paperSize = 9;
        data.dev.orientation = 1;
        data.dc = CreatePrinterDC(data.dev);
        return IDOK;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings& settings) override
    {
        if (m_bRefuse)
            return nullptr;
        return std::make_unique<CPdfDC>(m_path, settings.paperSize, settings.orientation);
    }

    int m_result = IDOK;
    unsigned m_chosen = PD_ALLPAGES;
    unsigned m_from = 1;
    unsigned m_to = 1;
    unsigned m_offered = 0;
    int m_nDialogs = 0;
    bool m_bRefuse = false;

private:
    std::string m_path;
    PrintDialogHost* m_previous;
};

std::string PrintRun(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

// A text of about four A4 pages at the component's default size.
std::string PrintFourPages()
{
    std::string text;
    for (int line = 1; line <= 240; ++line)
        text += "var line" + std::to_string(line) + " = " + std::to_string(line * 7) + ";\n";
    return text;
}

// The page count pdfinfo reports; -1 when it reports none.
int PrintPages(const std::string& info)
{
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The text without its white space (the text tool drops or adds blanks
// between glyphs as it sees fit).
std::string PrintSqueezed(const std::string& text)
{
    std::string squeezed;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            squeezed += c;
    return squeezed;
}

// Whether the text holds a date and time as "YYYY-MM-DD HH:MM".
bool PrintHasDate(const std::string& text)
{
    const char* shape = "dddd-dd-dd dd:dd";
    const std::size_t length = std::strlen(shape);
    for (std::size_t i = 0; i + length <= text.size(); ++i) {
        std::size_t k = 0;
        for (; k < length; ++k) {
            const char c = text[i + k];
            if (shape[k] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[k])
                break;
        }
        if (k == length)
            return true;
    }
    return false;
}

}  // namespace

TEST(ScintillaPrint, APageRangeDrawsOnlyItsPagesWithHeaderAndFooter)
{
    ZkTest::TempDir dir;
    const std::string pdf = dir / "out.pdf";
    PrintScriptedHost host(pdf);
    HostedEditor editor;
    editor.window.GetProperties().SetString("print.hasheader", "true");
    editor.window.GetProperties().SetString("print.hasfooter", "true");
    editor.window.GetProperties().SetString("print.header.style", "size:10,bold,fore:#000000");
    editor.window.SetText(PrintFourPages().c_str());
    editor.window.SetPrintHeader("公式HEADER");

    // The whole text first, to know it runs to four pages at least.
    editor.window.Print(true);
    EXPECT_EQ(host.m_offered & PD_NOSELECTION, PD_NOSELECTION);
    ASSERT_GE(PrintPages(PrintRun("pdfinfo " + pdf)), 4);

    host.m_chosen = PD_PAGENUMS;
    host.m_from = 2;
    host.m_to = 3;
    editor.window.Print(true);
    EXPECT_EQ(PrintPages(PrintRun("pdfinfo " + pdf)), 2);
    const std::string text = PrintRun("pdftotext -layout " + pdf + " -");
    const std::string squeezed = PrintSqueezed(text);
    EXPECT_NE(squeezed.find("第2页"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(squeezed.find("第3页"), std::string::npos);
    EXPECT_EQ(squeezed.find("第1页"), std::string::npos);
    EXPECT_NE(text.find("公式HEADER"), std::string::npos);
    EXPECT_TRUE(PrintHasDate(text));
    // Page 2 starts after the lines of page 1: laid out from the first page.
    EXPECT_EQ(text.find("var line1 = 7;"), std::string::npos);
    EXPECT_NE(text.find("var line"), std::string::npos);
}

TEST(ScintillaPrint, TheSelectionAloneAndRefusals)
{
    ZkTest::TempDir dir;
    const std::string pdf = dir / "sel.pdf";
    PrintScriptedHost host(pdf);
    HostedEditor editor;
    editor.window.SetText("alpha line\nbeta line\ngamma line\n");
    editor.Send(Sci::SCI_SETSEL, 11, 20);
    host.m_chosen = PD_SELECTION;
    editor.window.Print(true);
    EXPECT_EQ(host.m_offered & (PD_SELECTION | PD_NOSELECTION), PD_SELECTION);
    const std::string text = PrintRun("pdftotext " + pdf + " -");
    EXPECT_NE(text.find("beta line"), std::string::npos) << text;
    EXPECT_EQ(text.find("alpha"), std::string::npos);
    EXPECT_EQ(text.find("gamma"), std::string::npos);

    // A cancelled dialog prints nothing; a printer that cannot start says so.
    std::remove(pdf.c_str());
    RecordingMessageSink sink;
    host.m_result = IDCANCEL;
    editor.window.Print(true);
    EXPECT_TRUE(ZkTest::ReadFile(pdf).empty());
    EXPECT_TRUE(sink.Texts().empty());
    host.m_result = IDOK;
    host.m_bRefuse = true;
    editor.window.Print(true);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "不能启动打印服务.");
    // Without the dialog, on the remembered printer.
    host.m_bRefuse = false;
    const int dialogs = host.m_nDialogs;
    editor.window.Print(false);
    EXPECT_EQ(host.m_nDialogs, dialogs);
    const std::string whole = PrintRun("pdftotext " + pdf + " -");
    EXPECT_NE(whole.find("alpha line"), std::string::npos) << whole;
}
