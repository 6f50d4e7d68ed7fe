// The template folder and template books.
//
// Build of the folder tree over 200 groups of 50 templates against a plain
// std::filesystem::recursive_directory_iterator that lists the same entries
// with their extensions (target: at most 1.5x). WriteTemplateFile and
// CQueryDoc::Read of a template of 20 tables of 2,000 cells against the book
// writer and reader they stand on, used bare (target: at most 1.1x). Each
// pair is timed in turn, the order alternating; the median ratio of process
// CPU time is printed with its spread.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/IndicatorTable.h"
#include "query/QueryDoc.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace fs = std::filesystem;

namespace {

// Odd, so ours goes first in rounds 0, 2, 4, 6 and 8 and the reference in the four between.
constexpr int kTemplateBenchRounds = 9;
constexpr int kGroups = 200;
constexpr int kPerGroup = 50;
constexpr int kBookTables = 20;

// Ends the process with status 1 at the first failed step, so a read or write that fails inside a
// timed lambda never becomes a ratio.
void TemplateBenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "query_template_bench: %s failed\n", what);
        std::exit(1);
    }
}

// Counts directories as well as files, but not the root itself: 200 groups and 200 x 50 templates
// give 10,200 entries. The strings are kept in a vector so that the listing pays for collecting
// the paths, not just for walking them.
std::size_t ListPlain(const std::string& root)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        entries.emplace_back(it->path().string(), it->path().extension().string());
    }
    return entries.size();
}

// Constructs, builds and destroys a tree on each call, so a timed round covers its whole life. The
// node pointers are only counted, while the tree still exists.
std::size_t BuildTree(const std::string& root)
{
    Query::CDirectoryTreeBuilder tree(root.c_str());
    tree.Build();
    std::vector<ITreeNodeBuilder::Node*> all;
    tree.GetAllNodes(all);
    return all.size();
}

// Pairs of ours and the reference, in alternating order.
template <class Ours, class Reference>
BenchStats::Pairs TimePairs(Ours ours, Reference reference)
{
    BenchStats::Pairs pairs;
    for (int round = 0; round < kTemplateBenchRounds; ++round) {
        BenchStats::Times a, b;
        // Both sides are lambdas so that their order can swap while a stays the time of ours and b
        // that of the reference; the ratio keeps its direction in every round.
        auto timeOurs = [&] {
            const BenchStats::Times start = BenchStats::Now();
            ours();
            a = BenchStats::Now() - start;
        };
        auto timeReference = [&] {
            const BenchStats::Times start = BenchStats::Now();
            reference();
            b = BenchStats::Now() - start;
        };
        if (round % 2) {
            timeReference();
            timeOurs();
        } else {
            timeOurs();
            timeReference();
        }
        pairs.Add(a, b);
    }
    return pairs;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed. A
    // value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ZkTest::TempDir dir;

    const std::string root = (dir.path / "模板").string();
    for (int g = 0; g < kGroups; ++g) {
        const fs::path group = fs::path(root) / Format("分组%03d", g);
        fs::create_directories(group);
        // The temporary stream creates an empty file and closes it at the end of the statement, so
        // no handles pile up over the 10,000 files.
        for (int t = 0; t < kPerGroup; ++t)
            std::ofstream(group / Format("模板%02d.template", t)) << "";
    }
    // Runs before the timed rounds, so the first of them does not meet a directory tree that has
    // never been walked.
    TemplateBenchCheck(BuildTree(root) == ListPlain(root), "the tree and the listing disagree");
    TimePairs([&] { BuildTree(root); }, [&] { ListPlain(root); })
        .Print("Build 200 x 50 / plain listing", "1.5x");

    auto* styles = new ZelkorTable::StyleManager;
    // The tables live here until main returns; the vector below holds plain pointers to them for
    // the writers and for the comparison at the end.
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    for (int t = 0; t < kBookTables; ++t) {
        auto table = std::make_unique<CTable>(styles, Format("Q%d", t + 1).c_str(), Format("查询%d", t + 1).c_str());
        table->OnNewTable(100, 20, 0, 0);
        // The two kinds of text alternate like a chessboard: cell (0,1) has an odd sum and gets
        // "T01[F0]+T02[F1]", cell (3,5) an even one and gets "指标3". The even cells of a row share
        // one text, while each formula is unique within its table.
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 20; ++c)
                table->GetCell(r, c).SetText((r + c) % 2 ? Format("T01[F%d]+T02[F%d]", r, c) : Format("指标%d", r));
        // The pointer is taken before the move, which leaves table null.
        tables.push_back(table.get());
        owned.push_back(std::move(table));
    }
    Properties settings;
    settings.SetInt("QueryKind", 1);
    const std::string ourFile = (dir.path / "ours.template").string();
    const std::string bareFile = (dir.path / "bare.template").string();
    // These rounds also produce the two files that the read rounds below parse, so they must run
    // first. Both sides get the same tables and settings.
    TimePairs(
        [&] { TemplateBenchCheck(Query::WriteTemplateFile(ourFile.c_str(), tables, &settings, nullptr, nullptr), "write"); },
        [&] {
            nsXMLZelkorBook::XMLZelkorBook writer;
            writer.Init(tables, &settings, nullptr, nullptr);
            TemplateBenchCheck(writer.WriteXML(bareFile.c_str()), "bare write");
        })
        .Print("WriteTemplateFile / book writer", "1.1x");

    TimePairs(
        [&] {
            Query::CQueryDoc doc;
            TemplateBenchCheck(doc.Read(ourFile.c_str()), "read");
            // The caller frees the tables that were read. Both sides do it inside the timed part,
            // so its cost falls on each of them.
            for (CTable* t : doc.GetTables())
                delete t;
        },
        [&] {
            auto* book = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
            SAXRegisterZelkorBook registry;
            std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(book));
            SAXHelper helper(handlers.get());
            TemplateBenchCheck(helper.parse(bareFile.c_str()), "bare read");
            for (CTable* t : book->GetTables())
                delete t;
        })
        .Print("CQueryDoc::Read / book reader", "1.1x");

    // Each reader must give back the cells of every table written.
    Query::CQueryDoc doc;
    TemplateBenchCheck(doc.Read(ourFile.c_str()), "read back");
    auto* book = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(book));
    SAXHelper helper(handlers.get());
    TemplateBenchCheck(helper.parse(bareFile.c_str()), "bare read back");
    // The counts are compared first because the loop below indexes both lists by the position of
    // the written table.
    TemplateBenchCheck(doc.GetTables().size() == tables.size() && book->GetTables().size() == tables.size(),
                       "the tables read back");
    // Compares with the tables in memory rather than one reader with the other, so a loss common
    // to both would still show.
    for (std::size_t t = 0; t < tables.size(); ++t) {
        BenchStats::CheckSame("query_template_bench", "the cells read back", TableTexts(*doc.GetTables()[t]),
                              TableTexts(*tables[t]));
        BenchStats::CheckSame("query_template_bench", "the cells of the book reader", TableTexts(*book->GetTables()[t]),
                              TableTexts(*tables[t]));
    }
    // Freed only now, since the comparison above reads them.
    for (CTable* t : doc.GetTables())
        delete t;
    for (CTable* t : book->GetTables())
        delete t;
    return 0;
}
