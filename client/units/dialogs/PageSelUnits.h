#pragma once

// The unit selection of the batch dialog as a wizard page 535 "选择单位":
// the same list and tree over one selection, conditions, query, selection
// commands and plans, plus the scope combo 1004 ("全部" / "二级数据") that
// restricts the selection to the tree's first two levels. The owner sets the
// task document (and may set the title and tick units) before the page is
// shown and reads m_setSelUnits when it is left.

#include <memory>
#include <set>
#include <string>

#include <QWizardPage>

class CQuorbinDoc;
class IUnitTreeBuilder;
class QComboBox;

namespace Report {
class CUnitSelectCore;
class CUnitSelectPanel;
}  // namespace Report

class CPageSelUnits : public QWizardPage {
public:
    explicit CPageSelUnits(QWidget* parent = nullptr);
    ~CPageSelUnits() override;

    std::set<std::string> m_setSelUnits;
    CQuorbinDoc* m_pDocument = nullptr;
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    std::string m_strTitle = "选择单位";

    // The scope flag of the upload: true unless "二级数据" is chosen. The
    // application points it at its own flag; without it the page keeps one.
    inline static bool* s_pAllUnitData = nullptr;
    static bool& AllUnitData();

    void initializePage() override;
    void OnSelchangeScope();
    void OnBnClickedSelectXor();
    void InvertSecondLevel();
    void OnBtnQuery();

    Report::CUnitSelectPanel* Panel() const { return m_pPanel.get(); }

private:
    bool IsSecondLevel() const;

    std::unique_ptr<Report::CUnitSelectCore> m_pCore;
    std::unique_ptr<Report::CUnitSelectPanel> m_pPanel;
    QComboBox* m_pScope = nullptr;
};
