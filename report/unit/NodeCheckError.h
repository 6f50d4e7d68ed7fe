#pragma once

// One failure of a node check: the node's unit, the table and the message.

#include <string>

#include "report/ReportExport.h"

class CTable;

struct REPORT_API NodeCheckError {
    NodeCheckError(const char* key, const char* name, CTable* table, const char* message)
        : m_strKey(key ? key : ""), m_strName(name ? name : ""), m_pTable(table), m_strMessage(message ? message : "")
    {
    }

    // Four lines naming the unit, its name, the table and the message, the
    // colons aligned for a fixed-width font; no line break at the end.
    std::string toString() const;

    std::string m_strKey;
    std::string m_strName;
    CTable* m_pTable = nullptr;  // not owned
    std::string m_strMessage;
};
