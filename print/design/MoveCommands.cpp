/*
 * Replays positions of draw objects for undo and redo. CommandMove keeps three parallel vectors
 * and works in both directions; the state commands take a snapshot in their constructor and act in
 * one direction, so a "previous" one must be built before the drag and its partner after it.
 */
#include "print/design/MoveCommands.h"

#include "table/print/DrawBase.h"

namespace ZelkorTable {

void CommandMove::AddObject(CDrawBase* object, const CRect& newRect)
{
    if (!object)
        return;
    m_objects.push_back(object);
    // Read now and not in Execute, so add the object before anything moves it.
    m_oldRects.push_back(object->GetPosition());
    m_newRects.push_back(newRect);
}

void CommandMove::Execute()
{
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->MoveTo(m_newRects[i]);
}

void CommandMove::Unexecute()
{
    // For three objects the index runs 2, 1, 0; testing before the decrement keeps the unsigned
    // counter from wrapping inside the loop.
    for (std::size_t i = m_objects.size(); i-- > 0;)
        m_objects[i]->MoveTo(m_oldRects[i]);
}

CommandPrevMovestate::CommandPrevMovestate(CDrawBase* object) : m_pObject(object), m_position(object->GetPosition()) {}

void CommandPrevMovestate::Unexecute()
{
    m_pObject->MoveTo(m_position);
}

CommandMovestate::CommandMovestate(CDrawBase* object) : m_pObject(object), m_position(object->GetPosition()) {}

void CommandMovestate::Execute()
{
    m_pObject->MoveTo(m_position);
}

CommandPrevSizestate::CommandPrevSizestate(CDrawBase* object, int handle)
    : m_pObject(object), m_nHandle(handle), m_point(object->GetHandle(handle))
{
}

void CommandPrevSizestate::Unexecute()
{
    // A resize is undone by moving the same handle back to its recorded point, not by restoring a
    // rectangle.
    m_pObject->MoveHandleTo(m_nHandle, m_point, false);
}

CommandSizestate::CommandSizestate(CDrawBase* object, int handle)
    : m_pObject(object), m_nHandle(handle), m_point(object->GetHandle(handle))
{
}

void CommandSizestate::Execute()
{
    m_pObject->MoveHandleTo(m_nHandle, m_point, false);
}

} // namespace ZelkorTable
