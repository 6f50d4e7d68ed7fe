/*
 * Reads the same tables from a sender's and a receiver's database and lists, as lines of text,
 * what differs between them. CompareDatabases drives the work: for the cover and then for the
 * tables of the given periods, ReadRecords turns both sides into maps of records, and
 * CompareRecords matches these by key and field. Both reads get the same units and rules, because
 * the keys depend on them and would not match otherwise. Attachments are compared as files, byte
 * by byte, when the rules ask for it. Differences are appended to one list, and an empty list
 * means none was found.
 */
#include "client/frame/tests/TripCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "dbf/Database.h"

namespace RoundTrip {
namespace {

// `format` must take exactly one double. 64 characters hold the longest "%.17g" text.
std::string Printed(const char* format, double number)
{
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// Strips blanks only, not tabs or zero bytes. All-blank text gives an empty string, since no first
// position is found.
std::string Trimmed(const std::string& bytes)
{
    const std::size_t first = bytes.find_first_not_of(' ');
    const std::size_t last = bytes.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : bytes.substr(first, last - first + 1);
}

// The decimal text of an 'N' or 'F' field as dBASE writes it: blanks, then
// an optional minus, digits and at most one point. Blank reads as 0.
bool IsDecimalText(const std::string& bytes)
{
    const std::string text = Trimmed(bytes);
    // "  -12.50" is trimmed and scanned from position 1, past the minus, and passes; "1.2.3" fails
    // at its second point, and "-" or "." fail at the end for want of a digit.
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digit = false, point = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9')
            digit = true;
        else if (text[at] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit || text.empty();
}

// A 'D' field: blank, or YYYYMMDD of a day that exists.
bool IsDateText(const std::string& text)
{
    if (Trimmed(text).empty())
        return true;
    // The digit check must precede std::stoi, which throws on text that does not start with a
    // number.
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)),
              day = std::stoi(text.substr(6, 2));
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table gives February 29 days and a common year lowers it to 28: 20240229 passes,
    // 20230229 does not. The month is checked first, so the index stays within the table.
    return month >= 1 && month <= 12 && day >= 1 && day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

FieldValue ReadField(MnDatabase& dbf, int index, const DBASE_FIELD& field)
{
    FieldValue value;
    value.type = field.type;
    // The raw bytes are copied before the switch because the 'N', 'F' and 'L' cases judge them,
    // and Shown prints them for a field that does not read. They belong to the record the walk
    // stands on.
    if (const unsigned char* record = dbf.GetRecordBuffer())
        value.bytes.assign(reinterpret_cast<const char*>(record) + field.displacement, field.length);
    switch (field.type) {
    case 'B':
        value.readable = dbf.GetFieldValue(index, value.number);
        break;
    case 'N':
    case 'F':
        // The text is checked first, so malformed digits count as unreadable whatever number the
        // conversion would make of them.
        value.readable = IsDecimalText(value.bytes) && dbf.GetFieldValue(index, value.number);
        break;
    case 'D':
        value.readable = dbf.GetFieldValue(index, value.text) && IsDateText(value.text);
        // Blank dates become empty text, so one stored as eight blanks equals one read as nothing.
        if (Trimmed(value.text).empty())
            value.text.clear();
        break;
    case 'C':
    case 'M':
        value.readable = dbf.GetFieldValue(index, value.text);
        // A record's period is a date kept as a text.
        if (field.Name() == "P_DATE")
            value.readable = value.readable && IsDateText(value.text);
        break;
    case 'L': {
        const char c = value.bytes.empty() ? ' ' : value.bytes[0];
        value.readable = std::string(" ?TtYyFfNn").find(c) != std::string::npos;
        // The spellings fold to three values: T, t, Y and y give "T", blank and '?' give "", the
        // rest "F". A sent 'Y' thus equals an arrived 't'.
        value.text = c == 'T' || c == 't' || c == 'Y' || c == 'y' ? "T" : c == ' ' || c == '?' ? "" : "F";
        break;
    }
    default:
        break;
    }
    return value;
}

// The unit is what stands before the first bar of a record key: "0010|3#2" gives "0010", and a key
// without a bar is the unit itself.
std::string Unit(const std::string& key)
{
    const std::size_t bar = key.find('|');
    return bar == std::string::npos ? key : key.substr(0, bar);
}

bool SameValue(const FieldValue& a, const FieldValue& b)
{
    // An unreadable value equals nothing, not even the same unreadable bytes, so damage is
    // reported even when both sides carry it.
    if (!a.readable || !b.readable || a.type != b.type)
        return false;
    // Numbers must be exactly equal; there is no tolerance for rounding.
    return a.IsNumber() ? a.number == b.number : a.text == b.text;
}

std::string FileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps line ends untranslated. A file that does not open gives an empty string,
    // so CompareFiles checks that the file exists first.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string FieldValue::Shown() const
{
    if (!readable)
        return std::string("unreadable '") + (type ? type : '?') + "' field \"" + bytes + "\"";
    if (!IsNumber())
        return "\"" + text + "\"";
    // As short as it can be while still telling two numbers apart.
    const std::string shortForm = Printed("%.15g", number);
    // 0.1 prints as "0.1" and reads back equal. The sum 0.1 + 0.2 prints as "0.3", which reads
    // back as another number, so 17 digits are used. ReadRecords builds keys from this text, so
    // different numbers must not look alike.
    return std::strtod(shortForm.c_str(), nullptr) == number ? shortForm : Printed("%.17g", number);
}

bool IsBlankRecord(const Fields& fields)
{
    for (const auto& [name, value] : fields) {
        // These fields identify the record and may be filled even when it carries no data.
        if (name == "P_DATE" || name == "P_MAINCODE" || name == "P_FLOAT")
            continue;
        // An unreadable field makes the record not blank, so damage cannot pass for an empty
        // record.
        if (!value.readable || (value.IsNumber() ? value.number != 0 : !Trimmed(value.text).empty()))
            return false;
    }
    return true;
}

// Returns an empty string on success, otherwise a phrase that the caller puts after "the sender's
// table" or "the received table". On failure `records` may already hold part of the table.
std::string ReadRecords(const std::filesystem::path& folder, const std::string& table,
                        const std::set<std::string>& units, const TripRules& rules, Records& records)
{
    MnDatabase dbf;
    if (!dbf.Open(folder.string().c_str(), table.c_str()))
        return "does not open: " + dbf.GetLastError();
    std::vector<DBASE_FIELD> fields(static_cast<std::size_t>(dbf.GetFieldCount()));
    for (int i = 0; i < dbf.GetFieldCount(); ++i)
        if (!dbf.GetFieldInfo(i, fields[static_cast<std::size_t>(i)]))
            return "has no description of field " + std::to_string(i);
    const int floatField = dbf.GetFieldOrderFromName("P_FLOAT");
    for (bool more = dbf.MoveFirst(); more && !dbf.IsEOF(); more = dbf.MoveNext()) {
        std::string unit, row;
        (void)dbf.GetFieldValue(1, unit);
        // Field 1 holds the unit; an empty `units` lets every unit through.
        if (!units.empty() && !units.count(unit))
            continue;
        Fields record;
        std::string values;
        for (int i = 0; i < dbf.GetFieldCount(); ++i) {
            const DBASE_FIELD& field = fields[static_cast<std::size_t>(i)];
            // Renumbered rows carry different numbers on the two sides, so the number is neither
            // compared nor made part of the key.
            if (rules.floatRowsRenumbered && i == floatField)
                continue;
            FieldValue value = ReadField(dbf, i, field);
            // Must come before the move below, which empties `value`. Field 1 is left out because
            // the key already starts with the unit.
            if (i >= 2)
                values += value.Shown() + "|";
            record[std::string(field.Name())] = std::move(value);
        }
        if (floatField >= 0) {
            (void)dbf.GetFieldValue(floatField, row);
            // Rows of equal values are told apart by their count.
            const std::string base = unit + "|" + (rules.floatRowsRenumbered ? values : row);
            std::string key = base;
            // Three equal rows get the keys base, base#2 and base#3. If one of them is lost on the
            // way, base#3 is the record reported missing.
            for (int n = 2; records.count(key); ++n)
                key = base + "#" + std::to_string(n);
            records[key] = std::move(record);
        } else {
            records[unit] = std::move(record);
        }
    }
    // A walk that stops short of the end lost the records after it.
    std::string stopped;
    // Must be asked before Close, while the table still has a position.
    if (!dbf.IsEOF())
        stopped = "stops being read at record " + std::to_string(dbf.GetCurRecordNum());
    (void)dbf.Close();
    return stopped;
}

std::vector<std::string> TablesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads make a missing or unreadable folder end the loop without an
    // exception, giving an empty or shorter list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "T01_0.dbf" gives "T01"; a file named only "_0.dbf" is skipped because its table name
        // would be empty.
        if (name.size() > 6 && name.ends_with("_0.dbf"))
            names.push_back(name.substr(0, name.size() - 6));
    }
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

void CompareRecords(const std::string& table, const Records& sent, const Records& arrived, const TripRules& rules,
                    std::vector<std::string>& differences)
{
    for (const auto& [key, fields] : sent) {
        const auto got = arrived.find(key);
        const std::string where = table + " unit " + Unit(key) + " record " + key;
        if (got == arrived.end()) {
            differences.push_back(where + ": missing");
            // A missing record gives one line, not one for each of its fields.
            continue;
        }
        for (const auto& [name, value] : fields) {
            const auto field = got->second.find(name);
            if (field == got->second.end())
                differences.push_back(where + " field " + name + ": sent " + value.Shown() + ", arrived <no field>");
            else if (!SameValue(value, field->second))
                differences.push_back(where + " field " + name + ": sent " + value.Shown() + ", arrived " +
                                      field->second.Shown());
        }
        // The loop above goes by the sent fields and cannot see one that only the arrived record
        // has.
        for (const auto& [name, value] : got->second)
            if (!fields.count(name))
                differences.push_back(where + " field " + name + ": sent <no field>, arrived " + value.Shown());
    }
    // Records found only on the receiving side are reported, except blank ones when the rules
    // expect them in place of missing tables.
    for (const auto& [key, fields] : arrived)
        if (!sent.count(key) && !(rules.blankRecordsForMissingTables && IsBlankRecord(fields)))
            differences.push_back(table + " unit " + Unit(key) + " record " + key + ": not sent");
}

void CompareFiles(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& what,
                  std::vector<std::string>& differences, bool nothingElse)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(from, ec))
        return;
    for (std::filesystem::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        // Directories are passed over, so an empty one is no difference.
        if (!it->is_regular_file())
            continue;
        const std::filesystem::path relative = it->path().lexically_relative(from);
        const std::filesystem::path other = to / relative;
        if (!std::filesystem::is_regular_file(other))
            differences.push_back(what + " " + relative.string() + ": missing");
        else if (FileBytes(it->path()) != FileBytes(other))
            differences.push_back(what + " " + relative.string() + ": bytes differ");
    }
    // With `nothingElse` false the loop ends before its first step. A missing `to` also ends it,
    // and the walk above has by then reported the files as missing.
    for (std::filesystem::recursive_directory_iterator it(to, ec), end; nothingElse && !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file() && !std::filesystem::exists(from / it->path().lexically_relative(to)))
            differences.push_back(what + " " + it->path().lexically_relative(to).string() + ": not sent");
}

