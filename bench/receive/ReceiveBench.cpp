// Receiving packages into an empty database, against the bare work the
// receipt is made of:
//   - a ".fdt" of 1,000 and of 10,000 units x 4 tables through the load page
//     of "接收数据" (unpacking, the unit check, the merge), against
//     extracting the same archive with libzip and appending the same
//     records to the target's tables with the DBF library (MnDatabase, whose
//     appends index their keys; targets: at most 3, the cost per unit grows
//     at most 10 % from 1,000 to 10,000 units);
//   - the same ".fdt" received again into the database that holds its units
//     from the first receipt, every unit replaced as the duplicates dialog
//     is answered with "全部装入" and OK, against the same extraction plus
//     the deletes of the units' records before the same appends (target: at
//     most 3);
//   - the unit-data XML of a ".fap" of 500 units (the fixed tables) through
//     ContentHandlerDataImpl, against a counting SAX parse of the same file
//     plus the same records saved through the table models.
// Ours and the reference run in turn, the first of a pair alternating; the
// ratios are of process CPU time, and every run's database must hold the
// records the reference's holds.

#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "bench/BenchFloatSet.h"
#include "bench/BenchStats.h"
#include "client/demo/DemoTask.h"
#include "client/document/ContentHandlerDataImpl.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/UnitMergeChoices.h"
#include "client/exchange/DownLoadPageGenerate.h"
#include "client/units/DBFMergeJob.h"
#include "client/units/dbmaint/DlgDBUploadPage2.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/xml/SaxReader.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "receive_bench";
constexpr int kFdtUnits = 10000;
constexpr int kFdtSmall = 1000;  // the units of the smaller .fdt
constexpr int kFapUnits = 500;
constexpr int kRounds = 7;

[[noreturn]] void ReceiveDie(const std::string& what) { BenchStats::Stop(kProgram, what); }

void ReceiveCheckSame(const char* what, const std::string& ours, const std::string& reference)
{
    BenchStats::CheckSame(kProgram, what, ours, reference);
}


