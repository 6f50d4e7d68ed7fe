// ShowUnits of the audit result window over 2,000 units with 10 errors each
// and their cell values shown (two references per message, over the demo's
// T01 and T02), until the report shows, against loading each unit's two
// tables once and formatting the same lines into a QString in a bare loop.
// Target: at most 1.5 times. The window shows a document of the first lines
// at once and writes the whole one in steps of the event loop; the ratio of
// the whole fill (ShowUnits and FinishReport) is printed beside it, and so
// is the ratio against the same report built bare through one QTextCursor
// into a document that a QTextEdit shows. The result check: after the whole
// fill both documents hold the same blocks, fragments and formats.
//
// OnUpdate of the code dictionary window's content view in table mode over
// a dictionary of 50,000 codes, against Diction::GetAllItems and reading
// every meaning. Target: at most 1.3 times.
//
// Each pair runs interleaved on process CPU time, the first alternating;
// the counters give the median ratio of paired rounds and its spread.

#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "bench/BenchStats.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/AuditResultDlg.h"
#include "client/tableviews/DictionContentView.h"
#include "client/tableviews/DictionDlg.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "script/AuditResult.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

namespace fs = std::filesystem;

struct ReportTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-auditresult-bench"), false};
    fs::path dir = scratch.Path();
    RecordingMessageSink quiet;
    CQuorbinDoc doc;
    std::list<CUnitAuditResult*> units;

    ReportTask()
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error) || !doc.OnOpenTask((dir / "demo.kvt").string()) ||
            doc.EnterDataMode(doc.GetMode()) != 1) {
            std::fprintf(stderr, "the demo task did not open: %s\n", error.c_str());
            std::exit(1);
        }
        CTable* balance = doc.FindTable("T01");
        CTable* income = doc.FindTable("T02");
        const char* keys[] = {"100009", "110000", "120000", "130000"};
        for (int u = 0; u < 2000; ++u) {
            auto* unit = new CUnitAuditResult;
            unit->m_strUnitCode = keys[u % 4];
            unit->m_strUnitName = Format("单位%d", u);
            std::vector<CAuditResult::AuditInfo*> errors;
            for (int e = 0; e < 10; ++e) {
                auto* info = new CAuditResult::AuditInfo(Format("第%d条错误", e));
                info->AddCell(balance, 2, 1 + e % 4);
                info->AddCell(income, 1, 1 + e % 3);
                errors.push_back(info);
            }
            unit->m_results.push_back(new CAuditResult("T02", errors, {}));
            units.push_back(unit);
        }
    }
    ~ReportTask()
    {
        for (CUnitAuditResult* unit : units)
            delete unit;
    }
};

ReportTask& TheTask()
{
    static ReportTask task;
    return task;
}

// The report's lines of one unit, in the order ShowUnits writes them: each
// with the index of its format (0 unit, 1 table, 2 count, 3 odd, 4 even).
template <class Put>
void BareUnitLines(const CUnitAuditResult& unit, Put put)
{
    put(unit.m_strUnitName + "(" + unit.m_strUnitCode + ")\n", 0);
    for (const CAuditResult* result : unit.m_results) {
        put(" ==>利润表(T02)\n", 1);
        put(Format("  %d条错误:\n", static_cast<int>(result->getErrors().size())), 2);
        int number = 0;
        for (const CAuditResult::AuditInfo* info : result->getErrors()) {
            ++number;
            std::string line = Format("   ->%d. ", number) + info->m_strMsg + "\n" + std::string(8, ' ');
            for (const auto& cell : info->m_cells)
                line += Format("%s[%d, %d] = %s\t", cell->m_pTable->GetTableID().c_str(), cell->m_nRow, cell->m_nCol,
                               cell->m_pTable->GetCellValue(cell->m_nRow, cell->m_nCol).c_str());
            put(line + "\n", number % 2 == 1 ? 3 : 4);
        }
    }
}

void BareLoad(ReportTask& task, const CUnitAuditResult& unit)
{
    for (const char* id : {"T01", "T02"}) {
        CTable* table = task.doc.FindTable(id);
        table->GetTableModel()->Clear();
        (void)table->GetTableModel()->Load(unit.m_strUnitCode.c_str());
    }
}

// The same lines in the same formats, each unit's two tables loaded once,
// through one cursor into a new document that the editor then shows.
std::size_t BareDocument(ReportTask& task, QTextEdit& editor, const Quarne::CAuditResultTextView& view)
{
    const QTextCharFormat* formats[] = {&view.m_unitFormat, &view.m_tableFormat, &view.m_countFormat,
                                        &view.m_oddFormat, &view.m_evenFormat};
    auto* report = new QTextDocument(&editor);
    report->setUndoRedoEnabled(false);
    QTextCursor cursor(report);
    cursor.beginEditBlock();
    for (const CUnitAuditResult* unit : task.units) {
        BareLoad(task, *unit);
        BareUnitLines(*unit, [&](const std::string& text, int format) {
            cursor.insertText(QString::fromStdString(text), *formats[format]);
        });
    }
    cursor.endEditBlock();
    // The editor frees the document it made itself; one shown before is ours.
    QTextDocument* shown = editor.document();
    const bool own = shown && shown->parent() == &editor;
    editor.setDocument(report);
    if (own)
        delete shown;
    return static_cast<std::size_t>(report->characterCount());
}

