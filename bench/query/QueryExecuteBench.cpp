// A horizontal transcription query ("fm[dwmc]", "t01[4,2]") executed over
// the units of a generated task, 10,004 and 50,004 of them, against two
// references: one plain read of the DBF files the query reads (the cover's
// and T01's, their bytes read with read() into a buffer and summed, the
// page cache warmed by a read before the rounds; target: at most 20), and reading the
// same two fields of every unit with the DBF library (a keyed Find in the
// cover and in T01 per unit, a typed read each; target: at most 2). The
// three are timed in turn, the order rotating, and the median ratios of
// process CPU time are printed with their spread. The timed part is what
// the user waits for: the database's open, Execute and its close (checking
// the result and freeing it come between, untimed); the keyed reads open
// and close their files in their time too. Also the time of
// one LoadUnit of the script data source, per unit, alone, with the first
// read of a T01 cell, which fills that cell from the unit's record, and with
// both reads the query makes. "--profile N [units]" runs only N queries over
// 10,004 units (or 4 + units), for a profiler, "--profile-reference N
// [units]" only N runs of the keyed reference, each opening and closing the
// files as a timed round does.

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "dbf/SplitTable.h"
#include "query/CompileTemplate.h"
#include "query/ExecuteQuery.h"
#include "query/TaskLoading.h"
#include "query/tests/QueryTaskFolder.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/TableDBFDatabase.h"
#include "report/factory/ScriptDataSource.h"
#include "report/unit/IUnitManager.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kSizes[] = {10000, 50000};
// A round takes tens of milliseconds: enough of them for a steady median.
constexpr int kRounds = 21;
// One plain read takes a fraction of a millisecond: a round times this many
// and counts their mean, so that the clock's steps and a stray interrupt
// weigh little.
constexpr int kPlainReads = 10;

void BenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "query_bench: %s failed\n", what);
        std::exit(1);
    }
}

// The files of a table's records: its parts "<name>_0.dbf", "<name>_1.dbf"...
std::vector<std::string> QueryBenchParts(const MnDatabase& table)
{
    const std::filesystem::path path = table.GetDBFileName();
    std::vector<std::string> parts;
    for (int part = 0;; ++part) {
        std::string file = MnSplitTable::PartFileName(path.parent_path().string(), path.filename().string(), part);
        if (!std::filesystem::exists(file))
            break;
        parts.push_back(std::move(file));
    }
    return parts;
}

// Every byte of the files read into a buffer and looked at once (summed,
// as dbf_bench's plain read sums them: a read whose bytes nobody looks at
// is not a reading of the files); the bytes read.
// With look false the bytes are only copied into the buffer (reported
// beside it: the floor of reading the files at all).
std::size_t QueryBenchPlainRead(const std::vector<std::string>& files, bool look = true)
{
    static std::vector<unsigned char> buffer(1 << 16);
    std::size_t total = 0;
    unsigned long sum = 0;
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        BenchCheck(fd >= 0, "opening a DBF file for the plain read");
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
            total += static_cast<std::size_t>(n);
            if (look)
                for (ssize_t i = 0; i < n; ++i)
                    sum += buffer[i];
        }
        ::close(fd);
    }
    static volatile unsigned long seen;
    seen = sum;
    (void)seen;
    return total;
}

// One task folder of 4 + extraUnits units, its query compiled.
class QueryBenchTask {
public:
    explicit QueryBenchTask(int extraUnits) : m_folder(extraUnits)
    {
        BenchCheck(m_folder.ok(), m_folder.error().c_str());
        BenchCheck(m_loader.LoadTask(m_folder.TaskPath().c_str(), QueryTest::QueryTaskFolder::DB_NAME), "LoadTask");
        BenchCheck(m_loader.OpenDatabase(), "OpenDatabase");
        m_tables = m_loader.GetTables();
        m_loader.GetUnitManager()->GetAllUnits(m_units);

        m_template = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "Q1", "查询");
        m_template->OnNewTable(2, 3, 0, 0);
        // As a user lays it out (and the query tests do): the name column
        // holds text, the total a number.
        {
            CCell& name = m_template->GetCell(1, 1);
            Properties style;
            style.SetString("a", "text");
            name.SetStyle(m_template->GetStyleManager()->NewStyle(name.GetStyle(), style, nullptr));
            name.SetText("fm[dwmc]");
        }
        m_template->GetCell(1, 2).SetText("t01[4,2]");
        m_template->SetEmptyRow(0);
        m_template->CreateRefTable();
        CCompileTemplate compiler(m_tables);
        BenchCheck(compiler.Compile({m_template.get()}, 2, m_compiled, m_keys), "Compile");
        BenchCheck(m_loader.CloseDatabase(), "CloseDatabase");

