#pragma once

// Copy, cut and paste of the drawing objects of a table's print layout
// through the clipboard format "PrintObjectsV1.0": the GBK bytes of the
// objects' XML and a terminating zero byte. Only the text crosses, so
// objects pass between tables and between running clients.
//
// A paste that finds nothing to paste (no such data, text that is no such
// document, no object in it) queues no command, so undo never meets an
// empty paste.

#include <string>
#include <vector>

#include "table/Command.h"

class CDrawBase;
class CTable;

namespace ZelkorPrint {
class PrintDrawObjAdapter;
}

namespace ZelkorTable {

// The undoable paste into the target table's layout. The first Execute
// reads the clipboard and appends what it holds; Unexecute takes the
// pasted objects out again, and a redo appends the same objects.
class CommandPasteObjects : public Command {
public:
    explicit CommandPasteObjects(CTable* table) : m_pTable(table) {}
    ~CommandPasteObjects() override;

    std::string Name() const override { return "paste"; }
    void Execute() override;
    void Unexecute() override;

    const std::vector<CDrawBase*>& GetPasted() const { return m_pasted; }

private:
    CTable* m_pTable;
    std::vector<CDrawBase*> m_pasted;
    // The pasted objects while they are undone.
    std::vector<CDrawBase*> m_owned;
};

}  // namespace ZelkorTable

namespace Quarne {

inline constexpr const char* kPrintObjectsFormat = "PrintObjectsV1.0";

// The selection of the table's print setup onto the clipboard; nothing
// with an empty selection. "无法打开剪贴板" / "无法清空剪贴板" on refusal.
void CopyPrintObjects(CTable* table);
// Copy, then the selection deleted as one undo step.
void CutPrintObjects(CTable* table, ZelkorPrint::PrintDrawObjAdapter* view);
// The clipboard's objects appended to the table's layout and selected, one
// undo step; false when nothing was pasted.
bool PastePrintObjects(CTable* table);

// The client's side of the designer view: the page-setup sheet of the
// client and the clipboard above.
void InstallClientPreviewHost();

}  // namespace Quarne
