/*
 * Carries records of chosen units from a source DBF table into a target table, then fills mapped
 * target fields from expressions. ReflectCombine drives the walk: text and date expressions go
 * through CalcStringExpr, numeric ones through a CExprCalculator that points back to this object.
 * Parse splits an expression into at most two references, and Lookup turns a reference into a
 * table on the right record and a field index. Opened tables, the source among them, stay in
 * m_tables until the destructor, so their record position is shared by those who use them.
 */
#include "report/combine/DBFCombine.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/WaitCursor.h"
#include "report/combine/ExprCalculator.h"

struct CDBFCombine::Reference {
    std::string table;  // empty for a field of the current record
    std::string field;
};

// SUM and DIFFERENCE fill both references, SCALAR only the first, and NONE, for text that fits no
// pattern, neither.
struct CDBFCombine::Parsed {
    enum Form { NONE, SCALAR, SUM, DIFFERENCE } form = NONE;
    Reference first;
    Reference second;
};

// An open table and the key of the record last found in it, so that several
// references to one record look it up once.
struct CDBFCombine::OpenEntry {
    MnDatabase table;
    std::string foundKey;
    unsigned long foundRecord = 0;
    bool found = false;
};

namespace {

// Group 1 is the table or a lone field, group 2 the part from "!" on, group 3 the field after it.
// "T1!F2" gives T1 and F2, while "F2" leaves group 2 unmatched.
const boost::regex& CombineScalarPattern()
{
    static const boost::regex pattern("([a-zA-Z][a-zA-Z0-9_]*)(!([a-zA-Z][a-zA-Z0-9_]*))?", boost::regex::perl);
    return pattern;
}

// regex_match has to cover the whole text, so there are exactly two operands and each starts with
// a letter: "A + T!B" fits, "A+B+C" and "A+1" do not.
const boost::regex& CombineSumPattern()
{
    static const boost::regex pattern(
        "([a-zA-Z][a-zA-Z0-9]*|[a-zA-Z][a-zA-Z0-9]*![a-zA-Z][a-zA-Z0-9]*)\\s*\\+\\s*"
        "([a-zA-Z][a-zA-Z0-9]*|[a-zA-Z][a-zA-Z0-9]*![a-zA-Z][a-zA-Z0-9]*)",
        boost::regex::perl);
    return pattern;
}

const boost::regex& CombineDifferencePattern()
{
    static const boost::regex pattern(
        "([a-zA-Z][a-zA-Z0-9]*|[a-zA-Z][a-zA-Z0-9]*![a-zA-Z][a-zA-Z0-9]*)\\s*\\-\\s*"
        "([a-zA-Z][a-zA-Z0-9]*|[a-zA-Z][a-zA-Z0-9]*![a-zA-Z][a-zA-Z0-9]*)",
        boost::regex::perl);
    return pattern;
}

// Changes a to z only, whatever the locale, so the keys of m_tables do not depend on it.
std::string CombineUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "T!F" or "F" as matched by the sum and difference forms.
CDBFCombine::Reference CombineSplit(const std::string& text)
{
    // Without a "!" the table stays empty, which Lookup takes as the current record.
    const std::size_t bang = text.find('!');
    if (bang == std::string::npos)
        return {std::string(), text};
    return {text.substr(0, bang), text.substr(bang + 1)};
}

// A table name from another task's field map or the caller: it must name a
// table inside the folder, never a path.
bool CombineIsTableName(const std::string& name)
{
    return !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string CombineParentFolder(std::string folder)
{
    // Trailing separators go first, or the cut would remove nothing else: "/data/t1/" becomes
    // "/data/t1" and then "/data". A name without a separator has no parent and gives an empty
    // string.
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const std::size_t cut = folder.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : folder.substr(0, cut);
}

// The float number renumbered as (offset + number) x 10000 in nine digits;
// false when the number is no unsigned integer or the result needs more
// digits.
bool CombineRenumber(const std::string& number, long offset, std::string& out)
{
    // The limit of nine digits also keeps stoll from overflowing.
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long long n = std::stoll(number);
    // 99999 is the largest sum that fits, as 99999 x 10000 = 999990000 has nine digits. Comparing
    // against the difference avoids adding before the range is known.
    if (offset > 99999 || n > 99999 - offset)
        return false;
    // Number "12" with offset 3 gives 15 x 10000 = 150000, padded to "000150000".
    out = std::to_string((offset + n) * 10000);
    out.insert(0, 9 - out.size(), '0');
    return true;
}

struct CombineTarget {
    int field;
    // Points into the caller's expression map, which must stay unchanged while the walk runs.
    const std::string* expression;
    std::unique_ptr<CExprCalculator> calc;  // null for a text or date field
};

}  // namespace

CDBFCombine::CDBFCombine() = default;

CDBFCombine::~CDBFCombine()
{
    for (auto& [name, entry] : m_tables)
        (void)entry->table.Close();
}

// Returns a table owned by m_tables, or null for a bad name or a table found in neither folder.
// Entries are held by pointer, so a returned table stays in place when more are added.
MnDatabase* CDBFCombine::OpenTable(const std::string& name)
{
    if (!CombineIsTableName(name))
        return nullptr;
    const std::string upper = CombineUpper(name);
    if (auto it = m_tables.find(upper); it != m_tables.end())
        return &it->second->table;

    auto entry = std::make_unique<OpenEntry>();
    auto tryOpen = [&](const std::string& folder) {
        if (folder.empty())
            return false;
        // An exception from Open counts as not opened, so the parent folder still gets its turn.
        try {
            if (entry->table.Open(folder.c_str(), name.c_str()))
                return true;
            // On a file system that tells case apart, "t1" may be stored as "T1", so the
            // upper-case name is tried second.
            return upper != name && entry->table.Open(folder.c_str(), upper.c_str());
        } catch (const std::exception&) {
            return false;
        }
    };
    // The folder itself wins over its parent when both hold the table.
    if (!tryOpen(m_strFolder) && !tryOpen(CombineParentFolder(m_strFolder)))
        return nullptr;
    MnDatabase* table = &entry->table;
    // Only opened tables are kept; a name that failed is tried again at the next call.
    m_tables.emplace(upper, std::move(entry));
    return table;
}

// The result lives in the cache and is valid until a later call clears it. Text that fits no form
// is cached too, as NONE, and is not matched again.
const CDBFCombine::Parsed& CDBFCombine::Parse(const std::string& expression)
{
    if (auto it = m_parsed.find(expression); it != m_parsed.end())
        return *it->second;
    // Names come from stored expressions: a run sees few distinct ones, but
    // the cache stays bounded whatever the input.
    if (m_parsed.size() >= 4096)
        m_parsed.clear();
    auto parsed = std::make_unique<Parsed>();
    boost::smatch m;
    if (boost::regex_match(expression, m, CombineSumPattern())) {
        parsed->form = Parsed::SUM;
        parsed->first = CombineSplit(m[1].str());
        parsed->second = CombineSplit(m[2].str());
    } else if (boost::regex_match(expression, m, CombineDifferencePattern())) {
        parsed->form = Parsed::DIFFERENCE;
        parsed->first = CombineSplit(m[1].str());
        parsed->second = CombineSplit(m[2].str());
    } else if (boost::regex_match(expression, m, CombineScalarPattern())) {
        parsed->form = Parsed::SCALAR;
        if (m[2].matched)
            parsed->first = {m[1].str(), m[3].str()};
        else
            parsed->first = {std::string(), m[1].str()};
    }
    return *m_parsed.emplace(expression, std::move(parsed)).first->second;
}

// A reference without a table reads the current record where it stands and ignores the key. With a
// table, that table is moved to the record of the key. When the result is false, table and field
// are not to be used.
bool CDBFCombine::Lookup(const Reference& reference, const char* key, MnDatabase* current, MnDatabase*& table,
                         int& field)
{
    if (reference.table.empty()) {
        table = current;
    } else {
        MnDatabase* opened = OpenTable(reference.table);
        if (!opened)
            return false;
        // OpenTable has just found or added this entry under the same upper-case name, so the find
        // cannot miss.
        OpenEntry& entry = *m_tables.find(CombineUpper(reference.table))->second;
        const std::string k = key ? key : "";
        // An earlier hit counts only while the table still stands on that record, because another
        // user of the same table, such as the walk over the source, may have moved it. A miss is
        // searched for again each time.
        if (!(entry.found && entry.foundKey == k && opened->GetCurRecordNum() == entry.foundRecord)) {
            entry.found = opened->Find(k.c_str());
            entry.foundKey = k;
            entry.foundRecord = opened->GetCurRecordNum();
            if (!entry.found)
                return false;
        }
        table = opened;
    }
    // Reached with null when the reference means the current record and the caller gave none.
    if (!table)
        return false;
    field = table->GetFieldOrderFromName(reference.field);
    return field >= 0;
}

// Returns 0 for a sum or difference, a missing record or a missing field, so a caller cannot tell
// these from a stored 0.
double CDBFCombine::GetNumericScalarValue(const char* reference, const char* key, MnDatabase* current)
{
    const Parsed& parsed = Parse(reference ? reference : "");
    if (parsed.form != Parsed::SCALAR)
        return 0;
    MnDatabase* table = nullptr;
    int field = -1;
    double value = 0;
    if (!Lookup(parsed.first, key, current, table, field) || !table->GetFieldValue(field, value))
        return 0;
    return value;
}

// Takes a single reference only: "T!F" gives the field's text, while "A+B" gives an empty string.
std::string CDBFCombine::CalcStringExpr(const char* reference, const char* key, MnDatabase* current)
{
    const Parsed& parsed = Parse(reference ? reference : "");
    if (parsed.form != Parsed::SCALAR)
        return {};
    MnDatabase* table = nullptr;
    int field = -1;
    std::string value;
    if (!Lookup(parsed.first, key, current, table, field) || !table->GetFieldValue(field, value))
        return {};
    return value;
}

double CDBFCombine::CalcNumericExpr(const char* expression, const char* key, MnDatabase* current)
{
    // Copied: a look-up may clear the cache the parse lives in.
    const Parsed parsed = Parse(expression ? expression : "");
    // An operand that cannot be read counts as 0: for "A+T!B" with A = 5 and no matching record in
    // T, the result is 5.
    auto value = [&](const Reference& reference) {
        MnDatabase* table = nullptr;
        int field = -1;
        double v = 0;
        if (!Lookup(reference, key, current, table, field) || !table->GetFieldValue(field, v))
            return 0.0;
        return v;
    };
    switch (parsed.form) {
    case Parsed::SUM:
        return value(parsed.first) + value(parsed.second);
    case Parsed::DIFFERENCE:
        return value(parsed.first) - value(parsed.second);
    case Parsed::SCALAR:
        return value(parsed.first);
    case Parsed::NONE:
        break;
    }
    return 0;
}

// Returns 1 if no update failed, and 0 if one did, the source could not be opened or an exception
// came up. Records skipped on purpose do not count as failures.
int CDBFCombine::ReflectCombine(MnDatabase& target, const char* sourceTable, int overwrite,
                                std::map<std::string, std::string>& fieldExpressions, std::set<std::string> units,
                                int copyCount, const char* folder, bool withFloat, long floatOffset)
{
    CWaitCursor wait;
    // Must be set before the first OpenTable, which searches this folder and its parent.
    m_strFolder = folder ? folder : "";
    try {
        MnDatabase* source = OpenTable(sourceTable ? sourceTable : "");
        if (!source)
            return 0;
        // Only the fields both tables have are copied by position.
        const int copied = std::min({copyCount, source->GetFieldCount(), target.GetFieldCount()});
        // The mapped target fields, in the map's order; fields the target
        // lacks and types without a value are left alone. A numeric field
        // keeps one calculator for the whole walk.
        std::vector<CombineTarget> fills;
        for (const auto& [name, expression] : fieldExpressions) {
            const int field = target.GetFieldOrderFromName(name);
            DBASE_FIELD info = MakeEmptyField();
            if (field < 0 || !target.GetFieldInfo(field, info))
                continue;
            // B fields are handled as numbers, C and D fields as text.
            if (info.type == 'B') {
                auto calc = std::make_unique<CExprCalculator>(expression);
                // The calculator gets plain pointers to the source and to this object. It lives in
                // fills and so ends with this call, before either of them.
                calc->sourceFile = source;
                calc->folder = m_strFolder;
                calc->combine = this;
                fills.push_back({field, &expression, std::move(calc)});
            } else if (info.type == 'C' || info.type == 'D') {
                fills.push_back({field, &expression, nullptr});
            }
        }
        bool allWritten = true;
        // The step stands in the loop head, so each continue below still moves on to the next
        // record.
        for (bool more = source->MoveFirst(); more && !source->IsEOF(); more = source->MoveNext()) {
            std::string unit;
            // Positions are fixed: field 0 holds the date, 1 the unit and 2 the float number. An
            // empty set of units lets no record through.
            source->GetFieldValue(1, unit);
            if (units.find(unit) == units.end())
                continue;
            std::string floatKey;
            std::string key = unit;
            if (withFloat) {
                source->GetFieldValue(2, floatKey);
                // The same string is input and output; this works because CombineRenumber writes
                // the result only after it has read the number. A number that cannot be renumbered
                // skips the record.
                if (floatOffset > 0 && !CombineRenumber(floatKey, floatOffset, floatKey))
                    continue;
                // Unit "001" with number "12" and offset 3 gives the key "001000150000".
                key += floatKey;
            }
            // A record already in the target is changed only if overwrite is set; otherwise it
            // stays as it is. A missing one is added and given the key.
            if (target.Find(key.c_str())) {
                if (!overwrite)
                    continue;
                target.Edit();
            } else {
                std::string date;
                source->GetFieldValue(0, date);
                (void)target.AddRecord(date, unit);
                target.SetKeyFields(key);
            }

            for (int i = 0; i < copied; ++i) {
                DBASE_FIELD info = MakeEmptyField();
                if (!source->GetFieldInfo(i, info))
                    continue;
                if (info.type == 'B') {
                    double v = 0;
                    source->GetFieldValue(i, v);
                    target.SetFieldValue(i, v);
                } else if (info.type == 'C' || info.type == 'D') {
                    std::string text;
                    // The renumbered value goes into the record as well, so that the field agrees
                    // with the key it was searched under.
                    if (i == 2 && floatOffset > 0)
                        text = floatKey;
                    else
                        source->GetFieldValue(i, text);
                    target.SetFieldValue(i, text);
                    // The write takes the date and the unit from the record's own.
                    if (i == 0)
                        target.Date() = text;
                    else if (i == 1)
                        target.Unit() = text;
                }
            }

            // Runs after the copy, so an expression replaces a value copied into the same field.
            for (CombineTarget& t : fills) {
                if (t.calc) {
                    t.calc->key = key;
                    t.calc->Evaluate();
                    // A failed calculation leaves the number as copied or as it was before,
                    // whereas a text expression that finds nothing writes an empty text.
                    if (!t.calc->failed)
                        target.SetFieldValue(t.field, t.calc->value);
                } else {
                    target.SetFieldValue(t.field, CalcStringExpr(t.expression->c_str(), key.c_str(), source));
                }
            }
            // A record that cannot be written is dropped and the walk goes on; only the return
            // value tells of it.
            if (!target.Update()) {
                target.CancelUpdate();
                allWritten = false;
            }
        }
        return allWritten ? 1 : 0;
    } catch (...) {
        // A damaged table raises from the DBF library; what was written stays.
        return 0;
    }
}
