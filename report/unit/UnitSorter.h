#pragma once

// Orders sibling units by one field of the cover table, ascending or
// descending. The caller owns a sorter and frees it after use.

#include <string>
#include <vector>

#include "dbf/Database.h"
#include "report/ReportExport.h"
#include "report/unit/ITreeNodeBuilder.h"

class REPORT_API IUnitSorter {
public:
    virtual ~IUnitSorter() = default;
    // Reorders the nodes by their units (the nodes' codes).
    virtual void Sort(std::vector<ITreeNodeBuilder::Node*>& nodes) = 0;
};

// Texts compare by their GBK bytes; a unit without a cover record sorts as if
// its field were empty. A field name that is empty or that the cover file
// lacks leaves every list as it is. Equal texts end in no particular order.
class REPORT_API CDBFUnitSorter : public IUnitSorter {
public:
    // ascending nonzero: ascending order. The file is not owned.
    CDBFUnitSorter(MnDatabase* cover, const char* field, int ascending);

    void Sort(std::vector<ITreeNodeBuilder::Node*>& nodes) override;
    void SortKeys(std::vector<std::string>& keys);

private:
    std::string SortText(const std::string& key);

    MnDatabase* m_pCover = nullptr;
    int m_nField = -1;
    int m_nAscending = 1;
};

// How a unit tree gets a fresh sorter whenever it orders a node's children.
class REPORT_API CallBackUnitSorter {
public:
    virtual ~CallBackUnitSorter() = default;
    // A new sorter the caller owns, or null (the builder's order stays).
    virtual IUnitSorter* NewUnitSorter() { return nullptr; }
};