// The demo task whose 演示数据 gains 2,000 units with figures in every
// table, the packages written from it, and 汇总库 current and empty.
struct ReceiveBenchTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-receive-bench"), false};
    fs::path dir = scratch.Path();
    BenchStats::ScratchFolder emptyScratch{dir.string() + "-empty", false};
    fs::path emptyCopy = emptyScratch.Path();
    // 汇总库 after the first receipt of the small and of the large ".fdt".
    BenchStats::ScratchFolder heldScratch{dir.string() + "-held", false};
    fs::path heldCopies[2] = {heldScratch.Path() / "small", heldScratch.Path() / "large"};
    CQuorbinDoc doc;
    RecordingMessageSink quiet;
    std::string period, floatSet, fdt, fdtSmall, fap, xml;
    std::list<std::string> units;

    ReceiveBenchTask()
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error) || !doc.OnOpenTask((dir / "demo.kvt").string()) ||
            doc.EnterDataMode(doc.GetMode()) != 1)
            ReceiveDie("the demo task did not open: " + error);
        period = doc.GetCurTaskTime()->toString();
        floatSet = BenchFloatSet(doc.FindTable("T03"));
        doc.LeaveCurrentDatabase();
        Fill();
        doc.SelectDatabase(1);
        if (!doc.GetCurrentDatabase() || doc.GetCurrentDatabase()->GetDBName() != "演示数据")
            ReceiveDie("演示数据 did not open again");
        std::vector<std::string> ids;
        for (CTable* table : doc.GetTables())
            ids.push_back(table->GetTableID());
        fdt = (dir / "a.fdt").string();
        fdtSmall = (dir / "small.fdt").string();
        fap = (dir / "b.fap").string();
        std::list<std::string> some(units.begin(), std::next(units.begin(), kFapUnits));
        std::list<std::string> small(units.begin(), std::next(units.begin(), kFdtSmall));
        CDownLoadPageGenerate page;
        if (page.WritePackage(&doc, units, fdt.c_str(), 0, ids) != 1 ||
            page.WritePackage(&doc, small, fdtSmall.c_str(), 0, ids) != 1 ||
            page.WritePackage(&doc, some, fap.c_str(), 0, {"FM", "T01", "T02"}) != 1)
            ReceiveDie("the packages were not written");
        xml = (dir / "b.xml").string();
        ExtractDataMember();
        MakeSumCurrent();
        fs::remove_all(emptyCopy);
        fs::copy(dir / "汇总库", emptyCopy, fs::copy_options::recursive);
    }
    ~ReceiveBenchTask()
    {
        doc.OnCloseDocument();
    }

    void Fill()
    {
        MnDatabase cover, balance, income, staff;
        const std::string root = (dir / "演示数据").string(), folder = root + "/" + period;
        if (!cover.Open(root.c_str(), "FM") || !balance.Open(folder.c_str(), "T01") ||
            !income.Open(folder.c_str(), "T02") || !staff.Open(folder.c_str(), floatSet.c_str()))
            ReceiveDie("the tables of 演示数据 do not open");
        for (int i = 0; i < kFdtUnits; ++i) {
            const std::string code = Format("2%04d", i), key = code + "0";
            units.push_back(key);
            (void)cover.AddRecord("", key);
            cover.SetFieldValue("DWDM", code.c_str());
            cover.SetFieldValue("BBLX", "0");
            cover.SetFieldValue("DWMC", Format("单位%d", i).c_str());
            cover.SetFieldValue("SJDM", "10000");
            for (MnDatabase* table : {&balance, &income}) {
                (void)table->AddRecord("", key);
                for (int f = 2; f < table->GetFieldCount(); ++f)
                    (void)table->SetFieldValue(f, 10.0 * f + i);
                if (!table->Update())
                    ReceiveDie("a record of 演示数据 was not stored");
            }
            for (int n = 1; n <= 3; ++n) {
                (void)staff.AddRecord("", key);
                staff.SetKeyFields(key + Format("%09d", n));
                staff.SetFieldValue("XM", Format("职工%d", n).c_str());
                staff.SetFieldValue("XB", "1");
                staff.SetFieldValue("YGZ", 1000.0 * n + i);
                if (!staff.Update())
                    ReceiveDie("a staff row of 演示数据 was not stored");
            }
            if (!cover.Update())
                ReceiveDie("a cover record of 演示数据 was not stored");
        }
        if (!cover.Close() || !balance.Close() || !income.Close() || !staff.Close())
            ReceiveDie("the tables of 演示数据 did not close");
    }

    // The "db_*.xml" member of the ".fap", once.
    void ExtractDataMember()
    {
        int failure = 0;
        zip_t* archive = zip_open(fap.c_str(), ZIP_RDONLY, &failure);
        if (!archive)
            ReceiveDie("the .fap does not open");
        std::string bytes;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0) && bytes.empty(); ++i) {
            const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (name.rfind("db_", 0) != 0)
                continue;
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            char buffer[65536];
            for (zip_int64_t got; file && (got = zip_fread(file, buffer, sizeof buffer)) > 0;)
                bytes.append(buffer, static_cast<std::size_t>(got));
            if (file)
                zip_fclose(file);
        }
        zip_discard(archive);
        if (bytes.empty())
            ReceiveDie("the .fap holds no unit data");
        std::ofstream(xml, std::ios::binary) << bytes;
    }

    // 汇总库 current, its tables closed, as the receipt finds it.
    void MakeSumCurrent()
    {
        doc.LeaveCurrentDatabase();
        doc.SelectDatabase(2);
        if (!doc.GetCurrentDatabase() || doc.GetCurrentDatabase()->GetDBName() != "汇总库")
            ReceiveDie("the demo has no 汇总库");
        doc.LeaveCurrentDatabase();
    }

    // 汇总库 empty again.
    void FreshTarget() { TargetFrom(emptyCopy); }
    // 汇总库 as the first receipt of the small (0) or the large (1) ".fdt"
    // left it.
    void HeldTarget(int n) { TargetFrom(heldCopies[n]); }
    void KeepTargetAsHeld(int n)
    {
        fs::remove_all(heldCopies[n]);
        fs::create_directories(heldCopies[n].parent_path());
        fs::copy(dir / "汇总库", heldCopies[n], fs::copy_options::recursive);
    }
    void TargetFrom(const fs::path& copy)
    {
        fs::remove_all(dir / "汇总库");
        fs::copy(copy, dir / "汇总库", fs::copy_options::recursive);
    }
    std::string TargetRoot() const { return (dir / "汇总库").string(); }
    std::string Work() const { return (dir / "work").string(); }
};

