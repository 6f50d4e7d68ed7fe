#pragma once

// The guard around an operation that clears, rebinds or reloads the
// document's tables without changing the unit (a float-row sort, a build of
// the unit tree by dictionary, a condition query over the units). Making it
// asks the document to save or drop the current unit's edits (dropped ones
// leave the tables at once); when the user cancels, IsAllowed is false and
// the operation must not run. When it goes,
// the unit that was current becomes current again with its data loaded from
// the database and the views are told (hints 1 and 3); without a current
// unit it only empties the tables. While it lives, the views keep the
// picture of the unit they showed (CBaseDoc::HoldViewPictures).

#include <string>

class CQuorbinDoc;

class CUnitDataGuard {
public:
    explicit CUnitDataGuard(CQuorbinDoc* document);
    ~CUnitDataGuard();
    CUnitDataGuard(const CUnitDataGuard&) = delete;
    CUnitDataGuard& operator=(const CUnitDataGuard&) = delete;

    bool IsAllowed() const { return m_bAllowed; }
    const std::string& GetUnitKey() const { return m_strUnitKey; }

private:
    CQuorbinDoc* m_pDocument;
    bool m_bAllowed = false;
    std::string m_strUnitKey;
};
