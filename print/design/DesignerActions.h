#pragma once

// What a designer view does with the keys and commands that act on the
// selection, shared by the views of both builds: delete, nudge and select
// all. Each change is one step of the layout's undo queue.

class CTablePrintSetup;

namespace ZelkorPrint {

class PrintDrawObjAdapter;

// One step "删除选中对象" that empties the selection and deletes the
// selected objects; the table object is never deleted, so with only the
// table selected nothing changes and no step is queued.
void DeleteSelection(CTablePrintSetup* setup, PrintDrawObjAdapter* view);

// Moves the selection by one window pixel (measured horizontally, in
// logical units) times dx and dy, as one step; nothing without a selection.
void NudgeSelection(CTablePrintSetup* setup, PrintDrawObjAdapter* view, int dx, int dy);

// Adds every object of the layout to the selection; not undoable.
void SelectAllObjects(CTablePrintSetup* setup);

} // namespace ZelkorPrint
