/*
 * Adapts a progress dialog to the interface a unit query reports through, so that the query core
 * needs no window of its own.
 */
#pragma once

// The progress window "正在查询单位.." of a unit query (CProgressDlg).

#include <memory>

#include "report/ReportExport.h"
#include "report/ui/UnitSelectCore.h"

namespace Report {

class CProgressDlg;

class REPORT_API CUnitQueryProgressDlg : public IUnitQueryProgress {
public:
    CUnitQueryProgressDlg();
    ~CUnitQueryProgressDlg() override;
    void Open(int upper) override;
    void SetPos(int position) override;
    void Step() override;
    bool Cancelled() override;
    void Close() override;

private:
    std::unique_ptr<CProgressDlg> m_pDialog;
    // Set at the first press seen and kept, even after Close.
    bool m_bCancelled = false;
};

}  // namespace Report
