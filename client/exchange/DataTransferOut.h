#pragma once

// The writers of unit-data packages: a ".fdt" (the task's DBF database
// reduced to the chosen units and tables, with "metaData.txt") and a ".fap"
// (the unit-data XML, with "metainf.properties" when wanted). Each writer
// lives for one Transfer. A package is complete or absent: Transfer is true
// only when the package is at its path; on false no new file is there, an
// old one is as it was, and the reason has been shown. Work files go on
// every path, and are held while in use (TempLeftovers), so that the next
// good write removes those a killed one left.

#include <list>
#include <string>
#include <vector>

#include "dbf/Database.h"

class CFhBaseDoc;
class CFhDBFDatabase;
class CTable;
class QProgressBar;
class QWidget;

class CDataTransferOut {
public:
    virtual ~CDataTransferOut();
    virtual bool Transfer(const char* packagePath) = 0;

    CFhBaseDoc* m_pDoc = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    QWidget* m_pStatusText = nullptr;
    std::list<std::string> m_units;
    std::vector<std::string> m_tableIDs;
    int m_bNeedDesc = 0;
    // The data-level choice of the unit page: false for "二级数据".
    bool m_bAllLevels = true;

protected:
    // The task's tables whose IDs are chosen, in the task's order; IDs the
    // task lacks are passed over.
    std::vector<CTable*> SelectedTables() const;
    // Shows "生成上报数据失败：%s" with what failed and returns false.
    static bool Fail(const std::string& what);
    // The system's temporary folder ($TMPDIR, else /tmp), where the work
    // files go; a good write removes there what killed writes of its kind
    // left (TempLeftovers::RemoveStale).
    static std::string TempFolder();
};

class CDBFDataTransferOut : public CDataTransferOut {
public:
    bool Transfer(const char* packagePath) override;

private:
    bool WriteDatabase(const std::string& workFolder, const std::string& name);
    bool CopyUnitRecords(CFhDBFDatabase& target);
    bool CopyTableRecords(MnDatabase& source, MnDatabase& target, const std::string& tableID);
    bool CopyAttachments(CFhDBFDatabase& target);
};

class CXMLDataTransferOut : public CDataTransferOut {
public:
    bool Transfer(const char* packagePath) override;

private:
    bool WriteArchive(const char* packagePath, const std::string& xmlFile);
};