ReceiveBenchTask* g_task = nullptr;

// Every record of the tables of a database: cover, T01, T02, T03 and its
// float rows, their keys and field values.
// The float table T03 and its rows are left out when withFloat is false.
std::string ReceiveDigest(const std::string& root, bool withFloat = true)
{
    ReceiveBenchTask& task = *g_task;
    const std::string folder = root + "/" + task.period;
    const std::pair<std::string, std::string> sets[] = {
        {root, "FM"}, {folder, "T01"}, {folder, "T02"}, {folder, "T03"}, {folder, task.floatSet}};
    std::string digest;
    long records = 0;
    for (const auto& [where, name] : sets) {
        if (!withFloat && (name == "T03" || name == task.floatSet))
            continue;
        MnDatabase set;
        if (!set.Open(where.c_str(), name.c_str()))
            ReceiveDie("the set " + name + " does not open in " + root);
        digest += name + ":\n";
        for (bool more = set.MoveFirst(); more && !set.IsEOF(); more = set.MoveNext()) {
            ++records;
            digest += set.Unit() + "|" + set.Key();
            for (int f = 2; f < set.GetFieldCount(); ++f) {
                std::string text;
                double number = 0;
                if (!set.GetFieldValue(f, text) && set.GetFieldValue(f, number))
                    text = Format("%.17g", number);
                digest += "|" + text;
            }
            digest += "\n";
        }
        (void)set.Close();
    }
    if (records == 0)
        ReceiveDie("no record arrived in " + root);
    return digest;
}

// The document's tables without their models while a loader binds its own.
struct ModelsAside {
    std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> models;
    explicit ModelsAside(CQuorbinDoc& doc)
    {
        for (CTable* table : doc.GetTables())
            models.emplace_back(table, table->GetTableModel());
    }
    ~ModelsAside()
    {
        for (auto& [table, model] : models)
            table->SetTableModel(model);
    }
};

// --- The ".fdt" --------------------------------------------------------------

double ReceiveThroughThePage(const std::string& fdt)
{
    ReceiveBenchTask& task = *g_task;
    CSheetDataBaseCombine sheet("接收下级数据");
    sheet.m_pDocument = &task.doc;
    sheet.m_pPageSelTable->SetTables(task.doc.GetTables());
    sheet.m_pPageSelTable->initializePage();
    (void)sheet.m_pPageSelTable->validatePage();
    sheet.m_vecPackageFiles = {fdt};
    const BenchStats::Times start = BenchStats::Now();
    sheet.m_pUploadPage2->OnWizardNext();
    const double cpu = (BenchStats::Now() - start).cpu;
    const std::string text = sheet.m_pUploadPage2->findChild<QLabel*>(QStringLiteral("1163"))->text().toStdString();
    if (text != "装入数据库完成")
        ReceiveDie("the load page ended with \"" + text + "\"");
    return cpu;
}

// The duplicates dialog answered as a user who replaces every unit answers
// it: "全部装入", then OK. answered tells that it was.
void ReplaceEveryUnitWhenAsked(bool& answered)
{
    QTimer::singleShot(0, [&answered] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ReplaceEveryUnitWhenAsked(answered);
            return;
        }
        for (const char* id : {"6", "1"}) {
            auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(id));
            if (!button)
                ReceiveDie(std::string("the duplicates dialog has no button ") + id);
            button->click();
        }
        answered = true;
    });
}

// The load page over a ".fdt" whose units 汇总库 holds, every one replaced.
double ReceiveAgainThroughThePage(const std::string& fdt)
{
    bool answered = false;
    ReplaceEveryUnitWhenAsked(answered);
    const double cpu = ReceiveThroughThePage(fdt);
    if (!answered)
        ReceiveDie("the load page asked nothing about the units 汇总库 holds");
    return cpu;
}

