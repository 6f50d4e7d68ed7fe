// The query template document's books and the quick query's node tree file,
// each timed in turn with its reference (process CPU time, the wall clock
// beside):
//   template save and read: WriteBookFile and ReadBookFile of 20 tables of
//         2,000 cells with every kind of script, against the bare book
//         writer and a bare parse of the same book (target 1.1x);
//   node tree save and load: Save and Load of 20,000 nodes, against writing
//         the same elements with the XML writer and counting them with a
//         bare SAX reader (target 1.3x).
// "template_bench --profile-load N" runs N loads of the node tree alone.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include <QApplication>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "client/analysis/DesignQueryDoc.h"
#include "client/analysis/QueryNodeTreeBuilder.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "platform/xml/SaxReader.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

constexpr int kTemplateBenchRounds = 9;
constexpr int kTemplateTables = 20;
constexpr int kTreeNodes = 20000;

void TemplateBenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "template_bench: %s failed\n", what);
        std::exit(1);
    }
}

// 20 tables of 100 x 20 cells of expressions, every table with its formula
// and condition, and the common texts.
void FillTemplate(Quarne::CDesignQueryDoc& doc)
{
    auto* styles = new ZelkorTable::StyleManager();
    std::vector<CTable*> tables;
    for (int t = 0; t < kTemplateTables; ++t) {
        auto* table = new CTable(styles, Format("Q%d", t).c_str(), Format("表%d", t).c_str());
        table->OnNewTable(100, 20, 0, 0);
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 20; ++c)
                table->GetCell(r, c).SetText(Format("T01.A%d + T02.B%d", r, c));
        table->CreateRefTable();
        tables.push_back(table);
    }
    doc.SetTables(tables);
    doc.SelectTable(0);
    for (int t = 0; t < kTemplateTables; ++t) {
        doc.SelectTable(t);
        doc.SetTableCalcFormula(Format("this.cells[1][1] = %d;", t));
        doc.SetTableCondition(Format("T01.A1 > %d", t));
    }
    doc.SetCommonQueryScript("var rate = 1.5;\nfunction f(x) { return x * rate; }");
    doc.SetCommonCalcScript("f(1);");
    doc.GetScript()->setAuditScript("", "true;");
    doc.GetScript()->setCalcSequence({"Q0", "calc"});
}

template <class Ours, class Reference>
BenchStats::Pairs TimeTemplatePairs(Ours ours, Reference reference)
{
    BenchStats::Pairs pairs;
    for (int round = 0; round < kTemplateBenchRounds; ++round) {
        BenchStats::Times a, b;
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

// A catalog per 100 nodes, the rest indicators.
std::string TreeFile()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<root>\n";
    for (int n = 0; n < kTreeNodes;) {
        xml += "<catalog label=\"c\" nodeType=\"-1\">\n";
        ++n;
        for (int i = 0; i < 99 && n < kTreeNodes; ++i, ++n)
            xml += Format("<item dataType=\"1\" decimal=\"2\" label=\"n%d\" nodeType=\"0\" tableid=\"T01\" "
                          "textLen=\"10\"><expression>T01.A%d</expression></item>\n",
                          n, n);
        xml += "</catalog>\n";
    }
    return xml + "</root>\n";
}

// The reference writer: the same elements, attributes and texts.
bool BareTreeWrite(const std::string& path, Quarne::CQueryNodeTreeBuilder& builder)
{
    std::list<ITreeNodeBuilder::Node*> roots;
    builder.GetRootNodes(roots);
    return AtomicFile::Save(path, [&](std::ostream& out) {
        CXmlWriterHelper w;
        w.SetOutput(out, true);
        bool ok = w.startDocument() && w.StartElement("root");
        for (const ITreeNodeBuilder::Node* catalog : roots) {
            std::map<std::string, std::string> attributes(catalog->properties.begin(), catalog->properties.end());
            ok = ok && w.StartElementWithAttributes("catalog", attributes);
            for (const ITreeNodeBuilder::Node* item : catalog->children) {
                std::map<std::string, std::string> itemAttributes;
                for (const auto& [key, value] : item->properties)
                    if (key != "expression")
                        itemAttributes.emplace(key, value);
                ok = ok && w.StartElementWithAttributes("item", itemAttributes) && w.StartElement("expression") &&
                     w.Characters(item->properties.GetString("expression", "")) && w.EndElement("expression") &&
                     w.EndElement("item");
            }
            ok = ok && w.EndElement("catalog");
        }
        return ok && w.EndElement("root") && w.endDocument();
    });
}

// The tables of a book read by the bare book reader, with its scripts; the
// caller frees them.
std::vector<CTable*> BareReadBook(const std::string& path)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    TemplateBenchCheck(helper.parse(path.c_str()), "bare read");
    CTaskScript script;
    root->GetScript(&script);
    return root->GetTables();
}

// A tree as text: every node's entries, children indented below it; and
// its nodes counted.
void TreeDigest(const std::list<ITreeNodeBuilder::Node*>& nodes, int depth, std::string& digest, int& count)
{
    for (const ITreeNodeBuilder::Node* node : nodes) {
        ++count;
        digest.append(static_cast<std::size_t>(depth), ' ');
        digest += node->code + "|" + node->name + "|";
        for (const auto& [key, value] : node->properties)
            digest += key + "=" + value + ";";
        digest += '\n';
        TreeDigest(node->children, depth + 1, digest, count);
    }
}

std::string TreeDigest(const std::string& path, int& count)
{
    Quarne::CQueryNodeTreeBuilder tree;
    TemplateBenchCheck(tree.Load(path), "tree load for the check");
    std::list<ITreeNodeBuilder::Node*> roots;
    tree.GetRootNodes(roots);
    std::string digest;
    count = 0;
    TreeDigest(roots, 0, digest, count);
    return digest;
}