// The same lines into a QString alone.
std::size_t BareText(ReportTask& task)
{
    QString text;
    for (const CUnitAuditResult* unit : task.units) {
        BareLoad(task, *unit);
        BareUnitLines(*unit, [&](const std::string& line, int) { text += QString::fromStdString(line); });
    }
    return static_cast<std::size_t>(text.size());
}

// Every fragment's text with the format it is drawn in, block by block.
std::string DocumentSignature(const QTextDocument& document)
{
    std::string signature;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            signature += it.fragment().text().toStdString() + "|" +
                         format.foreground().color().name().toStdString() + Format("|%d|%g|", format.fontWeight(),
                                                                                   format.fontPointSize()) +
                         format.fontFamilies().toStringList().join(",").toStdString();
        }
        signature += "\n";
    }
    return signature;
}

void BM_ShowUnitsRatio(benchmark::State& state)
{
    ReportTask& task = TheTask();
    Quarne::CAuditResultTextView view;
    Quarne::CAuditCellValues values(&task.doc);
    view.SetDocument(&task.doc);
    view.SetCellValues(&values);
    view.SetOptions(1, 1, 1);
    view.SetAllUnits(true);
    QTextEdit editor;
    editor.setReadOnly(true);
    editor.setLineWrapMode(QTextEdit::NoWrap);
    view.ShowUnits(task.units);
    view.FinishReport();
    BenchStats::CheckSame("auditresult_bench", "the report's lines", view.document()->blockCount() - 1,
                          2000 * (3 + 2 * 10));
    (void)BareDocument(task, editor, view);
    BenchStats::CheckSame("auditresult_bench", "the reports", DocumentSignature(*view.document()),
                          DocumentSignature(*editor.document()));
    BenchStats::Pairs pairs, documentPairs, fullPairs;
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times ours, bare, full;
        for (int turn = 0; turn < 2; ++turn) {
            const BenchStats::Times start = BenchStats::Now();
            if ((turn == 0) == oursFirst) {
                view.ShowUnits(task.units);
                ours = BenchStats::Now() - start;
                view.FinishReport();
                full = BenchStats::Now() - start;
            } else {
                benchmark::DoNotOptimize(BareText(task));
                bare = BenchStats::Now() - start;
            }
        }
        oursFirst = !oursFirst;
        pairs.Add(ours, bare);
        fullPairs.Add(full, bare);
        const BenchStats::Times start = BenchStats::Now();
        benchmark::DoNotOptimize(BareDocument(task, editor, view));
        documentPairs.Add(ours, BenchStats::Now() - start);
    }
    pairs.SetCounters(state);
    pairs.Print("ShowUnits / lines into a QString", "at most 1.5");
    fullPairs.Print("ShowUnits and FinishReport / lines into a QString", "reported");
    documentPairs.Print("ShowUnits / bare document", "reported");
}
BENCHMARK(BM_ShowUnitsRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(7);

struct DictionaryBench {
    ZelkorTable::DictionFactoryImpl factory;
    ZelkorTable::DictionImpl* big = new ZelkorTable::DictionImpl("BIG", "大字典");
    Quarne::CDictionDlg window;

    DictionaryBench()
    {
        big->SetLength(5);
        big->SetLevels({1, 3, 5});
        for (int i = 0; i < 50000; ++i)
            big->AddDictItem(Format("%05d", i).c_str(), Format("代码含义%d", i).c_str());
        factory.AddDiction(big);
        window.SetDictionFactory(&factory);
        (void)window.OnInitDialog();
        window.SetCurrentDictionID("BIG");
    }
};

std::size_t ReadAllMeanings(ZelkorTable::Diction& diction)
{
    Properties items;
    diction.GetAllItems(&items);
    std::size_t size = 0;
    for (const auto& item : items)
        size += diction.GetItemName(item.first.c_str()).size();
    return size;
}

void BM_DictionTableRatio(benchmark::State& state)
{
    DictionaryBench bench;
    BenchStats::CheckSame("auditresult_bench", "the table's rows", bench.window.GetContentView()->GetTable()->GetRowCount(),
                          50001);
    BenchStats::Pairs pairs;
    for (auto _ : state) {
        BenchStats::Times start = BenchStats::Now();
        bench.window.GetContentView()->OnUpdate();
        const BenchStats::Times ours = BenchStats::Now() - start;
        start = BenchStats::Now();
        benchmark::DoNotOptimize(ReadAllMeanings(*bench.big));
        pairs.Add(ours, BenchStats::Now() - start);
    }
    pairs.SetCounters(state);
    pairs.Print("dictionary OnUpdate / read all", "at most 1.3");
}
BENCHMARK(BM_DictionTableRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
