/*
 * Builds a tree of catalogs and items from an XML file or from tables, and writes it back as XML.
 * Nodes live in blocks the builder owns; registered ones also enter an index that is sorted by
 * code on demand and serves the lookups and the list of roots. Load feeds the file through the SAX
 * reader to ContentHanderQueryTreeImpl, which creates nodes and links them by a stack of open
 * elements. Load and BuildFromTables both start with ClearNodes, so node pointers obtained earlier
 * end there. Save refuses the path whose last load failed.
 */
#include "client/analysis/quickquery/QueryNodeTreeBuilder.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <ostream>
#include <string_view>
#include <tuple>
#include <utility>

#include "client/analysis/quickquery/ContentHanderQueryTreeImpl.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/xml/SaxReader.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/xml/XmlWriterHelper.h"

namespace Quarne {

namespace {

using Node = ITreeNodeBuilder::Node;

// Items are written without the expression here because OpenTreeNode gives it a child element of
// its own; the map puts the attributes in key order.
std::map<std::string, std::string> NodeAttributes(const Node& node, bool withExpression)
{
    std::map<std::string, std::string> attributes;
    for (const auto& [key, value] : node.properties)
        if (withExpression || key != "expression")
            attributes.emplace(key, value);
    return attributes;
}

// A node without a nodeType counts as a catalog, as -1 is also the default.
bool IsCatalogNode(const Node& node)
{
    return node.properties.GetInt("nodeType", -1) == -1;
}

// An item in one piece; a catalog opened (its end comes after its
// children).
bool OpenTreeNode(CXmlWriterHelper& w, const Node& node)
{
    if (IsCatalogNode(node))
        return w.StartElementWithAttributes("catalog", NodeAttributes(node, true));
    return w.StartElementWithAttributes("item", NodeAttributes(node, false)) && w.StartElement("expression") &&
           w.Characters(node.properties.GetString("expression", "")) && w.EndElement("expression") &&
           w.EndElement("item");
}

// Depth first without recursion: a tree of any depth writes.
bool WriteTreeNode(CXmlWriterHelper& w, const Node& root)
{
    // Each entry is a catalog whose start tag is written, with the next child to write. Items are
    // complete once opened and are not pushed.
    std::vector<std::pair<const Node*, std::list<Node*>::const_iterator>> open;
    bool ok = OpenTreeNode(w, root);
    if (ok && IsCatalogNode(root))
        open.emplace_back(&root, root.children.begin());
    while (ok && !open.empty()) {
        auto& [node, next] = open.back();
        if (next == node->children.end()) {
            ok = w.EndElement("catalog");
            open.pop_back();
            continue;
        }
        const Node* child = *next;
        // The iterator advances before the push below: emplace_back may reallocate the vector,
        // after which `node` and `next` no longer refer to a live entry.
        ++next;
        ok = OpenTreeNode(w, *child);
        if (ok && IsCatalogNode(*child))
            open.emplace_back(child, child->children.begin());
    }
    return ok;
}

// Whether every node's code is its place in the list, in decimal: the
// codes one read gives, each once.
bool NumberedInOrder(const std::vector<Node*>& nodes)
{
    // A 64-bit index has at most 20 decimal digits, so the buffer suffices and to_chars needs no
    // error check.
    char digits[24];
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
        if (nodes[i]->code != std::string_view(digits, static_cast<std::size_t>(end - digits)))
            return false;
    }
    return true;
}

// Calls visit with 0 .. count-1 in the text order of their decimal forms
// ("0", "1", "10", "100", ..., "11", ..., "2", ...).
template <class Visit>
void ForEachInTextOrder(std::size_t count, Visit visit)
{
    if (count == 0)
        return;
    // Zero is visited apart because the walk below goes from n to n * 10, which would stay at 0.
    // With count 12 the order is 0, 1, 10, 11, 2, 3 and so on to 9.
    visit(0);
    std::size_t n = 1;
    for (std::size_t emitted = 1; emitted < count; ++emitted) {
        visit(n);
        if (n * 10 < count) {
            n *= 10;
            continue;
        }
        // Without a longer number in range, go to the next sibling, dropping digits while there is
        // none: with count 12, 11 has no successor below 12, so it shrinks to 1 and then steps to
        // 2.
        while (n % 10 == 9 || n + 1 >= count)
            n /= 10;
        ++n;
    }
}

}  // namespace

