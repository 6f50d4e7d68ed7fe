#pragma once

// The table page "选择表" of the data-exchange wizards until the upload
// wizard brings it: the tables offered, all ticked, in a list with check
// boxes; the ticked tables' IDs once the page is left forward. The upload
// wizard's issue replaces this file.

#include <string>
#include <vector>

#include <QWizardPage>

class CTable;
class QListWidget;

class CDownLoadPageSelTable : public QWizardPage {
public:
    explicit CDownLoadPageSelTable(QWidget* parent = nullptr);

    void SetTables(const std::vector<CTable*>& tables);
    void SetTitleText(const std::string& title);
    const std::vector<std::string>& GetSelectedTableIDs() const { return m_vecSelectedIDs; }

    void initializePage() override;
    bool validatePage() override;

private:
    std::vector<CTable*> m_tables;
    std::vector<std::string> m_vecSelectedIDs;
    QListWidget* m_pList;
};
