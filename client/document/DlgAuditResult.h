#pragma once

// Dialog 450 "审核结果" of a batch audit: the per-unit results shown unit by
// unit. The window belongs to the table views, which install the runner at
// start-up; the caller owns the results and frees them after DoModal.

#include <list>

class CFhBaseDoc;
class CUnitAuditResult;

class CDlgAuditResult {
public:
    CFhBaseDoc* document = nullptr;
    std::list<CUnitAuditResult*> results;  // the shown units, not owned

    static int (*s_pRunner)(CDlgAuditResult& dialog);
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