        // The reference reads through a database object of its own; the
        // files are opened by one side at a time, outside the timed part.
        m_period = m_folder.CurrentPeriod();
        m_db = std::make_unique<CFhDBFDatabase>(m_folder.Folder().c_str(), QueryTest::QueryTaskFolder::DB_NAME);
        OpenReference();
        for (MnDatabase* table : {m_cover, m_balance})
            for (std::string& part : QueryBenchParts(*table))
                m_files.push_back(std::move(part));
        m_db->CloseDatabase();
        BenchCheck(m_files.size() >= 2, "finding the DBF files of the cover and T01");
        // The page cache warmed, and the bytes the reads must find.
        m_nFileBytes = QueryBenchPlainRead(m_files);
        for (const std::string& file : m_files)
            BenchCheck(std::filesystem::file_size(file) > 0, "a DBF file's size");
    }

    ~QueryBenchTask()
    {
        for (CTable* table : m_compiled)
            delete table;
    }

    std::size_t UnitCount() const { return m_units.size(); }
    std::size_t FileBytes() const { return m_nFileBytes; }
    std::size_t FileCount() const { return m_files.size(); }

    // The database opened, Execute and the database closed, as the user
    // waits for them; the result checked and freed between, untimed.
    BenchStats::Times TimeOurs()
    {
        const auto t0 = BenchStats::Now();
        BenchCheck(m_loader.OpenDatabase(), "OpenDatabase");
        std::vector<CTable*> results = Ours();
        const auto t1 = BenchStats::Now();
        CheckAndFree(results);
        const auto t2 = BenchStats::Now();
        BenchCheck(m_loader.CloseDatabase(), "CloseDatabase");
        BenchStats::Times waited = t1 - t0;
        waited += BenchStats::Now() - t2;
        return waited;
    }

    // The keyed reads with the files' open and close.
    BenchStats::Times TimeReference()
    {
        const auto t0 = BenchStats::Now();
        OpenReference();
        Reference();
        m_db->CloseDatabase();
        return BenchStats::Now() - t0;
    }

    // The mean of kPlainReads plain reads of the files (look: as
    // QueryBenchPlainRead).
    BenchStats::Times TimePlainRead(bool look = true)
    {
        std::size_t bytes = 0;
        const auto t0 = BenchStats::Now();
        for (int read = 0; read < kPlainReads; ++read)
            bytes += QueryBenchPlainRead(m_files, look);
        const auto t1 = BenchStats::Now();
        BenchStats::CheckSame("query_bench", "the bytes of the plain reads", static_cast<double>(bytes),
            static_cast<double>(m_nFileBytes) * kPlainReads);
        BenchStats::Times one = t1 - t0;
        one.cpu /= kPlainReads;
        one.wall /= kPlainReads;
        return one;
    }

    // The query showed every unit's name and the totals the keyed reads
    // found; stops otherwise.
    void CheckResult() const
    {
        BenchStats::CheckClose("query_bench", "the totals of the result and of the DBF reads", m_resultTotal,
            m_referenceTotal);
        BenchStats::CheckSame("query_bench", "the names of the result and of the DBF reads",
            static_cast<double>(m_resultNames), static_cast<double>(m_namesRead));
        BenchStats::CheckSame("query_bench", "the result rows and the units", static_cast<double>(m_rows),
            static_cast<double>(m_units.size() + 1));
        BenchStats::CheckSame("query_bench", "the names the DBF reads found and the units",
            static_cast<double>(m_namesRead), static_cast<double>(m_units.size()));
    }

    std::size_t Rows() const { return m_rows; }
    std::size_t NamesRead() const { return m_namesRead; }
    std::size_t TotalsRead() const { return m_totalsRead; }
    double ReferenceSum() const { return m_sum; }

    // The CPU time of one LoadUnit of the script data source per unit, with
    // the reads `read` makes of the tables after it, over kRounds runs; how
    // many units `read` found filled.
    template <class Read>
    BenchStats::Spread LoadUnitPerUnit(Read read, std::size_t& filled)
    {
        std::vector<double> perUnit;
        for (int round = 0; round < kRounds; ++round) {
            const auto t0 = BenchStats::Now();
            for (const std::string& unit : m_units) {
                (void)m_loader.GetDataSource()->LoadUnit(unit.c_str());
                filled += read(m_tables);
            }
            perUnit.push_back((BenchStats::Now() - t0).cpu / static_cast<double>(m_units.size()) * 1e6);
        }
        return BenchStats::Of(perUnit);
    }
    void Open() { BenchCheck(m_loader.OpenDatabase(), "OpenDatabase"); }
    void Close() { BenchCheck(m_loader.CloseDatabase(), "CloseDatabase"); }

