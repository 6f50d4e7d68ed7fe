// The report documents against a word processor: LibreOffice, headless,
// with a profile folder of its own, converts the demo's filled "报告.rtf"
// to PDF, and the PDF's text must hold the unit's values and the period's
// year.

#include <filesystem>
#include <string>
#include <vector>

#include <QProcess>

#include <gtest/gtest.h>

#include "client/analysis/report/MakeReport.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"

namespace {

const ZkTest::TempDir& OfficeProfile()
{
    static const ZkTest::TempDir profile;
    return profile;
}

// Converts the document to PDF into the folder (no shell); true when the
// word processor ended well.
bool ConvertToPdf(const std::string& document, const std::string& folder)
{
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QString::fromStdString("-env:UserInstallation=file://" + OfficeProfile().path.string()),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                  QStringLiteral("pdf"), QStringLiteral("--outdir"), QString::fromStdString(folder),
                  QString::fromStdString(document)});
    return office.waitForFinished(170000) && office.exitStatus() == QProcess::NormalExit && office.exitCode() == 0;
}

// The PDF's text with every run of blanks and line breaks as one blank.
std::string PdfWords(const std::string& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString text = QString::fromUtf8(process.readAllStandardOutput()).simplified();
    return text.toStdString();
}

TEST(ReportPeer, TheFilledDemoReportReadsTheUnitsValuesInAWordProcessor)
{
    AnalysisTest::DemoTask demo;
    demo.doc.SetCurrentUnitKey("110000");
    demo.doc.ClearAllTables();
    ASSERT_EQ(demo.doc.LoadUnitData(), 1);
    Quarne::CMakeReport report(&demo.doc);
    ASSERT_TRUE(report.Generate("report.properties")) << report.GetErrorText();
    const std::string folder = demo.doc.GetCurrentDatabase()->GetAttachmentFolder("110000", demo.doc.GetCurTaskTime());
    const std::string rtf = folder + "报告.rtf";
    ASSERT_TRUE(std::filesystem::exists(rtf));

    ZkTest::TempDir out;
    ASSERT_TRUE(ConvertToPdf(rtf, out.path.string()));
    const std::string pdf = (out.path / "报告.pdf").string();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string year = std::to_string(demo.doc.GetCurTaskTime()->getYear());
    const std::string words = PdfWords(pdf);
    EXPECT_NE(words.find("单位: 第一分公司 收入: 200 年份: " + year), std::string::npos) << words;
}

}  // namespace
