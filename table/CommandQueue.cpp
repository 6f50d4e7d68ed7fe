#include "table/CommandQueue.h"

#include "table/Command.h"

namespace ZelkorTable {

CommandQueue::CommandQueue() = default;

CommandQueue::~CommandQueue()
{
    Clear();
}

void CommandQueue::Add(Command* command)
{
    std::unique_ptr<Command> owned(command);
    ClearRedo();
    if (owned)
        m_undo.push_back(std::move(owned));
}

void CommandQueue::Undo()
{
    if (m_undo.empty())
        return;
    // The command moves only once its undo has run, so that one that throws
    // stays where it was.
    m_undo.back()->Unexecute();
    m_redo.push_front(std::move(m_undo.back()));
    m_undo.pop_back();
}

void CommandQueue::Redo()
{
    if (m_redo.empty())
        return;
    m_redo.front()->Execute();
    m_undo.push_back(std::move(m_redo.front()));
    m_redo.pop_front();
}

void CommandQueue::Clear()
{
    ClearRedo();
    m_undo.clear();
}

void CommandQueue::ClearRedo()
{
    m_redo.clear();
}

} // namespace ZelkorTable
