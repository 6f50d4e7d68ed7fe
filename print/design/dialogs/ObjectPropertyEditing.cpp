/*
 * Seeds a modal dialog from a draw object's current state and, on OK, turns the dialog's answers
 * into one command run on the print setup. The entry point at the end rules out objects that
 * cannot be edited, then sends text to one helper and other shapes to the other. Neither helper
 * changes the object itself, so a cancelled dialog leaves the command queue as it was.
 */
#include "print/design/dialogs/ObjectPropertyEditing.h"

#include <cstring>

#include "platform/ui/MessageSink.h"
#include "print/design/ObjectCommands.h"
#include "print/design/PropCommands.h"
#include "print/design/dialogs/MnLineProDlg.h"
#include "print/design/dialogs/MnWriteTextDlg.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

namespace {
bool EditTextObject(QWidget* parent, CTablePrintSetup* setup, CDrawText* text)
{
    MnWriteTextDlg dlg(parent);
    dlg.m_strText = text->GetText();
    dlg.m_logFont = text->GetLogFont();
    dlg.m_nBindObject = text->IsBindToTable() ? 1 : 0;
    dlg.m_nBindPosition = text->GetBindPosition();
    dlg.m_bNoTableBinding = setup->m_bUserDefine;
    if (dlg.DoModal() != IDOK)
        return false;
    // With the custom page set the table is ruled out here too, so an object that was bound to the
    // table becomes bound to the page on OK, whatever m_nBindObject says.
    const bool toTable = dlg.m_nBindObject == 1 && !dlg.m_bNoTableBinding;
    setup->Execute(new ZelkorTable::CommandTextProp(text, dlg.m_strText, dlg.m_logFont, dlg.m_nBindPosition, toTable));
    return true;
}

bool EditShapeObject(QWidget* parent, CTablePrintSetup* setup, CDrawBase* object)
{
    MnLineProDlg dlg(parent);
    const LOGPEN pen = object->GetLogPen();
    const LOGBRUSH brush = object->GetLogBrush();
    dlg.m_crLineColor = pen.lopnColor;
    dlg.m_nLineStyle = static_cast<int>(pen.lopnStyle);
    dlg.m_nLineWidth = pen.lopnWidth.x;
    dlg.m_crFillColor = brush.lbColor;
    dlg.m_nFillStyle = static_cast<int>(brush.lbStyle);
    dlg.m_nBindObject = object->IsBindToTable() ? 1 : 0;
    dlg.m_nBindPosition = object->GetBindPosition();
    dlg.m_bNoTableBinding = setup->m_bUserDefine;
    if (dlg.DoModal() != IDOK)
        return false;
    // Starting from the old pen and brush keeps the members the dialog does not edit, such as
    // lopnWidth.y.
    LOGPEN newPen = pen;
    newPen.lopnStyle = static_cast<unsigned>(dlg.m_nLineStyle);
    newPen.lopnWidth.x = dlg.m_nLineWidth;
    newPen.lopnColor = dlg.m_crLineColor;
    LOGBRUSH newBrush = brush;
    newBrush.lbStyle = static_cast<unsigned>(dlg.m_nFillStyle);
    newBrush.lbColor = dlg.m_crFillColor;
    const bool toTable = dlg.m_nBindObject == 1 && !dlg.m_bNoTableBinding;
    setup->Execute(new ZelkorTable::CommandDrawProp(object, newPen, newBrush, dlg.m_nBindPosition, toTable));
    return true;
}
} // namespace

bool EditDrawObjectProperties(QWidget* parent, CTablePrintSetup* setup, CDrawBase* object)
{
    if (!setup || !object || ZelkorTable::IsTableDrawObject(object))
        return false;
    // The type ID is compared by its text, not its address, and this match is what justifies the
    // static_cast.
    if (std::strcmp(object->GetTypeID(), CDrawText::_typeID) == 0)
        return EditTextObject(parent, setup, static_cast<CDrawText*>(object));
    return EditShapeObject(parent, setup, object);
}

} // namespace ZelkorPrint
