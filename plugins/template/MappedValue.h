#pragma once

// What a field mapping writes into its target field, whatever the table
// kind: a number into a character field as "%f", a text into a number field
// read as a number, and an adding mapping (mode 1) appended to or added to
// what the field holds. `read` and `write` take the value of the target's
// field as a std::string or a double; 0 when written, 1 when the target
// refused the read or the write.

#include <cstdlib>
#include <string>

#include "platform/text/Format.h"
#include "plugins/template/DbfFormulaEngine.h"
#include "plugins/template/TableMapping.h"

namespace ZvTemplate {

// The kind of value a mapping writes into a target field of this DBF type:
// text into character, date, logical and time fields, a number into number
// fields ('B' is the task store's own), none into memo and unknown fields.
inline int MappedValueKind(char fieldType)
{
    switch (fieldType) {
    case 'C': case 'D': case 'L': case 'T':
        return CDbfFormulaEngine::KIND_TEXT;
    case 'F': case 'N': case 'B':
        return CDbfFormulaEngine::KIND_NUMBER;
    default:
        return 0;
    }
}

// How a walk over a table's records reads one mapping's value. A formula
// that is no more than one binary field of a source, as most are, is read
// off that field: the value its evaluation would give (the field's double,
// none past the source's end), without an evaluation for each field of each
// record. Any other formula is evaluated.
class MappingValuePlan {
public:
    explicit MappingValuePlan(const CDbfFormulaEngine& engine)
    {
        if (!engine.GetBinaryField(m_pTable, m_nField)) {
            m_pTable = nullptr;
            m_nField = -1;
        }
    }
    bool IsDirect() const { return m_pTable != nullptr; }
    // The direct value; false when there is none. Only for a direct plan.
    bool Read(double& number) const { return !m_pTable->IsEOF() && m_pTable->GetFieldValue(m_nField, number); }

private:
    MnDatabase* m_pTable = nullptr;
    int m_nField = -1;
};

template <class Read, class Write>
int WriteMappedValue(const CFieldMapping& mapping, std::string text, double number, int kind, Read read, Write write)
{
    if (mapping.m_valueKind == CDbfFormulaEngine::KIND_TEXT) {
        if (kind == CDbfFormulaEngine::KIND_NUMBER)
            text = Format("%f", number);
        if (mapping.m_mode == 1) {
            std::string stored;
            if (!read(stored))
                return 1;
            text += stored;
        }
        return write(text) ? 0 : 1;
    }
    if (kind == CDbfFormulaEngine::KIND_TEXT)
        number = std::atof(text.c_str());
    if (mapping.m_mode == 1) {
        double stored = 0;
        if (!read(stored))
            return 1;
        number += stored;
    }
    return write(number) ? 0 : 1;
}

}  // namespace ZvTemplate
