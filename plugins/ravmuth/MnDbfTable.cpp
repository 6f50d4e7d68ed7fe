/*
 * Gives access to a DBF file one record at a time through a buffer. Open loads the field
 * descriptions and sizes the buffer, Move and MoveFirst position the file and let Fetch copy the
 * record in, and GetValue and SetValue work on that copy. A changed value reaches the file only
 * through Update, which appends or overwrites depending on m_nEditMode. Number fields are
 * converted here, while the other types go through GetFieldValue and SetFieldValue.
 */
#include "plugins/ravmuth/MnDbfTable.h"

#include <cstdlib>
#include <cstring>

#include "dbf/FieldCodec.h"
#include "platform/text/Format.h"
#include "plugins/template/DataConverter.h"

namespace Ravmuth {

MnDbfTable::MnDbfTable() : m_file(std::make_unique<DfDbaseFile>()) {}

MnDbfTable::~MnDbfTable() { Close(); }

int MnDbfTable::GetFieldCount() const { return static_cast<int>(m_fields.size()); }

bool MnDbfTable::IsBOF() const { return !m_bOpen || m_file->IsBOF(); }

bool MnDbfTable::IsEOF() const { return !m_bOpen || m_file->IsEOF(); }

bool MnDbfTable::IsFloatName(const std::string& name)
{
    // Only the part after the last underscore counts, and it needs a number above 0: "ab_F012"
    // gives 12 and is accepted, "ab_F" and "ab_F000" give 0 and are not.
    const std::size_t cut = name.rfind('_');
    if (cut == std::string::npos || cut + 1 >= name.size() || (name[cut + 1] != 'F' && name[cut + 1] != 'f'))
        return false;
    return std::atoi(name.c_str() + cut + 2) > 0;
}

std::string MnDbfTable::FormatFloatKey3(int number) { return Format("%03d", number); }

int MnDbfTable::Open(const std::string& folder, const std::string& name)
{
    Close();
    std::string base = folder;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    m_strPath = ZvTemplate::FindInFolder(base, name + ".DBF");
    if (!m_file->OpenDBF(m_strPath)) {
        m_strError = m_file->GetLastError();
        return 0;
    }
    const CDbfFieldArray& fields = m_file->GetFields();
    m_fields.assign(fields.GetData(), fields.GetData() + fields.GetSize());
    // The buffer has no deletion byte: displacements count from 0.
    std::uint32_t at = 0;
    for (DBASE_FIELD& field : m_fields) {
        // Fields of 8, 10 and 4 bytes get the displacements 0, 8 and 18.
        field.displacement = at;
        at += field.length;
    }
    m_buffer.assign(static_cast<std::size_t>(std::max(m_file->GetRecordLength() - 1, 0)), ' ');
    // Init is handed raw pointers into both vectors, so they must have their final size by now.
    Init(m_buffer.data(), m_fields.data(), static_cast<long>(m_fields.size()));
    m_bOpen = true;
    m_bFloat = IsFloatName(name);
    m_nEditMode = 2;
    // The result is not looked at: a table without records still counts as opened.
    MoveFirst();
    return 1;
}

int MnDbfTable::Close()
{
    // Closing a table that is not open counts as success, so Open and the destructor can call this
    // without a test.
    const bool wasOpen = m_bOpen;
    m_bOpen = false;
    m_bFloat = false;
    return wasOpen ? m_file->CloseDBF() : 1;
}

bool MnDbfTable::MoveFirst()
{
    if (!m_bOpen)
        return false;
    m_file->MoveFirst();
    m_nCurrent = static_cast<long>(m_file->GetRecNum());
    // An empty table gives false without an error text, unlike a failed read.
    if (m_file->IsEOF())
        return false;
    if (!Fetch(0)) {
        m_strError = "移动记录时，从数据库读取数据出错!";
        return false;
    }
    return true;
}

bool MnDbfTable::Move(long record)
{
    if (!m_bOpen || record <= 0 || static_cast<unsigned long>(record) > m_file->GetTotalCount())
        return false;
    m_file->GotoRecord(static_cast<unsigned long>(record));
    m_nCurrent = record;
    if (!Fetch(0)) {
        m_strError = "移动记录时，从数据库读取数据出错!";
        return false;
    }
    return true;
}

bool MnDbfTable::Fetch(long flags)
{
    if (!m_bOpen)
        return false;
    const unsigned char* record = m_file->GetCurrentRecord(static_cast<int>(flags & 1));
    if (!record)
        return false;
    // Byte 0 of a DBF record is the deletion flag; the field data starts after it.
    std::memcpy(m_buffer.data(), record + 1, m_buffer.size());
    m_strFirst.clear();
    if (!m_fields.empty())
        DbfCore::FieldCodec::ReadText(m_strFirst, m_buffer.data(), m_fields[0].length, false);
    return true;
}

void MnDbfTable::AddNew()
{
    ClearData();
    if (m_bOpen)
        m_file->ClearMemoFields();
    // Nothing is written yet: mode 1 makes the next Update append the buffer as a new record.
    m_nEditMode = 1;
}

int MnDbfTable::Update()
{
    if (!m_bOpen)
        return 0;
    // The blank left in byte 0 marks the record as not deleted, whether it is appended or
    // overwritten.
    std::vector<unsigned char> record(m_buffer.size() + 1, ' ');
    std::memcpy(record.data() + 1, m_buffer.data(), m_buffer.size());
    if (m_nEditMode == 1) {
        if (!m_file->AddRecord(record.data(), record.size()))
            return 0;
        m_nCurrent = static_cast<long>(m_file->GetTotalCount());
        m_file->GotoRecord(static_cast<unsigned long>(m_nCurrent));
        // Back to 2, so that another Update overwrites the record just added instead of appending
        // it twice. After a failed AddRecord the mode stays 1 and the append can be tried again.
        m_nEditMode = 2;
        return 1;
    }
    if (m_nCurrent <= 0)
        return 0;
    m_file->GotoRecord(static_cast<unsigned long>(m_nCurrent));
    unsigned char* target = m_file->GetCurrentBuffer();
    if (!target)
        return 0;
    std::memcpy(target, record.data(), record.size());
    m_file->ReleaseCurrentBuffer();
    return m_file->Update();
}

bool MnDbfTable::GetFieldInfo(int index, DBASE_FIELD& field) const
{
    if (index < 0 || index >= GetFieldCount())
        return false;
    field = m_fields[static_cast<std::size_t>(index)];
    return true;
}

int MnDbfTable::GetFieldOrder(const std::string& name) const
{
    return m_bOpen ? m_file->GetFieldOrder(name) : -1;
}

// A bad index gives null just as a field of another type does, so GetValue and SetValue then pass
// it on to GetFieldValue or SetFieldValue.
const DBASE_FIELD* MnDbfTable::NumberField(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        return nullptr;
    const DBASE_FIELD& field = m_fields[static_cast<std::size_t>(index)];
    return field.type == 'N' || field.type == 'F' ? &field : nullptr;
}

bool MnDbfTable::GetValue(int index, std::string& value)
{
    if (const DBASE_FIELD* field = NumberField(index)) {
        // The text is taken from the stored digits without going through a double, so "  12.50"
        // gives "12.50" with its last zero.
        std::string_view bytes = DbfCore::FieldCodec::Bytes(m_buffer.data() + field->displacement, field->length);
        while (!bytes.empty() && bytes.front() == ' ')
            bytes.remove_prefix(1);
        value.assign(DbfCore::FieldCodec::TrimWhite(bytes));
        return true;
    }
    return GetFieldValue(index, value);
}

bool MnDbfTable::GetValue(int index, double& value)
{
    if (const DBASE_FIELD* field = NumberField(index)) {
        value = DbfCore::FieldCodec::ParseNumber(m_buffer.data() + field->displacement, field->length);
        return true;
    }
    return GetFieldValue(index, value);
}

bool MnDbfTable::SetValue(int index, const std::string& value)
{
    // atof stops at the first character it cannot read: "12abc" is stored as 12, and empty text as
    // 0.
    if (NumberField(index))
        return SetValue(index, std::atof(value.c_str()));
    return SetFieldValue(index, value);
}

bool MnDbfTable::SetValue(int index, double value)
{
    if (const DBASE_FIELD* field = NumberField(index)) {
        DbfCore::FieldCodec::WriteNumber(m_buffer.data() + field->displacement, field->length, field->decimals, value);
        return true;
    }
    return SetFieldValue(index, value);
}

}  // namespace Ravmuth
