// 生成报告 (CMakeReport::Generate) of one RTF template of 5 MB holding 200
// placeholders, against copying the template and one plain byte scan of it
// for "$\{", each timed in turn (process CPU time, the wall clock beside),
// nine rounds, the first of a pair alternating. The demo task, unit 110000
// current; the placeholders alternate between the unit's name (fm.dwmc)
// and its 营业收入 (t02.b2), each under a key of its own, so 200 scripts
// are compiled and run as a task's report properties would have them.
// Result check: the document holds no "$\{" and every placeholder's value,
// the scan counts 200. Target 1.5x.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>

#include "bench/BenchStats.h"
#include "bench/DemoBenchTask.h"
#include "bench/pivotreport/InTurn.h"
#include "client/analysis/report/MakeReport.h"
#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"

namespace {

constexpr int kReportPlaceholders = 200;
constexpr std::size_t kReportBytes = 5u << 20;
constexpr int kReportRounds = 9;

// The file in one read.
std::string ReadWhole(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::string text(error ? 0 : static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::size_t CountOpenings(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find("$\\{"); at != std::string::npos; at = text.find("$\\{", at + 3))
        ++count;
    return count;
}

// A paragraph of filler (no digits, no dollar signs) between placeholders,
// as a long letter template has it.
std::string ReportTemplate()
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\f0\\fs24 ";
    const std::size_t chunk = kReportBytes / kReportPlaceholders;
    const std::string filler = "\\par The quick brown fox jumps over the lazy dog {\\b again} and again. ";
    for (int i = 0; i < kReportPlaceholders; ++i) {
        const std::size_t end = rtf.size() + chunk;
        while (rtf.size() + filler.size() < end)
            rtf += filler;
        // Every other placeholder as a word processor leaves a typed one.
        rtf += i % 2 ? "$\\{P" + std::to_string(i) + "\\}" : "$\\{\\lang2052 P\\f1 " + std::to_string(i) + "\\}";
    }
    return rtf + "}";
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    DemoBenchTask task("report-doc", 4, false);
    task.doc.SetCurrentUnitKey("110000");
    task.doc.ClearAllTables();
    if (task.doc.LoadUnitData() != 1)
        BenchStats::Stop("report_doc_bench", "unit 110000 did not load");

    std::string settings = "TEMPLATE=big.rtf\r\n";
    for (int i = 0; i < kReportPlaceholders; ++i)
        settings += "P" + std::to_string(i) + "=" + (i % 2 ? "t02.b2" : "fm.dwmc") + "\r\n";
    std::ofstream(task.dir / "big.properties", std::ios::binary) << Text::Utf8ToGbk(settings);
    const std::string source = (task.dir / "big.rtf").string();
    std::ofstream(source, std::ios::binary) << ReportTemplate();
    const std::string folder =
        task.doc.GetCurrentDatabase()->GetAttachmentFolder("110000", task.doc.GetCurTaskTime());
    const std::string copy = (task.dir / "copy.rtf").string();

    {
        Quarne::CMakeReport report(&task.doc);
        if (!report.Generate("big.properties"))
            BenchStats::Stop("report_doc_bench", "生成报告 failed: " + report.GetErrorText());
        const std::string made = ReadWhole(folder + "big.rtf");
        const std::string name = Quarne::CMakeReport::EscapeRtf("第一分公司");
        std::size_t names = 0;
        for (std::size_t at = made.find(name); at != std::string::npos; at = made.find(name, at + name.size()))
            ++names;
        std::size_t incomes = 0;
        for (std::size_t at = made.find("200"); at != std::string::npos; at = made.find("200", at + 3))
            ++incomes;
        if (CountOpenings(made) != 0 || names != kReportPlaceholders / 2 || incomes != kReportPlaceholders / 2)
            BenchStats::Stop("report_doc_bench", "the document does not hold every value once");
        if (CountOpenings(ReadWhole(source)) != kReportPlaceholders)
            BenchStats::Stop("report_doc_bench", "the scan does not count every placeholder");
    }

    TimeInTurn(
        kReportRounds,
        [&] {
            Quarne::CMakeReport report(&task.doc);
            if (!report.Generate("big.properties"))
                BenchStats::Stop("report_doc_bench", "生成报告 failed");
        },
        [&] {
            std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
            if (CountOpenings(ReadWhole(source)) != kReportPlaceholders)
                BenchStats::Stop("report_doc_bench", "the scan lost a placeholder");
        })
        .Print("生成报告 5 MB / copy and scan", "1.5x");
    return 0;
}
