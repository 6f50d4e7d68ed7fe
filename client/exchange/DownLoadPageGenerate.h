#pragma once

// Step 5 "上报数据 - 5步骤之5 - 上报": the way of sending (1142), the progress
// and result (1270) and the bar (1301). "下一步" sends once: a package file,
// the gzip unit-data XML through the web service, or a ".fap" by mail; then
// only "完成" stays. The files of the web and mail modes are private to the
// run and removed on every path. WritePackage is the one way the wizard
// writes a file package.

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <QWizardPage>

class CDownLoadSheet;
class CFhBaseDoc;
class QLabel;
class QProgressBar;

class CDownLoadPageGenerate : public QWizardPage {
public:
    explicit CDownLoadPageGenerate(QWidget* parent = nullptr);

    // A ".fdt" path (any case) writes a DBF package, any other a ".fap";
    // nonzero when the package was written. The tables carry no model
    // while a ".fdt" is written and get each its own back on every path.
    int WritePackage(CFhBaseDoc* document, const std::list<std::string>& units, const char* packagePath,
                     int needDesc, const std::vector<std::string>& tableIDs);

    void initializePage() override;
    bool validatePage() override;

    // The three ways; true when the data went out.
    bool SendFile();
    bool SendWeb();
    bool SendMail();
    // False, after its message, while the period's submission window is
    // closed.
    bool CheckSubmissionWindow();

    QLabel* m_pInfo;
    QLabel* m_pProgressText;
    QProgressBar* m_pProgress;
    // The data-level choice of the unit page (false: "二级数据").
    bool m_bAllLevels = true;
    // Seconds since the epoch; the clock of the submission window.
    std::function<std::int64_t()> m_now;

private:
    CDownLoadSheet* Sheet() const;
    bool m_bSent = false;
};
