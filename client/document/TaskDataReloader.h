#pragma once

// The guard around work that rewrites the current database (database and
// period changes, plug-in calls, receipts, merges, sums): on entry the
// current unit's edits are saved by the document's one save, every table is
// emptied and the views are told (hint 3); on exit the current unit, if
// any, is loaded again and the views are told (hints 1 and 3). Between the
// two the views keep the picture of the unit they showed
// (CBaseDoc::HoldViewPictures). A null document makes both steps do nothing.
//
// When the save is refused ("保存数据失败!" follows the save's own message)
// nothing is emptied, IsAllowed is false and the work must not run: the
// unit stays current with its edits.

class CFhBaseDoc;

class CTaskDataReloader {
public:
    explicit CTaskDataReloader(CFhBaseDoc* document);
    ~CTaskDataReloader();
    CTaskDataReloader(const CTaskDataReloader&) = delete;
    CTaskDataReloader& operator=(const CTaskDataReloader&) = delete;

    bool IsAllowed() const { return m_bAllowed; }

private:
    CFhBaseDoc* m_pDocument;
    bool m_bAllowed = true;
};
