/*
 * Turns a script's read of a field name into a script value. The constructor maps lower-cased
 * field names to indexes once, while getProperty asks the source for its recordset at each read,
 * so the map and the date slots fit only as long as the result keeps the same columns. A read goes
 * from name to index, then to value and type, then to a conversion picked by the type. Dates are
 * taken apart before that choice, so a malformed one follows the same error path as a failing
 * fetch.
 */
#include "reportengine/ado/CPropADORow.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/MessageSink.h"
#include "reportengine/ado/CADOReportDatasource.h"
#include "reportengine/ado/IRecordset.h"
#include "reportengine/ado/RecordsetError.h"

namespace {

bool AdoIsFloating(int type)
{
    return type == AdoDataType::adSingle || type == AdoDataType::adDouble;
}

bool AdoIsInteger(int type)
{
    using namespace AdoDataType;
    switch (type) {
    case adSmallInt: case adInteger: case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt:
    case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
        return true;
    default:
        return false;
    }
}

bool AdoIsDate(int type)
{
    using namespace AdoDataType;
    return type == adDate || type == adDBDate || type == adDBTime || type == adDBTimeStamp;
}

// The value as a number: integers of the variant as they are, texts by
// strtod (a text that is no number reads 0, as the old conversion did).
double AdoNumber(const Variant& value)
{
    if (value.GetType() == Variant::Type::Int)
        return static_cast<double>(value.ToInt());
    if (value.GetType() == Variant::Type::Double)
        return value.ToDouble();
    const std::string text = value.ToString();
    // strtod stops at the first character it cannot use: "12abc" reads 12.
    return std::strtod(text.c_str(), nullptr);
}

// Year, month, day, hours, minutes and seconds of a date, a time or a
// moment written by the driver ("2004-02-29", "13:14:15",
// "2004-02-29 13:14:15.000"), or of an OLE date.
bool AdoMoment(const Variant& value, int type, int parts[6])
{
    parts[0] = 1899, parts[1] = 12, parts[2] = 30, parts[3] = parts[4] = parts[5] = 0;
    if (value.GetType() == Variant::Type::Date) {
        const double ole = value.GetDate();
        // NaN, infinities and far-off days are turned away before the casts to integers below,
        // which are undefined for values out of range.
        if (!std::isfinite(ole) || std::fabs(ole) > 3e6)
            return false;
        double days = std::floor(ole);
        long long seconds = std::llround((ole - days) * 86400.0);
        // Rounding can reach a full day: a fraction of 0.999999 is 86399.91 seconds, rounded to
        // 86400, and becomes 00:00:00 of the next day.
        if (seconds >= 86400) {
            seconds -= 86400;
            days += 1;
        }
        // Days since 1899-12-30 to a civil date.
        long long z = static_cast<long long>(days) - 25569 + 719468;  // 25569: 1970-01-01
        // Years are counted from 1 March here, so a leap day falls at the end of its year. OLE day
        // 38046 gives z 731945, era 5, doe 1460, yoe 3, doy 365 and mp 11, which is 29 February
        // 2004. The 146096 taken off a negative z makes the division round down instead of towards
        // zero.
        const long long era = (z >= 0 ? z : z - 146096) / 146097;
        const long long doe = z - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long long mp = (5 * doy + 2) / 153;
        const long long d = doy - (153 * mp + 2) / 5 + 1;
        const long long m = mp < 10 ? mp + 3 : mp - 9;
        parts[0] = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
        parts[1] = static_cast<int>(m);
        parts[2] = static_cast<int>(d);
        parts[3] = static_cast<int>(seconds / 3600);
        parts[4] = static_cast<int>(seconds / 60 % 60);
        parts[5] = static_cast<int>(seconds % 60);
        return true;
    }
    const std::string text = value.ToString();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (type == AdoDataType::adDBTime) {
        if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &mi, &s) != 3)
            return false;
        parts[0] = 1899, parts[1] = 12, parts[2] = 30;
    } else {
        const int read = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        // Either the date alone or all six parts: "2004-02-29 13:14" reads five and is refused. A
        // fraction such as ".000" is left unread.
        if (read != 3 && read != 6)
            return false;
        if (mo < 1 || mo > 12 || d < 1 || d > 31)
            return false;
        parts[0] = y, parts[1] = mo, parts[2] = d;
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return false;
    parts[3] = h, parts[4] = mi, parts[5] = s;
    return true;
}

std::string LowerAdoName(std::string name)
{
    // Only ASCII letters are folded, so the bytes of UTF-8 names stay as they are. CScriptADORow
    // registers its names with the same folding; if the two differed, lookups in m_fields would
    // miss.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

}  // namespace

CPropADORow::CPropADORow(CADOReportDatasource* source) : m_pSource(source)
{
    IRecordset* recordset = source ? source->GetResultSet() : nullptr;
    if (!recordset)
        return;
    const int count = recordset->GetFieldCount();
    for (int i = 0; i < count; ++i)
        m_fields[LowerAdoName(recordset->GetFieldName(i))] = i;
    // One date slot per field, since getProperty passes the field's index to SetDate as the slot.
    m_dates.Resize(static_cast<std::size_t>(count > 0 ? count : 0));
}

CPropADORow::~CPropADORow() = default;

int CPropADORow::getProperty(JSContext* cx, JSObject*, const ScriptId& id, ScriptSlot vp)
{
    auto found = m_fields.find(id.GetName());
    IRecordset* recordset = m_pSource ? m_pSource->GetResultSet() : nullptr;
    // Returning 1 with vp untouched means no value but no script error; 0 is kept for a SetString
    // or SetDate that failed.
    if (found == m_fields.end() || !recordset)
        return 1;
    const int index = found->second;
    Variant value;
    int type = 0;
    int moment[6] = {};
    try {
        value = recordset->GetFieldValue(index);
        type = recordset->GetFieldType(index);
        // Thrown only to reach the catch below, so that an unreadable date shows the same message
        // as a failed fetch.
        if (AdoIsDate(type) && !value.IsNull() && !value.IsEmpty() && !AdoMoment(value, type, moment))
            throw RecordsetError("not a date: " + value.ToString());
    } catch (const RecordsetError&) {
        MessageBox("获取字段值和字段类型出错", "", MB_OK);
        return 1;
    }
    const bool null = value.IsNull() || value.IsEmpty();
    if (AdoIsFloating(type)) {
        vp.SetNumber(null ? 0.0 : AdoNumber(value));
    } else if (AdoIsInteger(type)) {
        // 5000000000 is above INT_MAX and takes the SetNumber branch; -2 takes SetInt. The range
        // test comes before the cast, which would be undefined outside it.
        const double number = null ? 0.0 : AdoNumber(value);
        // A value outside 32 bits stays whole as a floating number.
        if (number >= INT_MIN && number <= INT_MAX && number == std::trunc(number))
            vp.SetInt(static_cast<int>(number));
        else
            vp.SetNumber(number);
    } else if (AdoIsDate(type)) {
        // The field's cached Date object is not touched by a null, so a later record can still
        // reuse it.
        if (null)
            return vp.SetString("") ? 1 : 0;
        return m_dates.SetDate(cx, static_cast<std::size_t>(index), moment[0], moment[1], moment[2], moment[3],
                                   moment[4], moment[5], vp)
                       ? 1
                       : 0;
    } else {
        if (!vp.SetString(null ? std::string() : value.ToString()))
            return 0;
    }
    return 1;
}
