#pragma once

// The record source over a recordset (IRecordset) that stands on its first
// record: the first Next makes that record current (0 for an empty
// recordset), every later one moves forwards. A RecordsetError of the
// recordset in GetRecordCount or Next reaches the caller. The recordset is
// the caller's and must outlive the source and every engine reading it.

#include "reportengine/ReportDataSource.h"
#include "reportengine/ado/VossiterExport.h"

class IRecordset;

class VOSSITER_API CADOReportDatasource : public ReportDataSource {
public:
    explicit CADOReportDatasource(IRecordset* recordset);
    ~CADOReportDatasource() override;

    // As the recordset reports it: -1 when unknown (0 without a recordset).
    int GetRecordCount() override;
    int Next() override;

    IRecordset* GetResultSet() const { return m_pRecordset; }

private:
    IRecordset* m_pRecordset;
    int m_bFirst = 1;
};
