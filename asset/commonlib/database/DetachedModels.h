#pragma once

// Takes the models off a book's tables for the time the book is written
// (so the cells hold the design, not a record) and puts each back,
// whichever way the writing ends.

#include <utility>
#include <vector>

#include "table/Table.h"

class DetachedModels {
public:
    explicit DetachedModels(const std::vector<CTable*>& tables)
    {
        for (CTable* table : tables) {
            m_models.emplace_back(table, table->GetTableModel());
            table->SetTableModel(nullptr);
        }
    }
    ~DetachedModels()
    {
        for (auto& [table, model] : m_models)
            table->SetTableModel(model);
    }
    DetachedModels(const DetachedModels&) = delete;
    DetachedModels& operator=(const DetachedModels&) = delete;

private:
    std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> m_models;
};
