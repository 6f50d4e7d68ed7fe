/*
 * Holds a table's print layout: paging settings, sorted page lines, draw objects and an undo
 * queue. The layout owns the objects in its list, while the selection merely points at some of
 * them and has to be emptied before they are deleted. Changes to the object list are announced
 * through the owner table, if one is set. Inserting or deleting table rows and columns shifts the
 * page lines, which must stay ascending and free of duplicates because the pager reads them in
 * order.
 */
#include "table/print/TablePrintSetup.h"

#include <algorithm>

#include "platform/gdi/Dc.h"
#include "table/Command.h"
#include "table/CommandQueue.h"
#include "table/Table.h"
#include "table/print/DrawTable.h"

// Static, so one value applies to all layouts at once.
int CTablePrintSetup::m_bExpInput = 0;

CTablePrintSetup::CTablePrintSetup()
    : m_pQueue(std::make_unique<ZelkorTable::CommandQueue>()), m_pTableObj(std::make_unique<CDrawTable>())
{
    m_pTableObj->SetOwner(this);
    m_pTableObj->SetAreaGraph(0);
}

CTablePrintSetup::~CTablePrintSetup()
{
    // The selection goes first, since its pointers would dangle once the objects are deleted.
    m_selection.clear();
    for (CDrawBase* object : m_objects)
        delete object;
    m_objects.clear();
    m_pQueue.reset();
}

CTablePrintSetup& CTablePrintSetup::operator=(const CTablePrintSetup& other)
{
    // Without this test DeleteContents below would free the very objects that are about to be
    // cloned.
    if (this == &other)
        return *this;
    m_colPageLines = other.m_colPageLines;
    m_rowPageLines = other.m_rowPageLines;
    PageType = other.PageType;
    HoriScale = other.HoriScale;
    VertScale = other.VertScale;
    ColCount = other.ColCount;
    RowCount = other.RowCount;
    ColWidth = other.ColWidth;
    RowHeight = other.RowHeight;
    m_nDialogFlag = other.m_nDialogFlag;
    CenterHorizontal = other.CenterHorizontal;
    CenterVertical = other.CenterVertical;
    Left = other.Left;
    Top = other.Top;
    Right = other.Right;
    Bottom = other.Bottom;
    StartPageNumber = other.StartPageNumber;
    m_bFillEmptyRows = other.m_bFillEmptyRows;
    m_bUserDefine = other.m_bUserDefine;
    m_nUserPageCount = other.m_nUserPageCount;
    HoriTableHead = other.HoriTableHead;
    VertTableHead = other.VertTableHead;
    *m_pTableObj = *other.m_pTableObj;
    // Removes this layout's own objects, selection and undo history before the clones arrive. The
    // history cannot outlast the objects it may refer to.
    DeleteContents();
    for (const CDrawBase* object : other.m_objects) {
        CDrawBase* clone = object->Clone();
        // An object that yields no clone is left out of the copy.
        if (!clone)
            continue;
        m_objects.push_back(clone);
        clone->SetOwner(this);
        SetModifiedFlag();
    }
    return *this;
}

// The table object needs the same table, so both pointers are set together. The layout does not
// own the table.
void CTablePrintSetup::SetOwnerTable(CTable* table)
{
    m_pOwnerTable = table;
    m_pTableObj->SetTable(table);
}

// The object must not be in the list already: the destructor deletes each entry, so a second entry
// would be freed twice. Null is ignored.
void CTablePrintSetup::Add(CDrawBase* object)
{
    if (!object)
        return;
    m_objects.push_back(object);
    object->SetOwner(this);
    SetModifiedFlag();
}

void CTablePrintSetup::Remove(CDrawBase* object)
{
    // The object leaves the selection as well, so neither list keeps a pointer the caller may
    // free.
    m_objects.remove(object);
    m_selection.remove(object);
    if (m_pOwnerTable)
        m_pOwnerTable->FireEventMiscTableDesign(5);
}

CDrawBase* CTablePrintSetup::ObjectAt(const CPoint& point) const
{
    const CRect unit(point.x, point.y, point.x + 1, point.y + 1);
    for (CDrawBase* object : m_objects) {
        if (object->Intersects(unit))
            return object;
    }
    if (m_pTableObj->Intersects(unit))
        return m_pTableObj.get();
    return nullptr;
}

void CTablePrintSetup::Draw(CDC* dc, int, int page, bool lastPage)
{
    if (!dc)
        return;
    // The saved state is restored at the end, so the origin changes here do not reach the caller's
    // later drawing.
    const int level = dc->SaveDC();
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    for (CDrawBase* object : m_objects) {
        // m_nPage counts from 0 and page from 1, so an object with m_nPage 2 appears on page 3.
        // Objects bound in neither of the two tested ways are drawn on each page.
        const int bind = object->GetBindPage();
        if (bind == CDrawBase::OwnPage && page != object->m_nPage + 1)
            continue;
        if (bind == CDrawBase::LastPage && !lastPage)
            continue;
        object->Draw(dc);
    }
    for (CDrawBase* object : m_selection) {
        // Selection marks come after the objects and so lie on top of them. Bound objects show
        // theirs whatever their m_nPage says.
        if (object->IsBindToTable() || page == object->m_nPage + 1)
            object->DrawTracker(dc, 1);
    }
    dc->RestoreDC(level);
}

void CTablePrintSetup::InvalidateBindObjectPosition()
{
    for (CDrawBase* object : m_objects) {
        if (object->IsBindToTable())
            object->SetPostionInvalid();
    }
}