private:
    void OpenReference()
    {
        BenchCheck(m_db->OpenDatabase(Properties(), m_tables, m_period.get()) != 0, "reference open");
        m_cover = m_db->GetCoverTableDatabase()->GetMainDatabase();
        m_balance = m_db->GetTableDatabase(m_tables[1], m_period.get())->GetMainDatabase();
        m_nNameField = m_cover->GetFieldOrderFromName("DWMC");
        m_nTotalField = m_balance->GetFieldOrderFromName(m_tables[1]->GetCellDBFieldName(4, 2));
    }

    std::vector<CTable*> Ours()
    {
        // The unit manager is made anew by each open.
        CExecuteQuery executor(
            m_tables, m_loader.GetUnitManager(), m_loader.GetDataSource(), m_loader.GetScriptEngine());
        Properties settings;
        return executor.Execute(m_compiled, "", m_loader.GetTaskScript(), m_keys, settings, nullptr);
    }

    // What the user then sees, checked and freed outside the timed part:
    // the result window shows the table and frees it when it closes.
    void CheckAndFree(const std::vector<CTable*>& results)
    {
        BenchCheck(results.size() == 1, "Execute");
        m_rows = static_cast<std::size_t>(results[0]->GetRowCount());
        // The first unit's row shows its name and its total.
        const int columns = results[0]->GetColumnCount();
        BenchCheck(m_rows > 1 && !results[0]->GetCellValue(1, columns - 2).empty()
                && results[0]->GetCellValue(1, columns - 2).find("0.000") == std::string::npos
                && !results[0]->GetCellValue(1, columns - 1).empty(),
            "the result's names and totals");
        m_resultTotal = 0;
        m_resultNames = 0;
        for (int row = 1; row < static_cast<int>(m_rows); ++row) {
            m_resultTotal += std::atof(results[0]->GetCellValue(row, columns - 1).c_str());
            m_resultNames += !results[0]->GetCellValue(row, columns - 2).empty();
        }
        for (CTable* table : results)
            delete table;
    }

    // Counted, so that the run shows that the reference read both fields
    // of every unit, as the query does.
    void Reference()
    {
        std::string name;
        double value = 0;
        m_namesRead = m_totalsRead = 0;
        m_referenceTotal = 0;
        for (const std::string& unit : m_units) {
            if (m_cover->Find(unit.c_str()) && m_cover->GetFieldValue(m_nNameField, name) && !name.empty())
                ++m_namesRead;
            if (m_balance->Find(unit.c_str()) && m_balance->GetFieldValue(m_nTotalField, value)) {
                m_referenceTotal += value;
                ++m_totalsRead;
            }
        }
        m_sum += m_referenceTotal;
    }

    QueryTest::QueryTaskFolder m_folder;
    CTaskLoading m_loader;
    std::vector<CTable*> m_tables;
    std::vector<std::string> m_units;
    std::unique_ptr<CTable> m_template;
    std::vector<CTable*> m_compiled;
    std::set<std::string> m_keys;
    std::unique_ptr<CTaskTime> m_period;
    std::unique_ptr<CFhDBFDatabase> m_db;
    MnDatabase* m_cover = nullptr;
    MnDatabase* m_balance = nullptr;
    int m_nNameField = -1;
    int m_nTotalField = -1;
    std::vector<std::string> m_files;
    std::size_t m_nFileBytes = 0;

    // What the last query showed and the last reference read: the result's
    // rows, the totals added up and the names.
    std::size_t m_rows = 0;
    double m_resultTotal = 0;
    double m_referenceTotal = 0;
    std::size_t m_resultNames = 0;
    std::size_t m_namesRead = 0;
    std::size_t m_totalsRead = 0;
    double m_sum = 0;
};

