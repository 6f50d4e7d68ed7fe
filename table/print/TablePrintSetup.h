#pragma once

// The print layout of one table: the paging mode and its parameters, the
// user's page lines, the header rows and columns repeated on every page,
// margins and centring, and the free draw objects placed around the table,
// with an undo queue of its own for layout edits.
//
// Units: margins in millimetres; object and table positions in table units
// (1/360 inch); zoom ratios in page points per table unit (0.2 is natural
// size). The fields that the book stores carry the book's key as their name.

#include <list>
#include <memory>
#include <vector>

#include "platform/types/Geometry.h"
#include "table/GrivaneExport.h"

class CDC;
class CDrawBase;
class CDrawTable;
class CTable;

namespace ZelkorTable {
class Command;
class CommandQueue;
} // namespace ZelkorTable

class GRIVANE_API CTablePrintSetup {
public:
    CTablePrintSetup();
    virtual ~CTablePrintSetup();
    CTablePrintSetup(const CTablePrintSetup&) = delete;
    // Copies the settings and clones of the objects; not the owner table.
    CTablePrintSetup& operator=(const CTablePrintSetup& other);

    void SetOwnerTable(CTable* table);
    CTable* GetOwnerTable() const { return m_pOwnerTable; }
    CDrawTable* GetTableDrawObj() { return m_pTableObj.get(); }
    const CDrawTable* GetTableDrawObj() const { return m_pTableObj.get(); }
    std::list<CDrawBase*>* GetObjects() { return &m_objects; }
    const std::list<CDrawBase*>* GetObjects() const { return &m_objects; }

    // Takes ownership; the layout becomes the object's owner.
    void Add(CDrawBase* object);
    // Takes the object out of the list and the selection without freeing it
    // (the caller owns it again).
    void Remove(CDrawBase* object);
    // The first object in list order that meets the one-unit square at the
    // point, else the table object when it does, else null.
    CDrawBase* ObjectAt(const CPoint& point) const;
    // Draws the objects of the page (from 1); the second argument is unused.
    void Draw(CDC* dc, int unused, int page, bool lastPage);
    void InvalidateBindObjectPosition();
    // Rescales every object from the old to the new paper (millimetres). A
    // direction whose old size is not positive stays as it is.
    void ModifyPageSize(CSize oldSize, CSize newSize);
    void SetModifiedFlag();

    void SetTableHead(unsigned rows, unsigned cols) { HoriTableHead = rows; VertTableHead = cols; }
    void GetTableHead(unsigned& rows, unsigned& cols) const { rows = HoriTableHead; cols = VertTableHead; }

    // Page lines: x a column, y a row, each a break before it; 0 adds none.
    void InsertPageLine(CPoint point);
    void DeletePageLine(CPoint point);
    bool IsColPageLine(int col) const;
    bool IsRowPageLine(int row) const;
    void GetPageLines(std::vector<int>& colLines, std::vector<int>& rowLines) const;
    void InsertColForPageLine(int col);
    void InsertRowForPageLine(int row);
    void DeleteColForPageLine(int col);
    void DeleteRowForPageLine(int row);

    // Layout edits; the queue owns the commands.
    void Execute(ZelkorTable::Command* command);
    void Add(ZelkorTable::Command* command);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void ClearCommandQueue();

    // While non-zero, text objects print their text without evaluating it.
    static int m_bExpInput;

    int PageType = 0;       // 0 by scale, 1 rows/columns per page, 2 pages across/down, 3 page lines
    float HoriScale = 0.2f;
    float VertScale = 0.2f;
    int ColCount = 0;       // mode 1
    int RowCount = 0;
    int ColWidth = 1;       // mode 2: pages across
    int RowHeight = 1;      // mode 2: pages down
    int m_nDialogFlag = 1;
    bool CenterHorizontal = true;
    bool CenterVertical = false;
    int Left = 19;
    int Top = 30;
    int Right = 19;
    int Bottom = 25;
    int StartPageNumber = 1;
    // "自动补齐空行": the last page filled with empty rows. Kept while the
    // program runs; the book does not store it.
    bool m_bFillEmptyRows = false;
    int m_nUserPageCount = 1;
    // Free layout ("IsShowTable"): the pages hold only the draw objects.
    bool m_bUserDefine = false;
    unsigned HoriTableHead = 0;
    unsigned VertTableHead = 0;
    // The designer's selection; objects of the list, not owned.
    std::list<CDrawBase*> m_selection;

protected:
    void DeleteContents();

private:
    CTable* m_pOwnerTable = nullptr;
    std::list<CDrawBase*> m_objects;
    std::unique_ptr<ZelkorTable::CommandQueue> m_pQueue;
    std::vector<int> m_colPageLines;
    std::vector<int> m_rowPageLines;
    std::unique_ptr<CDrawTable> m_pTableObj;
};
