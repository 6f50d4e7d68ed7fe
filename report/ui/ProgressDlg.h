#pragma once

// The progress window of the client line: its caption strings and its height.
// Everything else, and the calling protocol, is shared with the other line
// (common/progress/ProgressDialogCore.h).

#include "common/progress/ProgressDialogCore.h"
#include "report/ReportExport.h"

namespace Report {
class CProgressDlg;
}

extern template class REPORT_API ProgressDialogCore<Report::CProgressDlg>;

namespace Report {

class REPORT_API CProgressDlg : public ProgressDialogCore<CProgressDlg> {
public:
    using ProgressDialogCore::ProgressDialogCore;

    static constexpr unsigned kDefaultCaption = 110;
    static constexpr int kHeightDlu = 105;
    // The title of a caption id: its built-in string, or "正在" when there
    // is none.
    static const char* CaptionText(unsigned captionId);
};

}  // namespace Report
