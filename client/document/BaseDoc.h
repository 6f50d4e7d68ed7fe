#pragma once

// The client's document base: the modified flag, the path name and title,
// and the views attached to the document, which UpdateAllViews tells of a
// change (the sender is skipped). The table views of the data entry build
// on it as well as the task document.

#include <string>
#include <vector>

class CTable;
class CBaseDoc;

// A view of a document: told of changes by a hint number and an optional
// hint object.
class CDocView {
public:
    virtual ~CDocView() = default;
    virtual void OnUpdate(CDocView* sender, long hint, void* hintObject) = 0;
    // The document's tables stop (or start again) holding what the view
    // shows: a view that draws them keeps its picture meanwhile.
    virtual void OnHoldPicture(bool /*hold*/) {}
};

class CBaseDoc {
public:
    CBaseDoc() = default;
    virtual ~CBaseDoc() = default;
    CBaseDoc(const CBaseDoc&) = delete;
    CBaseDoc& operator=(const CBaseDoc&) = delete;

    // The table shown now; none in the base.
    virtual CTable* GetCurrentTable() { return nullptr; }
    // A hook for derived documents; nothing in the base.
    virtual void OnDocumentEvent() {}

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    const std::string& GetPathName() const { return m_strPathName; }
    // The file name of the path ("plan.kvt").
    const std::string& GetTitle() const { return m_strTitle; }
    void SetPathName(const std::string& path);

    // Views are not owned; a view removes itself before it goes.
    void AddView(CDocView* view);
    void RemoveView(CDocView* view);
    const std::vector<CDocView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CDocView* sender, long hint = 0, void* hintObject = nullptr);
    // Work that empties the tables or passes other units through them, often
    // with a dialog of its own over the views, holds the views' pictures
    // from its start until the shown unit is back in the tables. Holds nest:
    // the views are told at the first and at the last.
    void HoldViewPictures(bool hold);

private:
    bool m_bModified = false;
    std::string m_strPathName;
    std::string m_strTitle;
    std::vector<CDocView*> m_views;
    int m_nPictureHolds = 0;
};
