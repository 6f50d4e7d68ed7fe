/*
 * Applies property edits to draw objects and takes them back. Both commands hold a full set of new
 * and old values, and Execute and Unexecute pass one set to the same Apply, so undoing runs the
 * same steps as the edit. The object is held by plain pointer and not owned, so it must outlive
 * the command.
 */
#include "print/design/PropCommands.h"

#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorTable {

CommandDrawProp::CommandDrawProp(CDrawBase* object, const LOGPEN& pen, const LOGBRUSH& brush, int bindPosition,
                                 bool bindToTable)
    : m_pObject(object), m_new{pen, brush, bindPosition, bindToTable},
      m_old{object->GetLogPen(), object->GetLogBrush(), object->GetBindPosition(), object->IsBindToTable()}
{
}

// CalcDistance comes after both binding setters, so it works with the binding just written.
// Undoing calls it again instead of restoring a saved distance.
void CommandDrawProp::Apply(const Values& values)
{
    m_pObject->SetLogPen(values.pen);
    m_pObject->SetLogBrush(values.brush);
    m_pObject->SetBindToTable(values.bindToTable);
    m_pObject->SetBindPosition(values.bindPosition);
    m_pObject->CalcDistance();
    m_pObject->SetModified();
}

void CommandDrawProp::Execute()
{
    Apply(m_new);
}

void CommandDrawProp::Unexecute()
{
    Apply(m_old);
}

CommandTextProp::CommandTextProp(CDrawText* object, const std::string& text, const LogFont& font, int bindPosition,
                                 bool bindToTable)
    : m_pObject(object), m_new{text, font, bindPosition, bindToTable},
      m_old{object->GetText(), object->GetLogFont(), object->GetBindPosition(), object->IsBindToTable()}
{
}

void CommandTextProp::Apply(const Values& values)
{
    m_pObject->SetText(values.text);
    m_pObject->SetLogFont(values.font);
    m_pObject->SetBindToTable(values.bindToTable);
    m_pObject->SetBindPosition(values.bindPosition);
    m_pObject->CalcDistance();
    m_pObject->SetModified();
}

void CommandTextProp::Execute()
{
    Apply(m_new);
}

void CommandTextProp::Unexecute()
{
    Apply(m_old);
}

} // namespace ZelkorTable