// The archive written out by libzip alone, its names decoded from GBK.
void UnzipBare(const std::string& file, const fs::path& into)
{
    int failure = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &failure);
    if (!archive)
        ReceiveDie("the .fdt does not open");
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const std::string name = Text::GbkToUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
        const fs::path path = into / name;
        if (!name.empty() && name.back() == '/') {
            fs::create_directories(path);
            continue;
        }
        fs::create_directories(path.parent_path());
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        std::ofstream out(path, std::ios::binary);
        for (zip_int64_t got; entry && (got = zip_fread(entry, buffer.data(), buffer.size())) > 0;)
            out.write(buffer.data(), got);
        if (entry)
            zip_fclose(entry);
    }
    zip_discard(archive);
}

// Every record of a set of the extracted database appended to the same set
// of the target, the target's records of the source's units deleted first
// where replacing; false when the target refuses one.
bool AppendSetBare(const std::string& from, const std::string& to, const std::string& name, bool replacing)
{
    MnDatabase source, target;
    if (!source.Open(from.c_str(), name.c_str()) || !target.Open(to.c_str(), name.c_str()))
        return false;
    if (replacing) {
        std::string last;
        for (bool more = source.MoveFirst(); more && !source.IsEOF(); more = source.MoveNext()) {
            const std::string& unit = source.Unit();
            if (unit == last)
                continue;
            last = unit;
            if (!target.DeleteAll(unit))
                return false;
        }
    }
    target.BeginAppends(true);
    const int fields = source.GetFieldCount();
    Variant value;
    bool stored = true;
    for (bool more = source.MoveFirst(); stored && more && !source.IsEOF(); more = source.MoveNext()) {
        if (!target.AddRecord(source.Date(), source.Unit()))
            return false;
        for (int f = 0; f < fields; ++f)
            if (source.GetFieldValue(f, value))
                (void)target.SetFieldValue(f, value);
        stored = target.Update();
    }
    return target.EndAppends() && stored && source.Close() && target.Close();
}

double ExtractAndAppend(const std::string& fdt, bool replacing = false)
{
    ReceiveBenchTask& task = *g_task;
    const BenchStats::Times start = BenchStats::Now();
    const fs::path work = fs::path(task.Work()) / "bare";
    UnzipBare(fdt, work);
    std::string database;
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.is_directory())
            database = entry.path().filename().string();
    const std::string from = (work / database).string();
    const std::string to = task.TargetRoot();
    const std::pair<std::string, std::string> sets[] = {{"", "FM"}, {"/" + task.period, "T01"}, {"/" + task.period, "T02"},
                                                        {"/" + task.period, "T03"}, {"/" + task.period, task.floatSet}};
    for (const auto& [folder, name] : sets)
        if (!AppendSetBare(from + folder, to + folder, name, replacing))
            ReceiveDie("the records of " + name + " were not appended");
    fs::remove_all(work);
    return (BenchStats::Now() - start).cpu;
}

// --- The ".fap" --------------------------------------------------------------

// A fresh empty database "0" in the work folder, as the loader gets it.
std::unique_ptr<CFhDBFDatabase> FreshXmlTarget()
{
    ReceiveBenchTask& task = *g_task;
    fs::remove_all(fs::path(task.Work()) / "0");
    fs::create_directories(task.Work());
    auto database = std::make_unique<CFhDBFDatabase>(task.Work().c_str(), "0");
    if (database->Create(task.doc.GetTables(), task.doc.GetCurTaskTime()) != 1)
        ReceiveDie("the database 0 was not made");
    (void)database->CloseDatabase();
    return database;
}

double LoadThroughTheHandler()
{
    ReceiveBenchTask& task = *g_task;
    std::unique_ptr<CFhDBFDatabase> database = FreshXmlTarget();
    ModelsAside aside(task.doc);
    UnitMergeChoices none;
    const BenchStats::Times start = BenchStats::Now();
    int loaded = 0;
    {
        ContentHandlerDataImpl handler(task.doc.GetTaskInfo().getTaskID().c_str(), task.doc.GetTables(),
                                       task.doc.GetCurTaskTime(), database.get(), &task.doc.GetCodeDef(),
                                       task.doc.GetBusinessFactory());
        handler.SetUnitChoices(&none);
        if (!handler.ReadFile(task.xml))
            ReceiveDie("the handler refused the XML: " + handler.GetLastError());
        loaded = handler.GetLoadedUnits();
    }
    const double cpu = (BenchStats::Now() - start).cpu;
    if (loaded != kFapUnits)
        ReceiveDie("the handler loaded " + std::to_string(loaded) + " units");
    return cpu;
}

