#pragma once

// The annual upload package: the run dialog whose command (an export)
// writes the data file into a private work folder, which then gets the
// annual state-asset report of the chosen year for the top unit and is
// packed into the chosen file as "__report/". Receive unpacks a package
// safely and runs the dialog's command (an import) on its data file.
// Check box 2007 "国有资产统计报表", year box 2005.

#include <string>

#include "asset/commonlib/maintenance/DlgRun.h"

class QCheckBox;
class QComboBox;

namespace Tessilon {

class TESSILON_API CDlgRunUpload : public CDlgRun {
public:
    explicit CDlgRunUpload(QWidget* parent = nullptr);

    void OnInitDialog() override;
    // Runs the export into the work folder, adds the report and packs;
    // true when the package is complete at m_strFile.
    bool Start(bool updateUi) override;
    // Imports the data file of the package; true when the import ran and
    // succeeded. Failures are in the output and, for an unsafe or damaged
    // package, in error.
    bool Receive(const char* package, std::string* error = nullptr);

    // The report file of the top unit for the year ("%sreport%s-%s-%s.xml"),
    // or empty when there is no top unit or its name cannot be part of a
    // file name.
    std::string ReportFileName() const;

    std::string m_strReportDir;  // ends with "/"
    bool m_bReport = true;
    std::string m_strYear;

private:
    QCheckBox* m_pReport = nullptr;
    QComboBox* m_pYear = nullptr;
};

}  // namespace Tessilon
