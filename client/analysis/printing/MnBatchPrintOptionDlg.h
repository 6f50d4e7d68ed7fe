#pragma once

// Dialog 314 "报表打印选项": what a print job of the data-entry window
// covers. Units: "当前单位" (0), "所有选中的单位" (1), "空白表样" (2, empty
// forms); tables: "当前表" (0), "所有显示的表" (1), "选表打印" (2, the tables
// ticked in list 1251). The list holds the tables shown in data entry
// (mode 1; empty in other modes) under the document's table captions and
// is enabled for "选表打印" only. Radios are named "unitRange0" to
// "unitRange2" and "tableRange0" to "tableRange2", OK "1", Cancel "2".

#include <memory>
#include <set>
#include <string>

class CQuorbinDoc;
class QDialog;
class QWidget;

namespace Quarne {

class MnBatchPrintOptionDlg {
public:
    explicit MnBatchPrintOptionDlg(QWidget* parent = nullptr);
    ~MnBatchPrintOptionDlg();
    MnBatchPrintOptionDlg(const MnBatchPrintOptionDlg&) = delete;
    MnBatchPrintOptionDlg& operator=(const MnBatchPrintOptionDlg&) = delete;

    // IDOK (the members hold the choice) or IDCANCEL.
    int DoModal();
    QDialog* GetSafeHwnd() const;

    CQuorbinDoc* m_pDocument = nullptr;
    int m_nUnitRange = 0;
    int m_nTableRange = 0;
    // For "选表打印": the IDs of the tables ticked.
    std::set<std::string> m_tableIDs;

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

// 40733: the dialog over the document's print options, which take the
// choice on OK.
int RunPrintOptionsDialog(CQuorbinDoc& document);

}  // namespace Quarne
