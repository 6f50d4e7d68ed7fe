#pragma once

#include <string>

namespace Mirelda {

class Node;

// What the checks found out about one statement.
struct FormulaStatementInfo {
    enum { KIND_PLAIN = 0, KIND_ROW = 1, KIND_COLUMN = 2, KIND_FLOAT = 3 };

    int kind = KIND_PLAIN;
    // Lower case: the table of the row or column references, or the float table.
    std::string tableName;
    Node* floatTable = nullptr;  // not owned
    int floatRow = -1;           // logical row of the float template
    bool numeric = false;        // some referenced cell is stored, effective and numeric

    void reset() { *this = FormulaStatementInfo(); }
};

} // namespace Mirelda
