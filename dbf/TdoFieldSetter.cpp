/*
 * Converts typed values to and from the bytes of a fixed-width record, choosing the conversion by
 * the type letter in the field's descriptor. Init must come first, because it stores the buffer
 * and descriptors and derives from them the name map and the blank record. Calls by index pass
 * through FieldAt, which refuses a bad index or a missing buffer; calls by name look up the index,
 * hand over to those and drop the result. Memo fields go to two virtual hooks that a derived table
 * overrides.
 */
#include "dbf/TdoFieldSetter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbf/FieldCodec.h"
#include "platform/text/Text.h"

DBF_NAMESPACE_BEGIN

namespace {

// 'N' and 'F' fields hold a number as its decimal text, right-aligned.
bool IsDecimalField(const DBASE_FIELD& field) { return field.type == 'N' || field.type == 'F'; }

// The text "%W.Df" gives the value in a decimal field; false when it does
// not fit the width (a cut text would be another number) or the value is no
// finite number.
bool FormatDecimalField(const DBASE_FIELD& field, double value, std::string& text)
{
    // Without this test an infinity would be printed as a short word that fits the width and is
    // stored as if it were a number.
    if (!std::isfinite(value))
        return false;
    char buffer[400];
    const int decimals = field.decimals;
    // The count returned is that of the full text, even when the buffer cuts it, so the checks
    // below see the true width after rounding. With length 6 and 2 decimals, 3.14159 gives "
    // 3.14" and passes, while 999.996 rounds to "1000.00", 7 characters, and is refused.
    const int n = std::snprintf(buffer, sizeof buffer, "%*.*f", int(field.length), decimals, value);
    if (n <= 0 || std::size_t(n) >= sizeof buffer || std::size_t(n) > field.length)
        return false;
    text.assign(buffer, std::size_t(n));
    return true;
}

}  // namespace

CTdoFieldSetter::~CTdoFieldSetter() = default;

void CTdoFieldSetter::Init(unsigned char* record, const DBASE_FIELD* fields, long count)
{
    m_pRecord = record;
    m_pFields = fields;
    // Null descriptors count as no fields, so FieldAt refuses every index and m_pFields is never
    // read.
    m_nFieldCount = fields ? count : 0;
    CreateFieldMap();
    MakeBlank();
}

// The bytes ClearData leaves, made once for the descriptors: a cleared
// record (every new one) is then a single copy, not a fill and a number
// write per field. Descriptors with a number field past the last field's
// end get none and are cleared field by field.
void CTdoFieldSetter::MakeBlank()
{
    // Emptied before the early returns, since ClearData takes an empty blank as the sign to clear
    // field by field; one left from an earlier Init would be copied in the wrong layout.
    m_blank.clear();
    if (m_nFieldCount <= 0)
        return;
    const DBASE_FIELD& last = m_pFields[m_nFieldCount - 1];
    // The last descriptor is taken to end the record. With a last field at displacement 11 and
    // length 8 the blank is 19 bytes, byte 0 included; where fields start at 1 that byte is the
    // deletion flag, and a blank there marks a live record.
    const std::size_t end = std::size_t(last.displacement) + last.length;
    if (end == 0)
        return;
    // ClearInto would write such a field beyond the end of m_blank.
    for (long i = 0; i < m_nFieldCount; ++i)
        if (m_pFields[i].type == 'B' && std::size_t(m_pFields[i].displacement) + m_pFields[i].length > end)
            return;
    m_blank.assign(end, ' ');
    ClearInto(m_blank.data());
}

void CTdoFieldSetter::ClearInto(unsigned char* record) const
{
    const DBASE_FIELD& last = m_pFields[m_nFieldCount - 1];
    // The fill covers the 'B' fields too, so it has to come before their zeros are written.
    std::memset(record, ' ', std::size_t(last.displacement) + last.length);
    for (long i = 0; i < m_nFieldCount; ++i)
        if (m_pFields[i].type == 'B')
            FieldCodec::WriteDouble(record + m_pFields[i].displacement, m_pFields[i].length, 0.0);
}

void CTdoFieldSetter::CreateFieldMap()
{
    m_fieldMap.clear();
    m_fieldMap.reserve(static_cast<std::size_t>(m_nFieldCount));
    // When two fields share a name the later one takes the entry, and the earlier can be reached
    // only by index.
    for (long i = 0; i < m_nFieldCount; ++i)
        m_fieldMap[std::string(m_pFields[i].Name())] = static_cast<int>(i);
}