struct ReceiveCountingSink : Xml::SaxSink {
    long elements = 0;
    void StartElement(std::string_view, std::span<const Xml::SaxAttribute>) override { ++elements; }
    void EndElement(std::string_view) override {}
    void Characters(std::string_view) override {}
};

// The parse counted, then every unit of the file read from 演示数据 (not
// timed) and saved into "0" through the models, as the handler saves it.
double ParseAndSaveThroughModels()
{
    ReceiveBenchTask& task = *g_task;
    std::unique_ptr<CFhDBFDatabase> target = FreshXmlTarget();
    std::vector<CTable*> tables = task.doc.GetTables();
    CTaskTime* time = task.doc.GetCurTaskTime();
    CDBFBusinessFactory* factory = task.doc.GetBusinessFactory();
    // The source's records are read through the document's own models.
    task.doc.SelectDatabase(1);
    std::vector<ZelkorTable::TableModel*> from;
    for (CTable* table : tables)
        from.push_back(table->GetTableModel());
    const Properties none;
    Properties settings;
    settings.SetString("lkx.allowed", "false");

    BenchStats::Times spent;
    BenchStats::Times start = BenchStats::Now();
    ReceiveCountingSink counter;
    if (!Xml::SaxReader::ParseFile(task.xml, counter))
        ReceiveDie("the XML does not parse");
    if (target->OpenDatabase(none, tables, time) != 1)
        ReceiveDie("the database 0 does not open");
    std::unique_ptr<IUnitManager> manager = factory->CreateUnitManager(tables.front(), target.get(), &task.doc.GetCodeDef());
    std::vector<std::unique_ptr<ZelkorTable::TableModel>> into;
    for (CTable* table : tables)
        into.push_back(factory->CreateTableModel(table, time, target.get(), nullptr, settings));
    spent += BenchStats::Now() - start;
    int unit = 0;
    for (const std::string& key : task.units) {
        if (unit++ == kFapUnits)
            break;
        start = BenchStats::Now();
        if (manager->AddUnit(key.c_str()) != 1)
            ReceiveDie("unit " + key + " was not added");
        spent += BenchStats::Now() - start;
        for (std::size_t t = 0; t < tables.size(); ++t) {
            if (tables[t]->IsFloatTable())
                continue;  // the package holds the fixed tables
            // The new unit's cover record, made by the manager, is read
            // first, as the handler reads it; the other tables have none.
            start = BenchStats::Now();
            tables[t]->SetTableModel(into[t].get());
            into[t]->Clear();
            if (t == 0)
                (void)into[t]->Load(key.c_str());
            spent += BenchStats::Now() - start;
            tables[t]->SetTableModel(from[t]);
            from[t]->Clear();
            (void)from[t]->Load(key.c_str());
            (void)tables[t]->GetCellValue(0, 0);  // the model reads its record on first use
            tables[t]->SetTableModel(into[t].get());
            tables[t]->SetTableDataModified(true);  // as the cells set by the handler leave it
            start = BenchStats::Now();
            (void)into[t]->Save(key.c_str());
            if (t == 0) {
                // The name and the superior go through the unit manager, as
                // the handler's cover properties do; they are what Fill wrote.
                Properties bag;
                bag.SetString("DWMC", Format("单位%d", unit - 1).c_str());
                bag.SetString("SJDM", "10000");
                manager->SetProperties(key.c_str(), bag);
            }
            spent += BenchStats::Now() - start;
        }
    }
    start = BenchStats::Now();
    into.clear();
    manager.reset();
    (void)target->CloseDatabase();
    spent += BenchStats::Now() - start;
    for (std::size_t t = 0; t < tables.size(); ++t)
        tables[t]->SetTableModel(from[t]);
    task.MakeSumCurrent();
    if (counter.elements == 0)
        ReceiveDie("the XML has no element");
    return spent.cpu;
}

// --- Rounds ------------------------------------------------------------------