struct ElementCounter : Xml::SaxSink {
    int elements = 0;
    void StartElement(std::string_view, std::span<const Xml::SaxAttribute>) override { ++elements; }
    void EndElement(std::string_view) override {}
    void Characters(std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ZkTest::TempDir dir;
    // "--profile-load N": only N loads of the node tree, for a profiler.
    const int profileLoads = argc == 3 && std::string(argv[1]) == "--profile-load" ? std::atoi(argv[2]) : 0;
    if (profileLoads > 0) {
        const std::string source = (dir.path / "profile.config").string();
        TemplateBenchCheck(AtomicFile::SaveBytes(source, TreeFile()), "tree file");
        for (int i = 0; i < profileLoads; ++i) {
            Quarne::CQueryNodeTreeBuilder reader;
            TemplateBenchCheck(reader.Load(source), "tree load");
        }
        return 0;
    }

    Quarne::CDesignQueryDoc doc(nullptr);
    FillTemplate(doc);
    const std::string ours = (dir.path / "ours.template").string();
    const std::string plain = (dir.path / "bare.template").string();
    TimeTemplatePairs([&] { TemplateBenchCheck(doc.WriteBookFile(ours) == 1, "save"); },
                      [&] {
                          nsXMLZelkorBook::XMLZelkorBook writer;
                          writer.Init(doc.GetTables(), doc.GetProperties(), nullptr, doc.GetScript());
                          TemplateBenchCheck(writer.WriteXML(plain.c_str()), "bare write");
                      })
        .Print("Template WriteBookFile / book writer", "1.1x");
    TimeTemplatePairs(
        [&] {
            Quarne::CDesignQueryDoc reader(nullptr);
            TemplateBenchCheck(reader.ReadBookFile(ours) == 1 && reader.GetTableCount() == kTemplateTables, "read");
        },
        [&] {
            for (CTable* t : BareReadBook(plain))
                delete t;
        })
        .Print("Template ReadBookFile / book reader", "1.1x");
    {
        // Each reader must give back the cells of every table saved.
        Quarne::CDesignQueryDoc reader(nullptr);
        TemplateBenchCheck(reader.ReadBookFile(ours) == 1, "read back");
        const std::vector<CTable*> bare = BareReadBook(plain);
        const std::vector<CTable*>& saved = doc.GetTables();
        BenchStats::CheckSame("template_bench", "the tables read back", static_cast<double>(reader.GetTables().size()),
                              static_cast<double>(saved.size()));
        BenchStats::CheckSame("template_bench", "the tables of the book reader",
                              static_cast<double>(bare.size()), static_cast<double>(saved.size()));
        for (std::size_t t = 0; t < saved.size(); ++t) {
            BenchStats::CheckSame("template_bench", "the cells read back", TableTexts(*reader.GetTables()[t]),
                                  TableTexts(*saved[t]));
            BenchStats::CheckSame("template_bench", "the cells of the book reader", TableTexts(*bare[t]),
                                  TableTexts(*saved[t]));
        }
        for (CTable* t : bare)
            delete t;
    }

    const std::string treeSource = (dir.path / "source.config").string();
    TemplateBenchCheck(AtomicFile::SaveBytes(treeSource, TreeFile()), "tree file");
    Quarne::CQueryNodeTreeBuilder tree;
    TemplateBenchCheck(tree.Load(treeSource), "tree load");
    const std::string treeOurs = (dir.path / "ours.config").string();
    const std::string treeBare = (dir.path / "bare.config").string();
    TimeTemplatePairs([&] { TemplateBenchCheck(tree.Save(treeOurs), "tree save"); },
                      [&] { TemplateBenchCheck(BareTreeWrite(treeBare, tree), "bare tree write"); })
        .Print("Node tree Save / XML writer", "1.3x");
    TimeTemplatePairs(
        [&] {
            Quarne::CQueryNodeTreeBuilder reader;
            TemplateBenchCheck(reader.Load(treeOurs), "tree reread");
        },
        [&] {
            std::string bytes;
            TemplateBenchCheck(AtomicFile::ReadBytes(treeBare, bytes), "bare tree bytes");
            ElementCounter counter;
            TemplateBenchCheck(Xml::SaxReader::ParseBytes(bytes, counter) && counter.elements > kTreeNodes,
                               "bare tree count");
        })
        .Print("Node tree Load / SAX count", "1.3x");

    // The trees saved both ways read back alike, with every node of the
    // tree loaded, and the SAX count meets the root, every node and each
    // indicator's expression.
    int nodes = 0, ourNodes = 0, bareNodes = 0;
    (void)TreeDigest(treeSource, nodes);
    BenchStats::CheckSame("template_bench", "the trees saved by Save and by the XML writer", TreeDigest(treeOurs, ourNodes),
                          TreeDigest(treeBare, bareNodes));
    BenchStats::CheckSame("template_bench", "the nodes loaded", nodes, kTreeNodes);
    BenchStats::CheckSame("template_bench", "the nodes saved and loaded", ourNodes, kTreeNodes);
    std::string bytes;
    TemplateBenchCheck(AtomicFile::ReadBytes(treeBare, bytes), "bare tree bytes");
    ElementCounter counter;
    TemplateBenchCheck(Xml::SaxReader::ParseBytes(bytes, counter), "bare tree count");
    const int catalogs = (kTreeNodes + 99) / 100;
    BenchStats::CheckSame("template_bench", "the elements counted", counter.elements,
                          1 + catalogs + 2 * (kTreeNodes - catalogs));
    return 0;
}
