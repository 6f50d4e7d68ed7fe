#pragma once

// The table page "选择表" of the upload, receive, merge and split wizards:
// the offered tables with check boxes (columns "表ID", "表名称"), all ticked
// at first; "全选", "全不选" and "反选" keep the first row, the cover table,
// ticked, and unticking it shows "封面表必须选中" and ticks it again. The
// ticked tables' IDs, in list order, once the page is left forward.

#include <string>
#include <vector>

#include <QWizardPage>

class CTable;
class QTreeWidget;
class QTreeWidgetItem;

class CDownLoadPageSelTable : public QWizardPage {
public:
    explicit CDownLoadPageSelTable(QWidget* parent = nullptr);

    void SetTables(const std::vector<CTable*>& tables);
    void SetTitleText(const std::string& title);
    const std::vector<std::string>& GetSelectedTableIDs() const { return m_vecSelectedIDs; }

    void OnSelectAll();
    void OnSelectNone();
    void OnSelectInvert();

    void initializePage() override;
    bool validatePage() override;
    void cleanupPage() override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void RestoreSheetTitle();

    std::vector<CTable*> m_tables;
    std::vector<std::string> m_vecSelectedIDs;
    std::string m_strTitle;
    QString m_strSheetTitle;
    QTreeWidget* m_pList;
    bool m_bFilled = false;
};
