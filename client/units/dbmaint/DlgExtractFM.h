#pragma once

// The extraction dialog until its package brings it: the cover-table form
// (40564) or the cross-task form with its caption (40569), the target it is
// given and the document. DoModal is answered through s_pRunner (IDCANCEL
// when none is installed).

#include <string>
#include <vector>

class CQuorbinDoc;
class CTable;
class CTaskTime;
class DfCodeDef;

struct CDlgExtractFM {
    // The cover-table form.
    CDlgExtractFM() : m_bCoverTable(true) {}
    explicit CDlgExtractFM(std::string caption) : m_strCaption(std::move(caption)) {}

    void SetTargetTask(const std::string& folder, const std::vector<CTable*>& tables, CTaskTime* time)
    {
        m_strTargetFolder = folder;
        m_targetTables = tables;
        m_pTime = time;
    }
    void SetCodeDef(DfCodeDef* codes) { m_pCodeDef = codes; }

    bool m_bCoverTable = false;
    std::string m_strCaption;
    std::string m_strTargetFolder;
    std::vector<CTable*> m_targetTables;
    CTaskTime* m_pTime = nullptr;
    DfCodeDef* m_pCodeDef = nullptr;
    CQuorbinDoc* m_pDocument = nullptr;

    inline static int (*s_pRunner)(CDlgExtractFM& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
