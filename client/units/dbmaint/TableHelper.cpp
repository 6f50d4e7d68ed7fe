/*
 * Makes tables that share one style manager and one dictionary factory. The constructor takes a
 * reference on the style manager and the destructor gives it back; the factory stays with the
 * helper and goes to the tables as a raw pointer.
 */
#include "client/units/dbmaint/TableHelper.h"

#include "table/DictionFactoryImpl.h"
#include "table/StyleManager.h"
#include "table/Table.h"

CTableHelper::CTableHelper()
    : m_pFactory(std::make_unique<ZelkorTable::DictionFactoryImpl>()),
      m_pStyleManager(new ZelkorTable::StyleManager())
{
    m_pStyleManager->AddRef();
}

CTableHelper::~CTableHelper()
{
    m_pStyleManager->Release();
}

std::unique_ptr<CTable> CTableHelper::CreateTable(int rows, int cols, int headRows, int headCols)
{
    auto table = std::make_unique<CTable>(m_pStyleManager, "A", "");
    table->SetDictionFactory(m_pFactory.get());
    table->OnNewTable(rows, cols, headRows, headCols);
    table->CreateRefTable();
    return table;
}
