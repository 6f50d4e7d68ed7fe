/*
 * Feeds a card window's records to the printing code one at a time. The constructor copies the
 * card's tables and opens a query with the card's condition on the first copy, so stepping through
 * records leaves the shown card as it is. MoveTo loads a record into the copies and runs the
 * calculation scripts, and GetValue then reads the result. m_nIndex is the record asked for and
 * m_nLoaded the one really held; IsEof compares the two.
 */
#include "asset/host/CardRecordSource.h"

#include "asset/common/EquipCoreEngine.h"
#include "asset/common/ScriptEngineHelper.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MysqlQuerySource.h"
#include "asset/host/CardWindow.h"
#include "print/FixTablePrintDataSource.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace AssetHost {

CCardRecordSource::CCardRecordSource(CCardWindow& card)
{
    for (CTable* table : card.GetTables()) {
        auto copy = std::make_unique<CTable>(new ZelkorTable::StyleManager(), table->GetTableID().c_str(),
                                             table->GetTableName().c_str());
        copy->Copy(table);
        m_tables.push_back(copy.get());
        m_copies.push_back(std::move(copy));
    }
    if (m_tables.empty())
        return;
    COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
    m_pFix = std::make_unique<Pelandro::FixTablePrintDataSource>(m_tables.front());
    std::unique_ptr<MysqlQuerySource> source;
    const bool clean = Authority::Guarded([&] {
        source = std::make_unique<MysqlQuerySource>(core->GetConnection(), m_tables.front(),
                                                    card.GetCondition().c_str(), "");
        // False for no record: the source then counts none.
        static_cast<void>(source->Init(Properties()));
    });
    // When the query could not be opened m_pSource stays null, so GetCount gives 0 and IsEof is
    // true.
    if (!clean)
        return;
    m_pSource = std::move(source);
    m_pHelper = std::make_unique<ScriptEngineHelper>(core->GetScriptEngine());
    m_pHelper->Init(m_tables, card.GetScript());
}

CCardRecordSource::~CCardRecordSource()
{
    // Both were set up on the copied tables, so they go here, before the members holding the
    // copies are destroyed.
    m_pHelper.reset();
    m_pSource.reset();
}

CTable* CCardRecordSource::GetTable() const
{
    return m_tables.empty() ? nullptr : m_tables.front();
}

int CCardRecordSource::GetCount()
{
    return m_pSource ? m_pSource->GetCount() : 0;
}

bool CCardRecordSource::IsBof()
{
    // With no records this is false even at index 0, and IsEof is true.
    return m_nIndex <= 0 && GetCount() > 0;
}

bool CCardRecordSource::IsEof()
{
    // With 3 records, MoveTo(3) is past the end. A failed read of record 1 leaves m_nLoaded at -1,
    // which differs from 1 and so ends the cards too.
    return m_nIndex < 0 || m_nIndex >= GetCount() || m_nLoaded != m_nIndex;
}

void CCardRecordSource::MoveTo(int index)
{
    // Stored even when out of range, since IsEof relies on it. A record already loaded is not read
    // again.
    m_nIndex = index;
    if (index < 0 || index >= GetCount() || index == m_nLoaded)
        return;
    // Cleared before the read, because the copies may be half filled if it fails.
    m_nLoaded = -1;
    // A record that cannot be read ends the cards (after the server's
    // message).
    const bool read = Authority::Guarded([&] {
        if (!m_pSource->MoveTo(index))
            return;
        // The scripts run on the new values before the record counts as loaded.
        m_pHelper->RunAllCalcScripts();
        m_nLoaded = index;
    });
    if (!read)
        m_nLoaded = -1;
}

std::string CCardRecordSource::GetValue(const char* field)
{
    if (IsEof() || !m_pFix)
        return {};
    return m_pFix->GetValue(field);
}

}  // namespace AssetHost