CQueryNodeTreeBuilder::CQueryNodeTreeBuilder() = default;
CQueryNodeTreeBuilder::~CQueryNodeTreeBuilder() = default;

// Destroys the nodes, so pointers held by callers dangle afterwards. The last block is marked
// full, which makes the next NewNode allocate a block instead of reaching into the empty vector.
void CQueryNodeTreeBuilder::ClearNodes()
{
    m_index.clear();
    m_bIndexSorted = true;
    m_blocks.clear();
    m_nUsedInLastBlock = kNodeBlock;
}

// Blocks are not resized once allocated, so a node keeps its address while further ones are added;
// children lists and the index rely on this. An unregistered node cannot be found by code until
// Register is called for it.
ITreeNodeBuilder::Node* CQueryNodeTreeBuilder::NewNode(const std::string& code, bool registered)
{
    if (m_nUsedInLastBlock == kNodeBlock) {
        m_blocks.push_back(std::make_unique<Node[]>(kNodeBlock));
        m_nUsedInLastBlock = 0;
    }
    Node* node = &m_blocks.back()[m_nUsedInLastBlock++];
    node->code = code;
    if (registered)
        Register(node);
    return node;
}

// The code must be set before this call, since it is compared here as text: "10" after "9" marks
// the index unsorted. An equal code does so too, which sends duplicates through the sort in Index
// that drops them.
void CQueryNodeTreeBuilder::Register(Node* node)
{
    // A code above the last keeps the index sorted; any other has it sorted
    // again before the next lookup.
    if (m_bIndexSorted && !m_index.empty() && !(m_index.back()->code < node->code))
        m_bIndexSorted = false;
    m_index.push_back(node);
}

// Returns the member itself, not a copy: a later Register or ClearNodes changes what the caller
// holds.
const std::vector<ITreeNodeBuilder::Node*>& CQueryNodeTreeBuilder::Index()
{
    if (m_bIndexSorted)
        return m_index;
    // Here m_index[i] has the code i, so the text order can be computed from the positions alone,
    // and duplicates cannot occur.
    if (NumberedInOrder(m_index)) {
        // The reader's nodes "0", "1", ... in text order, without comparing.
        std::vector<Node*> sorted;
        sorted.reserve(m_index.size());
        ForEachInTextOrder(m_index.size(), [&](std::size_t i) { sorted.push_back(m_index[i]); });
        m_index = std::move(sorted);
        m_bIndexSorted = true;
        return m_index;
    }
    // The sort must be stable: equal codes stay in the order of registration, so the last of a run
    // is the latest. A node dropped from the index still lives in its block and in its parent's
    // children.
    std::stable_sort(m_index.begin(), m_index.end(),
                     [](const Node* a, const Node* b) { return a->code < b->code; });
    // Of a run of one code the last registered is the one that counts.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_index.size(); ++i) {
        if (i + 1 < m_index.size() && m_index[i + 1]->code == m_index[i]->code)
            continue;
        m_index[kept++] = m_index[i];
    }
    m_index.resize(kept);
    m_bIndexSorted = true;
    return m_index;
}

// An empty parentCode is what makes a registered node a root. Roots are appended in the text order
// of their codes, "10" before "2", and Save writes them in that order.
void CQueryNodeTreeBuilder::GetRootNodes(std::list<Node*>& nodes)
{
    for (Node* node : Index())
        if (node->parentCode.empty())
            nodes.push_back(node);
}

// A null code is looked up as the empty string. The binary search depends on Index() having sorted
// by the same comparison of codes.
ITreeNodeBuilder::Node* CQueryNodeTreeBuilder::GetNode(const char* code)
{
    const std::string_view wanted = code ? code : "";
    const std::vector<Node*>& index = Index();
    const auto found = std::lower_bound(index.begin(), index.end(), wanted,
                                        [](const Node* node, std::string_view key) { return node->code < key; });
    return found == index.end() || (*found)->code != wanted ? nullptr : *found;
}

