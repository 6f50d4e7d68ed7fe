#pragma once

// One condition on a field value for DfDbaseFile::Find.
//
// Texts are UTF-8. Text comparisons work on the GBK form of both sides, as
// the stored files do: ordering by unsigned GBK bytes, case ignored for ASCII
// letters only (trail bytes of Chinese characters are never folded), and Like
// matches byte by byte, so '?' stands for one GBK byte.

#include <string>

#include "dbf/DbfExport.h"
#include "platform/types/Variant.h"

DBF_CORE_BEGIN

class DBF_API DfFieldCondition {
public:
    enum Operator { equal = 0, greater = 1, less = 2, greaterEqual = 3, lessEqual = 4, like = 5, between = 6 };

    DfFieldCondition() = default;
    virtual ~DfFieldCondition();
    DfFieldCondition(const DfFieldCondition&) = default;
    DfFieldCondition& operator=(const DfFieldCondition&) = default;

    // 1 when the value satisfies the condition. A string variant is compared
    // as text, a double variant as a number (the values parsed as decimals,
    // texts that are no numbers giving 0, equality within 0.00001); any other
    // variant fails. The negate flag inverts the result.
    int Compare(const Variant& value) const;

    // Byte pattern of the text: '?' one byte, '*' any run of bytes, every
    // other byte itself (case-sensitive). An empty pattern matches only the
    // empty text.
    static int Like(const char* text, const char* pattern);

    std::string m_strFieldName;
    int m_nOperator = 0;
    int m_bNegate = 0;
    std::string m_strValue1;
    std::string m_strValue2;  // upper bound of "between"
};

DBF_CORE_END