void QueryBenchRun(int extraUnits)
{
    std::printf("writing a task of %d units...\n", extraUnits + 4);
    QueryBenchTask task(extraUnits);
    std::printf("%zu units; the plain read: %zu bytes of %zu DBF files\n", task.UnitCount(), task.FileBytes(),
        task.FileCount());

    BenchStats::Pairs keyed, plain, copied;
    std::vector<double> oursCpu, readCpu;
    for (int round = 0; round < kRounds; ++round) {
        // The four in turn, the first of them rotating.
        BenchStats::Times ours, reference, read, copy;
        for (int turn = 0; turn < 4; ++turn) {
            switch ((round + turn) % 4) {
            case 0:
                ours = task.TimeOurs();
                break;
            case 1:
                reference = task.TimeReference();
                break;
            case 2:
                read = task.TimePlainRead();
                break;
            default:
                copy = task.TimePlainRead(false);
                break;
            }
        }
        keyed.Add(ours, reference);
        plain.Add(ours, read);
        copied.Add(ours, copy);
        oursCpu.push_back(ours.cpu * 1e3);
        readCpu.push_back(read.cpu * 1e3);
        task.CheckResult();
        std::printf("round %d: Execute %.3f s CPU, DBF reads %.3f s CPU, plain read %.4f s CPU (%zu result rows)\n",
            round, ours.cpu, reference.cpu, read.cpu, task.Rows());
    }
    const std::string units = std::to_string(task.UnitCount()) + " units";
    plain.Print(("Execute / plain read, " + units).c_str(), "at most 20");
    copied.Print(("Execute / bytes copied only, " + units).c_str(), "reported");
    const BenchStats::Spread oursMs = BenchStats::Of(oursCpu);
    const BenchStats::Spread readMs = BenchStats::Of(readCpu);
    std::printf("Open, Execute and close CPU median %.2f ms (low %.2f, high %.2f), one plain read %.3f ms (low %.3f, "
                "high %.3f)\n",
        oursMs.median, oursMs.low, oursMs.high, readMs.median, readMs.low, readMs.high);
    keyed.Print(("Execute / DBF reads, " + units).c_str(), "at most 2");
    std::printf("the reference read %zu names and %zu totals of %zu units\n", task.NamesRead(), task.TotalsRead(),
        task.UnitCount());

    task.Open();
    std::size_t filled = 0;
    const BenchStats::Spread load = task.LoadUnitPerUnit([](const std::vector<CTable*>&) { return 0; }, filled);
    std::printf("LoadUnit per unit: CPU median %.1f us (low %.1f, high %.1f), %zu runs of %zu units\n", load.median,
        load.low, load.high, load.count, task.UnitCount());
    // A model fills its cells from the unit's record on reading after
    // LoadUnit (the query's loader only the cells read): one read of T01
    // (资产合计 期末数, physical row 4, column 2) shows what a unit's data
    // costs.
    filled = 0;
    const BenchStats::Spread read = task.LoadUnitPerUnit(
        [](const std::vector<CTable*>& tables) { return !tables[1]->GetCellValue(4, 2).empty(); }, filled);
    std::printf("LoadUnit and one T01 read per unit: CPU median %.1f us (low %.1f, high %.1f), %zu of %zu reads "
                "filled\n",
        read.median, read.low, read.high, filled, task.UnitCount() * kRounds);
    // What the query reads of a unit, through the table models alone: the
    // cover's name and T01's total. The floor of the query's data access,
    // against the reference's two finds and two reads.
    filled = 0;
    const BenchStats::Spread both = task.LoadUnitPerUnit(
        [](const std::vector<CTable*>& tables) {
            return !tables[0]->GetCellValue(2, 1).empty() && !tables[1]->GetCellValue(4, 2).empty();
        },
        filled);
    std::printf("LoadUnit and the query's two reads (FM name, T01 total) per unit: CPU median %.1f us (low %.1f, "
                "high %.1f), %zu of %zu units read both\n",
        both.median, both.low, both.high, filled, task.UnitCount() * kRounds);
    task.Close();
    BenchCheck(task.ReferenceSum() >= 0, "the reference's totals");
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    // "--profile N [units]": only N runs of the query, for a profiler;
    // "--profile-reference N [units]" the same of the keyed reference.
    // Each run opens and closes the files as a timed round does, so that a
    // profile shows what the rounds pay after an open.
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "--profile" || mode == "--profile-reference") {
        const int extraUnits = argc > 3 ? std::atoi(argv[3]) : kSizes[0];
        BenchCheck(extraUnits > 0, "the number of units");
        QueryBenchTask task(extraUnits);
        for (int run = std::atoi(argv[2]); run > 0; --run)
            (void)(mode == "--profile" ? task.TimeOurs() : task.TimeReference());
        return task.ReferenceSum() < 0;
    }

    for (int extraUnits : kSizes)
        QueryBenchRun(extraUnits);
    return 0;
}
