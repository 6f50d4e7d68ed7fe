// The templates, conditions and script a quick-query design generates.

#include <algorithm>
#include <memory>

#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DictTreeBuilder.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "report/tables/TableUtil.h"
#include "report/unit/IUnitManager.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Diction.h"
#include "table/GbkKeyLess.h"
#include "table/Table.h"

namespace Quarne {

namespace {

using Keys = ZelkorTable::CommandCellsProperty;

// The largest number of alternatives in one regular expression; longer value lists are split. 250
// values give three expressions with 101, 101 and 48 alternatives.
constexpr std::size_t kValuesPerChunk = 101;

bool IsDimension(const QuickProperties* node)
{
    return node->GetInt("nodeType", 0) != 0;
}

const char* DataTypeName(int type)
{
    return type == 0 ? "text" : type == 1 ? "numeric" : "date";
}

// An alignment set on the node wins. Without one, numeric data gets 2, which the template writers
// turn into right alignment, and other types get 0, which becomes left.
int HoriAlign(const QuickProperties* node)
{
    return node->GetInt("horialign", node->GetInt("dataType", 0) == 1 ? 2 : 0);
}

// Formats the cells through a command on the table. These commands collect in the table's queue,
// which is why both template writers clear it when they finish. Rectangles here are column, row,
// column, row.
void ApplyKeys(CTable* table, CRect cells, const Properties& keys)
{
    table->Execute(new Keys(table, cells, keys, nullptr));
}

// Cells below the header hold script expressions, so fixed words must be quoted to come out as
// text. Nothing inside is escaped: the text may contain no quote or backslash.
std::string Literal(const char* text)
{
    return std::string("\"") + text + "\"";
}

// The trailing (and, asked, leading) blanks and ampersands go.
std::string TrimJoints(const std::string& text, bool leading)
{
    const auto joint = [](char c) { return c == ' ' || c == '&' || c == '\t'; };
    std::size_t end = text.size();
    while (end > 0 && joint(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (leading && begin < end && joint(text[begin]))
        ++begin;
    return text.substr(begin, end - begin);
}

}  // namespace

// Works byte by byte: A/1.5 becomes A\/1\.5. The slash is included because the value stands
// between the slashes of a script literal, and line ends are written as escapes because a raw one
// would break the literal off. Bytes of multi-byte characters pass through unchanged, apart from
// the two separators handled below.
std::string EscapePatternValue(const std::string& value)
{
    static const std::string kSpecial = "\\^$.|?*+()[]{}/-";
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\xE2' && i + 2 < value.size() && value[i + 1] == '\x80' &&
                   (value[i + 2] == '\xA8' || value[i + 2] == '\xA9')) {
            // The line and paragraph separators also end a script line.
            out += value[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The separator takes three bytes; two are skipped here and the third by the loop.
            i += 2;
        } else {
            if (kSpecial.find(c) != std::string::npos)
                out += '\\';
            out += c;
        }
    }
    return out;
}

// Writes one line per dictionary, declaring a variable named __dict plus the dictionary's ID. The
// cell expressions refer to the same variable through a node's dictname, so the prefix must agree
// in all these places. Without a task or dictionaries the script is empty.
std::string CQuickDesignDoc::MakeDictionaryScript()
{
    std::string script;
    ZelkorTable::DictionFactory* dictions = m_pTask != nullptr ? m_pTask->GetDictionFactory() : nullptr;
    if (dictions == nullptr)
        return script;
    for (ZelkorTable::Diction* diction : dictions->GetAllDictions())
        script += Format(" var __dict%s = loadDict(\"%s\"); \n", diction->GetID().c_str(), diction->GetName().c_str());
    return script;
}

// Turns the leading dimensions into columns, one per dictionary level, and stops at the first
// measure. Dimension levels 1, 3 and 0 of a dictionary with code length 4 give three columns with
// lengths 1, 3 and 4, all pointing to the same node. With one plain dimension after it, count is 4
// while firstMeasure is 2.
CQuickDesignDoc::DimensionColumns CQuickDesignDoc::ExpandDimensionColumns(const std::vector<QuickProperties*>& nodes)
{
    DimensionColumns result;
    ZelkorTable::DictionFactory* dictions = m_pTask != nullptr ? m_pTask->GetDictionFactory() : nullptr;
    std::size_t i = 0;
    for (; i < nodes.size() && IsDimension(nodes[i]); ++i) {
        QuickProperties* node = nodes[i];
        const std::string name = node->GetString("dictname", "");
        ZelkorTable::Diction* diction =
            !name.empty() && dictions != nullptr ? dictions->GetDictionByID(name.c_str()) : nullptr;
        const std::vector<int> levels = diction != nullptr ? diction->GetLevels() : std::vector<int>();
        if (name.empty()) {
            // Without a dictionary there is no code to cut; the grouped layout then uses the whole
            // expression and ignores this 0.
            result.codeLengths.push_back(0);
            result.nodes.push_back(node);
        } else if (!levels.empty()) {
            for (int level : levels) {
                // A level of 0 stands for the full code length.
                result.codeLengths.push_back(level != 0 ? level : diction->GetLength());
                result.nodes.push_back(node);
            }
        } else {
            result.codeLengths.push_back(diction != nullptr ? diction->GetLength() : 0);
            result.nodes.push_back(node);
        }
    }
    result.count = static_cast<int>(result.codeLengths.size());
    result.firstMeasure = static_cast<int>(i);
    return result;
}

// Gives each dimension with chosen values one parenthesised test and joins the tests with &&. The
// walk ends at the first node that is not a dimension. For an expression T.X without a dictionary
// and the values A and B the result is ((/^(?:A|B)$/).test(T.X)).
std::string CQuickDesignDoc::MakeNodeCondition(const std::vector<QuickProperties*>& nodes)
{
    ZelkorTable::DictionFactory* dictions = m_pTask != nullptr ? m_pTask->GetDictionFactory() : nullptr;
    std::string condition;
    for (std::size_t i = 0; i < nodes.size() && IsDimension(nodes[i]); ++i) {
        QuickProperties* node = nodes[i];
        const std::set<std::string>& chosen = node->GetValues();
        // An empty selection means no restriction, so the dimension adds nothing.
        if (chosen.empty())
            continue;
        const std::string expression = node->GetString("expression", "");
        const std::string name = node->GetString("dictname", "");
        std::vector<std::string> values(chosen.begin(), chosen.end());
        bool complement = false;
        // Most members chosen: the few left out are tested instead.
        const auto complementOver = [&](const std::vector<ITreeNodeBuilder::Node*>& all, std::size_t members) {
            if (chosen.size() <= members / 2)
                return;
            complement = true;
            values.clear();
            for (const ITreeNodeBuilder::Node* member : all)
                if (chosen.count(member->code) == 0)
                    values.push_back(member->code);
        };
        ZelkorTable::Diction* diction =
            !name.empty() && dictions != nullptr ? dictions->GetDictionByID(name.c_str()) : nullptr;
        // The unit dimension is recognised by its expression, ignoring case, as in the pane's
        // value choice. Its share is measured against the unit count, while the members left out
        // are taken from the tree nodes.
        if (name.empty() && Text::EqualsNoCase(expression, "FM.UnitID") && m_pTask != nullptr) {
            IUnitManager* units = m_pTask->GetUnitManager();
            IUnitTreeBuilder* tree = m_pTask->GetUnitTreeBuilder();
            if (units != nullptr && tree != nullptr) {
                std::vector<ITreeNodeBuilder::Node*> all;
                tree->GetAllNodes(all);
                complementOver(all, static_cast<std::size_t>(std::max(units->GetUnitCount(), 0)));
            }
        } else if (diction != nullptr) {
            CDictTreeBuilder tree(diction);
            tree.Build();
            std::vector<ITreeNodeBuilder::Node*> all;
            tree.GetAllNodes(all);
            complementOver(all, all.size());
        }
        // Everything chosen leaves nothing to leave out: no restriction.
        if (complement && values.empty())
            continue;
        std::sort(values.begin(), values.end(),
                  [](const std::string& a, const std::string& b) { return Text::GbkCompare(a, b) < 0; });
        // Removing duplicates this way drops only equal neighbours, so the sort has to come first.
        values.erase(std::unique(values.begin(), values.end()), values.end());
        // The group inside the pattern makes the start and end marks apply to every alternative;
        // without it they would bind only to the first and the last. The end mark is added only
        // without a dictionary, which lets a dictionary code also match longer codes below it.
        const std::string head = complement ? "!(/^(?:" : "(/^(?:";
        const std::string tail = std::string(")") + (name.empty() ? "$" : "") + "/).test(" + expression + ")";
        std::string chunks;
        for (std::size_t at = 0; at < values.size(); at += kValuesPerChunk) {
            std::string chunk = head;
            for (std::size_t k = at; k < std::min(values.size(), at + kValuesPerChunk); ++k)
                chunk += (k > at ? "|" : "") + EscapePatternValue(values[k]);
            // A value must be in one of the chunks; a value left out must be
            // in none of them.
            chunks += (at > 0 ? (complement ? " && " : " || ") : "") + chunk + tail;
        }
        // The outer parentheses are needed because && binds tighter than the || between the
        // chunks; without them a second dimension would restrict only the last chunk.
        condition += (condition.empty() ? "" : " && ") + ("(" + chunks + ")");
    }
    return condition;
}

// Writes a header row with the labels and a single data row with one expression per output node.
// The dimension count is only incremented here and the types only appended, so both must arrive
// empty, as BuildTemplate ensures.
void CQuickDesignDoc::MakeListTemplate(CTable* target, int& dimensionColumns, std::vector<int>& columnTypes)
{
    const std::vector<QuickProperties*>& nodes = m_pDesignTable->GetSecondRowItems();
    const int n = static_cast<int>(nodes.size());
    target->OnNewTable(1, n, 1, 0);
    target->CreateRefTable();
    Properties keys;
    keys.SetString(Keys::PROP_length, "10");
    keys.SetString(Keys::PROP_floatCount, "0");
    keys.SetString(Keys::PROP_valign, "center");
    // Stays true only up to the first measure. For the order dimension, measure, dimension only
    // the first column is filled as a grouping column and counted, though all three get a type.
    bool grouping = true;
    for (int i = 0; i < n; ++i) {
        const QuickProperties* node = nodes[static_cast<std::size_t>(i)];
        target->SetCellValue(0, i, node->GetString("label", "").c_str());
        // The key set is shared by all columns; alignment and data type are overwritten on every
        // turn, so no column inherits them from the one before.
        keys.SetString(Keys::PROP_halign, HoriAlign(node) == 2 ? "right" : "left");
        const int type = node->GetInt("dataType", 0);
        keys.SetString(Keys::PROP_dataType, DataTypeName(type));
        columnTypes.push_back(type);
        ApplyKeys(target, CRect(i, 1, i, 1), keys);
        std::string text = node->GetString("expression", "");
        grouping = grouping && IsDimension(node);
        if (grouping) {
            ReportEngine::SetCellFill(&target->GetCell(1, i), 2);
            ++dimensionColumns;
        }
        const std::string name = node->GetString("dictname", "");
        // Shows the name of the item in place of its code.
        if (!name.empty())
            text = Format("__dict%s.getItemName(%s)", name.c_str(), text.c_str());
        target->SetCellValue(1, i, text.c_str());
    }
    target->ClearCommandQueue();
}

// Lays the dimension levels out as a staircase with the measures to their right. With totals and e
// = 3 there are four data rows: the grand total in row 1, subtotals in rows 2 and 3, and the
// detail in row 4. Without totals, or with a single level, one data row holds everything.
void CQuickDesignDoc::MakeGroupedTemplate(CTable* target, int& dimensionColumns, std::vector<int>& columnTypes)
{
    const std::vector<QuickProperties*>& nodes = m_pDesignTable->GetSecondRowItems();
    const int n = static_cast<int>(nodes.size());
    const DimensionColumns dims = ExpandDimensionColumns(nodes);
    const int e = dims.count;
    const int m = dims.firstMeasure;
    const bool totals = m_nTotals != 0;
    const int rows = totals && e > 1 ? e + 1 : 1;
    // Each dimension node is replaced by its level columns: e = 3, n = 3 and m = 1 make 5 columns.
    target->OnNewTable(rows, e + n - m, 1, 0);
    target->CreateRefTable();
    dimensionColumns = e;

    Properties plain;
    plain.SetString(Keys::PROP_length, "10");
    plain.SetString(Keys::PROP_dataType, "text");
    Properties shown(plain);
    shown.SetString(Keys::PROP_valign, "center");
    shown.SetString(Keys::PROP_floatCount, "0");

    int row = 1;
    // The grand total spans all dimension columns and pushes the first level down to row 2.
    if (totals && e >= 2) {
        (void)CTableUtil::MergeCells(target, CRect(0, 1, e - 1, 1));
        target->SetCellValue(1, 0, Literal("总计").c_str());
        ApplyKeys(target, CRect(0, 1, 0, 1), plain);
        row = 2;
    }
    // Every level starts one row lower than the one before when totals are on. For e = 3, level 0
    // covers rows 2 to 4 of its column with a subtotal caption to its right in row 2, level 1
    // covers rows 3 and 4 with one in row 3, and the last level has row 4 alone.
    for (int j = 0; j < e; ++j) {
        const QuickProperties* node = dims.nodes[static_cast<std::size_t>(j)];
        if (totals) {
            if (row < rows)
                (void)CTableUtil::MergeCells(target, CRect(j, row, j, rows));
            if (j < e - 1) {
                (void)CTableUtil::MergeCells(target, CRect(j + 1, row, e - 1, row));
                target->SetCellValue(row, j + 1, Literal("合计").c_str());
                ApplyKeys(target, CRect(j + 1, row, j + 1, row), plain);
            }
        }
        const std::string name = node->GetString("dictname", "");
        const std::string expression = node->GetString("expression", "");
        // A level column cuts the code to its length before looking up the name: with length 2 the
        // expression T.HY becomes T.HY.substr(0, 2) inside the lookup.
        const std::string text =
            name.empty() ? expression
                         : Format("__dict%s.getItemName(%s.substr(0, %d))", name.c_str(), expression.c_str(),
                                  dims.codeLengths[static_cast<std::size_t>(j)]);
        shown.SetString(Keys::PROP_halign, HoriAlign(node) == 2 ? "right" : "left");
        ApplyKeys(target, CRect(j, row, j, row), shown);
        target->SetCellValue(row, j, text.c_str());
        ReportEngine::SetCellFill(&target->GetCell(row, j), 2);
        target->SetCellValue(0, j, node->GetString("label", "").c_str());
        // Level columns are reported as text whatever the node's data type. The shared keys still
        // say text too, so this loop has to run before the measure loop, which changes them.
        columnTypes.push_back(0);
        if (totals)
            ++row;
    }
    // Takes the first measure and every node after it, and puts their expressions into the lowest
    // row, the detail.
    for (int k = m; k < n; ++k) {
        const QuickProperties* node = nodes[static_cast<std::size_t>(k)];
        const int c = e + (k - m);
        target->SetCellValue(0, c, node->GetString("label", "").c_str());
        const int type = node->GetInt("dataType", 0);
        shown.SetString(Keys::PROP_halign, HoriAlign(node) == 2 ? "right" : "left");
        shown.SetString(Keys::PROP_dataType, DataTypeName(type));
        columnTypes.push_back(type);
        ApplyKeys(target, CRect(c, rows, c, rows), shown);
        const std::string name = node->GetString("dictname", "");
        const std::string expression = node->GetString("expression", "");
        const std::string text =
            name.empty() ? expression : Format("__dict%s.getItemName(%s)", name.c_str(), expression.c_str());
        target->SetCellValue(rows, c, text.c_str());
        // Numeric columns repeat their expression in the total and subtotal rows above. Text and
        // date columns leave those cells empty.
        if (type == 1 && rows > 1) {
            for (int r = 1; r < rows; ++r)
                target->SetCellValue(r, c, text.c_str());
            ApplyKeys(target, CRect(c, 1, c, rows - 1), shown);
        }
    }
    target->ClearCommandQueue();
}

// Resets the results, writes the layout that fits the first output node, and returns the condition
// made of the output selections, the float row tests and the filter selections, in that order. The
// user's extra condition is not part of it.
std::string CQuickDesignDoc::BuildTemplate(CTable* target, int& dimensionColumns, std::vector<int>& columnTypes)
{
    const std::vector<QuickProperties*>& output = m_pDesignTable->GetSecondRowItems();
    dimensionColumns = 0;
    columnTypes.clear();
    if (!output.empty() && IsDimension(output.front()) && !output.front()->GetString("dictname", "").empty())
        MakeGroupedTemplate(target, dimensionColumns, columnTypes);
    else
        MakeListTemplate(target, dimensionColumns, columnTypes);

    std::string condition = MakeNodeCondition(output);
    // Classification summary rows of the float regions used stay out.
    std::map<std::string, int, GbkKeyLess> floatRows;
    // Keeps one row number per float table; a later node of the same table replaces the earlier
    // number. Nodes without a table or with a negative row add no test.
    for (const QuickProperties* node : output) {
        const std::string table = node->GetString("tableid", "");
        if (!node->GetBool("isfloat", false) || table.empty())
            continue;
        const int row = node->GetInt("floatrow", -1);
        if (row >= 0)
            floatRows[table] = row;
    }
    std::string summaries;
    // Table T1 with float row 3 adds !T1.getFloatRow(3).islkx, followed by a joint that is trimmed
    // after the loop.
    for (const auto& [table, row] : floatRows)
        summaries += Format("!%s.getFloatRow(%d).islkx && ", table.c_str(), row);
    summaries = TrimJoints(summaries, false);
    if (!summaries.empty())
        condition += (condition.empty() ? "" : " && ") + summaries;
    // The joint is appended unconditionally, so an empty part leaves it dangling at the start or
    // the end. The final trim removes it on both sides, and a design without any restriction
    // returns an empty string.
    condition += " && " + MakeNodeCondition(m_pDesignTable->GetFirstRowItems());
    return TrimJoints(condition, true);
}

}  // namespace Quarne