void CQueryNodeTreeBuilder::GetAllNodes(std::vector<Node*>& nodes)
{
    const std::vector<Node*>& index = Index();
    nodes.insert(nodes.end(), index.begin(), index.end());
}

// After a failure the nodes read up to the error stay available, and m_strFilePath already names
// the new path. The path is then marked as damaged, which keeps Save from replacing the file with
// a partial tree.
bool CQueryNodeTreeBuilder::Load(const std::string& path)
{
    ClearNodes();
    m_strFilePath = path;
    ContentHanderQueryTreeImpl handler(this);
    Xml::SaxReader reader(handler);
    handler.setReader(&reader);
    std::string bytes;
    bool ok = AtomicFile::ReadBytes(path, bytes);
    if (!ok)
        m_strLastError = "无法打开文件 " + path;
    else if (!(reader.Feed(bytes.data(), bytes.size()) && reader.Finish()))
        ok = false, m_strLastError = reader.Error();
    // Needed after a failed parse as well: items still open would otherwise keep the empty
    // expression entry reserved for them.
    handler.Finish();
    // The index sorted now, while the nodes are fresh in the cache, not at
    // the first lookup.
    (void)Index();
    if (ok) {
        m_strLastError.clear();
        // Only a complete load of the marked path lifts the mark; loading another file
        // successfully leaves it in place.
        if (m_strDamagedPath == path)
            m_strDamagedPath.clear();
    } else {
        m_strDamagedPath = path;
    }
    return ok;
}

bool CQueryNodeTreeBuilder::Save(const std::string& path)
{
    // The tree in memory may lack what could not be read, so writing it over that file would lose
    // the rest. Saving to another path is still allowed.
    if (!m_strDamagedPath.empty() && m_strDamagedPath == path) {
        m_strLastError = Format("文件%s未能完整读出,不能覆盖", path.c_str());
        return false;
    }
    std::list<Node*> roots;
    GetRootNodes(roots);
    std::string error;
    const bool ok = AtomicFile::Save(
        path,
        [&](std::ostream& out) {
            CXmlWriterHelper w;
            w.SetOutput(out, true);
            // `written` short-circuits the later steps: after the first failure nothing more goes
            // to the writer, and its error text is picked up before the lambda returns false.
            bool written = w.startDocument() && w.StartElement("root");
            for (const Node* root : roots)
                written = written && WriteTreeNode(w, *root);
            written = written && w.EndElement("root") && w.endDocument();
            if (!written)
                error = w.GetLastError();
            return written;
        },
        &error);
    if (!ok) {
        m_strLastError = error;
        return false;
    }
    // The current path changes only once the save has succeeded.
    m_strFilePath = path;
    return true;
}

void CQueryNodeTreeBuilder::BuildFromTables(const std::vector<CTable*>& tables, int dimensionTree)
{
    ClearNodes();
    // The tree no longer comes from the file that failed to load, so the ban on saving over it
    // ends.
    m_strDamagedPath.clear();
    if (dimensionTree)
        BuildDimensionTree(tables);
    else
        BuildPlainTree(tables);
    (void)Index();
}

// Without a parent the node's parentCode stays empty, so once registered it counts as a root.
// BuildDimensionTree also uses this for catalogs it links later, when it knows they have children.
ITreeNodeBuilder::Node* CQueryNodeTreeBuilder::NewCatalog(const std::string& code, const std::string& label,
                                                          Node* parent, bool registered)
{
    Node* node = NewNode(code, registered);
    node->name = label;
    node->properties.SetInt("nodeType", -1);
    node->properties.SetString("label", label.c_str());
    if (parent != nullptr) {
        node->parentCode = parent->code;
        parent->children.push_back(node);
    }
    return node;
}

