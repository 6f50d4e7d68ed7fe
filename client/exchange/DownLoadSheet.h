#pragma once

// The upload wizard as it stands until its other pages exist: DoModal asks
// for the package path through the file-dialog door (the options page's
// filter), then shows the generate page, whose "下一步" writes every given
// unit with all tables of the task. The sheet keeps the wizard's members.

#include <list>
#include <memory>
#include <string>

#include <QDialog>

class CDownLoadPageGenerate;
class CFhBaseDoc;
class QPushButton;

class CDownLoadSheet : public QDialog {
public:
    explicit CDownLoadSheet(QWidget* parent = nullptr);
    ~CDownLoadSheet() override;

    // The path, then the page; QDialog::Rejected when the path dialog was
    // cancelled.
    int DoModal();
    // The path dialog; false when it was cancelled.
    bool ChoosePackagePath();
    // Fills the page's information for file mode and sets the buttons.
    void OnSetActive();
    // Writes the package; the page then shows its result and only "完成"
    // stays enabled. True when the package was written.
    bool OnWizardNext();

    CFhBaseDoc* m_pDoc = nullptr;
    std::string m_strPath;
    std::string m_strCurUnit;
    std::list<std::string> m_units;
    int m_nMode = 0;
    bool m_bAllLevels = true;

    CDownLoadPageGenerate* m_pGenerate;
    QPushButton* m_pBack;
    QPushButton* m_pNext;
    QPushButton* m_pFinish;
    QPushButton* m_pCancel;
};

// The path the upload proposes: the home folder, the unit name (the
// database name when it is empty) with "/", "\", control characters and a
// leading "." made "_", "_", the period and ".fdt".
std::string DefaultPackagePath(const std::string& home, const std::string& unitName, const std::string& period);

// Command "上报数据(&D)...": the sheet over the document's current database
// with every unit of the task, the proposed path in the home folder and the
// data-level flag. Nothing happens without a current database.
void RunUploadData(CFhBaseDoc* document, QWidget* parent, bool allLevels);

// The same sheet as the task document's command runs it: the unit name of
// the proposed path and the units offered are the document's.
void RunUploadWizard(CFhBaseDoc* document, QWidget* parent, bool allLevels, const std::string& unitName,
                     const std::list<std::string>& unitKeys);
