#pragma once

// A text field of the cover's current record told from its stored bytes,
// for the walks that compare it with a short ASCII text (a report type) on
// every record: GetFieldValue(order, std::string&) gives a 'C' field's bytes
// up to a zero byte and without trailing white space, in UTF-8, and bytes
// that are no ASCII never come out as ASCII. So the text is an ASCII text
// exactly when those bytes are, and the text need not be made. Other kinds
// of fields (and a table without a record buffer) are read as texts.

#include <cstddef>
#include <string_view>

#include "dbf/Database.h"
#include "dbf/FieldCodec.h"

class UnitFieldBytes {
public:
    UnitFieldBytes(const MnDatabase& file, int order)
    {
        DBASE_FIELD info;
        if (order >= 0 && file.GetFieldInfo(order, info) && info.type == 'C' && file.GetRecordBuffer()) {
            m_bytes = true;
            m_at = info.displacement;
            m_width = info.length;
        }
    }

    // Whether the field is told from its bytes.
    bool FromBytes() const { return m_bytes; }
    // The field's bytes that its text is made of, before they are read as
    // GBK; only where FromBytes().
    std::string_view Of(const MnDatabase& file) const
    {
        return FieldCodec::TrimWhite(FieldCodec::Bytes(file.GetRecordBuffer() + m_at, m_width));
    }
    static bool IsAscii(std::string_view text)
    {
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }

private:
    bool m_bytes = false;
    std::size_t m_at = 0;
    std::size_t m_width = 0;
};
