// The query template document's books and the quick query's node tree file,
// each timed in turn with its reference (process CPU time, the wall clock
// beside):
//   template save and read: WriteBookFile and ReadBookFile of 20 tables of
//         2,000 cells with every kind of script, against the bare book
//         writer and a bare parse of the same book (target 1.1x);
//   node tree save and load: Save and Load of the dimension tree of 20
//         tables of 1,000 stored cells (some 20,000 nodes, as the product
//         first writes it), against writing the same elements with the XML
//         writer (target 1.3x) and against a bare SAX read of the same file
//         that keeps the same nodes, names, parents, attributes and children
//         in plain vectors (target 1.3x; a bare count of its elements is
//         reported beside); Load must give the nodes and texts a SAX read
//         finds.
// "template_bench --profile-load N" runs N loads of the node tree alone.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "client/analysis/results/DesignQueryDoc.h"
#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/xml/SaxReader.h"
#include "table/Cell.h"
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

// The tables a task's quick query starts from: 20 tables of 100 rows of 10
// stored numeric cells, each with a description as a report's row and
// column headings give one.
std::vector<std::unique_ptr<CTable>> TreeTables()
{
    static const char* const kRows[] = {"营业收入", "营业成本", "销售费用", "管理费用", "财务费用"};
    static const char* const kColumns[] = {"本年累计", "上年同期", "本月数", "预算数", "增减额"};
    std::vector<std::unique_ptr<CTable>> tables;
    for (int t = 0; t < kTemplateTables; ++t) {
        auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), Format("T%02d", t + 1).c_str(),
                                              Format("财务报表%d", t + 1).c_str());
        table->OnNewTable(100, 10, 0, 0);
        Properties numeric;
        numeric.SetString("a", "numeric");
        numeric.SetString("d", "2");
        numeric.SetString("b", "14");
        numeric.SetString("p", "right");
        const ZelkorTable::CellStyle* style = table->GetStyleManager()->NewStyle(table->GetCell(0, 0).GetStyle(),
                                                                                 numeric, nullptr);
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 10; ++c) {
                CCell& cell = table->GetCell(r, c);
                cell.SetStyle(style);
                cell.SetDescription(Format("%s%d %s", kRows[r % 5], r / 5 + 1, kColumns[c % 5]));
                cell.SetAttribute(CCell::ATTR_STORE, true);
            }
        tables.push_back(std::move(table));
    }
    return tables;
}

// The node tree file as the product first writes it: the dimension tree of
// the tables, saved.
void WriteTreeFile(const std::string& path)
{
    const std::vector<std::unique_ptr<CTable>> owned = TreeTables();
    std::vector<CTable*> tables;
    for (const auto& table : owned)
        tables.push_back(table.get());
    Quarne::CQueryNodeTreeBuilder builder;
    builder.BuildFromTables(tables, 1);
    TemplateBenchCheck(builder.Save(path), "tree file");
}

// The reference writer: the same elements, attributes and texts, catalogs
// holding their children.
bool BareTreeNodeWrite(CXmlWriterHelper& w, const ITreeNodeBuilder::Node& node)
{
    if (node.properties.GetInt("nodeType", -1) == -1) {
        std::map<std::string, std::string> attributes(node.properties.begin(), node.properties.end());
        bool ok = w.StartElementWithAttributes("catalog", attributes);
        for (const ITreeNodeBuilder::Node* child : node.children)
            ok = ok && BareTreeNodeWrite(w, *child);
        return ok && w.EndElement("catalog");
    }
    std::map<std::string, std::string> attributes;
    for (const auto& [key, value] : node.properties)
        if (key != "expression")
            attributes.emplace(key, value);
    return w.StartElementWithAttributes("item", attributes) && w.StartElement("expression") &&
           w.Characters(node.properties.GetString("expression", "")) && w.EndElement("expression") &&
           w.EndElement("item");
}

