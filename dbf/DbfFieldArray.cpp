/*
 * Builds and edits the field descriptors of a table in memory and converts them to and from a flat
 * byte record. Add and SetField start from a blank descriptor, so bytes they do not set stay zero.
 * Neither works out where a field lies in the record: CalcDisplacement does that from the lengths,
 * so it has to run again after fields are added, replaced or resized. Serialize uses the same
 * 32-byte layout in both directions.
 */
#include "dbf/DbfFieldArray.h"

#include <stdexcept>

#include "dbf/FieldCodec.h"
#include "platform/text/Text.h"

DBF_CORE_BEGIN

void CDbfFieldArray::SetSize(int size)
{
    if (size < 0)
        throw std::invalid_argument("CDbfFieldArray::SetSize: negative size");
    // Growing keeps the present descriptors and fills only the new places; shrinking drops
    // descriptors from the end.
    m_fields.resize(static_cast<std::size_t>(size), MakeEmptyField());
}

int CDbfFieldArray::Add(const DBASE_FIELD& field)
{
    DBASE_FIELD copy = MakeEmptyField();
    std::memcpy(copy.name, field.name, sizeof copy.name);
    // The source name may fill the whole array without a zero byte; code that reads the copy as a
    // C string would then run past it.
    copy.name[sizeof copy.name - 1] = '\0';
    copy.type = field.type;
    copy.displacement = field.displacement;
    copy.length = field.length;
    copy.decimals = field.decimals;
    copy.flags = field.flags;
    m_fields.push_back(copy);
    return GetSize() - 1;
}

DBASE_FIELD& CDbfFieldArray::ElementAt(int index)
{
    if (index < 0 || index >= GetSize())
        throw std::out_of_range("CDbfFieldArray: field index out of range");
    return m_fields[static_cast<std::size_t>(index)];
}

const DBASE_FIELD& CDbfFieldArray::ElementAt(int index) const
{
    return const_cast<CDbfFieldArray*>(this)->ElementAt(index);
}

DBASE_FIELD CDbfFieldArray::MakeField(const char* name, char type, unsigned char length, unsigned char decimals)
{
    DBASE_FIELD field = MakeEmptyField();
    std::string gbk = Text::Utf8ToGbk(name ? name : "");
    // One byte is held back for the terminator, which the blank descriptor already supplies. Nine
    // ASCII letters and one two-byte character make 11 bytes, so the cut leaves the nine letters.
    std::string_view cut = Text::GbkTruncateBytes(gbk, sizeof field.name - 1);
    std::memcpy(field.name, cut.data(), cut.size());
    field.type = type;
    field.length = length;
    field.decimals = decimals;
    field.flags = type == 'B' ? 0x04 : 0;
    return field;
}

void CDbfFieldArray::SetField(int index, const char* name, char type, unsigned char length, unsigned char decimals)
{
    if (index < 0 || index >= GetSize())
        throw std::invalid_argument("CDbfFieldArray::SetField: field index out of range");
    m_fields[static_cast<std::size_t>(index)] = MakeField(name, type, length, decimals);
}

void CDbfFieldArray::CalcDisplacement(int first)
{
    // With first 1 and lengths 8, 10 and 4 the displacements become 1, 9 and 19.
    std::uint32_t displacement = static_cast<std::uint32_t>(first);
    for (DBASE_FIELD& field : m_fields) {
        field.displacement = displacement;
        displacement += field.length;
    }
}

bool CDbfFieldArray::Serialize(std::string& archive, bool storing)
{
    if (storing) {
        unsigned char word[4];
        FieldCodec::WriteLe32(word, static_cast<std::uint32_t>(m_fields.size()));
        archive.append(reinterpret_cast<const char*>(word), sizeof word);
        for (const DBASE_FIELD& field : m_fields) {
            unsigned char raw[32] = {};
            std::memcpy(raw, field.name, sizeof field.name);
            raw[11] = static_cast<unsigned char>(field.type);
            FieldCodec::WriteLe32(raw + 12, field.displacement);
            raw[16] = field.length;
            raw[17] = field.decimals;
            raw[18] = field.flags;
            archive.append(reinterpret_cast<const char*>(raw), sizeof raw);
        }
        return true;
    }
    if (archive.size() < 4)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(archive.data());
    std::uint64_t count = FieldCodec::ReadLe32(p);
    // The count is held in 64 bits so that multiplying by 32 cannot overflow, and testing it
    // before reserve keeps a damaged count from asking for a huge allocation. A count of 2 needs
    // 68 bytes in all; bytes beyond that are ignored.
    if (archive.size() - 4 < count * 32)
        return false;
    std::vector<DBASE_FIELD> fields;
    fields.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned char* raw = p + 4 + i * 32;
        DBASE_FIELD field = MakeEmptyField();
        std::memcpy(field.name, raw, sizeof field.name);
        field.name[sizeof field.name - 1] = '\0';
        field.type = static_cast<char>(raw[11]);
        field.displacement = FieldCodec::ReadLe32(raw + 12);
        field.length = raw[16];
        field.decimals = raw[17];
        field.flags = raw[18];
        std::memcpy(field.reserved, raw + 19, sizeof field.reserved);
        fields.push_back(field);
    }
    m_fields = std::move(fields);
    return true;
}

DBF_CORE_END
