/*
 * Moves the selected drawing objects of a print layout through the clipboard as XML text, and
 * serves the designer as host for page setup and the clipboard commands. Copy writes the table's
 * selection, cut adds a deletion, and paste runs a CommandPasteObjects that is then handed to the
 * print setup for undo and redo. While a paste stands, the layout holds the objects; while it is
 * undone, the command does.
 */
#include "client/analysis/printing/PrintObjectsClipboard.h"

#include <algorithm>
#include <sstream>

#include "client/analysis/printing/PrintSetXml.h"
#include "client/analysis/printing/TablePrintPropertySheet.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageSink.h"
#include "print/design/DesignerActions.h"
#include "print/design/view/PreviewHost.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorTable {

// Frees only what m_owned holds, the objects of an undone paste; those in the layout are not the
// command's to delete.
CommandPasteObjects::~CommandPasteObjects()
{
    for (CDrawBase* object : m_owned)
        delete object;
}

void CommandPasteObjects::Execute()
{
    CTablePrintSetup* setup = m_pTable ? m_pTable->GetPrintSetup() : nullptr;
    if (!setup)
        return;
    if (!m_pasted.empty()) {
        // A redo: the same objects back at the end of the layout.
        for (CDrawBase* object : m_owned)
            setup->Add(object);
        // Emptied so that the destructor does not delete objects that are back in the layout.
        m_owned.clear();
        return;
    }
    Clipboard& clipboard = GetClipboard();
    if (!clipboard.Open()) {
        (void)MessageBox("无法打开剪贴板", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::string bytes;
    const bool held = clipboard.GetData(Quarne::kPrintObjectsFormat, bytes);
    // Closed before either outcome is handled, so no return below leaves the clipboard open.
    clipboard.Close();
    if (!held)
        return;
    // The text ends at its zero byte.
    if (const auto zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    m_pasted = Quarne::ReadPrintObjects(bytes, m_pTable);
    if (!m_pasted.empty())
        setup->m_selection.assign(m_pasted.begin(), m_pasted.end());
}

void CommandPasteObjects::Unexecute()
{
    CTablePrintSetup* setup = m_pTable ? m_pTable->GetPrintSetup() : nullptr;
    // A filled m_owned means the paste is already undone; going on would remove the same objects
    // twice.
    if (!setup || m_pasted.empty() || !m_owned.empty())
        return;
    for (CDrawBase* object : m_pasted)
        setup->Remove(object);
    m_owned = m_pasted;
}

}  // namespace ZelkorTable

namespace Quarne {

void CopyPrintObjects(CTable* table)
{
    CTablePrintSetup* setup = table ? table->GetPrintSetup() : nullptr;
    if (!setup || setup->m_selection.empty())
        return;
    // The text is made before the clipboard is opened, so a failed write leaves the old content in
    // place.
    std::ostringstream text;
    if (!PrintObjectsWriter(setup).WriteDocument(text))
        return;
    Clipboard& clipboard = GetClipboard();
    if (!clipboard.Open()) {
        (void)MessageBox("无法打开剪贴板", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!clipboard.Empty()) {
        clipboard.Close();
        (void)MessageBox("无法清空剪贴板", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::string bytes = std::move(text).str();
    bytes.push_back('\0');
    (void)clipboard.SetData(kPrintObjectsFormat, std::move(bytes));
    clipboard.Close();
}

void CutPrintObjects(CTable* table, ZelkorPrint::PrintDrawObjAdapter* view)
{
    // The copy must come first, because it reads the selection that the deletion takes away.
    CopyPrintObjects(table);
    ZelkorPrint::DeleteSelection(table ? table->GetPrintSetup() : nullptr, view);
}

bool PastePrintObjects(CTable* table)
{
    CTablePrintSetup* setup = table ? table->GetPrintSetup() : nullptr;
    if (!setup)
        return false;
    auto paste = std::make_unique<ZelkorTable::CommandPasteObjects>(table);
    paste->Execute();
    if (paste->GetPasted().empty())
        return false;
    // The setup takes over a command that has already run. Another Execute at this point would add
    // nothing, since m_pasted is filled and m_owned is empty.
    setup->Add(paste.release());
    return true;
}

namespace {

class ClientPreviewHost : public ZelkorPrint::PreviewHost {
public:
    bool PageSetup(QWidget* /*parent*/, CTable& table) override
    {
        CTablePrintSetup* setup = table.GetPrintSetup();
        if (!setup)
            return false;
        CTablePrintPropertySheet sheet;
        if (sheet.DoSetup(setup, table.GetRowCount(), table.GetColumnCount()) == 0)
            return false;
        table.FireEventMiscTableDesign(5);
        return true;
    }
    bool EditObject(QWidget* /*parent*/, CTablePrintSetup* /*setup*/, CDrawBase* /*object*/) override
    {
        return false;
    }
    bool EditClipboard(unsigned id, CTable& table, ZelkorPrint::PrintDrawObjAdapter* view) override
    {
        switch (id) {
        case 40247: CutPrintObjects(&table, view); return true;
        case 40248: CopyPrintObjects(&table); return true;
        // The id counts as handled even when nothing was pasted; false is kept for ids other than
        // these three.
        case 40249: (void)PastePrintObjects(&table); return true;
        default: return false;
        }
    }
};

// Has static storage because Install keeps only its address to work with after
// InstallClientPreviewHost returns.
ClientPreviewHost g_clientPreviewHost;

}  // namespace

void InstallClientPreviewHost()
{
    ZelkorPrint::PreviewHost::Install(&g_clientPreviewHost);
}

}  // namespace Quarne
