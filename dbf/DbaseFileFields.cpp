// Field values of the current record of DfDbaseFile, and the searches.

#include "dbf/DbaseFile.h"

#include <stdexcept>

#include "dbf/FieldCodec.h"
#include "dbf/FindCondition.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

// Reads and writes single fields of the current record directly in its cached bytes, and searches
// by moving the current record until one fits. A field number or name is first turned into a
// DBASE_FIELD, whose displacement, length and type tell where the bytes lie and which FieldCodec
// call converts them. The setters change the cached slot without marking it dirty; Update() does
// that. A number past the last field makes getters and setters return 0, while a negative one
// throws.
DBF_CORE_BEGIN

namespace {

// The GBK form of a UTF-8 name; names are ASCII in practice, which needs no
// conversion.
std::string_view GbkName(std::string_view utf8, std::string& storage)
{
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // The result views either utf8 or storage, so both must outlive it.
            storage = Text::Utf8ToGbk(utf8);
            return storage;
        }
    }
    return utf8;
}

}  // namespace

// Only this file uses it: inline, so that the hot field reads call it
// directly.
inline const DBASE_FIELD* DfDbaseFile::FieldForRead(int field) const
{
    if (field < 0)
        throw std::invalid_argument(Format("DfDbaseFile: negative field number %d", field));
    if (field >= m_fields.GetSize() || m_cache.empty())
        return nullptr;
    return m_fields.GetData() + field;
}

// Compares names as they stand, without the trimming that FindTrimmed() does; the lowest index
// wins when names repeat.
int DfDbaseFile::GetFieldOrder(const std::string& name) const
{
    std::string storage;
    std::string_view wanted = GbkName(name, storage);
    for (int i = 0; i < m_fields.GetSize(); ++i)
        if (FieldCodec::EqualsNoCase(m_fields[i].Name(), wanted))
            return i;
    return -1;
}

namespace {

// Trims both names before comparing, so " CODE" finds a field named "CODE ".
int FindTrimmed(const CDbfFieldArray& fields, const std::string& name)
{
    std::string storage;
    std::string_view wanted = Text::Trim(GbkName(name, storage));
    for (int i = 0; i < fields.GetSize(); ++i)
        if (FieldCodec::EqualsNoCase(Text::Trim(fields[i].Name()), wanted))
            return i;
    return -1;
}

}  // namespace

int DfDbaseFile::IsHisField(const std::string& name) const { return FindTrimmed(m_fields, name) >= 0 ? 1 : 0; }

// Types without a case, such as 'M', give a default Variant and still return 1, so the return
// tells only that the field exists and the cache is not empty.
int DfDbaseFile::GetFieldValue(int field, Variant& value)
{
    const DBASE_FIELD* f = FieldForRead(field);
    if (!f)
        return 0;
    const unsigned char* p = CurrentSlot() + f->displacement;
    switch (f->type) {
    case 'B': value = Variant(FieldCodec::ReadDouble(p, f->length)); break;
    case 'C':
    case 'D':
    case 'L': {
        std::string text;
        FieldCodec::ReadText(text, p, f->length, false);
        value = Variant(std::move(text));
        break;
    }
    case 'N':
    case 'F': value = Variant(FieldCodec::ParseNumber(p, f->length)); break;
    case 'T': value = Variant(FieldCodec::ReadDateTime(p, f->length)); break;
    default: value = Variant(); break;
    }
    return 1;
}

// A 'B' field is formatted with six decimals, so 1.5 reads as "1.500000"; other types are taken as
// text from the record.
int DfDbaseFile::GetFieldValue(int field, std::string& value)
{
    const DBASE_FIELD* f = FieldForRead(field);
    if (!f)
        return 0;
    const unsigned char* p = CurrentSlot() + f->displacement;
    if (f->type == 'B')
        value = Format("%f", FieldCodec::ReadDouble(p, f->length));
    else
        FieldCodec::ReadText(value, p, f->length, true);
    return 1;
}

int DfDbaseFile::GetFieldValue(int field, double* value)
{
    const DBASE_FIELD* f = FieldForRead(field);
    if (!f || !value)
        return 0;
    const unsigned char* p = CurrentSlot() + f->displacement;
    *value = f->type == 'B' ? FieldCodec::ReadDouble(p, f->length) : FieldCodec::ParseNumber(p, f->length);
    return 1;
}

int DfDbaseFile::GetFieldValue(const char* name, Variant& value)
{
    int field = FindTrimmed(m_fields, name ? name : "");
    return field < 0 ? 0 : GetFieldValue(field, value);
}

// Every type other than 'B' goes to WriteNumber(), even 'C'; the Variant overload is the one that
// checks types first.
int DfDbaseFile::SetFieldValue(int field, double value)
{
    const DBASE_FIELD* f = FieldForRead(field);
    if (!f)
        return 0;
    unsigned char* p = CurrentSlot() + f->displacement;
    if (f->type == 'B')
        FieldCodec::WriteDouble(p, f->length, value);
    else
        FieldCodec::WriteNumber(p, f->length, f->decimals, value);
    return 1;
}

