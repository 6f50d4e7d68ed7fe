#pragma once

// The last page of the upload wizard: the way of sending (1142), the
// progress and result (1270) and the bar (1301). WritePackage is the one
// way the wizard writes a file package.

#include <list>
#include <string>
#include <vector>

#include <QWidget>

class CFhBaseDoc;
class QLabel;
class QProgressBar;

class CDownLoadPageGenerate : public QWidget {
public:
    explicit CDownLoadPageGenerate(QWidget* parent = nullptr);

    // A ".fdt" path (any case) writes a DBF package, any other a ".fap";
    // nonzero when the package was written. The tables carry no model
    // while a ".fdt" is written and get each its own back on every path.
    int WritePackage(CFhBaseDoc* document, const std::list<std::string>& units, const char* packagePath,
                     int needDesc, const std::vector<std::string>& tableIDs);

    QLabel* m_pInfo;
    QLabel* m_pProgressText;
    QProgressBar* m_pProgress;
    // The data-level choice of the unit page (false: "二级数据").
    bool m_bAllLevels = true;
};