// One counter numbers catalogs and items in the order they are created and registered, which lets
// Index take its path without comparisons. With two stored cells in the first table, its catalog
// is "0", the unit "1", the cells "2" and "3", and the next table's catalog "4".
void CQueryNodeTreeBuilder::BuildPlainTree(const std::vector<CTable*>& tables)
{
    int counter = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const CTable* table = tables[t];
        const std::string id = table->GetTableID();
        Node* catalog = NewCatalog(std::to_string(counter++), table->GetTableName() + "[" + id + "]", nullptr, true);
        auto add = [&](Node* node) {
            node->parentCode = catalog->code;
            catalog->children.push_back(node);
        };
        // Only the first table gets a unit item, and its expression is fixed rather than formed
        // from the table's ID as in NewUnitNode.
        if (t == 0) {
            Node* unit = NewNode(std::to_string(counter++), true);
            unit->name = "单位";
            unit->properties.SetString("label", "单位");
            unit->properties.SetInt("nodeType", 0);
            unit->properties.SetInt("dataType", 0);
            unit->properties.SetInt("textLen", 10);
            unit->properties.SetInt("horialign", 0);
            unit->properties.SetString("expression", "FM.UNITID");
            add(unit);
        }
        for (int r = 0; r < table->GetRowCount(); ++r) {
            for (int c = 0; c < table->GetColumnCount(); ++c) {
                const CCell* cell = table->GetCellPtr(r, c);
                if (cell == nullptr || !cell->IsStore() || !cell->IsEffective())
                    continue;
                std::string label;
                // GetCellDesc takes the column before the row, the reverse of GetCellPtr and
                // GetCellDBFieldName.
                CTableUtil::GetCellDesc(table, c, r, label, 0);
                Node* node = NewNode(std::to_string(counter++), true);
                node->name = label;
                node->properties.SetString("label", label.c_str());
                node->properties.SetInt("nodeType", 0);
                node->properties.SetInt("dataType", cell->GetDataType());
                node->properties.SetInt("decimal", cell->GetDecimal());
                node->properties.SetInt("textLen", cell->GetTextWidth());
                node->properties.SetString("expression", (id + "." + table->GetCellDBFieldName(r, c)).c_str());
                add(node);
            }
        }
    }
}

// Left unregistered: BuildDimensionTree registers it when it walks the finished catalog. The
// nodeType 1 sets dimensions apart from indicators, which have 0.
ITreeNodeBuilder::Node* CQueryNodeTreeBuilder::NewUnitNode(const std::string& code, const CTable* table, Node* parent)
{
    Node* node = NewNode(code, false);
    node->name = "单位标识";
    Properties& p = node->properties;
    p.SetString("label", "单位标识");
    p.SetInt("nodeType", 1);
    p.SetInt("dataType", 0);
    p.SetInt("textLen", 10);
    p.SetInt("horialign", 0);
    p.SetString("expression", (table->GetTableID() + ".UNITID").c_str());
    p.SetString("tableid", table->GetTableID().c_str());
    p.SetBool("isfloat", false);
    node->parentCode = parent->code;
    parent->children.push_back(node);
    return node;
}

// The caller must have checked that the cell exists, as it is used without a test. `row` is the
// physical row, while `floatRow` is the logical row of a floating one, or -1 for a fixed row.
ITreeNodeBuilder::Node* CQueryNodeTreeBuilder::NewCellNode(const std::string& code, const CTable* table, int row,
                                                           int col, int floatRow, Node* parent)
{
    const CCell* cell = table->GetCellPtr(row, col);
    std::string label;
    CTableUtil::GetCellDesc(table, col, row, label, 0);
    Node* node = NewNode(code, false);
    node->name = label;
    Properties& p = node->properties;
    p.SetString("label", label.c_str());
    p.SetInt("nodeType", 0);
    p.SetInt("dataType", cell->GetDataType());
    p.SetInt("decimal", cell->GetDecimal());
    p.SetInt("textLen", cell->GetTextWidth());
    if (cell->GetInputType() == 2)
        p.SetString("dictname", cell->GetDictName().c_str());
    p.SetInt("horialign", static_cast<int>(cell->GetHoriAlign()));
    p.SetString("tableid", table->GetTableID().c_str());
    const std::string field = table->GetCellDBFieldName(row, col);
    if (floatRow >= 0) {
        p.SetBool("isfloat", true);
        p.SetInt("floatrow", floatRow);
        // For table T, logical row 5 and field F this gives "T.getFloatRow(5).F"; a fixed row
        // gives "T.F".
        p.SetString("expression", Format("%s.getFloatRow(%d).%s", table->GetTableID().c_str(), floatRow,
                                         field.c_str()).c_str());
    } else {
        p.SetBool("isfloat", false);
        p.SetString("expression", (table->GetTableID() + "." + field).c_str());
    }
    node->parentCode = parent->code;
    parent->children.push_back(node);
    return node;
}