int CTdoFieldSetter::GetFieldIndex(const char* name) const
{
    if (!name)
        return -1;
    // The name is brought to GBK first because GbkUpper works on GBK bytes and the map's keys are
    // the descriptors' own bytes. A stored name with lower-case letters is therefore not found.
    auto it = m_fieldMap.find(Text::GbkUpper(Text::Utf8ToGbk(name)));
    return it == m_fieldMap.end() ? -1 : it->second;
}

// --- by index ------------------------------------------------------------

bool CTdoFieldSetter::GetFieldValue(int index, std::string& value)
{
    const DBASE_FIELD* field = FieldAt(index);
    if (!field)
        return false;
    const unsigned char* p = m_pRecord + field->displacement;
    switch (field->type) {
    case 'C':
        // Into the string as it is, without a text made and moved for every
        // read (the keys and names of a walk over many records).
        FieldCodec::ReadText(value, p, field->length, true);
        return true;
    case 'D':
        value = Text::GbkToUtf8(FieldCodec::Bytes(p, field->length));
        return true;
    case 'M':
        value = GetMemoFieldValue(index);
        return true;
    default:
        return false;
    }
}

bool CTdoFieldSetter::GetFieldValue(int index, double& value) const
{
    const DBASE_FIELD* field = FieldAt(index);
    if (!field)
        return false;
    if (field->type == 'B') {
        value = FieldCodec::ReadDouble(m_pRecord + field->displacement, field->length);
        return true;
    }
    if (IsDecimalField(*field)) {
        value = FieldCodec::ParseNumber(m_pRecord + field->displacement, field->length);
        return true;
    }
    return false;
}

bool CTdoFieldSetter::GetFieldValue(int index, int& value) const
{
    const DBASE_FIELD* field = FieldAt(index);
    if (!field)
        return false;
    const unsigned char* p = m_pRecord + field->displacement;
    if (field->type == 'B' || IsDecimalField(*field)) {
        // Truncation comes before the range test, so 2147483647.9 becomes 2147483647 and is
        // accepted. The test is written negated because a NaN fails both comparisons and is then
        // refused as well.
        double d = std::trunc(field->type == 'B' ? FieldCodec::ReadDouble(p, field->length)
                                                 : FieldCodec::ParseNumber(p, field->length));
        // Out of the range of int (or not a number): refused rather than
        // undefined.
        if (!(d >= -2147483648.0 && d <= 2147483647.0))
            return false;
        value = static_cast<int>(d);
        return true;
    }
    if (field->type == 'L') {
        // Anything but a capital 'T' reads as 0, including the blank that ClearData leaves.
        value = field->length > 0 && p[0] == 'T' ? 1 : 0;
        return true;
    }
    return false;
}

bool CTdoFieldSetter::GetFieldValue(int index, Variant& value)
{
    const DBASE_FIELD* field = FieldAt(index);
    if (!field)
        return false;
    switch (field->type) {
    case 'B':
    case 'N':
    case 'F': {
        double d = 0;
        // The result can be ignored, as the index and type that the inner call tests have already
        // passed here.
        GetFieldValue(index, d);
        value = Variant(d);
        return true;
    }
    case 'C':
    case 'D':
    case 'M': {
        std::string text;
        GetFieldValue(index, text);
        value = Variant(std::move(text));
        return true;
    }
    case 'L': {
        int i = 0;
        GetFieldValue(index, i);
        value = Variant(i != 0);
        return true;
    }
    default:
        return false;
    }
}

bool CTdoFieldSetter::SetFieldValue(int index, double value)
{
    const DBASE_FIELD* field = FieldAt(index);
    if (!field)
        return false;
    if (field->type == 'B') {
        FieldCodec::WriteDouble(m_pRecord + field->displacement, field->length, value);
        return true;
    }
    // The text is formatted apart from the record, so a refusal leaves the old bytes alone. An
    // accepted text is exactly the field's length, padding included, so the copy below replaces
    // all of the old number.
    std::string text;
    if (!IsDecimalField(*field) || !FormatDecimalField(*field, value, text))
        return false;
    std::memcpy(m_pRecord + field->displacement, text.data(), text.size());
    return true;
}

