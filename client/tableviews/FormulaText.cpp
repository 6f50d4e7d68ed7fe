/*
 * Turns a task's formula list into editable text and parses the edited text back into the list.
 * Building groups the formulas by table and kind in one pass, then appends them under marked
 * header lines; writing finds those same marks at line starts, cuts the text there and replaces
 * the affected kinds. Both directions share the mark constants, so a changed mark or kind label
 * must still be recognised by the cutting code. Positions are byte offsets into UTF-8 text, and
 * npos means that no further header was found. Nothing is kept between calls except two constant
 * static strings.
 */
#include "client/tableviews/FormulaText.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/text/Text.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/Table.h"

namespace Quarne {

// The header's extern declaration gives this constant external linkage. BuildFormulaText writes it
// and CutFormulaSections compares against it, so both sides follow one spelling.
const char* const kCrossFormulaSection = "表间公式";

namespace {

// "//" and 15 "=", "//" and 10 "-"; literals, since other files' statics
// build headers before this file's would be made.
constexpr std::string_view kTableMark = "//===============";
// The kind label follows this mark directly: the split functions compare the 12 bytes right after
// it.
constexpr std::string_view kKindMark = "//----------";
constexpr const char* kFormulaEnd = "\r\n";
constexpr const char* kScopeEnd = "\n\n";

constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
// Ends a chain in m_next and marks an empty bucket in m_head and m_tail, so it must never be a
// real formula index.
constexpr std::uint32_t kNoFormula = UINT32_MAX;

// The formulas a node shows, grouped by scope and kind: scope s is the s-th
// distinct table ID of the node (the cross-table formulas' is ""), and its
// calculation formulas (bucket 2s) stand before its audit ones (2s + 1), in
// list order within each. One pass over the list links each formula to the
// next of its bucket, however many tables the task has; the links take 4
// bytes a formula, as a list of four billion formulas would not fit in
// memory anyway.
class FormulaBuckets {
public:
    // The map's string views point into the caller's IDs and are needed only while the constructor
    // runs; afterwards m_slotOfScope alone leads from a scope to its buckets.
    FormulaBuckets(const CNewTaskScript& suite, const std::vector<const std::string*>& scopeIDs)
        : m_all(suite.GetAllFormula())
    {
        std::unordered_map<std::string_view, std::size_t> slotOfID;
        slotOfID.reserve(scopeIDs.size());
        m_slotOfScope.reserve(scopeIDs.size());
        for (const std::string* id : scopeIDs) {
            // The size is taken before the insertion, so a new ID gets the next free slot and a
            // repeated one keeps its first. The IDs "", "A", "A", "B" give the slots 0, 1, 1, 2.
            const std::size_t next = slotOfID.size();
            m_slotOfScope.push_back(slotOfID.try_emplace(*id, next).first->second);
        }
        const std::size_t buckets = 2 * slotOfID.size();
        m_head.assign(buckets, kNoFormula);
        m_tail.assign(buckets, kNoFormula);
        m_bytes.assign(buckets, 0);
        m_next.assign(m_all.size(), kNoFormula);

        // A table's formulas mostly stand together: the last ID is tried
        // before the map.
        const std::string* lastID = nullptr;
        std::size_t lastSlot = kNoSlot;
        for (std::uint32_t i = 0; i < m_all.size(); ++i) {
            const STFORMULA* formula = m_all[i];
            // Comparing with the previous formula's ID saves a hash lookup. A missing table is
            // remembered too, as kNoSlot, so a run of formulas outside the node costs one lookup.
            if (!lastID || *lastID != formula->tableID) {
                const auto found = slotOfID.find(formula->tableID);
                lastSlot = found == slotOfID.end() ? kNoSlot : found->second;
                lastID = &formula->tableID;
            }
            if (lastSlot == kNoSlot)
                continue;
            // The tail is read to link the formula before it is moved on. If formulas 0, 1 and 2
            // of slot 0 are calculation, audit and calculation, then m_head[0] is 0, m_next[0] is
            // 2 and m_head[1] is 1, which keeps the list order within each kind.
            const std::size_t bucket = 2 * lastSlot + (formula->kind == KIND_CALC ? 0 : 1);
            (m_tail[bucket] == kNoFormula ? m_head[bucket] : m_next[m_tail[bucket]]) = i;
            m_tail[bucket] = i;
            // Counts the same bytes that AppendLines writes, formula plus CR LF; the two must
            // change together or the reserved length drifts.
            m_bytes[bucket] += formula->formula.size() + std::strlen(kFormulaEnd);
        }
    }