void CheckResults()
{
    ReceiveBenchTask& task = *g_task;
    for (const std::string& fdt : {task.fdtSmall, task.fdt}) {
        task.FreshTarget();
        (void)ReceiveThroughThePage(fdt);
        const std::string received = ReceiveDigest(task.TargetRoot());
        task.FreshTarget();
        (void)ExtractAndAppend(fdt);
        ReceiveCheckSame("the records received and appended", received, ReceiveDigest(task.TargetRoot()));
    }
    // Received again into the database that holds the units: every unit's
    // records replaced, as the deletes and appends leave them.
    for (int n = 0; n < 2; ++n) {
        const std::string& fdt = n == 0 ? task.fdtSmall : task.fdt;
        task.FreshTarget();
        (void)ReceiveThroughThePage(fdt);
        task.KeepTargetAsHeld(n);
        (void)ReceiveAgainThroughThePage(fdt);
        const std::string received = ReceiveDigest(task.TargetRoot());
        task.HeldTarget(n);
        (void)ExtractAndAppend(fdt, true);
        ReceiveCheckSame("the records received again and replaced", received, ReceiveDigest(task.TargetRoot()));
    }

    (void)LoadThroughTheHandler();
    const std::string loaded = ReceiveDigest(task.Work() + "/0", false);
    (void)ParseAndSaveThroughModels();
    ReceiveCheckSame("the records loaded and saved", loaded, ReceiveDigest(task.Work() + "/0", false));
}

BenchStats::Pairs RunPairs(const std::function<double()>& ours, const std::function<double()>& reference,
                           const std::function<void()>& before)
{
    BenchStats::Pairs pairs;
    for (int round = 0; round < kRounds; ++round) {
        double cpu[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == (round % 2 == 0);
            if (before)
                before();
            cpu[runOurs ? 0 : 1] = runOurs ? ours() : reference();
        }
        // The timings are of CPU alone: the wall column repeats them.
        pairs.Add({cpu[0], cpu[0]}, {cpu[1], cpu[1]});
    }
    return pairs;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ReceiveBenchTask task;
    g_task = &task;
    CheckResults();
    std::vector<double> perUnit[2];
    const int sizes[2] = {kFdtSmall, kFdtUnits};
    for (int n = 0; n < 2; ++n) {
        const std::string fdt = n == 0 ? task.fdtSmall : task.fdt;
        const BenchStats::Pairs pairs = RunPairs(
            [&, n] {
                const double cpu = ReceiveThroughThePage(fdt);
                perUnit[n].push_back(cpu / sizes[n]);
                return cpu;
            },
            [&] { return ExtractAndAppend(fdt); }, [] { g_task->FreshTarget(); });
        BenchStats::PrintSpread(Format(".fdt of %d units / unzip + append", sizes[n]).c_str(), pairs.Cpu(),
                                "target: at most 3");
    }
    for (int n = 0; n < 2; ++n) {
        const std::string fdt = n == 0 ? task.fdtSmall : task.fdt;
        const BenchStats::Pairs pairs = RunPairs([&] { return ReceiveAgainThroughThePage(fdt); },
                                                 [&] { return ExtractAndAppend(fdt, true); },
                                                 [n] { g_task->HeldTarget(n); });
        BenchStats::PrintSpread(Format(".fdt of %d units again / + deletes", sizes[n]).c_str(), pairs.Cpu(),
                                "target: at most 3");
    }
    for (int n = 0; n < 2; ++n)
        std::printf("%-34s receipt CPU per unit median %.2f us\n", Format(".fdt of %d units", sizes[n]).c_str(),
                    BenchStats::Of(perUnit[n]).median * 1e6);
    std::printf("%-34s %+.1f %% (target: at most +10 %%)\n", ".fdt per-unit cost 1,000 -> 10,000",
                (BenchStats::Of(perUnit[1]).median / BenchStats::Of(perUnit[0]).median - 1) * 100);
    const BenchStats::Pairs fap = RunPairs(LoadThroughTheHandler, ParseAndSaveThroughModels, {});
    BenchStats::PrintSpread(".fap loader / parse + model saves", fap.Cpu(), "target: at most 1.5");
    return 0;
}
