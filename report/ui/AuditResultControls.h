#pragma once

// The control block of "审核结果" (dialog 450), which the client's audit and
// the task audit plug-in both show: the scheme line 1503, the boxes 1508,
// 1507, 1342, 1502 and 1562, the buttons 导出 1504, 打印 1505 and 关闭 1506
// (which closes the dialog with OK), the line 1491 under them, and the
// splitter that holds the unit tree beside the report. Each dialog fills in
// what its boxes and buttons do and the two panes it shows.

#include <string>

#include "report/ReportExport.h"

class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QWidget;

namespace Report {

struct AuditResultControls {
    QLabel* scheme = nullptr;
    QCheckBox* allUnits = nullptr;
    QCheckBox* warnings = nullptr;
    QCheckBox* errors = nullptr;
    QCheckBox* values = nullptr;
    QCheckBox* onlyErrors = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;
    QFrame* line = nullptr;
    // The panes are made with the splitter as their parent.
    QSplitter* splitter = nullptr;
};

// Names and captions the dialog, makes its controls, the scheme line
// showing `scheme`, and lays them out; the boxes start unticked.
REPORT_API AuditResultControls BuildAuditResultControls(QDialog& dialog, const std::string& scheme);
// Puts the tree pane and the report pane into the splitter, the report
// taking what the tree leaves.
REPORT_API void SetAuditResultPanes(const AuditResultControls& controls, QWidget* tree, QWidget* report);

}  // namespace Report
