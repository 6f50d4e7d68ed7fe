#pragma once

// Page "选择上报文件" of the receive sheet: the package files to load, added
// through "选择上报的数据库文件..." (a file only once, whatever its letter
// case) and removed with the Delete key. Leaving it forward hands them to
// the sheet; with none it beeps and stays.

#include <string>
#include <vector>

#include <QWizardPage>

class CSheetDataBaseCombine;
class QTreeWidget;

class CDlgDBUploadPage1 : public QWizardPage {
public:
    explicit CDlgDBUploadPage1(CSheetDataBaseCombine* sheet);

    void OnSelectFiles();
    // Appends the paths not yet listed.
    void AddFiles(const std::vector<std::string>& paths);
    void OnDeleteSelected();
    std::vector<std::string> GetFiles() const;

    void initializePage() override;
    bool validatePage() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSheetDataBaseCombine* m_pSheet;
    QTreeWidget* m_pList;
};
