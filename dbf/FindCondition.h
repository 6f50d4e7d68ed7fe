#pragma once

// A set of field conditions: all must hold (mode 0) or one suffices (mode 1).

#include <vector>

#include "dbf/DbfExport.h"
#include "dbf/FieldCondition.h"

DBF_CORE_BEGIN

class DBF_API DfFindCondition {
public:
    enum Mode { all = 0, any = 1 };

    std::vector<DfFieldCondition> m_conditions;
    int m_nMode = all;
};

DBF_CORE_END
