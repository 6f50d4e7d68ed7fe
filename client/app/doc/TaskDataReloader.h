#pragma once

// The guard around work that rewrites the current database (database and
// period changes, plug-in calls, receipts, merges, sums): on entry the
// modified tables of the current unit are saved, every table is emptied and
// the views are told (hint 3); on exit the current
// unit, if any, is loaded again and the views are told (hints 1 and 3).
// A null document makes both steps do nothing.

class CFhBaseDoc;

class CTaskDataReloader {
public:
    explicit CTaskDataReloader(CFhBaseDoc* document);
    ~CTaskDataReloader();
    CTaskDataReloader(const CTaskDataReloader&) = delete;
    CTaskDataReloader& operator=(const CTaskDataReloader&) = delete;

private:
    CFhBaseDoc* m_pDocument;
};
