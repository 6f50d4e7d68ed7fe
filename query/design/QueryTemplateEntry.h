#pragma once

// One query template in memory: its tables (owned), script suite and
// settings. The design document keeps one per template the user opened or
// created, keyed by the tree node's key, until it closes.

#include <vector>

#include "table/Properties.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace Query {

struct CQueryTemplateEntry {
    CQueryTemplateEntry() = default;
    ~CQueryTemplateEntry()
    {
        for (CTable* table : tables)
            delete table;
    }
    CQueryTemplateEntry(const CQueryTemplateEntry&) = delete;
    CQueryTemplateEntry& operator=(const CQueryTemplateEntry&) = delete;

    std::vector<CTable*> tables;
    CTaskScript script;
    Properties settings;
};

}  // namespace Query
