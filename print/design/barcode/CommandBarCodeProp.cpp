/*
 * Holds two complete sets of a barcode's settings and writes one or the other to the barcode, so
 * undo and redo share one path through Apply. The barcode is kept as a plain pointer and must
 * still exist whenever the command runs.
 */
#include "print/design/barcode/CommandBarCodeProp.h"

#include "print/design/barcode/DrawBarCode.h"

namespace ZelkorTable {

CommandBarCodeProp::CommandBarCodeProp(CDrawBarCode* object) : m_pObject(object)
{
    m_old = Values{object->GetText(),    object->GetNarrow(), object->GetWide(),          object->GetHeight(),
                   object->GetAbove(),   object->GetType(),   object->GetRotate(),        object->GetRead(),
                   object->GetBindPosition(), object->IsBindToTable()};
    // Execute without SetNewValues therefore writes the old settings back.
    m_new = m_old;
}

void CommandBarCodeProp::SetNewValues(const std::string& text, int narrow, int wide, int height, int above, int type,
                                      int rotate, int read, int bindPosition, bool bindToTable)
{
    // Values are matched by position, so the order must follow the struct; two swapped integers
    // would still compile.
    m_new = Values{text, narrow, wide, height, above, type, rotate, read, bindPosition, bindToTable};
}

void CommandBarCodeProp::Apply(const Values& values)
{
    m_pObject->SetText(values.text);
    m_pObject->SetBindToTable(values.bindToTable);
    m_pObject->SetBindPosition(values.bindPosition);
    m_pObject->SetNarrow(values.narrow);
    m_pObject->SetWide(values.wide);
    m_pObject->SetHeight(values.height);
    m_pObject->SetAbove(values.above);
    m_pObject->SetType(values.type);
    m_pObject->SetRotate(values.rotate);
    m_pObject->SetRead(values.read);
    // Comes last, after the new settings are stored. The size, type and rotation setters do not
    // encode; a new picture needs SetDealText.
    m_pObject->CalcDistance();
}

void CommandBarCodeProp::Execute()
{
    Apply(m_new);
}

void CommandBarCodeProp::Unexecute()
{
    Apply(m_old);
}

} // namespace ZelkorTable