bool CTdoFieldSetter::SetFieldValue(int index, int value)
{
    const DBASE_FIELD* field = FieldAt(index);
    if (!field)
        return false;
    unsigned char* p = m_pRecord + field->displacement;
    // A double holds every 32-bit int exactly. In a decimal field the decimals still take room:
    // with length 6 and 2 decimals, 42 is stored as " 42.00", but 12345 needs 8 characters and is
    // refused.
    if (field->type == 'B' || IsDecimalField(*field))
        return SetFieldValue(index, static_cast<double>(value));
    if (field->type == 'L') {
        // Only the first byte is written; a wider field keeps its other bytes.
        if (field->length > 0)
            p[0] = value != 0 ? 'T' : 'F';
        return true;
    }
    return false;
}

bool CTdoFieldSetter::WriteText(int index, const char* text, std::size_t length)
{
    const DBASE_FIELD* field = FieldAt(index);
    if (!field)
        return false;
    switch (field->type) {
    case 'C':
    case 'D':
        FieldCodec::WriteText(m_pRecord + field->displacement, field->length,
                              Text::Utf8ToGbk(std::string_view(text, length)));
        return true;
    case 'M':
        return SetMemoFieldValue(index, std::string(text, length));
    default:
        return false;
    }
}

bool CTdoFieldSetter::SetFieldValue(int index, const std::string& value)
{
    return WriteText(index, value.data(), value.size());
}

bool CTdoFieldSetter::SetFieldValue(int index, const char* value)
{
    // A null text counts as an empty one, so a 'C' or 'D' field is blanked instead of the call
    // being refused.
    return WriteText(index, value ? value : "", value ? std::strlen(value) : 0);
}

bool CTdoFieldSetter::SetFieldValue(int index, const Variant& value)
{
    // The variant's type picks the write, and the field's type may then refuse it: the string "12"
    // does not go into an 'N' field, nor a double into a 'C' field.
    switch (value.GetType()) {
    case Variant::Type::Double: return SetFieldValue(index, value.ToDouble());
    case Variant::Type::String: return SetFieldValue(index, value.GetString());
    case Variant::Type::Bool: return SetFieldValue(index, value.ToBool() ? 1 : 0);
    default: return false;
    }
}

// --- by name ---------------------------------------------------------------

void CTdoFieldSetter::GetFieldValue(const char* name, std::string& value)
{
    // The caller is not told of an unknown name or a refused type; value then keeps what it held,
    // so it should be set beforehand.
    if (int i = GetFieldIndex(name); i >= 0)
        GetFieldValue(i, value);
}

void CTdoFieldSetter::GetFieldValue(const char* name, double& value) const
{
    if (int i = GetFieldIndex(name); i >= 0)
        GetFieldValue(i, value);
}

void CTdoFieldSetter::GetFieldValue(const char* name, int& value) const
{
    if (int i = GetFieldIndex(name); i >= 0)
        GetFieldValue(i, value);
}

void CTdoFieldSetter::GetFieldValue(const char* name, Variant& value)
{
    if (int i = GetFieldIndex(name); i >= 0)
        GetFieldValue(i, value);
}

void CTdoFieldSetter::SetFieldValue(const char* name, double value)
{
    // A number too wide for its field is dropped silently here, and the old one stays in the
    // record. Callers that must know use the index form.
    if (int i = GetFieldIndex(name); i >= 0)
        SetFieldValue(i, value);
}

void CTdoFieldSetter::SetFieldValue(const char* name, int value)
{
    if (int i = GetFieldIndex(name); i >= 0)
        SetFieldValue(i, value);
}

void CTdoFieldSetter::SetFieldValue(const char* name, const Variant& value)
{
    if (int i = GetFieldIndex(name); i >= 0)
        SetFieldValue(i, value);
}

#ifdef DBF_CLIENT_LINE
void CTdoFieldSetter::SetFieldValue(const char* name, const char* value)
{
    if (int i = GetFieldIndex(name); i >= 0)
        SetFieldValue(i, value);
}
#endif

void CTdoFieldSetter::ClearData()
{
    // ClearInto reads the descriptor at m_nFieldCount - 1, which does not exist when there are no
    // fields.
    if (!m_pRecord || m_nFieldCount <= 0)
        return;
    if (m_blank.empty())
        ClearInto(m_pRecord);
    else
        std::memcpy(m_pRecord, m_blank.data(), m_blank.size());
}

// An 'M' field read through this base succeeds with an empty text, while a write to it reports
// failure.
std::string CTdoFieldSetter::GetMemoFieldValue(int) { return {}; }

bool CTdoFieldSetter::SetMemoFieldValue(int, const std::string&) { return false; }

DBF_NAMESPACE_END
