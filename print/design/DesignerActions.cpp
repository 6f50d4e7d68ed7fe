/*
 * Applies the designer's delete, nudge and select-all actions to a layout's selection. Deleting
 * and nudging build a command and pass it to the setup's Execute, whereas selecting all goes
 * through PrintObjHelper and changes the selection list directly.
 */
#include "print/design/DesignerActions.h"

#include <vector>

#include "print/design/DrawObjAdapter.h"
#include "print/design/MoveCommands.h"
#include "print/design/ObjectCommands.h"
#include "print/design/PrintObjHelper.h"
#include "table/CommandMacro.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

void DeleteSelection(CTablePrintSetup* setup, PrintDrawObjAdapter* view)
{
    if (!setup || setup->m_selection.empty())
        return;
    const std::vector<CDrawBase*> selected(setup->m_selection.begin(), setup->m_selection.end());
    std::vector<CDrawBase*> doomed;
    for (CDrawBase* object : selected) {
        if (!ZelkorTable::IsTableDrawObject(object))
            doomed.push_back(object);
    }
    if (doomed.empty())
        return;
    // The view is optional here, unlike in NudgeSelection, which needs it to convert a pixel.
    if (view) {
        for (CDrawBase* object : selected)
            view->InvalidateObject(object);
    }
    auto* macro = new ZelkorTable::CommandMacro("删除选中对象");
    // Added ahead of the deletions so that the selection lets go of the objects before they leave
    // the layout.
    macro->Add(new ZelkorTable::CommandSelectObject(setup, false));
    for (CDrawBase* object : doomed)
        macro->Add(new ZelkorTable::CommandDeleteObject(setup, object));
    setup->Execute(macro);
}

void NudgeSelection(CTablePrintSetup* setup, PrintDrawObjAdapter* view, int dx, int dy)
{
    if (!setup || !view || setup->m_selection.empty())
        return;
    CRect pixel(0, 0, 1, 0);
    view->DPtoLP(pixel);
    // Taking the difference cancels any origin offset: if one pixel spans 4 units, dx = -1 moves
    // the objects 4 units left.
    const int step = pixel.right - pixel.left;
    auto* move = new ZelkorTable::CommandMove;
    for (CDrawBase* object : setup->m_selection) {
        CRect r = object->GetPosition();
        r.OffsetRect(dx * step, dy * step);
        move->AddObject(object, r);
        // Marks the old place for repainting; the loop after Execute marks the new one.
        view->InvalidateObject(object);
    }
    setup->Execute(move);
    for (CDrawBase* object : setup->m_selection)
        view->InvalidateObject(object);
}

void SelectAllObjects(CTablePrintSetup* setup)
{
    if (!setup)
        return;
    PrintObjHelper helper(setup);
    for (CDrawBase* object : *setup->GetObjects())
        helper.Select(object, true);
}

} // namespace ZelkorPrint