// Builds two roots, dimensions "0" and indicators "1", with a catalog per table under each. Codes
// come from `t`, which must move past each code handed out: the first table takes "2" and "3" for
// its catalogs and "4" for the unit, so its first cell is "5", or "5" and "6" when it also gets a
// dimension copy.
void CQueryNodeTreeBuilder::BuildDimensionTree(const std::vector<CTable*>& tables)
{
    Node* dimensions = NewCatalog("0", "维度", nullptr, true);
    Node* indicators = NewCatalog("1", "指标", nullptr, true);
    int t = 2;
    // A copy of an indicator as a dimension, for a cell that takes codes.
    auto dimensionCopy = [&](const Node* indicator, Node* parent) {
        // The indicator has taken code t, so the copy takes t + 1; the caller then advances t by
        // 2.
        Node* copy = NewNode(std::to_string(t + 1), false);
        copy->name = indicator->name;
        copy->properties = indicator->properties;
        copy->properties.SetInt("nodeType", 1);
        copy->parentCode = parent->code;
        parent->children.push_back(copy);
    };
    for (std::size_t n = 0; n < tables.size(); ++n) {
        const CTable* table = tables[n];
        const std::string label = table->GetTableName() + "[" + table->GetTableID() + "]";
        // Not registered yet, because a catalog that stays empty is left out of the tree and must
        // not be found by code.
        Node* d = NewCatalog(std::to_string(t), label, nullptr, false);
        Node* i = NewCatalog(std::to_string(t + 1), label, nullptr, false);
        t += 2;
        if (n == 0)
            NewUnitNode(std::to_string(t++), table, d);
        for (int r = 0; r < table->GetRowCount(); ++r) {
            if (table->IsRecordFloatRow(r))
                continue;  // a loaded record repeats the template row's fields
            const bool floating = table->IsFloatTemplRow(r);
            Node* floatIndicators = nullptr;
            Node* floatDimensions = nullptr;
            // Stays -1 for a fixed row, which NewCellNode reads as not floating.
            int logical = -1;
            if (floating) {
                logical = table->PhyRowToLogicRow(r + 1);
                // Both codes are used up even if a catalog turns out empty and is dropped. The
                // gaps do no harm, since the index needs order, not consecutive codes.
                floatIndicators = NewCatalog(std::to_string(t), Format("浮动指标_%d行", logical), nullptr, false);
                floatDimensions = NewCatalog(std::to_string(t + 1), Format("浮动维度_%d行", logical), nullptr, false);
                t += 2;
            }
            for (int c = 0; c < table->GetColumnCount(); ++c) {
                const CCell* cell = table->GetCellPtr(r, c);
                if (cell == nullptr || !cell->IsStore() || !cell->IsEffective())
                    continue;
                const Node* node = NewCellNode(std::to_string(t), table, r, c, logical, floating ? floatIndicators : i);
                if (cell->IsDictionInputType()) {
                    dimensionCopy(node, floating ? floatDimensions : d);
                    t += 2;
                } else {
                    t += 1;
                }
            }
            // Linked only after the row's cells are done, when it is known which of the two
            // catalogs has children. An empty one stays in its block, unlinked and unregistered.
            if (floating) {
                for (auto [catalog, parent] : {std::pair{floatIndicators, i}, std::pair{floatDimensions, d}})
                    if (!catalog->children.empty()) {
                        catalog->parentCode = parent->code;
                        parent->children.push_back(catalog);
                    }
            }
        }
        for (auto [catalog, root] : {std::pair{d, dimensions}, std::pair{i, indicators}}) {
            // The first table's dimension catalog always passes, as it holds the unit node.
            if (catalog->children.empty())
                continue;
            catalog->parentCode = root->code;
            root->children.push_back(catalog);
            // The float sub-catalogs hang one level deeper: every node below
            // is found by its code, not only the catalog's own children.
            std::vector<Node*> pending{catalog};
            while (!pending.empty()) {
                Node* node = pending.back();
                pending.pop_back();
                // Registered only now that the node is sure to belong to the tree. The walk takes
                // the last child first, so codes arrive out of order and Index sorts them
                // afterwards.
                Register(node);
                pending.insert(pending.end(), node->children.begin(), node->children.end());
            }
        }
    }
}