    // The bucket of the scope's formulas of the kind.
    std::size_t Bucket(std::size_t scope, int kind) const
    {
        // Must use the same numbering as the constructor. An audit request for a scope in slot 1
        // gives 2 * 1 + 1 = 3.
        return 2 * m_slotOfScope[scope] + (kind == KIND_CALC ? 0 : 1);
    }
    // The bytes of the bucket's lines.
    std::size_t Bytes(std::size_t bucket) const { return m_bytes[bucket]; }

    // Follows the chain from the bucket's head; an empty bucket starts at kNoFormula and adds
    // nothing.
    void AppendLines(std::string& out, std::size_t bucket) const
    {
        for (std::uint32_t i = m_head[bucket]; i != kNoFormula; i = m_next[i])
            out.append(m_all[i]->formula).append(kFormulaEnd);
    }

private:
    // The vector is a copy but the formulas stay the suite's own, so they must outlive this object
    // and not be removed while it is used.
    const std::vector<STFORMULA*> m_all;
    std::vector<std::size_t> m_slotOfScope;
    std::vector<std::uint32_t> m_head;  // a bucket's first formula
    std::vector<std::uint32_t> m_tail;  // its last
    std::vector<std::uint32_t> m_next;  // the next formula of the same bucket
    std::vector<std::size_t> m_bytes;
};

void AppendTableHeader(std::string& out, const std::string& name)
{
    out.append(kTableMark).append(name).append(15, '=').append(kFormulaEnd);
}

const char* KindName(int kind)
{
    return kind == KIND_CALC ? "运算公式" : "审核公式";
}

void AppendKindHeader(std::string& out, int kind)
{
    out.append(kKindMark).append(KindName(kind)).append(10, '-').append(kFormulaEnd);
}

// Under filter 0 each kind stands under its header; a filtered scope shows
// the filter's lines alone. Every part ends with an empty line.
void AppendScopeText(std::string& out, const FormulaBuckets& buckets, std::size_t scope, int filter)
{
    if (filter == 0) {
        for (int kind : {KIND_CALC, KIND_AUDIT}) {
            AppendKindHeader(out, kind);
            buckets.AppendLines(out, buckets.Bucket(scope, kind));
            out += kScopeEnd;
        }
        return;
    }
    buckets.AppendLines(out, buckets.Bucket(scope, filter == KIND_CALC ? KIND_CALC : KIND_AUDIT));
    out += kScopeEnd;
}

// A position between CR and LF is not a line start, as the pair is one break. In "a\r\nb" position
// 2 is refused and position 3 accepted.
bool IsLineStart(const std::string& text, std::size_t pos)
{
    if (pos == 0)
        return true;
    const char before = text[pos - 1];
    return before == '\n' || (before == '\r' && (pos >= text.size() || text[pos] != '\n'));
}

// Where the line holding pos ends (its line break, or the end of the text).
std::size_t LineEnd(const std::string& text, std::size_t pos)
{
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string::npos ? text.size() : end;
}

// The start of the line after the one that ends at lineEnd.
std::size_t NextLine(const std::string& text, std::size_t lineEnd)
{
    if (lineEnd >= text.size())
        return text.size();
    // CR LF is skipped as a pair; stopping after the CR would leave the caller on the LF, which is
    // no line start.
    if (text[lineEnd] == '\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// The next line at or after from (a line start) that begins with the mark.
std::size_t FindMarkLine(const std::string& text, std::string_view mark, std::size_t from)
{
    std::size_t pos = from;
    // A mark in the middle of a line, such as one inside a formula's comment, is passed over and
    // the search resumes one byte further on. A start beyond the text gives npos.
    while (pos <= text.size()) {
        pos = text.find(mark, pos);
        if (pos == std::string::npos)
            return std::string::npos;
        if (IsLineStart(text, pos))
            return pos;
        ++pos;
    }
    return std::string::npos;
}

// Trims, strips the closing run of "=" and trims again, so blanks on either side of that run do
// not matter: a header holding "Sales ===============" after its mark gives "Sales".
std::string SectionName(const std::string& text, std::size_t header)
{
    const std::size_t begin = header + kTableMark.size();
    std::string name = text.substr(begin, LineEnd(text, begin) - begin);
    name = std::string(Text::Trim(name));
    while (!name.empty() && name.back() == '=')
        name.pop_back();
    return std::string(Text::Trim(name));
}

// Any filter other than the two kinds means both, so a save under filter 0 replaces calculation
// and audit formulas alike.
std::vector<ENKIND> FilterKinds(int filter)
{
    if (filter == KIND_CALC)
        return {KIND_CALC};
    if (filter == KIND_AUDIT)
        return {KIND_AUDIT};
    return {KIND_CALC, KIND_AUDIT};
}

// A filtered text was shown without kind headers, so the body goes in whole under the filter's
// kind. Under filter 0 the kind headers decide which lines belong to which kind.
void AddSectionBody(CNewTaskScript& suite, const std::string& tableID, int filter, const std::string& body)
{
    if (filter == KIND_CALC || filter == KIND_AUDIT) {
        suite.AddFormulaWithMulitiLine(tableID, filter, body);
        return;
    }
    std::string calc;
    std::string audit;
    SplitFormulaKindsForSave(body, calc, audit);
    suite.AddFormulaWithMulitiLine(tableID, KIND_CALC, calc);
    suite.AddFormulaWithMulitiLine(tableID, KIND_AUDIT, audit);
}

}  // namespace

std::string FormulaTableHeader(const std::string& name)
{
    std::string header;
    AppendTableHeader(header, name);
    return header;
}

std::string FormulaKindHeader(int kind)
{
    std::string header;
    AppendKindHeader(header, kind);
    return header;
}

// Collects the scopes first, so that one FormulaBuckets pass serves the whole node, then measures,
// reserves and appends. The table pointers must be valid, as they are used without a null check.
std::string BuildFormulaText(const CNewTaskScript& suite, const std::vector<CTable*>& tables, int node, int filter)
{
    if (node == FORMULA_NODE_COMMON)
        return suite.GetCommonFormular();
    // The scopes of the node in the order shown; the section names of node
    // -1 beside them.
    static const std::string crossID;
    // Both hold pointers to strings owned elsewhere, so the tables must not change during the
    // build. For node -1 names runs parallel to scopeIDs; for a single scope it stays empty, which
    // later suppresses the table headers.
    std::vector<const std::string*> scopeIDs;
    std::vector<const std::string*> names;
    if (node == FORMULA_NODE_CROSS) {
        scopeIDs.push_back(&crossID);
    } else if (node == FORMULA_NODE_ALL) {
        static const std::string crossName = kCrossFormulaSection;
        scopeIDs.reserve(tables.size() + 1);
        names.reserve(tables.size() + 1);
        scopeIDs.push_back(&crossID);
        names.push_back(&crossName);
        for (const CTable* table : tables) {
            scopeIDs.push_back(&table->GetTableID());
            names.push_back(&table->GetTableName());
        }
    } else if (node >= 0 && node < static_cast<int>(tables.size())) {
        scopeIDs.push_back(&tables[static_cast<std::size_t>(node)]->GetTableID());
    } else {
        return {};
    }
    const FormulaBuckets buckets(suite, scopeIDs);

    // Room for everything at once: a large task's text is appended many
    // thousand times.
    const std::size_t kindHeader = FormulaKindHeader(KIND_CALC).size() + std::strlen(kScopeEnd);
    // Exact for filter 0 and too large for a filtered text, since both kinds and their headers are
    // counted regardless. A kind header takes 12 + 12 + 10 + 2 = 36 bytes, 38 with the scope end;
    // a table header takes 17 + 15 + 2 = 34 plus the name.
    std::size_t length = 0;
    for (std::size_t scope = 0; scope < scopeIDs.size(); ++scope)
        length += buckets.Bytes(buckets.Bucket(scope, KIND_CALC)) + buckets.Bytes(buckets.Bucket(scope, KIND_AUDIT)) +
                  2 * kindHeader;
    const std::size_t tableHeader = FormulaTableHeader(std::string()).size();
    for (const std::string* name : names)
        length += tableHeader + name->size();
    std::string out;
    out.reserve(length);
    for (std::size_t scope = 0; scope < scopeIDs.size(); ++scope) {
        if (!names.empty())
            AppendTableHeader(out, *names[scope]);
        AppendScopeText(out, buckets, scope, filter);
    }
    return out;
}

// A CR before an LF is left for the LF to count, so "a\r\nb\rc\n" has three breaks. The look-ahead
// may go past end, so a range that stops between CR and LF does not count that pair.
int CountFormulaLineBreaks(const std::string& text, std::size_t begin, std::size_t end)
{
    end = std::min(end, text.size());
    int count = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '\n')
            ++count;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++count;
    }
    return count;
}

// Works in two steps: cut at the table headers, then match names to tables. Text before the first
// header belongs to no section.
std::vector<FormulaSection> CutFormulaSections(const std::string& text, const std::vector<CTable*>& tables)
{
    std::vector<FormulaSection> sections;
    std::size_t header = FindMarkLine(text, kTableMark, 0);
    int line = 1;
    std::size_t counted = 0;
    while (header != std::string::npos) {
        FormulaSection section;
        section.name = SectionName(text, header);
        section.header = header;
        section.body = NextLine(text, LineEnd(text, header));
        const std::size_t next = FindMarkLine(text, kTableMark, section.body);
        section.end = next == std::string::npos ? text.size() : next;
        line += CountFormulaLineBreaks(text, counted, section.body);
        counted = section.body;
        section.bodyLine = line;
        sections.push_back(std::move(section));
        header = next;
    }
    std::map<std::string, int> seen;
    for (FormulaSection& section : sections) {
        if (section.name == kCrossFormulaSection) {
            section.cross = true;
            section.matched = true;
            continue;
        }
        // The number of earlier sections with this name. For the second section of a name wanted
        // is 1: the first table of that name fails the test and lowers it to 0, and the second
        // matches. Tables of other names leave it alone, because the name is compared first.
        int wanted = seen[section.name]++;
        for (CTable* table : tables) {
            if (table->GetTableName() == section.name && wanted-- == 0) {
                section.table = table;
                section.matched = true;
                break;
            }
        }
    }
    return sections;
}

// Each part keeps its header's line as its first line, so line numbers within a part can be added
// to firstLine. The second part is taken to be the opposite kind; its own label is not read.
std::vector<FormulaKindPart> SplitFormulaKindsForCheck(const std::string& body)
{
    std::vector<FormulaKindPart> parts;
    const std::size_t first = FindMarkLine(body, kKindMark, 0);
    if (first == std::string::npos)
        return parts;
    const std::size_t firstEnd = LineEnd(body, first);
    const std::size_t second = FindMarkLine(body, kKindMark, NextLine(body, firstEnd));
    // The label's four characters take three bytes each in UTF-8, hence 12. A label that differs
    // counts as calculation.
    const bool audit = body.compare(first + kKindMark.size(), 12, "审核公式") == 0;
    FormulaKindPart part;
    part.kind = audit ? KIND_AUDIT : KIND_CALC;
    part.text = body.substr(firstEnd, (second == std::string::npos ? body.size() : second) - firstEnd);
    part.firstLine = 1 + CountFormulaLineBreaks(body, 0, first);
    parts.push_back(part);
    if (second != std::string::npos) {
        FormulaKindPart other;
        other.kind = audit ? KIND_CALC : KIND_AUDIT;
        other.text = body.substr(second);
        other.firstLine = 1 + CountFormulaLineBreaks(body, 0, second);
        parts.push_back(other);
    }
    return parts;
}

void SplitFormulaKindsForSave(const std::string& body, std::string& calc, std::string& audit)
{
    // Cleared before the search, so a body without a kind header leaves both outputs empty and not
    // with the caller's old text.
    calc.clear();
    audit.clear();
    const std::size_t first = FindMarkLine(body, kKindMark, 0);
    if (first == std::string::npos)
        return;
    const std::size_t firstBody = NextLine(body, LineEnd(body, first));
    const std::size_t second = FindMarkLine(body, kKindMark, firstBody);
    const bool firstIsAudit = body.compare(first + kKindMark.size(), 12, "审核公式") == 0;
    const std::string one(
        Text::Trim(body.substr(firstBody, (second == std::string::npos ? body.size() : second) - firstBody)));
    std::string two;
    if (second != std::string::npos)
        two = std::string(Text::Trim(body.substr(NextLine(body, LineEnd(body, second)))));
    (firstIsAudit ? audit : calc) = one;
    (firstIsAudit ? calc : audit) = two;
}

// Removes the filter's kinds from the node's scopes and then adds what the text holds. The filter
// must be the one the text was built with, since it decides both what is deleted and how the body
// is read.
bool WriteFormulaText(CNewTaskScript& suite, const std::vector<CTable*>& tables, int node, int filter,
                      const std::string& text, std::string* missing)
{
    if (node == FORMULA_NODE_COMMON) {
        suite.SetCommonFormular(text);
        return true;
    }
    const std::vector<ENKIND> kinds = FilterKinds(filter);
    if (node == FORMULA_NODE_ALL) {
        const std::vector<FormulaSection> sections = CutFormulaSections(text, tables);
        // Every section must find its place before anything is removed.
        for (const FormulaSection& section : sections) {
            if (!section.matched) {
                if (missing)
                    *missing = section.name;
                return false;
            }
        }
        // The removal covers the cross-table formulas and every table, not just those with a
        // section, so deleting a section from the text deletes its formulas of these kinds.
        for (ENKIND kind : kinds) {
            suite.DeleteTableFormula("", kind);
            for (const CTable* table : tables)
                suite.DeleteTableFormula(table->GetTableID(), kind);
        }
        for (const FormulaSection& section : sections)
            AddSectionBody(suite, section.cross ? std::string() : section.table->GetTableID(), filter,
                           text.substr(section.body, section.end - section.body));
        return true;
    }
    // Stays empty for a negative node, which addresses the cross-table formulas. SaveFormulas
    // turns away a view without a node before it gets here.
    std::string tableID;
    if (node >= 0) {
        if (node >= static_cast<int>(tables.size()))
            return true;
        tableID = tables[static_cast<std::size_t>(node)]->GetTableID();
    }
    for (ENKIND kind : kinds)
        suite.DeleteTableFormula(tableID, kind);
    AddSectionBody(suite, tableID, filter, text);
    return true;
}

std::string FormulaSectionAtLine(const std::string& text, int line)
{
    std::string name;
    std::size_t header = FindMarkLine(text, kTableMark, 0);
    int headerLine = 0;
    std::size_t counted = 0;
    while (header != std::string::npos) {
        headerLine += CountFormulaLineBreaks(text, counted, header);
        counted = header;
        if (headerLine > line)
            break;
        name = SectionName(text, header);
        header = FindMarkLine(text, kTableMark, NextLine(text, LineEnd(text, header)));
    }
    return name;
}

}  // namespace Quarne
