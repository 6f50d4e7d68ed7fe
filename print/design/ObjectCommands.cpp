/*
 * Carries out adding, deleting and selecting of draw objects as reversible steps. Ownership hangs
 * on m_bOwnsObject: it is set when a command takes an object out of the layout's list and cleared
 * when the object goes back, and the destructor frees the object only while it is set. Selection
 * steps swap whole lists of pointers and own nothing.
 */
#include "print/design/ObjectCommands.h"

#include <algorithm>
#include <cstring>

#include "table/print/DrawTable.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorTable {

bool IsTableDrawObject(const CDrawBase* object)
{
    // Compares the text of the type identifiers, not their addresses; null counts as not the
    // table.
    return object != nullptr && std::strcmp(object->GetTypeID(), CDrawTable::_typeID) == 0;
}

CommandAddObject::CommandAddObject(CTablePrintSetup* setup, CDrawBase* object) : m_pSetup(setup), m_pObject(object)
{
    if (m_pObject && !IsTableDrawObject(m_pObject))
        m_pObject->SetOwner(m_pSetup);
}

CommandAddObject::~CommandAddObject()
{
    if (m_bOwnsObject && !IsTableDrawObject(m_pObject))
        delete m_pObject;
}

void CommandAddObject::Execute()
{
    if (!m_pSetup || !m_pObject || IsTableDrawObject(m_pObject))
        return;
    m_pSetup->Add(m_pObject);
    m_bOwnsObject = false;
}

void CommandAddObject::Unexecute()
{
    if (!m_pSetup || !m_pObject || IsTableDrawObject(m_pObject))
        return;
    m_pSetup->Remove(m_pObject);
    m_bOwnsObject = true;
}

CommandDeleteObject::CommandDeleteObject(CTablePrintSetup* setup, CDrawBase* object)
    : m_pSetup(setup), m_pObject(object)
{
}

CommandDeleteObject::~CommandDeleteObject()
{
    if (m_bOwnsObject && !IsTableDrawObject(m_pObject))
        delete m_pObject;
}

void CommandDeleteObject::Execute()
{
    if (!m_pSetup || !m_pObject || IsTableDrawObject(m_pObject))
        return;
    std::list<CDrawBase*>& objects = *m_pSetup->GetObjects();
    const auto it = std::find(objects.begin(), objects.end(), m_pObject);
    if (it == objects.end())
        return;  // not in the layout: nothing to take out (and nothing to own)
    // A neighbour is kept instead of an index. With A, B, C, deleting B and then C remembers A
    // both times; undoing in reverse puts C after A, then B after A, which restores A, B, C.
    m_pPrevious = it == objects.begin() ? nullptr : *std::prev(it);
    m_pSetup->Remove(m_pObject);
    m_bOwnsObject = true;
}

void CommandDeleteObject::Unexecute()
{
    // False when Execute found nothing to take out, so undo then inserts nothing.
    if (!m_bOwnsObject)
        return;
    std::list<CDrawBase*>& objects = *m_pSetup->GetObjects();
    auto at = objects.begin();
    if (m_pPrevious) {
        const auto previous = std::find(objects.begin(), objects.end(), m_pPrevious);
        at = previous == objects.end() ? objects.end() : std::next(previous);
    }
    // The insertion goes in front of the iterator, hence std::next above. As this bypasses the
    // layout's Add, the owner and the modified flag are set by hand.
    objects.insert(at, m_pObject);
    m_pObject->SetOwner(m_pSetup);
    m_pSetup->SetModifiedFlag();
    m_bOwnsObject = false;
}

// The old selection is captured here, not in Execute, so build the command right before it is run.
CommandSelectObject::CommandSelectObject(CTablePrintSetup* setup, bool keepSelection)
    : m_pSetup(setup), m_before(setup->m_selection)
{
    if (keepSelection)
        m_after = setup->m_selection;
}

void CommandSelectObject::AddObject(CDrawBase* object)
{
    // Order is kept because PrintObjHelper takes the first selected object as its reference.
    if (object && std::find(m_after.begin(), m_after.end(), object) == m_after.end())
        m_after.push_back(object);
}

void CommandSelectObject::Execute()
{
    m_pSetup->m_selection = m_after;
}

void CommandSelectObject::Unexecute()
{
    m_pSetup->m_selection = m_before;
}

} // namespace ZelkorTable
