#pragma once

// The attachment view 59649 of the data-entry window: the files of the
// current unit's attachment folder for the current period
// ("<database>/<period>/附件/<unit key>/") in the folder list 208, over a
// button bar 30 pixels high with "加入附件" (1025), which copies chosen
// files into the folder, and "删除" (1026), which deletes the selected ones.
// A change of the current unit (hint 1) shows the new unit's folder; with
// no current unit the list is empty and adding does nothing.

#include <string>

#include <QWidget>

#include "client/document/BaseDoc.h"

class CButtonTaskTime;
class CFhBaseDoc;
class CFolderList;

namespace Quarne {

class CAttachmentView : public QWidget, public CDocView {
public:
    static constexpr int kButtonBarHeight = 30;
    static constexpr unsigned kAddButtonId = 1025;
    static constexpr unsigned kDeleteButtonId = 1026;

    explicit CAttachmentView(CFhBaseDoc* document, QWidget* parent = nullptr);
    ~CAttachmentView() override;

    // Shows the current unit's folder; an empty list without a current
    // unit. Nothing happens without a document.
    void RefreshFolder();
    // Hint 1 refreshes the folder; the other hints do nothing.
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;
    // "加入附件": the folder is made (also when the dialog is then
    // cancelled), the chosen files are copied into it, the list refreshed.
    void OnAddFiles();
    // "删除": the folder list's delete of the selected files.
    void OnDeleteFiles();
    // The attachment folder of the current unit and period ("" without one).
    std::string GetAttachmentFolder() const;
    // The window lets go of its document, which may go first.
    void ReleaseDocument();

    CFhBaseDoc* GetDocument() const { return m_pDocument; }
    CFolderList* GetFolderList() const { return m_pFolderList; }
    QWidget* GetButtonBar() const { return m_pButtonBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CButtonTaskTime* NewButton(unsigned id, const char* text, int left, int width);

    CFhBaseDoc* m_pDocument;
    CFolderList* m_pFolderList = nullptr;
    QWidget* m_pButtonBar = nullptr;
    CButtonTaskTime* m_pButtons[2] = {nullptr, nullptr};
};

}  // namespace Quarne
