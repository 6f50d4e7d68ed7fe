/*
 * Holds what a book's handlers build until the caller collects it, and limits how many cells its
 * tables may claim. onInputSize sets the budget before a parse, TakeCells draws it down, and
 * onParseFailed frees the results and leaves an empty book with a fresh style manager. The
 * destructor leaves the tables alone, since they belong to the caller after a successful parse.
 */
#include "table/xml/SAXZelkorBook.h"

#include <algorithm>

#include "table/Diction.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXBookTable.h"
#include "table/xml/TaskScript.h"

namespace nsSAXZelkorBook {

ZelkorBook::ZelkorBook(const char* name) : SAXElementHandler(name), m_pStyleManager(new ZelkorTable::StyleManager)
{
    m_pStyleManager->AddRef();
}

ZelkorBook::~ZelkorBook()
{
    delete m_pDictionFactory;
    delete m_pScript;
    m_pStyleManager->Release();
}

void ZelkorBook::PushTable(CTable* table)
{
    if (table)
        m_tables.push_back(table);
}

ZelkorTable::DictionFactory* ZelkorBook::DetachDictionFactory()
{
    ZelkorTable::DictionFactory* factory = m_pDictionFactory;
    m_pDictionFactory = nullptr;
    return factory;
}

void ZelkorBook::SetDictionFactory(ZelkorTable::DictionFactory* factory)
{
    if (factory == m_pDictionFactory)
        return;
    delete m_pDictionFactory;
    m_pDictionFactory = factory;
}

void ZelkorBook::GetScript(IScript* target) const
{
    if (m_pScript && target)
        m_pScript->copyTo(target);
}

void ZelkorBook::SetScript(IScript* script)
{
    if (script == m_pScript)
        return;
    delete m_pScript;
    m_pScript = nullptr;
    // The script is taken over whichever branch runs, so the caller must not use it after passing
    // another type; a null one reaches the delete, which then does nothing.
    if (dynamic_cast<CTaskScript*>(script))
        m_pScript = script;
    else
        delete script;
}

void ZelkorBook::GetConfig(IProperties* target) const
{
    if (!target)
        return;
    for (const auto& [key, value] : m_parameters)
        target->SetString(key, value.c_str());
}

void ZelkorBook::setParameters(IProperties& parameters)
{
    m_parameters.RemoveAll();
    parameters.CopyTo(&m_parameters);
}

void ZelkorBook::onInputSize(std::uint64_t bytes)
{
    // No input comes near 2^40 bytes; the cap keeps the product in range.
    const std::uint64_t counted = std::min<std::uint64_t>(bytes, std::uint64_t{1} << 40);
    // An input of 1000 bytes gives a budget of 65536 + 1000 * 4 = 69536 cells.
    m_nCellBudget = kBookCellFloor + static_cast<long long>(counted) * kBookCellsPerByte;
}

bool ZelkorBook::TakeCells(long long cells)
{
    // A known budget never drops below 0 and so is not mistaken for the unknown one: a claim equal
    // to what is left is granted, a larger one is refused.
    if (m_nCellBudget < 0)
        return true;
    if (cells > m_nCellBudget)
        return false;
    m_nCellBudget -= cells;
    return true;
}

void ZelkorBook::onParseFailed()
{
    for (CTable* table : m_tables)
        delete table;
    // The pointers go with the tables, so that GetTables cannot hand out freed ones.
    m_tables.clear();
    m_pStyleManager->Release();
    m_pStyleManager = new ZelkorTable::StyleManager;
    m_pStyleManager->AddRef();
    m_parameters.RemoveAll();
    SetDictionFactory(nullptr);
    SetScript(nullptr);
}

}  // namespace nsSAXZelkorBook