bool BareTreeWrite(const std::string& path, Quarne::CQueryNodeTreeBuilder& builder)
{
    std::list<ITreeNodeBuilder::Node*> roots;
    builder.GetRootNodes(roots);
    return AtomicFile::Save(path, [&](std::ostream& out) {
        CXmlWriterHelper w;
        w.SetOutput(out, true);
        bool ok = w.startDocument() && w.StartElement("root");
        for (const ITreeNodeBuilder::Node* root : roots)
            ok = ok && BareTreeNodeWrite(w, *root);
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

// The plainest read that keeps what Load keeps: every catalog and item as a
// numbered node with its name, its parent, its attributes (a catalog's
// nodeType, an item's expression text) and its children, in plain vectors.
struct BareTreeRead : Xml::SaxSink {
    struct BareNode {
        std::string code, name, parent;
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<int> children;
    };
    std::vector<BareNode> nodes;
    std::vector<int> open;
    std::string text;
    bool inExpression = false;

    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        if (qname == "expression") {
            text.clear();
            inExpression = true;
            return;
        }
        if (qname != "catalog" && qname != "item")
            return;
        BareNode node;
        node.code = std::to_string(nodes.size());
        if (!open.empty()) {
            node.parent = nodes[static_cast<std::size_t>(open.back())].code;
            nodes[static_cast<std::size_t>(open.back())].children.push_back(static_cast<int>(nodes.size()));
        }
        node.entries.reserve(attributes.size() + 1);
        for (const Xml::SaxAttribute& a : attributes) {
            node.entries.emplace_back(std::string(a.localName), a.value);
            if (a.localName == "label")
                node.name = std::string(Text::Trim(a.value));
        }
        if (qname == "catalog")
            node.entries.emplace_back("nodeType", "-1");
        open.push_back(static_cast<int>(nodes.size()));
        nodes.push_back(std::move(node));
    }
    void EndElement(std::string_view qname) override
    {
        if (qname == "expression") {
            if (!open.empty())
                nodes[static_cast<std::size_t>(open.back())].entries.emplace_back("expression", text);
            inExpression = false;
            return;
        }
        if (!open.empty() && (qname == "catalog" || qname == "item"))
            open.pop_back();
    }
    void Characters(std::string_view chars) override
    {
        if (inExpression)
            text.append(chars);
    }
};

// One line a node in document order: its number, name, parent and entries.
std::string NodeLine(const std::string& code, const std::string& name, const std::string& parent,
                     const std::map<std::string, std::string>& entries)
{
    std::string line = code + "|" + name + "|" + parent + "|";
    for (const auto& [key, value] : entries)
        line += key + "=" + value + ";";
    return line + "\n";
}

// What Load gives, node by node in the order the file holds them (the
// reader numbers them so); every key is ASCII, so the bag's order is the
// byte order of the reference's map.
std::string LoadedLines(Quarne::CQueryNodeTreeBuilder& tree, int& count)
{
    std::list<ITreeNodeBuilder::Node*> open;
    tree.GetRootNodes(open);
    std::vector<const ITreeNodeBuilder::Node*> nodes;
    while (!open.empty()) {
        const ITreeNodeBuilder::Node* node = open.front();
        open.pop_front();
        nodes.push_back(node);
        open.insert(open.end(), node->children.begin(), node->children.end());
    }
    std::sort(nodes.begin(), nodes.end(), [](const auto* a, const auto* b) { return std::stoi(a->code) < std::stoi(b->code); });
    count = static_cast<int>(nodes.size());
    std::string lines;
    for (const ITreeNodeBuilder::Node* node : nodes)
        lines += NodeLine(node->code, node->name, node->parentCode,
                          std::map<std::string, std::string>(node->properties.begin(), node->properties.end()));
    return lines;
}

// The same lines from a bare SAX read: a node for every catalog and item,
// its attributes, a catalog's nodeType -1, its expression element's text.
struct NodeLines : Xml::SaxSink {
    struct Open {
        std::string code, name, parent;
        std::map<std::string, std::string> entries;
    };
    std::vector<Open> stack;
    std::vector<std::string> lines;
    std::string text;
    int count = 0;
    int expressions = 0;

    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
    {
        if (qname == "expression") {
            text.clear();
            ++expressions;
            return;
        }
        if (qname != "catalog" && qname != "item")
            return;
        Open node{std::to_string(count), "", stack.empty() ? "" : stack.back().code, {}};
        lines.emplace_back();
        ++count;
        for (const Xml::SaxAttribute& a : attributes)
            node.entries[std::string(a.localName)] = a.value;
        if (const auto label = node.entries.find("label"); label != node.entries.end())
            node.name = std::string(Text::Trim(label->second));
        if (qname == "catalog")
            node.entries["nodeType"] = "-1";
        stack.push_back(std::move(node));
    }
    void EndElement(std::string_view qname) override
    {
        if (qname == "expression") {
            if (!stack.empty())
                stack.back().entries["expression"] = text;
            return;
        }
        if (stack.empty() || (qname != "catalog" && qname != "item"))
            return;
        const Open& node = stack.back();
        lines[static_cast<std::size_t>(std::stoi(node.code))] = NodeLine(node.code, node.name, node.parent, node.entries);
        stack.pop_back();
    }
    void Characters(std::string_view chars) override { text.append(chars); }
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
        WriteTreeFile(source);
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
    WriteTreeFile(treeSource);
    Quarne::CQueryNodeTreeBuilder tree;
    TemplateBenchCheck(tree.Load(treeSource), "tree load");
    const std::string treeOurs = (dir.path / "ours.config").string();
    const std::string treeBare = (dir.path / "bare.config").string();
    TimeTemplatePairs([&] { TemplateBenchCheck(tree.Save(treeOurs), "tree save"); },
                      [&] { TemplateBenchCheck(BareTreeWrite(treeBare, tree), "bare tree write"); })
        .Print("Node tree Save / XML writer", "1.3x");
    // Both read the file Save wrote, as the product reads it; each bare read
    // parses the file into its sink.
    const auto load = [&] {
        Quarne::CQueryNodeTreeBuilder reader;
        TemplateBenchCheck(reader.Load(treeOurs), "tree reread");
    };
    const auto bareParse = [&](Xml::SaxSink& sink, const char* what) {
        std::string bytes;
        TemplateBenchCheck(AtomicFile::ReadBytes(treeOurs, bytes), "bare tree bytes");
        TemplateBenchCheck(Xml::SaxReader::ParseBytes(bytes, sink), what);
    };
    int counted = 0;
    TimeTemplatePairs(load,
                      [&] {
                          ElementCounter counter;
                          bareParse(counter, "bare tree count");
                          counted = counter.elements;
                      })
        .Print("Node tree Load / SAX count", "reported");
    // The same against the plainest read that keeps the same nodes.
    std::size_t kept = 0;
    TimeTemplatePairs(load,
                      [&] {
                          BareTreeRead read;
                          bareParse(read, "bare tree read");
                          kept = read.nodes.size();
                      })
        .Print("Node tree Load / SAX read of the nodes", "1.3x");

    // The trees saved both ways read back alike; Load gives every node of
    // the file with its texts as a bare SAX read finds them; the count met
    // the root, every node and each indicator's expression.
    int nodes = 0, ourNodes = 0, bareNodes = 0;
    (void)TreeDigest(treeSource, nodes);
    BenchStats::CheckSame("template_bench", "the trees saved by Save and by the XML writer", TreeDigest(treeOurs, ourNodes),
                          TreeDigest(treeBare, bareNodes));
    BenchStats::CheckSame("template_bench", "the nodes saved and loaded", ourNodes, nodes);
    Quarne::CQueryNodeTreeBuilder loaded;
    TemplateBenchCheck(loaded.Load(treeOurs), "tree load for the check");
    int loadedNodes = 0;
    const std::string loadedLines = LoadedLines(loaded, loadedNodes);
    std::string bytes;
    TemplateBenchCheck(AtomicFile::ReadBytes(treeOurs, bytes), "bare tree bytes");
    NodeLines bare;
    TemplateBenchCheck(Xml::SaxReader::ParseBytes(bytes, bare), "bare tree read");
    std::string bareLines;
    for (const std::string& line : bare.lines)
        bareLines += line;
    BenchStats::CheckSame("template_bench", "the nodes of Load and of a SAX read", loadedNodes, bare.count);
    BenchStats::CheckSame("template_bench", "the node texts of Load and of a SAX read", loadedLines, bareLines);
    BenchStats::CheckSame("template_bench", "the elements counted", counted, 1 + bare.count + bare.expressions);
    BenchStats::CheckSame("template_bench", "the nodes the plain read kept", static_cast<int>(kept), bare.count);
    if (bare.count < kTreeNodes)
        BenchStats::Stop("template_bench", "the tree file holds fewer nodes than the benchmark times");
    return 0;
}