int ContentHanderQueryTreeImpl::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    // Starts collecting afresh, dropping whitespace and other text gathered since the previous
    // expression.
    if (qname == "expression") {
        m_strText.clear();
        return 0;
    }
    if (qname != "catalog" && qname != "item")
        return 0;
    ITreeNodeBuilder::Node* node = m_pBuilder->NewNode(std::to_string(m_nCounter++), true);
    // The attributes go in at once, into one block. An item keeps a place
    // for the expression its child element brings, where the key sorts
    // among the attributes (Save writes them in key order): put in later,
    // it would move the entries behind it. A place the item's end finds
    // empty goes again. A catalog has room for its nodeType. The name is
    // the label as GetString gives it, trimmed.
    bool place = qname == "item" &&
                 std::none_of(attributes.begin(), attributes.end(),
                              [](const Xml::SaxAttribute& a) { return a.localName == kExpressionKey; });
    // The loop clears `place` once the entry is inserted; this copy remembers for CloseNode that
    // the item has one.
    const bool placed = place;
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(attributes.size() + 1);
    for (const Xml::SaxAttribute& attribute : attributes) {
        // Against an ASCII key the bag's order is the order of the bytes: a
        // byte beyond ASCII sorts after every ASCII one in UTF-8 and GBK alike.
        if (place && kExpressionKey < attribute.localName) {
            // With the attributes "dataType" and "label", the place goes in before "label", the
            // first key that sorts after "expression".
            entries.emplace_back(std::string(kExpressionKey), std::string());
            place = false;
        }
        entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(attribute.localName),
                             std::forward_as_tuple(attribute.value));
        if (attribute.localName == "label")
            node->name = Text::Trim(attribute.value);
    }
    // No attribute sorted after "expression", so its place is the last one.
    if (place)
        entries.emplace_back(std::string(kExpressionKey), std::string());
    // The attributes go in before the nodeType is set below, so a catalog's -1 replaces whatever
    // the file gave.
    node->properties.SetStrings(std::move(entries));
    if (qname == "catalog")
        node->properties.SetInt("nodeType", -1);
    // With nothing open, parentCode stays empty and the node becomes a root.
    if (!m_stack.empty()) {
        node->parentCode = m_stack.back().node->code;
        m_stack.back().node->children.push_back(node);
    }
    m_stack.push_back({node, placed});
    return 0;
}

int ContentHanderQueryTreeImpl::endElement(std::string_view qname)
{
    if (qname == "expression") {
        // The text stays: an expression element inside this one has its
        // text followed by what comes after it.
        if (!m_stack.empty()) {
            static const std::string key(kExpressionKey);
            m_stack.back().node->properties[key] = m_strText;
            // An expression element without text still counts: its empty entry is kept, whereas an
            // item with no such element loses the entry in CloseNode.
            m_stack.back().expressionPlace = false;
        }
        return 0;
    }
    // The end of the enclosing root element comes when the stack is already empty, and nothing
    // happens.
    if (!m_stack.empty()) {
        CloseNode(m_stack.back());
        m_stack.pop_back();
    }
    return 0;
}

// After a complete document the stack is empty and this does nothing.
void ContentHanderQueryTreeImpl::Finish()
{
    for (OpenNode& open : m_stack)
        CloseNode(open);
    m_stack.clear();
}

void ContentHanderQueryTreeImpl::CloseNode(OpenNode& open)
{
    // The flag is still set only if no expression element ended inside the item, so a real
    // expression is not removed.
    if (open.expressionPlace)
        (void)open.node->properties.RemoveKey(std::string(kExpressionKey));
    open.expressionPlace = false;
}

int ContentHanderQueryTreeImpl::characters(std::string_view text)
{
    // Appends because a SAX parser may deliver one text in several pieces. Text outside
    // expressions lands here too, and the next expression start clears it.
    m_strText.append(text);
    return 0;
}

}  // namespace Quarne
