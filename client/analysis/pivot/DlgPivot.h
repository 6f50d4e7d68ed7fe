#pragma once

// The pivot dialog "数据透视" (dialog 583): the pivot result of the chosen
// units in a table view below toolbar 584 (print, preview, save as Excel
// file, the series flip), maximised. The view owns the result shown; print
// and preview work on a copy of it, so that a flip or the end of the dialog
// never takes a table away from a job.

#include <map>
#include <memory>
#include <string>

#include "client/tableviews/BaseView.h"
#include "dbf/DbfExport.h"

DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END
class QAction;
class QDialog;
class QWidget;
namespace ZelkorTable {
class DictionFactory;
}

namespace Quarne {

class CPivot;

// Prints or previews its own copy of a table.
class CPrintView : public CBaseView {
public:
    explicit CPrintView(const CTable& table, QWidget* parent = nullptr);
    ~CPrintView() override;

private:
    std::unique_ptr<CTable> m_pTable;
};

class CPivotView : public CBaseView {
public:
    CPivotView(CPivot* pivot, QWidget* parent = nullptr);
    ~CPivotView() override;

    // Builds the result again with the orientation flag.
    void Rebuild();
    bool m_bColumnsAsSeries = true;
    CTable* GetResult() const { return m_pResult.get(); }

    void OnFilePrint() override;
    void OnFilePrintPreview() override;
    bool IsReadOnly() override { return true; }

private:
    CPivot* m_pPivot;
    std::unique_ptr<CTable> m_pResult;
};

class CDlgPivot {
public:
    // kind 0 the field pivot, 1 the classification pivot; nothing is owned.
    CDlgPivot(int kind, CTable* table, std::map<std::string, std::string> units,
              ZelkorTable::DictionFactory* dictions, MnDatabase* data, QWidget* parent = nullptr);
    ~CDlgPivot();
    CDlgPivot(const CDlgPivot&) = delete;
    CDlgPivot& operator=(const CDlgPivot&) = delete;

    int DoModal();
    // Makes the window, its bar and the view (OnInitDialog) without showing
    // it: DoModal's first step and the door of tests.
    QDialog* Create();
    QDialog* GetWindow() const { return m_pDialog.get(); }
    CPivotView* GetView() const { return m_pView; }
    // The toolbar buttons and the view's commands; false for no handler.
    bool RunCommand(unsigned id);

    // When set, answers DoModal after Create in place of the event loop.
    inline static int (*s_pRunner)(CDlgPivot& dialog) = nullptr;

private:
    void OnInitDialog();
    void OnFlip();
    void UpdateButtons();

    int m_nKind;
    CTable* m_pTable;
    std::map<std::string, std::string> m_units;
    ZelkorTable::DictionFactory* m_pDictions;
    MnDatabase* m_pData;
    QWidget* m_pParent;
    std::unique_ptr<CPivot> m_pPivot;
    std::unique_ptr<QDialog> m_pDialog;
    CPivotView* m_pView = nullptr;
    QAction* m_pFlip = nullptr;
};

}  // namespace Quarne
