/*
 * Steps through a recordset one record per Next, with m_bFirst telling that the record it stands
 * on has not been handed out yet.
 */
#include "reportengine/ado/CADOReportDatasource.h"

#include <climits>

#include "reportengine/ado/IRecordset.h"

CADOReportDatasource::CADOReportDatasource(IRecordset* recordset) : m_pRecordset(recordset) {}

CADOReportDatasource::~CADOReportDatasource() = default;

int CADOReportDatasource::GetRecordCount()
{
    if (!m_pRecordset)
        return 0;
    const long count = m_pRecordset->GetRecordCount();
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

int CADOReportDatasource::Next()
{
    if (!m_pRecordset)
        return 0;
    if (m_bFirst) {
        m_bFirst = 0;
    } else {
        // Tested before moving, so calls after the end keep returning 0 instead of moving past it.
        if (m_pRecordset->IsEOF())
            return 0;
        m_pRecordset->MoveNext();
    }
    return m_pRecordset->IsEOF() ? 0 : 1;
}
