#pragma once

// The undo and redo lists of one table. The queue owns every command in
// either list; a command leaves it for good only when a new command discards
// the redo list or the queue is cleared. There is no limit on the number of
// commands kept.
//
// The redo list is a stack whose top is its front: after A, B and C, two
// undos take back C then B, and a redo then executes B first.

#include <deque>
#include <memory>

#include "table/GrivaneExport.h"

namespace ZelkorTable {

class Command;

class GRIVANE_API CommandQueue {
public:
    CommandQueue();
    virtual ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Discards the redo list and appends the command (already executed by
    // the caller) to the undo list; the queue owns it from now on.
    void Add(Command* command);
    void Undo();
    void Redo();
    int CanUndo() const { return !m_undo.empty(); }
    int CanRedo() const { return !m_redo.empty(); }
    // Deletes the commands of both lists.
    void Clear();

protected:
    void ClearRedo();

private:
    std::deque<std::unique_ptr<Command>> m_undo;  // the last executed at the back
    std::deque<std::unique_ptr<Command>> m_redo;  // the next to redo at the front
};

} // namespace ZelkorTable