std::vector<std::string> CompareDatabases(const std::filesystem::path& sender, const std::filesystem::path& receiver,
                                          const std::string& cover, const std::vector<std::string>& periods,
                                          const std::set<std::string>& units, const TripRules& rules)
{
    std::vector<std::string> differences;
    const auto compare = [&](const std::filesystem::path& from, const std::filesystem::path& to,
                             const std::string& table, const std::string& shown) {
        Records sent, arrived;
        if (const std::string error = ReadRecords(from, table, units, rules, sent); !error.empty()) {
            // The table is given up after a failed read: comparing a partly filled map would
            // report the unread records as missing or not sent.
            differences.push_back(shown + ": the sender's table " + error);
            return;
        }
        if (const std::string error = ReadRecords(to, table, units, rules, arrived); !error.empty()) {
            differences.push_back(shown + ": the received table " + error);
            return;
        }
        CompareRecords(shown, sent, arrived, rules, differences);
    };
    compare(sender, receiver, cover, cover);
    for (const std::string& period : periods) {
        const std::vector<std::string> tables = TablesIn(sender / period);
        // Without this line a wrong or empty period folder would compare nothing and look like a
        // perfect match.
        if (tables.empty())
            differences.push_back("period " + period + ": the sender has no tables");
        for (const std::string& table : tables)
            compare(sender / period, receiver / period, table, period + "/" + table);
        // Attachment folders are named by unit, so they are compared only for units listed in
        // `units`.
        for (const std::string& unit : units)
            if (rules.attachments)
                CompareFiles(sender / period / "附件" / unit, receiver / period / "附件" / unit,
                             period + " attachment of " + unit, differences, true);
    }
    return differences;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

}  // namespace RoundTrip