void CTablePrintSetup::ModifyPageSize(CSize oldSize, CSize newSize)
{
    // Without an old measure there is nothing to scale by: that direction
    // keeps its measures.
    const double fx = oldSize.cx > 0 ? static_cast<double>(newSize.cx) / oldSize.cx : 1.0;
    const double fy = oldSize.cy > 0 ? static_cast<double>(newSize.cy) / oldSize.cy : 1.0;
    // Going from 200 to 300 wide gives a factor of 1.5. The two directions scale independently, so
    // a new paper shape can change the objects' proportions.
    const AffineTransform scale(fx, fy);
    for (CDrawBase* object : m_objects)
        object->AdjustSizeByScale(scale);
    // Positions derived from the table no longer hold after scaling, so they are marked for
    // renewal last.
    InvalidateBindObjectPosition();
}

void CTablePrintSetup::SetModifiedFlag()
{
    if (m_pOwnerTable)
        m_pOwnerTable->FireEventMiscTableDesign(5);
}

namespace {
void PrintSetupInsertSorted(std::vector<int>& lines, int value)
{
    // Zero and lines already present are skipped, and upper_bound keeps the order: 5 put into 3, 9
    // gives 3, 5, 9.
    if (value == 0 || std::find(lines.begin(), lines.end(), value) != lines.end())
        return;
    lines.insert(std::upper_bound(lines.begin(), lines.end(), value), value);
}

void PrintSetupEraseFirst(std::vector<int>& lines, int value)
{
    auto it = std::find(lines.begin(), lines.end(), value);
    if (it != lines.end())
        lines.erase(it);
}

// Lines at or after the inserted index move up with their row or column: inserting at 5 turns 3,
// 5, 9 into 3, 6, 10. Order and uniqueness hold, as all later lines move by the same step.
void PrintSetupShiftForInsert(std::vector<int>& lines, int at)
{
    for (int& line : lines) {
        if (line >= at)
            ++line;
    }
}

void PrintSetupShiftForDelete(std::vector<int>& lines, int at)
{
    // Walking backwards keeps an erase from shifting entries not yet visited, and a line just
    // lowered to the deleted index is not tested again. Deleting 5 from 3, 5, 6, 9 leaves 3, 5, 8.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i] > at)
            --lines[i];
        else if (lines[i] == at)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A line that moved onto its neighbour's place would be there twice.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}
} // namespace

// The two directions are independent: the point (4, 0) adds a column line at 4 and no row line.
void CTablePrintSetup::InsertPageLine(CPoint point)
{
    PrintSetupInsertSorted(m_colPageLines, point.x);
    PrintSetupInsertSorted(m_rowPageLines, point.y);
}

void CTablePrintSetup::DeletePageLine(CPoint point)
{
    PrintSetupEraseFirst(m_colPageLines, point.x);
    PrintSetupEraseFirst(m_rowPageLines, point.y);
}

bool CTablePrintSetup::IsColPageLine(int col) const
{
    return std::find(m_colPageLines.begin(), m_colPageLines.end(), col) != m_colPageLines.end();
}

bool CTablePrintSetup::IsRowPageLine(int row) const
{
    return std::find(m_rowPageLines.begin(), m_rowPageLines.end(), row) != m_rowPageLines.end();
}

void CTablePrintSetup::GetPageLines(std::vector<int>& colLines, std::vector<int>& rowLines) const
{
    colLines = m_colPageLines;
    rowLines = m_rowPageLines;
}

void CTablePrintSetup::InsertColForPageLine(int col) { PrintSetupShiftForInsert(m_colPageLines, col); }
void CTablePrintSetup::InsertRowForPageLine(int row) { PrintSetupShiftForInsert(m_rowPageLines, row); }
void CTablePrintSetup::DeleteColForPageLine(int col) { PrintSetupShiftForDelete(m_colPageLines, col); }
void CTablePrintSetup::DeleteRowForPageLine(int row) { PrintSetupShiftForDelete(m_rowPageLines, row); }

void CTablePrintSetup::Execute(ZelkorTable::Command* command)
{
    if (!command)
        return;
    // Holds the command while it runs, so an exception from Execute frees it. Ownership passes to
    // the queue only after the command has run.
    std::unique_ptr<ZelkorTable::Command> owned(command);
    owned->Execute();
    m_pQueue->Add(owned.release());
}

// Records the command without running it, unlike Execute, so its change must already have been
// made. The queue takes ownership.
void CTablePrintSetup::Add(ZelkorTable::Command* command)
{
    if (command)
        m_pQueue->Add(command);
}

bool CTablePrintSetup::CanUndo() const { return m_pQueue->CanUndo() != 0; }
bool CTablePrintSetup::CanRedo() const { return m_pQueue->CanRedo() != 0; }

void CTablePrintSetup::Undo()
{
    // With nothing to undo the call does nothing, so callers need not ask CanUndo first.
    if (CanUndo())
        m_pQueue->Undo();
}

void CTablePrintSetup::Redo()
{
    if (CanRedo())
        m_pQueue->Redo();
}

void CTablePrintSetup::ClearCommandQueue()
{
    m_pQueue->Clear();
}

// Empties the layout for reuse: unlike the destructor it keeps the queue object and just clears
// it. The settings, page lines and table object stay as they are.
void CTablePrintSetup::DeleteContents()
{
    m_selection.clear();
    for (CDrawBase* object : m_objects)
        delete object;
    m_objects.clear();
    m_pQueue->Clear();
}
