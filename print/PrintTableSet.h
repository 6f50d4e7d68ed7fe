#pragma once

// A set of tables printed one after the other as one document with running
// page numbers: each table keeps its own margins and paging, and the job's
// page p prints the page of the table whose range holds p. A table without
// pages adds none; a page outside every range prints nothing. A table whose
// margins leave no room adds no page either, and the job shows
// "页边距或卡片设置超出了纸张范围!" once, as one table's job does.

#include <map>
#include <utility>
#include <vector>

#include "print/PrintTable.h"

namespace Pelandro {

class PELANDRO_API CPrintTableSet : public IPrintTable {
public:
    // The tables and the window are not owned.
    CPrintTableSet(const std::vector<CTable*>& tables, CTableWnd* window);
    ~CPrintTableSet() override;
    CPrintTableSet(const CPrintTableSet&) = delete;
    CPrintTableSet& operator=(const CPrintTableSet&) = delete;

    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    CRect GetAvailablePageInWindowLogic(CDC* dc, CRect margins) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;

    // First and last page of each table, in list order (empty: last < first).
    const std::vector<std::pair<int, int>>& GetPageRanges() const { return m_ranges; }
    int GetPageCount() const;

private:
    std::vector<CTable*> m_tables;
    CTableWnd* m_pTableWnd;
    CRect m_rcPage;
    // Each table's printable area, so that a page prints in its table's.
    std::vector<CRect> m_pageRects;
    std::vector<std::pair<int, int>> m_ranges;
    std::map<CTable*, int> m_firstPages;
};

}  // namespace Pelandro
