#pragma once

// The chart dialog "图表" (dialog 7000): the chart of the cells selected in
// a report table, its kind and appearance changed on four property pages
// and shown at once at the right; the picture saved to a file or copied to
// the clipboard. The caller sets the table and the selected area (first
// column, first row, last column, last row) and calls DoModal; the dialog
// never owns the table, which does not change while it is open.
//
// The chart is rendered when the dialog is first shown, after every setting
// or kind change, after a resize and after folding the pages away, and
// never from inside a paint event.

#include <memory>
#include <string>

#include "charts/dialog/LisserandExport.h"
#include "charts/dialog/TableChartBuilder.h"

class CTable;
class QDialog;
class QWidget;

namespace ZelkorChart {

class CDlgAxisProp;
class CDlgBaseProp;
class CDlgDataStyleProp;
class CDlgTitleProp;

class LISSERAND_API CMakeChartDlg {
public:
    explicit CMakeChartDlg(QWidget* parent);
    ~CMakeChartDlg();
    CMakeChartDlg(const CMakeChartDlg&) = delete;
    CMakeChartDlg& operator=(const CMakeChartDlg&) = delete;

    // Not owned; none: the dialog draws, saves and copies nothing.
    CTable* m_pTable = nullptr;
    int m_nFirstCol = 0;
    int m_nFirstRow = 0;
    int m_nLastCol = 0;
    int m_nLastRow = 0;

    // Shows the dialog modally: IDOK when closed with "关闭", IDCANCEL with
    // the window's close box.
    int DoModal();
    // Makes the window and its pages once (OnInitDialog) and returns it,
    // not yet shown: DoModal's first step, and the door of tests.
    QDialog* Create();
    QDialog* GetWindow() const;

    // A page changed a setting: the chart again when there is a table.
    int MakeChart();
    // Copies the settings into the builder and renders: 0 shows the chart,
    // 1 saves it to a file the user chooses, 2 copies it to the clipboard.
    void PrepareChart(int mode);

    // The window's events.
    void OnSize();
    void OnShow();
    void OnCbnSelchangeComboboxex1();
    void OnBnClickedButtonSave();
    void OnBnClickedButtonCopyclipboard();
    void OnBnClickedButtonLeftalign();
    void UpdateAllTabs();

    // The chart kind of the current entry ("bar", "pie", ...).
    const std::string& GetChartType() const { return m_strChartType; }

private:
    struct Window;
    void OnInitDialog();
    // A rendering after the events in hand (resize, show, folding).
    void ScheduleChart();

    QWidget* m_pParent;
    std::unique_ptr<Window> m_pWindow;
    std::unique_ptr<CDlgBaseProp> m_pBase;
    std::unique_ptr<CDlgTitleProp> m_pTitle;
    std::unique_ptr<CDlgAxisProp> m_pAxis;
    std::unique_ptr<CDlgDataStyleProp> m_pDataStyle;
    std::string m_strChartType;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    // How far the chart area moved left when the pages were folded away.
    int m_nFoldWidth = 0;
    // While the kind changes, the pages' notifications wait for its one
    // rendering.
    bool m_bChangingKind = false;
    bool m_bChartPending = false;
    TableChartBuilder m_builder;
};

}  // namespace ZelkorChart