int DfDbaseFile::SetFieldValue(int field, const std::string& value)
{
    const DBASE_FIELD* f = FieldForRead(field);
    if (!f)
        return 0;
    unsigned char* p = CurrentSlot() + f->displacement;
    if (f->type == 'B') {
        FieldCodec::WriteDouble(p, f->length, FieldCodec::ParseNumber(value));
    } else {
        // storage must live until WriteText() returns, because the converted text may be a view
        // into it.
        std::string storage;
        FieldCodec::WriteText(p, f->length, GbkName(value, storage));
    }
    return 1;
}

int DfDbaseFile::SetFieldValue(int field, const char* value) { return SetFieldValue(field, std::string(value ? value : "")); }

int DfDbaseFile::SetFieldValue(int field, const Variant& value)
{
    const DBASE_FIELD* f = FieldForRead(field);
    if (!f)
        return 0;
    // A value is stored only where the field can hold it; everything else is
    // reported as not stored, never as success.
    switch (f->type) {
    case 'B':
    case 'N':
    case 'F':
        if (value.GetType() != Variant::Type::Double)
            return 0;
        return SetFieldValue(field, value.ToDouble());
    case 'C':
    case 'D':
        if (value.GetType() != Variant::Type::String)
            return 0;
        return SetFieldValue(field, value.GetString());
    default:
        return 0;
    }
}

int DfDbaseFile::SetFieldValue(const char* name, const Variant& value)
{
    int field = FindTrimmed(m_fields, name ? name : "");
    return field < 0 ? 0 : SetFieldValue(field, value);
}

// The text of an 'N' or 'F' field is trimmed but never turned into a double, so a stored "  12.50"
// gives "12.50" with its decimals kept.
std::string DfDbaseFile::GetFieldValueByFieldName(const std::string& name)
{
    int field = FindTrimmed(m_fields, name);
    // CurrentSlot() is used below without FieldForRead(), so the empty cache is tested here.
    if (field < 0 || m_cache.empty())
        return {};
    const DBASE_FIELD& f = m_fields[field];
    std::string text;
    switch (f.type) {
    case 'N':
    case 'F':
        FieldCodec::AssignText(text, Text::Trim(FieldCodec::Bytes(CurrentSlot() + f.displacement, f.length)));
        return text;
    case 'B':
        GetFieldValue(field, text);
        return text;
    default: {
        Variant value;
        GetFieldValue(field, value);
        return value.GetType() == Variant::Type::String ? value.GetString() : std::string();
    }
    }
}

int DfDbaseFile::SetFieldValueByFieldName(const std::string& name, const std::string& value)
{
    // As a string Variant the value is accepted by 'C' and 'D' fields only; an 'N' field returns
    // 0.
    return SetFieldValue(name.c_str(), Variant(value));
}

// --- searching ----------------------------------------------------------------

int DfDbaseFile::FindFirst(const std::string& fieldName, const std::string& value)
{
    // This is a prefix test: "60" stops at "600001", and an empty value matches the first record.
    // The matching record stays current.
    for (int more = MoveFirst(); more; more = MoveNext())
        if (GetFieldValueByFieldName(fieldName).compare(0, value.size(), value) == 0)
            return 1;
    return 0;
}

int DfDbaseFile::Find(const DfFindCondition& condition)
{
    for (;;) {
        // The loop has no other way out without a match: MoveNext() must bring m_nCurrent outside
        // 1 to m_nRecordCount.
        if (!m_bOpen || m_nCurrent == 0 || m_nCurrent > m_nRecordCount || m_nRecordCount == 0)
            return 0;
        // With all, the record fits until a condition fails; otherwise it fails until one holds.
        // An empty condition list therefore matches at once with all and matches no record without
        // it.
        bool match = condition.m_nMode == DfFindCondition::all;
        for (const DfFieldCondition& c : condition.m_conditions) {
            Variant value;
            GetFieldValue(c.m_strFieldName.c_str(), value);
            bool holds = c.Compare(value) != 0;
            if (condition.m_nMode == DfFindCondition::all && !holds) {
                match = false;
                break;
            }
            if (condition.m_nMode != DfFindCondition::all && holds) {
                match = true;
                break;
            }
        }
        if (match)
            return 1;
        MoveNext();
    }
}

int DfDbaseFile::FindFirst(const DfFindCondition& condition)
{
    MoveFirst();
    return Find(condition);
}

int DfDbaseFile::FindNext(const DfFindCondition& condition)
{
    // Without this step Find() would return the record already found.
    MoveNext();
    return Find(condition);
}

DBF_CORE_END
