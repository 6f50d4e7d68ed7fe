#pragma once

// The rows of a table's own design, whatever model it is bound to. A bound
// table answers every row question through its model (records shown as
// float rows); code that measures the design itself, such as a model
// finding the row its records repeat, asks it here.

#include "table/GrivaneExport.h"

class CTable;

// Holds the table in the given mode (design mode by default) while it
// lives, and gives the table back the mode it had, on every path.
class GRIVANE_API DesignModeGuard {
public:
    explicit DesignModeGuard(CTable& table, bool design = true);
    ~DesignModeGuard();
    DesignModeGuard(const DesignModeGuard&) = delete;
    DesignModeGuard& operator=(const DesignModeGuard&) = delete;

private:
    CTable& m_table;
    bool m_bDesign;
};

// The first float template row of the design, -1 when it has none. Reads
// the design's row descriptors, as the table answers in design mode, and
// leaves the table's mode alone.
GRIVANE_API int FirstFloatTemplRow(const CTable& table);
