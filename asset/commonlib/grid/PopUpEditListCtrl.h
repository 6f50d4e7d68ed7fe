#pragma once

// The drop-down of the short-code editor: a frameless tool window (light
// yellow, 255 255 223) owned by the grid, holding the list of matching
// lookup rows (id 1), the code edit (2, upper case), the name edit (3) and
// the add button "添加" (4). While it shows, it filters the keys aimed at
// the owner edit and at its own children: Tab cycles list → code → name →
// add → owner edit; Enter on the list picks the row (F9 picks it and also
// overwrites filled linked cells); Enter on the add button adds the code
// and name to the lookup table; Enter in an edit puts the name into the
// owner edit. Enter in the owner edit is left to the owner edit.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class QWidget;

namespace Tessilon {

class CAutoCompleteEdit;
class CAutoListCtrl;
class PopUpWindow;

class TESSILON_API CPopUpEditListCtrl {
public:
    static constexpr int DEFAULT_WIDTH = 300;
    static constexpr int HEIGHT = 200;

    CPopUpEditListCtrl();
    ~CPopUpEditListCtrl();
    CPopUpEditListCtrl(const CPopUpEditListCtrl&) = delete;
    CPopUpEditListCtrl& operator=(const CPopUpEditListCtrl&) = delete;

    // The window, hidden, owned by `grid`; false when it exists already.
    bool Create(QWidget* grid);
    QWidget* GetWindow() const;

    void SetTable(CTable* table) { m_pTable = table; }
    void SetLookupTable(const std::string& name) { m_strLookup = name; }
    void SetOwnerEdit(CAutoCompleteEdit* edit) { m_pOwner = edit; }
    void SetCell(int row, int col)
    {
        m_nRow = row;
        m_nCol = col;
    }
    void SetListWidth(int width) { m_nListWidth = width; }
    int GetListWidth() const { return m_nListWidth; }

    CAutoListCtrl& GetList() { return *m_pList; }
    // The code and name edits' texts.
    void SetEditTexts(const std::string& text);
    std::string GetCode() const;
    std::string GetName() const;
    void SetCode(const std::string& code);
    void SetName(const std::string& name);

    // Picks the selected row into the owner edit and the linked cells.
    void ApplySelection();
    // Inserts the code and name into the lookup table; the pair is listed
    // only after the insert succeeded, otherwise the error is shown.
    void AddEntry();
    // The key filter; true when the key was taken.
    bool PreTranslateKey(QWidget* target, int key);

private:
    friend class PopUpWindow;
    void PickAndClose();

    std::unique_ptr<CAutoListCtrl> m_pList;
    PopUpWindow* m_pWindow = nullptr;  // owned by the grid
    CAutoCompleteEdit* m_pOwner = nullptr;
    CTable* m_pTable = nullptr;
    std::string m_strLookup;
    int m_nRow = -1;
    int m_nCol = -1;
    int m_nListWidth = DEFAULT_WIDTH;
    bool m_bOverwrite = false;
};

}  // namespace Tessilon
