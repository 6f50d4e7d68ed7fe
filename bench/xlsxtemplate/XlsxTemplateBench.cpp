// A template of 2,000 "#" cells (40 rows of 50) filled for 50 units by
// Xlsx::TemplateFiller, against the least the same work needs: every entry
// of the package unpacked with libzip, the same cells' XML replaced by a
// bare string loop, the package written again. Both answer every cell with
// a number; both runs are checked to give the same sheet.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "bench/BenchStats.h"
#include "common/xlsx/TemplateFiller.h"
#include "common/xlsx/tests/XlsxTestSupport.h"

namespace {

// CheckResults writes the template, runs both fills once and compares two of the filled sheets
// before anything is timed. FillOurs and FillBare then read that same template and take their
// numbers from Value, so their sheets agree only while both visit the cells in the same order.
// Each timed iteration runs the two fills back to back and records them as one pair. Every
// workbook lives in the scratch folder behind Folder(), and the template must exist there before
// either fill starts.
constexpr int kRows = 40;
constexpr int kColumns = 50;
constexpr int kUnits = 50;

// Both statics are built on the first call and live until the program exits, so the folder
// outlasts each fill. The path is derived from the folder and must stay declared after it.
const std::string& Folder()
{
    static const BenchStats::ScratchFolder folder(BenchStats::ScratchFolder::InTemp("xlsxtemplatebench"));
    static const std::string path = folder.String();
    return path;
}

std::string TemplatePath() { return Folder() + "/template.xlsx"; }

void MakeTemplate()
{
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    std::string strings, sheet = "<sheetData>";
    for (int r = 0; r < kRows; ++r) {
        sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (int c = 0; c < kColumns; ++c) {
            // The index is both the cell's place in reading order and the position of its shared
            // string, since both texts grow in the same loop. Row 1, column 2 gives 52, so the
            // cell's <v> is 52 and string 52 reads #T01.B8 (52 % 9 + 1).
            const int index = r * kColumns + c;
            strings += "<si><t>#T01.B" + std::to_string(index % 9 + 1) + "</t></si>";
            sheet += "<c r=\"" + Xlsx::CellReference(r, c) + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData>";
    std::map<std::string, std::string> parts;
    parts["[Content_Types].xml"] = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    parts["_rels/.rels"] = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                               "\"><sheets><sheet name=\"表\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
        "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
        "/styles\" Target=\"styles.xml\"/></Relationships>";
    parts["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\">" + strings + "</sst>";
    parts["xl/styles.xml"] = "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns + "\"><cellXfs count=\"1\"><xf/></cellXfs></styleSheet>";
    parts["xl/worksheets/sheet1.xml"] = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns + "\">" + sheet + "</worksheet>";
    // A bulky part that the string loop never edits, yet unpacks and packs again for each unit.
    parts["xl/theme/theme1.xml"] = "<?xml version=\"1.0\"?><theme>" + std::string(20000, ' ') + "</theme>";
    if (!XlsxTest::WritePackage(TemplatePath(), parts))
        BenchStats::Stop("xlsxtemplate_bench", "cannot write the template");
}

// Values are distinct within one sheet, so a skipped or swapped cell shows in the comparison. They
// are whole numbers of at most 50,999 (unit 49, cell 1,999), which "%.15g" prints without a
// fraction or exponent.
double Value(int unit, int cell) { return unit * 1000.0 + cell; }

BenchStats::Times FillOurs()
{
    // The clock starts before Open, so the single opening of the template is part of the cost
    // shared by the 50 units.
    const BenchStats::Times t0 = BenchStats::Now();
    Xlsx::TemplateFiller filler;
    std::string error;
    if (!filler.Open(TemplatePath(), error))
        BenchStats::Stop("xlsxtemplate_bench", error);
    for (int unit = 0; unit < kUnits; ++unit) {
        int cell = 0;
        // The answer ignores the marker text and depends only on how many cells were asked for
        // before it. The counter restarts for each unit.
        auto answer = [&](const std::string&) {
            Xlsx::FillAnswer result;
            result.kind = Xlsx::FillAnswer::Number;
            result.number = Value(unit, cell++);
            return result;
        };
        if (!filler.Fill(Folder() + "/ours_" + std::to_string(unit) + ".xlsx", answer, error))
            BenchStats::Stop("xlsxtemplate_bench", error);
    }
    return BenchStats::Now() - t0;
}

BenchStats::Times FillBare()
{
    const BenchStats::Times t0 = BenchStats::Now();
    for (int unit = 0; unit < kUnits; ++unit) {
        std::map<std::string, std::string> parts = XlsxTest::ReadPackage(TemplatePath());
        const std::string& xml = parts["xl/worksheets/sheet1.xml"];
        std::string out;
        std::size_t done = 0;
        int cell = 0;
        // The space in "<c " keeps longer tag names that start with c from matching. The search
        // resumes behind the cell just replaced.
        for (std::size_t at = xml.find("<c "); at != std::string::npos; at = xml.find("<c ", at)) {
            const std::size_t end = xml.find("</c>", at) + 4;
            const std::size_t r = xml.find("r=\"", at) + 3;
            // Copies what lies between the previous cell and this one: the sheet's head before the
            // first cell, nothing between neighbours, and the row tags at a row change.
            out.append(xml, done, at - done);
            char value[32];
            std::snprintf(value, sizeof value, "%.15g", Value(unit, cell++));
            // The t="s" attribute is dropped because the value is now a number and no longer an
            // index into the shared strings. The first cell of unit 3 gets <v>3000</v>.
            out += "<c r=\"" + xml.substr(r, xml.find('"', r) - r) + "\"><v>" + value + "</v></c>";
            done = at = end;
        }
        out.append(xml, done, std::string::npos);
        // The variable xml refers to this same map entry, so the new text is moved in only after
        // the last read from xml.
        parts["xl/worksheets/sheet1.xml"] = std::move(out);
        if (!XlsxTest::WritePackage(Folder() + "/bare_" + std::to_string(unit) + ".xlsx", parts))
            BenchStats::Stop("xlsxtemplate_bench", "cannot write the bare workbook");
    }
    return BenchStats::Now() - t0;
}

void CheckResults()
{
    MakeTemplate();
    (void)FillOurs();
    (void)FillBare();
    // The last unit is compared as well as the first, because a cell counter carried over from one
    // unit to the next would leave unit 0 correct.
    for (int unit : {0, kUnits - 1}) {
        const std::string sheet = "xl/worksheets/sheet1.xml";
        const std::string ours = XlsxTest::ReadPackage(Folder() + "/ours_" + std::to_string(unit) + ".xlsx")[sheet];
        const std::string bare = XlsxTest::ReadPackage(Folder() + "/bare_" + std::to_string(unit) + ".xlsx")[sheet];
        BenchStats::CheckSame("xlsxtemplate_bench", "the filled sheets", ours, bare);
    }
}

void BM_FillRatio(benchmark::State& state)
{
    BenchStats::Pairs pairs;
    int turn = 0;
    for (auto _ : state) {
        // Alternate which goes first, so that neither always finds a warm cache.
        BenchStats::Times a, b;
        if (turn++ % 2 == 0) {
            a = FillOurs();
            b = FillBare();
        } else {
            b = FillBare();
            a = FillOurs();
        }
        // Ours is the first of the pair whichever ran first; swapping the two would invert the
        // ratio.
        pairs.Add(a, b);
    }
    pairs.SetCounters(state);
    pairs.Print("template fill vs bare unpack, string edit and repack", "1.3x");
}
BENCHMARK(BM_FillRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    // Each fill moves the workbook it replaces to the trash, as the product
    // does: into a trash of the benchmark's own, which goes with its folder.
    // The user's trash would otherwise gain hundreds of workbooks a run, and
    // the trash's look-up of a free name grows with every one of them.
    (void)setenv("XDG_DATA_HOME", (Folder() + "/data").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    CheckResults();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
